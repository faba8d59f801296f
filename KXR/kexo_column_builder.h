#pragma once
// The one way a dump column becomes the reader's column description, used by
// the classic CREATE TABLE parse and the Data Pump description parse alike.

#include <cstdint>
#include <memory>
#include <string>

#include "KXR/values/kexo_oratype.h"

// What a dump's description says of one column, in either format.
struct kexo_column_spec {
  std::u16string name;
  int oratype = 0;
  VARTYPE vartype = VT_EMPTY;
  int size = 0;
  int precision = 0;
  int scale = 0;
  bool not_null = false;
  std::uint16_t charset_id = 0;
  std::uint16_t type_code = 0;  // Oracle's type number where the format gives it
  std::u16string native_type;   // the type text the target is made with; empty: none
};

// The column description. Precision and scale are kept as the dump gives
// them: Oracle allows a scale above the precision (NUMBER(3,5)) and a
// negative one (NUMBER(10,-2)). A TIMESTAMP of any kind is marked as one.
std::unique_ptr<t_orcale_ftd> kexo_build_column(const kexo_column_spec& spec);
