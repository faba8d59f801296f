// The binary column description behind a classic INSERT statement, in the
// form of each export version. Only the lengths of its parts matter, apart
// from the character-set ids of CLOB columns, the LOB-section flag and (from
// version 9 on) the Oracle type codes.
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "KXR/kexo_reader_th.h"
#include "KXR/kexo_row_errors.h"
#include "TK/tk_log.h"

namespace {

constexpr std::uint16_t type_varchar2 = oracle_code_number(oracle_code::varchar2);
constexpr std::uint16_t type_char = oracle_code_number(oracle_code::char_);
constexpr std::uint16_t type_xmltype = oracle_code_number(oracle_code::opaque);
constexpr std::uint8_t oid_size = 16;  // a type's identifier (TOID)
constexpr std::uint16_t type_clob = oracle_code_number(oracle_code::clob);
constexpr std::uint16_t type_blob = oracle_code_number(oracle_code::blob);
constexpr std::uint16_t type_bfile = oracle_code_number(oracle_code::bfile);
constexpr std::uint16_t type_object = oracle_code_number(oracle_code::object);
constexpr std::uint16_t type_varray = oracle_code_number(oracle_code::varray);
constexpr std::uint16_t charset_utf8 = 871;

bool is_object_type(std::uint16_t type) { return type == type_xmltype || (type >= type_object && type <= type_varray); }
bool is_user_type(std::uint16_t type) { return type >= type_object && type <= type_varray; }

// A byte of a name as a column description spells it: an identifier's, a
// quote or the dot of an owner's prefix, or a byte of a multi-byte set.
bool is_name_byte(std::uint8_t b) {
  return std::isalnum(b) || b == '_' || b == '$' || b == '#' || b == '"' || b == '.' || b >= 0x80;
}
bool is_lob_type(std::uint16_t type) { return type >= type_clob && type <= type_bfile; }

t_orcale_ftd* column_at(udb_schema& schema, std::size_t i) {
  return i < schema.size() ? static_cast<t_orcale_ftd*>(schema[i].get()) : nullptr;
}

// The IEEE types are told from FLOAT only by their type code.
void note_type_code(t_orcale_ftd* column, std::uint16_t type) {
  if (!column || column->type_code != 0) return;
  if (type != ORA_CODE_BINARY_FLOAT && type != ORA_CODE_BINARY_DOUBLE) return;
  if (column->oratype == ORA_FLOAT || column->oratype == ORA_UNKNOWN_WORD || column->oratype == ORA_UNMAPPED)
    column->type_code = type;
}

}  // namespace

void kexo_reader_th::read_user_type_names(kexo_stream& stream, std::uint16_t type) {
  constexpr std::uint8_t longest_name = 128;
  const std::int64_t at = stream.tell();
  std::string names[2];
  for (std::string& name : names) {
    std::uint8_t length = 0;
    bool named = bytes_left(stream) > 0 && stream.read_u8(length) && length > 0 && length <= longest_name &&
                 length <= bytes_left(stream);
    if (named) {
      name.resize(length);
      named = stream.read_exact(name.data(), length);
    }
    for (std::size_t k = 0; named && k < name.size(); ++k) named = is_name_byte(static_cast<std::uint8_t>(name[k]));
    if (!named) {
      stream.clear();
      stream.seek(at);
      return;
    }
  }
  tk_trace(2, "Column {} of type {} ({})", names[1], names[0], type);
  if (m_described && !m_described->empty()) m_described->back().type_name = names[0];
}

void kexo_reader_th_8::read_charset_form(kexo_stream& stream) {
  const std::uint16_t id = read_u16le(stream);
  note_described_charset(id, read_u16le(stream));
}

void kexo_reader_th_7::skip_field_description(kexo_stream& stream, udb_schema&) {
  m_data_end = INT64_MAX;
  std::uint16_t count = read_u16le(stream);
  bool utf8 = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t type = read_u16le(stream);
    std::uint16_t size = read_u16le(stream);
    tk_trace(1, "Skip field #{}, type={}, size={}", i, type, size);
    note_described(type, size);
    if (is_user_type(type)) read_user_type_names(stream, type);
    utf8 = utf8 || type == charset_utf8;
  }
  if (utf8) skip_bytes(stream, 16);
  tk_trace(1, "After skipping all fields, pos={}", stream.tell());
}

void kexo_reader_th_8::skip_field_description(kexo_stream& stream, udb_schema&) {
  m_data_end = INT64_MAX;
  std::uint16_t count = read_u16le(stream);
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t type = read_u16le(stream);
    std::uint16_t size = read_u16le(stream);
    tk_trace(1, "Skip field #{}, type={}, size={}", i, type, size);
    note_described(type, size);
    if (type == type_varchar2 || type == type_char) read_charset_form(stream);
    if (is_user_type(type)) read_user_type_names(stream, type);
  }
  std::uint16_t lobs = read_u16le(stream);
  // Early releases write no flag; their rows' LOB section is implied.
  const std::optional<std::int16_t> implied = kexo_implied_lob_flag({major, minor, patch});
  m_skip_blob_flag = implied ? *implied : static_cast<std::int16_t>(read_u16le(stream));
  // The descriptor length is a byte count: read unsigned, never backwards.
  for (std::uint16_t i = 0; i < lobs; ++i) skip_bytes(stream, read_u8(stream) + 2);
  tk_trace(1, "After skipping all fields, pos={}", stream.tell());
}

