// kexo_parser: the SAX glue, the two passes and the operations that turn
// what the handlers read into columns, keys and foreign keys.
#include "KXR/datapump/kexo_parser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/parsers/SAXParser.hpp>
#include <xercesc/sax/AttributeList.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cstring>
#include <functional>

#include "KXR/datapump/kexo_parser_handlers.h"
#include "KXR/datapump/kexo_xml_bound.h"
#include "KXR/datapump/kexo_xml_text.h"
#include "KXR/kexo_column_builder.h"
#include "KXR/kexo_column_default.h"
#include "KXR/kexo_msg.h"
#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_table.h"
#include "KXR/values/kexo_oratype.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"

namespace {

// Entities may expand to at most this many nodes: a description holds no
// entity of its own beyond the predefined ones.
constexpr XMLSize_t entity_expansion_limit = 1000;
// A real description nests a dozen elements deep and its texts are names
// and numbers: far beyond these, the text is damaged or hostile, and
// reading on would only cost memory.
constexpr int depth_limit = 128;

// What a message calls a column's type.
std::string type_name(int type_num) {
  const oracle_type* type =
      type_num > 0 && type_num <= UINT16_MAX ? oracle_type_of(static_cast<std::uint16_t>(type_num)) : nullptr;
  if (type && !type->label.empty()) return std::string(type->label);
  return fmt::format("type {}", type_num);
}

constexpr int code_of(oracle_code code) { return oracle_code_number(code); }

std::u16string as_u16(const XMLCh* text) {
  return text ? std::u16string(reinterpret_cast<const char16_t*>(text)) : std::u16string();
}

std::u16string trimmed(const std::u16string& s) {
  std::size_t b = s.find_first_not_of(u' ');
  if (b == std::u16string::npos) return {};
  return s.substr(b, s.find_last_not_of(u' ') - b + 1);
}

bool is_text_type(int type_num) {
  return type_num == code_of(oracle_code::varchar2) || type_num == code_of(oracle_code::char_);
}

// FLOAT(b) is a NUMBER with a binary precision and no scale; NUMBER(p) has
// the scale 0.
bool is_float(const kexo_column_record& column) {
  return column.type_num == code_of(oracle_code::number) && column.precision > 0 && !column.has_scale;
}

// A column of the national character set: its CHARSETFORM says so (2);
// a description without one has only the set's id, AL16UTF16 being the
// national set's usual one.
bool is_national(const kexo_column_record& column) {
  if (column.charset_form != 0) return column.charset_form == 2;
  return column.charset_id == kexo_id_al16utf16;
}

// The declared length of a text column in characters, where it is given in
// characters: national types always, others when the column says so (a
// character length that differs from the byte length is one only
// characters can give).
int character_length(const kexo_column_record& column, bool national) {
  if (!is_text_type(column.type_num)) return 0;
  if (national) {
    if (column.char_length > 0) return column.char_length;
    return column.length / (column.charset_id == kexo_id_utf8 ? 3 : 2);
  }
  const bool in_characters = column.char_semantics || (column.char_length > 0 && column.char_length != column.length);
  return in_characters && column.char_length > 0 ? column.char_length : 0;
}

// The type text as the dictionary declares the column, where the bare
// numbers would misstate it; empty when native2text says it right.
std::u16string declared_type_text(const kexo_column_record& column, bool national) {
  if (is_text_type(column.type_num)) {
    const int characters = character_length(column, national);
    const oracle_type& type = *oracle_type_of(static_cast<std::uint16_t>(column.type_num));
    const std::string_view name = national ? type.national_name : type.name;
    if (national) return port::utf8_to_utf16(fmt::format("{}({})", name, characters));
    if (characters > 0) return port::utf8_to_utf16(fmt::format("{}({} CHAR)", name, characters));
    return port::utf8_to_utf16(fmt::format("{}({})", name, column.length));
  }
  if (is_float(column)) {
    const std::string float_name(oracle_type_of(oracle_code::float_)->name);
    return column.precision == 126 ? port::utf8_to_utf16(float_name)
                                   : port::utf8_to_utf16(fmt::format("{}({})", float_name, column.precision));
  }
  // NUMBER(*,0) (also INTEGER) has a scale and no precision.
  if (column.type_num == code_of(oracle_code::number) && column.precision == 0 && column.has_scale)
    return port::utf8_to_utf16(fmt::format("{}(*,{})", oracle_type_of(oracle_code::number)->name, column.scale));
  return {};
}

}  // namespace

