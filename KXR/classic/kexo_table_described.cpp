// A classic table the dump gives rows but no CREATE TABLE line, as it
// writes a nested table's storage table: its columns are the names of its
// first INSERT line, typed by the column description behind that line
// (Oracle's type number, the size in bytes and, for CLOBs, the character
// set). The target is made with those types: a NUMBER without its
// precision, a text sized in bytes, date-time types with nine digits.
#include <fmt/format.h>

#include "KXR/kexo_column_builder.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "KXR/kexo_search.h"
#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

// Date-time types keep every digit their values may hold.
void widest_precisions(std::uint16_t type, int* precision, int* scale) {
  constexpr int most_digits = 9;
  switch (type) {
    case ORA_CODE_TIMESTAMP:
    case ORA_CODE_TIMESTAMP_TZ:
    case ORA_CODE_TIMESTAMP_LTZ: *scale = most_digits; break;
    case ORA_CODE_INTERVAL_YM: *precision = most_digits; break;
    case ORA_CODE_INTERVAL_DS:
      *precision = most_digits;
      *scale = most_digits;
      break;
    default: break;
  }
}

}  // namespace

bool kexo_table::init_described(const table_info& info) {
  tk_trace(2, "kexo_table::init_described({})", info.start);
  m_start_pos = info.start;
  m_end_pos = info.end;
  m_lst_records.clear();
  if (info.data_positions.empty()) return false;
  m_stream->seek(info.data_positions.front());
  const auto line_end = find_delimeter('\n', m_end_pos);
  if (!line_end) throw kexo_eof_error(m_stream->end());
  std::string line;
  m_stream->read_append(line, static_cast<std::size_t>(*line_end - info.data_positions.front()));
  const std::vector<std::u16string> names = get_fields_names(insert_column_list(line));

  std::vector<kexo_reader_th::described_column> described;
  m_decoder->m_described = &described;
  try {
    udb_schema none(1);
    m_stream->seek(*line_end);
    m_decoder->skip_field_description(*m_stream, none);
  } catch (...) {
    m_decoder->m_described = nullptr;
    throw;
  }
  m_decoder->m_described = nullptr;
  m_decoder->reset();
  if (names.empty() || described.size() != names.size())
    throw tk_exception(
        fmt::format("Table \"{}\" cannot be read: the dump holds no CREATE TABLE line for it, and "
                    "its INSERT line at byte offset {} names {} columns where the description behind "
                    "it gives {}",
                    port::utf16_to_utf8(name), info.data_positions.front(), names.size(), described.size()),
        tk_level::recoverable)
        .at_byte(info.data_positions.front())
        .in_table(name);
  // A nested table's storage table is declared by its owner's definition;
  // any other table without one is a dump that lost its CREATE TABLE line
  // (or one whose name was damaged): its rows arrive, under the name the
  // INSERT line gives, and the table is named.
  schema.nested_table_owner = info.nested_owner;
  schema.nested_table_column = info.nested_column;
  if (info.nested_owner.empty()) {
    tk_exception e(fmt::format("Table \"{}\": the dump holds no CREATE TABLE line for it, only its INSERT line at "
                               "byte offset {}; it is made from that line, with the types its column description "
                               "gives (numbers without their precision, text sized in bytes, no keys or defaults)",
                               port::utf16_to_utf8(name), info.data_positions.front()),
                   tk_level::recoverable);
    e.at_byte(info.data_positions.front()).in_table(name);
    tk_trace(3, "{}", e.message);
    if (auto* handler = error_handler::instance_or_null()) handler->handle(e, false);
  }
  for (std::size_t i = 0; i < names.size(); ++i) add_described_column(names[i], described[i]);

  std::string column_list;
  for (std::int64_t data_position : info.data_positions)
    if (!read_insert_block(data_position, column_list)) break;
  m_stream->clear();
  parse_indexes(info.index_sections);
  m_stream->clear();
  return true;
}

void kexo_table::add_described_column(const std::u16string& column_name,
                                      const kexo_reader_th::described_column& described) {
  const std::uint16_t type = described.type;
  const std::uint16_t size = described.size;
  const std::uint16_t charset = described.charset_id;
  // A text column is of the national set when its own entry says so (its
  // form), whatever set that is.
  const bool national = described.charset_form == kexo_reader_th::national_charset_form ||
                        (described.charset_form == 0 && charset == m_charset.national_id() && charset != 0);
  const int oratype = t_orcale_ftd::native2oratype_of_form(type, national);
  kexo_column_spec spec;
  spec.name = column_name;
  spec.oratype = oratype;
  widest_precisions(type, &spec.precision, &spec.scale);
  const bool no_size = oratype == ORA_BLOB || oratype == ORA_BFILE || oratype == ORA_CLOB;
  spec.size = no_size ? 0 : size;
  spec.vartype = t_orcale_ftd::ora2oletype(oratype, spec.size, spec.precision, spec.scale, charset);
  spec.charset_id = charset;
  spec.type_code = type;
  try {
    if (oratype != ORA_UNMAPPED)
      spec.native_type = native2text_of_form(type, size, national, spec.precision, spec.scale);
  } catch (const tk_exception&) {
    spec.native_type.clear();
  }
  auto column = kexo_build_column(spec);
  if (!spec.native_type.empty() && add_column_exact(std::move(column))) return;
  if (!column) {
    // A name given twice: the second is left out with its values.
    column = kexo_build_column(spec);
  }
  const std::string type_name = described.type_name.empty() ? std::string() : " " + described.type_name;
  tk_exception e(
      fmt::format("Table \"{}\": column \"{}\" (Oracle type number {}{}) is left out: {}; the other "
                  "columns and every row are read",
                  port::utf16_to_utf8(name), port::utf16_to_utf8(column_name), type, type_name,
                  spec.native_type.empty() ? "the reader cannot decode its values" : "its name is given twice"),
      tk_level::recoverable);
  tk_trace(3, "{}", e.message);
  m_left_out.push_back(std::move(column));
  if (auto* handler = error_handler::instance_or_null()) handler->handle(e, false);
}
