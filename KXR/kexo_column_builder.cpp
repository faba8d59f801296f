/*
 * Turns a column spec into a newly allocated description the caller owns; an odd scale is traced,
 * never refused.
 */
#include "KXR/kexo_column_builder.h"

#include "TK/tk_log.h"

std::unique_ptr<t_orcale_ftd> kexo_build_column(const kexo_column_spec& spec) {
  auto column = std::make_unique<t_orcale_ftd>(spec.size, spec.oratype, spec.name, spec.vartype, spec.not_null, false,
                                               ole_variant());
  if (spec.precision > 0 && spec.scale > spec.precision)
    tk_trace(3, "Scale({}) > precision({}), kept", spec.scale, spec.precision);
  column->precision = spec.precision;
  column->scale = spec.scale;
  // The vartype alone cannot tell: the classic parse gives DATE and TIMESTAMP columns VT_DATE
  // alike, so the oratype's facts decide.
  column->is_timestamp = spec.vartype == VT_DATE && oracle_reader_facts_of(spec.oratype).timestamp;
  column->charset_id = spec.charset_id;
  column->type_code = spec.type_code;
  if (!spec.native_type.empty()) {
    tk_trace(2, "Store native type: '{}'", spec.native_type);
    column->native_type = spec.native_type;
  }
  return column;
}