kexo_parser::kexo_parser(bool store_native_type, const kexo_xml_limits& limits)
    : m_store_native_type(store_native_type), m_limits(limits) {
  m_handlers.push_back(kexo_make_root_handler(*this));
}

kexo_parser::~kexo_parser() = default;

void kexo_parser::push(std::unique_ptr<elem_handler> handler) { m_handlers.push_back(std::move(handler)); }

void kexo_parser::pop() {
  if (m_handlers.size() > 1) m_handlers.pop_back();  // the root stays
}

void kexo_parser::startElement(const XMLCh* name, xercesc::AttributeList& attributes) {
  if (m_stop) return;
  m_text.clear();
  m_text_cut = false;
  for (XMLSize_t i = 0; i < attributes.getLength(); ++i) {
    const XMLCh* value = attributes.getValue(i);
    if (value && !deliver(xercesc::XMLString::stringLen(value))) return;
  }
  if (++m_depth > depth_limit) {
    stop_with(tk_exception(fmt::format("the description nests more than {} elements deep", depth_limit),
                           tk_level::recoverable));
    return;
  }
  try {
    m_handlers.back()->startElement(as_u16(name));
  } catch (const tk_exception& e) {
    stop_with(e);
  }
}

void kexo_parser::endElement(const XMLCh* name) {
  if (m_stop) return;
  --m_depth;
  try {
    m_handlers.back()->endElement(as_u16(name));  // may pop (and delete) the handler
  } catch (const tk_exception& e) {
    stop_with(e);
  }
  m_text.clear();
  m_text_cut = false;
}

// Text and attribute values handed over, counted: without entities they
// are at most the document's own characters, and a DTD's default attribute
// values, copied into every element, add no more than the entity limit.
bool kexo_parser::deliver(std::size_t characters) {
  m_delivered += characters;
  if (m_delivered <= m_delivery_allowance) return true;
  stop_with(tk_exception(
      fmt::format("its XML expands to more than {} MB of text beyond its own", kexo_entity_expansion_limit >> 20),
      tk_level::recoverable));
  return false;
}

void kexo_parser::characters(const XMLCh* text, XMLSize_t length) {
  if (m_stop || !text || !deliver(length)) return;
  if (!m_handlers.back()->wants_text() || m_text_cut) return;
  if (m_text.size() + length > m_limits.text) {
    if (m_handlers.back()->may_drop_long_text()) {
      m_text.clear();
      m_text_cut = true;
      return;
    }
    stop_with(tk_exception(fmt::format("the description holds a text longer than {} characters", m_limits.text),
                           tk_level::recoverable));
    return;
  }
  m_text.append(reinterpret_cast<const char16_t*>(text), length);
}

void kexo_parser::report(const char* kind, const xercesc::SAXParseException& e) {
  tk_trace(3, "Couldn't parse xml table description: {}, line: {}, column: {} ({})", as_u16(e.getMessage()),
           static_cast<std::int64_t>(e.getLineNumber()), static_cast<std::int64_t>(e.getColumnNumber()), kind);
  // After a stop the input ends early: what the library says of that end
  // is no fault of the description.
  if (std::string_view(kind) == "warning" || m_failure || m_stop) return;
  m_failure = tk_exception(
      fmt::format("its XML is damaged ({}, line {}, column {})", port::utf16_to_utf8(as_u16(e.getMessage())),
                  static_cast<std::int64_t>(e.getLineNumber()), static_cast<std::int64_t>(e.getColumnNumber())),
      tk_level::recoverable);
}

