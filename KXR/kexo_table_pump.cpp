// kexo_table: the Data Pump set-up and segment change.
//
// Data Pump tables are not read yet; the dump reader refuses Data Pump
// files before any table is made, so these are reached only by a table map
// that names no classic version line.
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "TK/tk_log.h"

bool kexo_table::_init1(std::int64_t, const table_info&) {
  tk_trace(3, "kexo_table::_init1: Data Pump tables cannot be read yet");
  m_datapump = true;
  return false;
}

void kexo_table::enter_pump_segment(const kexo_data_segment& segment) {
  m_stream->clear();
  if (!m_stream->seek(segment.end)) throw tk_exception("Data Pump segment out of the dump", 1);
}
