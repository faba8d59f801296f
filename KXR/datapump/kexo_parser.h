// kexo_parser: reads one XML description of a Data Pump dump (a ROWSET with
// one ROW holding a TABLE_T, STRMTABLE_T, CONSTRAINT_T or REF_CONSTRAINT_T)
// as a stream of SAX events, with a stack of small element handlers
// (kexo_parser_handlers.h), one per element it understands.
//
// Two passes use it:
//   - discovery (`parse_table_name`): the table's name and owner, stopping
//     as soon as the name is known; constraint and index rows are read
//     whole, their keys and indexes go into the dump-wide constraint-index
//     map and their foreign keys into `foreign_keys()`;
//   - table set-up (`parse`): the columns, keys and foreign keys of one table.
//
// The text is UTF-8, read piece by piece (kexo_xml_text.h) through a filter
// that keeps what the library holds at once small (kexo_xml_filter.h); only
// the texts a handler uses are kept, and one longer than the limits allow
// stops the parse. The XML
// is outside input: no DTD or external entity is ever loaded, entity
// expansion is limited in count and in the text it adds (kexo_xml_bound.h),
// and the encoding is fixed to UTF-8 whatever the
// document's declaration says. Library warnings and errors go to the trace
// log with their line and column and never stop the program. Text that
// arrives in several pieces is joined until its end tag.
//
// One parser serves one document and one thread. It owns its handlers; the
// constraint-index map and the target recordset are borrowed.
// REQUIRES: kexo_xml_platform_init() has run.
#pragma once

#include <xercesc/sax/HandlerBase.hpp>

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "KXR/datapump/kexo_xml_filter.h"
#include "KXR/kexo_table_info.h"
#include "TK/tk_excep.h"
#include "UDB/udb_db.h"
#include "UDB/udb_idx.h"

// One COL_LIST_ITEM (or key or index column) as the description gives it.
struct kexo_column_record {
  int length = 0;
  int type_num = 0;
  int charset_id = 0;
  std::u16string charset_text;  // CHARSETID as written when it is no whole number
  int charset_form = 0;         // CHARSETFORM: 1 the database set, 2 the national set, 0 not given
  std::u16string name;
  bool not_null = false;
  int precision = 0;
  int scale = 0;
  bool has_scale = false;  // NUMBER(*,0) gives a scale and no precision
  int char_length = 0;     // CHARLENGTH: the declared length of a text column in characters
  bool char_semantics = false;
  int col_num = -1;
  int segcol_num = -1;
  int pos_num = -1;                            // POS_NUM: the column's place in a key or index
  std::optional<std::u16string> default_text;  // DEFAULT_VAL as written
  bool default_cut = false;                    // DEFAULT_VAL longer than the reader keeps
  void reset() { *this = kexo_column_record(); }
};

class kexo_xml_text;

class kexo_parser : public xercesc::HandlerBase {
 public:
  class elem_handler;

  explicit kexo_parser(bool store_native_type, const kexo_xml_limits& limits = {});
  ~kexo_parser() override;
  kexo_parser(const kexo_parser&) = delete;
  kexo_parser& operator=(const kexo_parser&) = delete;

  // The table pass: builds the columns and keys of `table`. `length`
  // includes the terminating zero byte. True when the description was read
  // to its end; false when the library or a handler stopped it (see
  // failure()). What was built before a stop stays in the table.
  bool parse(kexo_xml_text& text, udb_recordset* table);
  bool parse(const char* utf8_text, std::size_t length, udb_recordset* table);
  // The discovery pass: the table name, or empty (constraint rows, no name,
  // unreadable text).
  std::u16string parse_table_name(kexo_xml_text& text);
  std::u16string parse_table_name(const char* utf8_text, std::size_t length);

  const std::u16string& get_owner() const { return m_owner_name; }
  const std::u16string& table_name() const { return m_table_name; }
  // 1 TABLE_T, 2 STRMTABLE_T, 3 CONSTRAINT_T / REF_CONSTRAINT_T, 4 INDEX_T,
  // 0 none.
  int row_kind() const { return row_kind_value; }
  const udb_relationships& foreign_keys() const { return m_foreign_keys; }
  void set_constraint_indexes(kexo_constraint_index_map* map) { m_constraint_indexes = map; }
  // The CHECK constraints of CONSTRAINT_T rows, under their table's owner
  // and name (the condition empty when the row gives none).
  const std::vector<std::pair<std::pair<std::u16string, std::u16string>, udb_check>>& global_checks() const {
    return m_global_checks;
  }
  // Why the description could not be read to its end (the library's first
  // error with its line and column, or a limit passed), if it could not.
  const std::optional<tk_exception>& failure() const { return m_failure; }
  // What the table pass left out with its reason (columns the reader cannot
  // decode, keys on such columns): level-0 reports for the user.
  const std::vector<tk_exception>& losses() const { return m_losses; }