void kexo_parser::warning(const xercesc::SAXParseException& e) { report("warning", e); }
void kexo_parser::error(const xercesc::SAXParseException& e) { report("error", e); }
void kexo_parser::fatalError(const xercesc::SAXParseException& e) { report("fatal error", e); }

xercesc::InputSource* kexo_parser::resolveEntity(const XMLCh*, const XMLCh* system_id) {
  tk_trace(3, "Couldn't parse xml table description: external entity '{}' refused", as_u16(system_id));
  static const XMLByte nothing[1] = {0};
  return new xercesc::MemBufInputSource(nothing, 0, "refused-entity");
}

void kexo_parser::stop_with(const tk_exception& e) {
  tk_trace(3, "{}", e.message);
  if (!m_failure) m_failure = e;
  m_stop = true;
}

// What the library reads: the description's text piece by piece, through
// the filter, its entity references counted before the library sees them.
// A text past the limits ends the input, the parse stopped with why.
class kexo_parser::input : public xercesc::BinInputStream {
 public:
  input(kexo_parser& parser, kexo_xml_text& text, kexo_bounded_sax_parser& bound)
      : m_parser(parser), m_text(text), m_bound(bound), m_filter(parser.m_limits) {}

  XMLFilePos curPos() const override { return m_handed; }
  const XMLCh* getContentType() const override { return nullptr; }
  XMLSize_t readBytes(XMLByte* to, XMLSize_t max) override {
    while (m_used == m_out.size()) {
      if (m_parser.m_stop) return 0;
      m_out.clear();
      m_used = 0;
      m_piece.clear();
      if (!m_text.next(&m_piece)) return 0;
      if (!m_filter.pass(m_piece, &m_out)) return stop(m_filter.why());
      if (!m_bound.count(m_out)) return stop(m_bound.over_limit());
      // Without entities the library hands over no more text than it read.
      m_parser.m_delivery_allowance = m_handed + m_out.size() + kexo_entity_expansion_limit;
    }
    const std::size_t n = std::min<std::size_t>(max, m_out.size() - m_used);
    std::memcpy(to, m_out.data() + m_used, n);
    m_used += n;
    m_handed += n;
    return n;
  }

 private:
  XMLSize_t stop(const std::string& why) {
    m_parser.stop_with(tk_exception(why, tk_level::recoverable));
    m_out.clear();
    m_used = 0;
    return 0;
  }

  kexo_parser& m_parser;
  kexo_xml_text& m_text;
  kexo_bounded_sax_parser& m_bound;
  kexo_xml_filter m_filter;
  std::string m_piece;
  std::string m_out;
  std::size_t m_used = 0;
  XMLFilePos m_handed = 0;
};

namespace {

// Lends the library one input, which it owns and deletes.
class description_source : public xercesc::InputSource {
 public:
  explicit description_source(std::function<xercesc::BinInputStream*()> make) : m_make(std::move(make)) {}
  xercesc::BinInputStream* makeStream() const override { return m_make(); }

 private:
  std::function<xercesc::BinInputStream*()> m_make;
};

}  // namespace