void kexo_reader_th_9::skip_field_description(kexo_stream& stream, udb_schema& schema) {
  skip_description_9(stream, schema, false);
}

void kexo_reader_th_10::skip_field_description(kexo_stream& stream, udb_schema& schema) {
  skip_description_9(stream, schema, true);
}

void kexo_reader_th_9::skip_description_9(kexo_stream& stream, udb_schema& schema, bool refine) {
  m_data_end = INT64_MAX;
  std::uint16_t count = read_u16le(stream);
  std::vector<std::uint16_t> types;
  bool extra = false;
  for (std::uint16_t i = 0; i < count; ++i) {
    std::uint16_t type = read_u16le(stream);
    std::uint16_t size = read_u16le(stream);
    tk_trace(1, "Skip field #{}, type={}, size={}", i, type, size);
    note_described(type, size);
    types.push_back(type);
    t_orcale_ftd* column = column_at(schema, i);
    if (type == type_varchar2 || type == type_char) read_charset_form(stream);
    if (type == type_clob) {
      std::uint16_t charset = read_u16le(stream);
      if (column) column->charset_id = charset;
      const std::uint16_t form = read_u16le(stream);
      note_described_charset(charset, form);
    }
    if (is_user_type(type)) read_user_type_names(stream, type);
    note_type_code(column, type);
    // A column whose type word the reader does not know is left out; its
    // values are framed by the type and size its description gives.
    if (column && column->oratype == ORA_UNKNOWN_WORD && !is_object_type(type)) {
      const int described = t_orcale_ftd::native2oratype(type, column->charset_id);
      if (described != ORA_UNMAPPED) {
        column->oratype = described;
        column->size = size;
      }
    }
    bool marks = refine ? is_object_type(type) || is_lob_type(type)
                        : type == type_clob || type == type_blob || type == type_object;
    if (!marks) continue;
    extra = true;
    if (type == type_object) tk_trace(2, "Got SDO_GEOMETRY!");
    if (refine && is_object_type(type)) {
      tk_trace(2, "Got SDO_GEOMETRY/XMLCLOB/SQLT_NCO/ARRAY (field #{})", i);
      if (column && column->oratype == ORA_UNKNOWN_WORD) {
        tk_trace(2, "Refine refine Oracle field's type");
        column->oratype = t_orcale_ftd::native2oratype(type, column->charset_id);
      }
    }
  }
  if (!extra) {
    read_u16le(stream);  // the LOB count
    m_skip_blob_flag = static_cast<std::int16_t>(read_u16le(stream));
  } else {
    skip_extra_description(stream, types);
  }
  tk_trace(1, "After skipping all fields, pos={}", stream.tell());
}

// The second pass over the columns of a description with LOB or object
// columns, then the zero bytes before the first row.
void kexo_reader_th_9::skip_extra_description(kexo_stream& stream, const std::vector<std::uint16_t>& types) {
  std::int64_t at = stream.tell();
  std::uint16_t second_count = read_u16le(stream);
  if (second_count != types.size())
    throw tk_exception(fmt::format("The column description at byte offset {} lists {} columns in "
                                   "its second part and {} in its first; its rows cannot be read.",
                                   at, second_count, types.size()),
                       tk_level::recoverable)
        .at_byte(at);
  for (std::uint16_t type : types) {
    if (is_object_type(type)) {
      // An XMLTYPE column's first block is its type's identifier, an OID
      // of 16 bytes: a damaged length would carry the reading into the
      // rows, which then lost rows with no word.
      const std::int64_t block_at = stream.tell();
      const std::uint8_t first = read_u8(stream);
      if (type == type_xmltype && first != oid_size)
        throw tk_exception(fmt::format("The column description at byte offset {} gives an XMLTYPE column's type "
                                       "identifier {} bytes, not {}: the description is damaged; its rows cannot "
                                       "be read.",
                                       block_at, first, oid_size),
                           tk_level::recoverable)
            .at_byte(block_at);
      skip_bytes(stream, first);
      for (int block = 1; block < 3; ++block) skip_bytes(stream, read_u8(stream));
    } else if (is_lob_type(type)) {
      skip_bytes(stream, 2);
      std::uint8_t length = read_u8(stream);
      if (length > bytes_left(stream)) {
        tk_trace(2, "Skipping LOBs failed");
        return;
      }
      skip_bytes(stream, length);
    } else {
      skip_bytes(stream, 3);
    }
  }
  for (;;) {
    int b = stream.get();
    if (b < 0) {
      stream.clear();
      return;
    }
    if (b != 0) {
      stream.seek(stream.tell() - 1);
      return;
    }
  }
}
