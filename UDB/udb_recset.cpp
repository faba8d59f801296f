// Fields, records and the base behaviour of a recordset.
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "port/sys/unicase.h"

// Implements fields as variants with a name and a size, and a recordset base that has no rows of
// its own. The base's real work is its schema: added columns pass through two name sets, one exact
// and one case-folded, which are brought in step with the schema before a name is tested. Indexes
// are collected beside it, and the first primary or unique one is remembered as the key.
udb_field::udb_field() { tk_trace(1, "udb_field::empty ctor"); }

udb_field::udb_field(const std::u16string& name, int size, const ole_variant& value)
    : ole_variant(value), size(size), name(name) {
  tk_trace(1, "udb_field::ctor #2");
  tk_trace(1, "name={}, size={}", name, size);
}

udb_field::udb_field(const std::u16string& name, int size, ole_variant&& value)
    : ole_variant(std::move(value)), size(size), name(name) {
  tk_trace(1, "udb_field::ctor #2");
  tk_trace(1, "name={}, size={}", name, size);
}

udb_field::~udb_field() = default;

void udb_field::assign(const std::u16string& new_name, int new_size, const ole_variant& value) {
  ole_variant::operator=(value);
  size = new_size;
  name = new_name;
}

void udb_field::assign(const std::u16string& new_name, int new_size, ole_variant&& value) {
  ole_variant::operator=(std::move(value));
  size = new_size;
  name = new_name;
}

VARTYPE udb_field::get_type() const {
  tk_trace(1, "ole_variant::get_type");
  return vt();
}

udb_record::~udb_record() = default;

udb_recordset::udb_recordset(const std::u16string& name, const std::u16string& query, int schema_mode)
    : query(query), name(name), schema(schema_mode) {}

udb_recordset::udb_recordset(const std::u16string& name, int schema_mode) : name(name), schema(schema_mode) {}

udb_recordset::~udb_recordset() = default;

void udb_recordset::update(const udb_record&) { tk_trace(1, "udb_recordset::update"); }

// Together with is_eof answering true, this makes the base look like an empty result, so a loop
// that tests is_eof first never starts.
udb_record* udb_recordset::get_item() { return nullptr; }

bool udb_recordset::is_eof() { return true; }

bool udb_recordset::is_query() { return !query.empty(); }

void udb_recordset::next() {}

void udb_recordset::prev() {}

void udb_recordset::reset() {}

namespace {

// The pieces appended in turn to a taken column name.
constexpr char16_t column_suffix_cycle[] = {u'_', u'1', u'_', u'2', u'_', u'3'};

}  // namespace

// Rebuilds both name sets when the schema has changed without append_named. The test compares only
// the number of names and the last column's address, which spares a full rebuild for each added
// column.
void udb_recordset::index_column_names() {
  const bool in_step = m_exact_names.size() == schema.size() &&
                       (schema.empty() ? m_last_named == nullptr : schema.back().get() == m_last_named);
  if (in_step) return;
  m_exact_names.clear();
  m_folded_names.clear();
  for (const auto& present : schema) {
    m_exact_names.insert(present->name);
    m_folded_names.insert(port::fold_case(present->name));
  }
  m_last_named = schema.empty() ? nullptr : schema.back().get();
}

// The sets and m_last_named are updated before the move, since column is null afterwards. Callers
// must have settled the name already; nothing is checked here.
void udb_recordset::append_named(std::unique_ptr<t_ftd> column) {
  m_exact_names.insert(column->name);
  m_folded_names.insert(port::fold_case(column->name));
  m_last_named = column.get();
  schema.push_back(std::move(column));
}

void udb_recordset::add_column(std::unique_ptr<t_ftd> column) {
  tk_trace(1, "udb_recordset::add_column ({})", column->name);
  index_column_names();
  std::u16string candidate = column->name;
  std::size_t pieces = 0;
  // With NAME and NAME_ taken, a new NAME grows to NAME_ and then to NAME_1, which is free. Pieces
  // pile up on the candidate, so the next tries would be NAME_1_ and NAME_1_2.
  while (m_folded_names.count(port::fold_case(candidate))) {
    candidate += column_suffix_cycle[pieces % std::size(column_suffix_cycle)];
    ++pieces;
  }
  if (pieces > 0) column->name = candidate;
  append_named(std::move(column));
}

bool udb_recordset::add_column_exact(std::unique_ptr<t_ftd> column) {
  index_column_names();
  // Only an exact duplicate is renamed, so Id can stand beside ID here, whereas add_column would
  // change it. False tells the caller that the column was stored under another name.
  if (m_exact_names.count(column->name)) {
    add_column(std::move(column));
    return false;
  }
  append_named(std::move(column));
  return true;
}

void udb_recordset::add_index(const udb_index& index) {
  tk_trace(1, "udb_recordset::add_index ({})", index.name);
  if (!indexes.is_acceptable_name(index.name)) return;
  if (key_index == -1 && (index.primary || index.unique)) {
    tk_trace(1, "Store primary/unique key");
    // The size before push_back is the position this index is about to take, so the third index
    // gets 2. Once set, the key stays, even if a primary index follows a unique one.
    key_index = static_cast<int>(indexes.size());
  }
  indexes.push_back(index);
}