// Runs the library over the text until it ends or a handler stops it.
bool kexo_parser::run(kexo_xml_text& text) {
  xercesc::SecurityManager security;
  security.setEntityExpansionLimit(entity_expansion_limit);
  kexo_bounded_sax_parser parser;
  m_delivery_allowance = kexo_entity_expansion_limit;
  parser.setValidationScheme(xercesc::SAXParser::Val_Never);
  parser.setDoNamespaces(false);
  parser.setDoSchema(false);
  parser.setLoadExternalDTD(false);
  parser.setDisableDefaultEntityResolution(true);
  parser.setSecurityManager(&security);
  parser.setEntityResolver(this);
  parser.setDTDHandler(this);  // also lets the parser see the DTD's declarations
  parser.setDocumentHandler(this);
  parser.setErrorHandler(this);
  description_source source([&]() -> xercesc::BinInputStream* { return new input(*this, text, parser); });
  source.setSystemId(u"xml-description");
  source.setEncoding(u"UTF-8");
  bool ended_well = false;
  try {
    xercesc::XMLPScanToken token;
    bool more = parser.parseFirst(source, token);
    while (more && !m_stop) more = parser.parseNext(token);
    ended_well = !m_stop && parser.getErrorCount() == 0;
    if (m_stop) parser.parseReset(token);
  } catch (const xercesc::OutOfMemoryException&) {
    tk_trace(3, "Couldn't parse xml table description: out of memory");
    if (!m_failure) m_failure = tk_exception("its XML could not be read: out of memory", tk_level::recoverable);
  } catch (const xercesc::XMLException& e) {
    tk_trace(3, "Couldn't parse xml table description: {}", as_u16(e.getMessage()));
    if (!m_failure)
      m_failure = tk_exception("its XML is damaged (" + port::utf16_to_utf8(as_u16(e.getMessage())) + ")",
                               tk_level::recoverable);
  } catch (const xercesc::SAXException& e) {
    tk_trace(3, "Couldn't parse xml table description: {}", as_u16(e.getMessage()));
    if (!m_failure)
      m_failure = tk_exception("its XML is damaged (" + port::utf16_to_utf8(as_u16(e.getMessage())) + ")",
                               tk_level::recoverable);
  } catch (const tk_exception& e) {
    tk_trace(3, "{}", e.message);
    if (!m_failure) m_failure = e;
  } catch (...) {
    tk_trace(3, "Couldn't parse xml table description. Unknown error");
    if (!m_failure) m_failure = tk_exception("its XML could not be read", tk_level::recoverable);
  }
  if (!ended_well && !m_failure && !m_stop) m_failure = tk_exception("its XML is damaged", tk_level::recoverable);
  return ended_well;
}

namespace {

std::string_view without_terminator(const char* utf8_text, std::size_t length) {
  return {utf8_text, length > 0 && utf8_text[length - 1] == '\0' ? length - 1 : length};
}

}  // namespace

bool kexo_parser::parse(const char* utf8_text, std::size_t length, udb_recordset* table) {
  kexo_xml_memory_text text(without_terminator(utf8_text, length));
  return parse(text, table);
}

std::u16string kexo_parser::parse_table_name(const char* utf8_text, std::size_t length) {
  kexo_xml_memory_text text(without_terminator(utf8_text, length));
  return parse_table_name(text);
}

bool kexo_parser::parse(kexo_xml_text& text, udb_recordset* table) {
  m_full_parse = true;
  m_target = table;
  bool ok = run(text);
  if (ok) apply_keys();
  return ok && !m_failure;
}

std::u16string kexo_parser::parse_table_name(kexo_xml_text& text) {
  tk_trace(2, "kexo_parser::parse_table_name");
  m_full_parse = false;
  run(text);
  // A stop before the name leaves none; one at the name is the pass's end.
  if (m_failure && m_table_name.empty()) return {};
  tk_trace(2, "Got table name: {}", m_table_name);
  return m_table_name;
}

void kexo_parser::set_name(const std::u16string& text) {
  tk_trace(1, "kexo_parser::set_name({})", text);
  switch (section) {
    case sec_none:
      m_table_name = text;
      // The discovery pass has its name; key and index rows are read whole.
      if (!m_full_parse && row_kind_value != 3 && row_kind_value != 4) m_stop = true;
      break;
    case sec_columns:
    case sec_key_column:
    case sec_source:
    case sec_target: current.name = text; break;
    case sec_constraint: constraint_name = text; break;
    case sec_schema_obj: referenced_name = text; break;
    default: break;
  }
}

