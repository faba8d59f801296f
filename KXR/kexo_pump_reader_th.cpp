/*
 * Refuses to decode a row by throwing at level 1, and answers any end-of-file check with true.
 */
#include "KXR/kexo_pump_reader_th.h"

void kexo_pump_reader_th::get_record(kexo_stream&, const udb_schema&, std::int64_t, std::int64_t*,
                                     udb_record*) {
  throw tk_exception(std::string("The rows of Data Pump dumps cannot be read yet."), 1);
}

bool kexo_pump_reader_th::check_for_eof(kexo_stream&) { return true; }