  // Document and error handler (called by the XML library only).
  void startElement(const XMLCh* name, xercesc::AttributeList& attributes) override;
  void endElement(const XMLCh* name) override;
  void characters(const XMLCh* text, XMLSize_t length) override;
  void warning(const xercesc::SAXParseException& e) override;
  void error(const xercesc::SAXParseException& e) override;
  void fatalError(const xercesc::SAXParseException& e) override;
  // Refuses every external entity and DTD: an empty input takes its place.
  xercesc::InputSource* resolveEntity(const XMLCh* public_id, const XMLCh* system_id) override;

  // State and operations of the element handlers.
  enum section_t {
    sec_none = 0,
    sec_columns = 1,
    sec_constraint = 2,
    sec_key_column = 3,
    sec_schema_obj = 4,
    sec_source = 5,
    sec_target = 6,
    sec_ind = 7
  };
  void push(std::unique_ptr<elem_handler> handler);
  void pop();
  void set_name(const std::u16string& text);
  void store_column();
  void add_table_columns();
  void add_index();
  // Keys of the table, filed once the whole description has been read, so
  // that the order of its lists does not matter.
  void apply_keys();
  void add_global_index();
  // The end of a CHECK constraint in the table's own lists: kept for the
  // table with its condition.
  void add_check();
  // The end of an INDEX_T row: the index (its name in `constraint_name`)
  // joins the constraint-index map under its table.
  void add_listed_index(bool unique);
  void add_foreign_key();
  void clear_columns();
  // The text gathered since the last start tag.
  const std::u16string& text() const { return m_text; }
  // The current element's text was longer than the limit and dropped.
  bool text_cut() const { return m_text_cut; }

  int section = sec_none;
  int row_kind_value = 0;
  int constraint_type = 0;
  std::u16string constraint_name;
  std::u16string constraint_condition;  // a CHECK constraint's CONDITION
  bool constraint_enabled = true;       // ENABLED: 0 for a disabled key
  std::u16string referenced_name;
  kexo_column_record current;
  std::vector<kexo_column_record> target_columns;
  std::u16string& table_name_ref() { return m_table_name; }
  std::u16string& owner_ref() { return m_owner_name; }

 private:
  class input;
  friend class input;
  bool run(kexo_xml_text& text);
  void report(const char* kind, const xercesc::SAXParseException& e);
  void stop_with(const tk_exception& e);
  // Counts characters handed over by the library; false (and stopped) past
  // the document's own size and the entity limit.
  bool deliver(std::size_t characters);
  int position_of(const kexo_column_record& column) const;
  void add_field(const kexo_column_record& column);
  void set_default(t_ftd& field, const kexo_column_record& column);
  void check_charset(const kexo_column_record& column);
  std::vector<std::u16string> key_columns() const;
  void leave_out(const kexo_column_record& column, const std::string& why);

  std::deque<std::unique_ptr<elem_handler>> m_handlers;
  udb_recordset* m_target = nullptr;
  bool m_store_native_type;
  kexo_xml_limits m_limits;
  bool m_full_parse = false;
  bool m_stop = false;
  int m_depth = 0;
  std::size_t m_delivered = 0;
  std::size_t m_delivery_allowance = 0;
  std::uint16_t m_hidden_pending = 0;
  std::vector<udb_index> m_pending_keys;
  std::vector<udb_check> m_pending_checks;
  std::vector<std::pair<std::pair<std::u16string, std::u16string>, udb_check>> m_global_checks;
  std::vector<tk_exception> m_losses;
  std::u16string m_table_name;
  std::u16string m_owner_name;
  std::u16string m_text;
  bool m_text_cut = false;
  std::map<int, kexo_column_record> m_columns;
  std::set<int> m_type58_columns;
  udb_relationships m_foreign_keys;
  kexo_constraint_index_map* m_constraint_indexes = nullptr;
  std::optional<tk_exception> m_failure;
};