int kexo_parser::position_of(const kexo_column_record& column) const {
  if (column.segcol_num == -1 || column.segcol_num == column.col_num) return column.col_num;
  tk_trace(2, "XML parser warning: Field({}) SEGCOL_NUM({}) is not equal to COL_NUM({})", column.name,
           column.segcol_num, column.col_num);
  return column.segcol_num;
}

void kexo_parser::store_column() {
  // A key's columns go in their key order, which need not be the table's.
  const bool key_order = section != sec_columns && current.pos_num > 0;
  auto [entry, inserted] = m_columns.try_emplace(key_order ? current.pos_num : position_of(current), current);
  if (!inserted) {
    entry->second.charset_id = current.charset_id;
    entry->second.charset_text = current.charset_text;
  }
}

void kexo_parser::clear_columns() { m_columns.clear(); }

void kexo_parser::add_table_columns() {
  for (auto& [position, column] : m_columns) {
    if (column.type_num == code_of(oracle_code::opaque)) {
      m_type58_columns.insert(column.col_num);
    } else if (m_type58_columns.count(column.col_num)) {
      column.type_num = code_of(oracle_code::opaque);
    }
    // No storage in the table's segment (virtual and other columns
    // computed from others): the rows hold no value of it.
    if (position <= 0) {
      tk_trace(3, "Column '{}' (type {}) has no storage in the rows; it is left out", column.name, column.type_num);
      continue;
    }
    add_field(column);
  }
  if (m_hidden_pending && m_target && !m_target->schema.empty())
    static_cast<t_orcale_ftd&>(*m_target->schema.back()).hidden_after = m_hidden_pending;
  m_hidden_pending = 0;
}

// A stored column the reader cannot decode: the table goes on without it,
// and the rows are read past its value (guess: one in-line value, as every
// plain column type stores).
void kexo_parser::leave_out(const kexo_column_record& column, const std::string& why) {
  ++m_hidden_pending;
  m_losses.emplace_back(
      fmt::format("Column \"{}\" ({}) is left out of table \"{}\": {}; the other columns "
                  "and every row are read",
                  port::utf16_to_utf8(column.name), type_name(column.type_num), port::utf16_to_utf8(m_table_name), why),
      tk_level::recoverable);
  current.reset();
}

void kexo_parser::add_field(const kexo_column_record& column) {
  if (!m_target) return;
  tk_trace(1, "kexo_parser::add_field oracle_type={}, length={}", column.type_num, column.length);
  const auto charset = static_cast<std::uint16_t>(column.charset_id);
  const bool national = is_national(column);
  int oratype = t_orcale_ftd::native2oratype_of_form(column.type_num, national);
  std::u16string native;
  try {
    if (oratype != ORA_UNMAPPED && m_store_native_type) {
      native = declared_type_text(column, national);
      if (native.empty())
        native = native2text_of_form(column.type_num, column.length, national, column.precision, column.scale);
    }
  } catch (const tk_exception&) {
    oratype = ORA_UNMAPPED;
  }
  if (oratype == ORA_UNMAPPED) {
    tk_trace(3, "XML parser error, unknown field type: type {}, charset {}, precision {}, scale {}", column.type_num,
             column.charset_id, column.precision, column.scale);
    return leave_out(column, "the reader cannot decode its values");
  }
  const int characters = character_length(column, national);
  int size = characters > 0 ? characters : column.length;
  if (oratype == ORA_BLOB || oratype == ORA_BFILE || oratype == ORA_CLOB || oratype == ORA_OBJECT ||
      oratype == ORA_NESTED_TABLE) {
    tk_trace(2, "Tuning field size for type={}, old size={}", oratype, size);
    size = 0;
  }
  kexo_column_spec spec;
  spec.name = column.name;
  spec.oratype = oratype;
  spec.vartype = t_orcale_ftd::ora2oletype(oratype, size, column.precision, column.scale, charset);
  if (column.type_num == ORA_CODE_BINARY_FLOAT) spec.vartype = VT_R4;
  // Its binary digits are no decimal ones: a FLOAT(10) holds 1.5.
  if (is_float(column)) spec.vartype = VT_R8;
  spec.size = size;
  spec.precision = column.precision;
  spec.scale = column.scale;
  spec.not_null = column.not_null;
  spec.charset_id = charset;
  spec.type_code = static_cast<std::uint16_t>(column.type_num);
  spec.native_type = native;
  auto field = kexo_build_column(spec);
  set_default(*field, column);
  if (spec.vartype == VT_BSTR) check_charset(column);
  field->hidden_before = m_hidden_pending;
  m_hidden_pending = 0;
  // Names that differ only in case are two columns in Oracle (ID and Id)
  // and keep their names; only a name given twice is made unique.
  const std::u16string given = field->name;
  if (!m_target->add_column_exact(std::move(field))) {
    m_losses.emplace_back(fmt::format("Column \"{}\" is named twice in the description of table \"{}\"; the "
                                      "second is read as \"{}\"",
                                      port::utf16_to_utf8(given), port::utf16_to_utf8(m_table_name),
                                      port::utf16_to_utf8(m_target->schema.back()->name)),
                          tk_level::recoverable);
  }
  current.reset();
}

