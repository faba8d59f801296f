#include "app/qto_stream.h"

#include <iostream>

#include "TK/tk_utils.h"

void qto_out(const std::string& text) { std::cout << text; }

void qto_out(const std::u16string& text) { qto_out(tk_ucs2_to_ansi(text)); }

void qto_err(const std::string& text) {
  std::cout.flush();
  std::cerr << text;
  std::cerr.flush();
}

void qto_err(const std::u16string& text) { qto_err(tk_ucs2_to_ansi(text)); }
