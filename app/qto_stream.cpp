/*
 * Hands the program's texts on to the console writers of tk_utils, wide ones narrowed first.
 */
#include "app/qto_stream.h"

#include "TK/tk_front.h"
#include "TK/tk_utils.h"

void qto_out(const std::string& text) { tk_console_write_out(text); }

void qto_out(const std::u16string& text) { qto_out(tk_ucs2_to_ansi(text)); }

void qto_err(const std::string& text) { tk_console_write_err(text); }