// A text column whose character set the reader does not know cannot have
// its values decoded: said once, at the table's set-up, whatever its values
// then look like (a CLOB's as replaced characters, an XMLTYPE's as text
// that may end early).
void kexo_parser::check_charset(const kexo_column_record& column) {
  if (column.charset_id == 0) return;
  const bool unreadable = !column.charset_text.empty();
  if (!unreadable && kexo_charset_row_of(static_cast<std::uint16_t>(column.charset_id))) return;
  const std::string id = unreadable ? "\"" + port::utf16_to_utf8(column.charset_text) + "\" (not a number)"
                                    : std::to_string(column.charset_id);
  m_losses.emplace_back(fmt::format("Column \"{}\" of table \"{}\" names a character set the reader does not know "
                                    "(CHARSETID {}): its values cannot be decoded and arrive garbled or empty",
                                    port::utf16_to_utf8(column.name), port::utf16_to_utf8(m_table_name), id),
                        tk_level::recoverable);
}

// DEFAULT_VAL is the default as the column's DDL writes it, read as a
// classic dump's default is.
void kexo_parser::set_default(t_ftd& field, const kexo_column_record& column) {
  if (column.default_cut) {
    m_losses.emplace_back(
        fmt::format("The default of column \"{}\" of table \"{}\" is left out: it is longer than {} "
                    "characters; the column and its values are read",
                    port::utf16_to_utf8(column.name), port::utf16_to_utf8(m_table_name), m_limits.text),
        tk_level::recoverable);
    return;
  }
  if (!column.default_text) return;
  const auto read = kexo_read_default(port::utf16_to_utf8(*column.default_text));
  if (!read) return;
  field.default_value = ole_variant(port::utf8_to_utf16(read->value));
  field.default_is_expression = read->expression;
  tk_trace(2, "Got def.value: '{}' for field {}", read->value, port::utf16_to_utf8(field.name));
}

std::vector<std::u16string> kexo_parser::key_columns() const {
  std::vector<std::u16string> names;
  for (const auto& [position, column] : m_columns) names.push_back(trimmed(column.name));
  return names;
}

namespace {

// CONTYPE: 2 a primary key, 3 a unique key; 4 a foreign key. Others (1 a
// CHECK constraint, 7 a NOT NULL) are no key, whatever columns they name.
constexpr int contype_primary = 2;
constexpr int contype_unique = 3;
constexpr int contype_foreign = 4;
constexpr int contype_check = 1;

bool is_key(int contype) { return contype == contype_primary || contype == contype_unique; }

}  // namespace

