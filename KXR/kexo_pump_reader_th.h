// kexo_pump_reader_th: the row decoder of Data Pump dumps.
//
// It reads Data Pump rows (big-endian lengths, row markers, the LOB stage)
// and shares the value decoders and the LONG RAW form of version 9 with the
// classic decoders. Until its row format is built, `get_record` refuses
// with a level-1 tk_exception. One thread at a time.
#pragma once

#include "KXR/kexo_reader_th.h"

class kexo_pump_reader_th : public kexo_reader_th_9 {
 public:
  kexo_pump_reader_th() = default;
  void get_record(kexo_stream& stream, const udb_schema& schema, std::int64_t data_end,
                  std::int64_t* next_pos, udb_record* record) override;
  bool check_for_eof(kexo_stream& stream) override;
  bool is_clob_utf16() const override { return true; }
};