void kexo_parser::add_index() {
  tk_trace(2, "kexo_parser::add_index(contype={})", constraint_type);
  if (constraint_type == contype_foreign) return add_foreign_key();
  std::vector<std::u16string> names = key_columns();
  udb_index index(constraint_name, constraint_type == contype_unique, constraint_type == contype_primary, names);
  index.enabled = constraint_enabled;
  if (!is_key(constraint_type)) tk_trace(2, "Constraint '{}' is no key, it is passed over", constraint_name);
  if (m_target && !names.empty() && is_key(constraint_type)) m_pending_keys.push_back(index);
  if (m_target && constraint_type == contype_check) add_check();
  constraint_type = 0;
  constraint_condition.clear();
  current.reset();
  m_columns.clear();
}

// A CHECK constraint without a condition has nothing to create: said, as
// any part of the table that does not arrive.
void kexo_parser::add_check() {
  const std::u16string name = trimmed(constraint_name);
  if (constraint_condition.empty()) {
    m_losses.emplace_back(fmt::format("CHECK constraint \"{}\" of table \"{}\" is not created: its description gives "
                                      "no condition",
                                      port::utf16_to_utf8(name), port::utf16_to_utf8(m_table_name)),
                          tk_level::recoverable);
    return;
  }
  m_pending_checks.push_back({name, constraint_condition});
}

void kexo_parser::apply_keys() {
  for (udb_check& check : m_pending_checks) m_target->checks.push_back(std::move(check));
  m_pending_checks.clear();
  for (const udb_index& index : m_pending_keys) {
    bool complete = true;
    for (const auto& name : index.columns) {
      if (m_target->schema.find_field(name)) continue;
      complete = false;
      m_losses.emplace_back(fmt::format("{}: key \"{}\" of table \"{}\" names column \"{}\", which the table "
                                        "does not have; the key is left out",
                                        kexo_text(KXM_INDEX_FIELD_NOT_FOUND), port::utf16_to_utf8(index.name),
                                        port::utf16_to_utf8(m_table_name), port::utf16_to_utf8(name)),
                            tk_level::recoverable);
      break;
    }
    if (complete) m_target->indexes.push_back(index);
  }
  m_pending_keys.clear();
}

void kexo_parser::add_global_index() {
  tk_trace(2, "kexo_parser::add_global_index(contype={})", constraint_type);
  if (constraint_type == contype_foreign) return add_foreign_key();
  if (constraint_type == contype_check)
    m_global_checks.push_back({{m_owner_name, m_table_name}, {trimmed(constraint_name), constraint_condition}});
  std::vector<std::u16string> names = key_columns();
  if (m_constraint_indexes && !names.empty() && is_key(constraint_type)) {
    udb_index index(constraint_name, constraint_type == contype_unique, constraint_type == contype_primary, names);
    index.enabled = constraint_enabled;
    (*m_constraint_indexes)[{m_owner_name, m_table_name}].push_back(index);
  }
  current.reset();
  m_columns.clear();
}

void kexo_parser::add_listed_index(bool unique) {
  tk_trace(2, "kexo_parser::add_listed_index({})", constraint_name);
  std::vector<std::u16string> names = key_columns();
  if (m_constraint_indexes && !names.empty() && !constraint_name.empty())
    (*m_constraint_indexes)[{m_owner_name, m_table_name}].push_back(
        udb_index(trimmed(constraint_name), unique, false, names));
  current.reset();
  m_columns.clear();
}

void kexo_parser::add_foreign_key() {
  tk_trace(2, "kexo_parser::add_foreign_key({})", constraint_name);
  std::vector<std::u16string> referenced;
  for (const auto& column : target_columns) referenced.push_back(trimmed(column.name));
  m_foreign_keys.push_back(udb_relationship(trimmed(constraint_name), u"", trimmed(m_table_name),
                                            trimmed(referenced_name), key_columns(), referenced, u""));
  current.reset();
  m_columns.clear();
  target_columns.clear();
  referenced_name.clear();
}
