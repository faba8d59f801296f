// The generic model: schema lookups, column and index rules, the base
// recordset and database, and a small in-memory database built and walked.
#include <gtest/gtest.h>

#include "TK/tk_excep.h"
#include "UDB/udb_db.h"

namespace {

std::unique_ptr<t_ftd> column(const std::u16string& name, int vartype = VT_BSTR, int size = 10) {
  return std::make_unique<t_ftd>(size, name, vartype, false, false, ole_variant(), u"");
}

// A recordset over rows held in memory. Like the dump's tables it reuses one
// record for every row it hands out.
class memory_table : public udb_recordset {
 public:
  explicit memory_table(const std::u16string& name) : udb_recordset(name, 1) {}

  void append_record(const udb_record& record) override {
    std::vector<ole_variant> row;
    for (const auto& field : record) row.push_back(*field);
    rows.push_back(std::move(row));
    ++record_count;
  }
  udb_record* get_item() override {
    const auto& row = rows.at(position);
    current.resize(schema.size());
    for (std::size_t i = 0; i < schema.size(); ++i) {
      if (!current[i]) current[i] = std::make_unique<udb_field>();
      current[i]->assign(schema[i]->name, schema[i]->size, row[i]);
    }
    return &current;
  }
  bool is_eof() override { return position >= rows.size(); }
  void next() override { ++position; }
  void prev() override {
    if (position > 0) --position;
  }
  void reset() override { position = 0; }

  std::vector<std::vector<ole_variant>> rows;

 private:
  std::size_t position = 0;
  udb_record current;
};

// A database whose tables live in memory; get_table hands out a copy.
class memory_database : public udb_database {
 public:
  explicit memory_database(bool case_sensitive) : udb_database(u"memory", 0, case_sensitive) {}

  std::unique_ptr<udb_recordset> create_table(const std::u16string& name, const udb_schema& schema,
                                              const udb_indexes& indexes) override {
    auto table = std::make_unique<memory_table>(name);
    for (const auto& c : schema) table->add_column(std::make_unique<t_ftd>(*c));
    for (const auto& index : indexes) table->add_index(index);
    if (!is_table_exist(name)) table_names.push_back(name);
    return table;
  }
  std::unique_ptr<udb_recordset> get_table(const std::u16string&, const std::u16string&, int) override {
    return nullptr;
  }
  std::unique_ptr<udb_recordset> get_table(const std::u16string&, int) override { return nullptr; }
  bool test_query(const std::u16string&) override { return false; }
  void create_index(const std::u16string& table, const udb_index& index) override {
    created_indexes.push_back(table + u"." + index.name);
  }

  std::vector<std::u16string> created_indexes;
};

TEST(schema, lookups_ignore_case) {
  udb_schema schema(0);
  schema.push_back(column(u"Id", VT_I4, 4));
  schema.push_back(column(u"Naïve"));
  EXPECT_TRUE(schema.find_field(u"NAÏVE"));
  EXPECT_EQ(schema.get_field_idx(u"naïve"), 1);
  EXPECT_EQ(schema.get_field_idx(u"other"), -1);
  EXPECT_EQ(&schema.get_field1(u"ID"), schema[0].get());
  EXPECT_EQ(&schema.get_field2(u"id"), schema[0].get());
}

// ID and Id are two columns in Oracle: the one spelt exactly is found.
TEST(schema, a_name_spelt_exactly_wins_over_one_differing_in_case) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 4));
  schema.push_back(column(u"Id"));
  EXPECT_EQ(schema.get_field_idx(u"ID"), 0);
  EXPECT_EQ(schema.get_field_idx(u"Id"), 1);
  EXPECT_EQ(schema.get_field_idx(u"id"), 0);  // neither spelt so: the first
  EXPECT_EQ(&schema.get_field1(u"Id"), schema[1].get());
  EXPECT_TRUE(schema.has_exact_field(u"Id"));
  EXPECT_FALSE(schema.has_exact_field(u"id"));
}

// A reader's description with more fields of its own, like the dump's.
struct reader_column : t_ftd {
  reader_column() : t_ftd(10, u"C", VT_BSTR, false, false, ole_variant(), u"") {}
  std::u16string charset_name = std::u16string(100, u'x');  // on the heap
};

TEST(schema, owns_derived_descriptions_and_frees_them_whole) {
  // Under the sanitizers a description freed as its base would show here.
  auto schema = std::make_unique<udb_schema>(1);
  schema->push_back(std::make_unique<reader_column>());
  memory_table table(u"T");
  table.add_column(std::make_unique<reader_column>());
  schema.reset();
}

TEST(schema, a_miss_gives_one_shared_empty_description) {
  udb_schema empty(0);
  EXPECT_EQ(empty.get_field_idx(u"X"), -1);
  EXPECT_FALSE(empty.find_field(u"X"));
  const t_ftd& missing = empty.get_field1(u"X");
  EXPECT_EQ(missing.size, 0);
  EXPECT_EQ(missing.vartype, VT_EMPTY);
  EXPECT_TRUE(missing.name.empty());
  EXPECT_TRUE(missing.default_value.is_empty());
  EXPECT_EQ(missing.precision, 0);
  EXPECT_FALSE(missing.is_timestamp);
  EXPECT_EQ(&missing, &empty.get_field2(u"Y"));
}

TEST(recordset, add_column_makes_taken_names_unique) {
  memory_table table(u"T");
  // The first is X, every later one is x (other case counts as taken).
  const std::u16string expected[] = {u"X",      u"x_",      u"x_1",      u"x_1_",     u"x_1_2",
                                     u"x_1_2_", u"x_1_2_3", u"x_1_2_3_", u"x_1_2_3_1"};
  table.add_column(column(u"X"));
  for (std::size_t i = 1; i < std::size(expected); ++i) table.add_column(column(u"x"));
  ASSERT_EQ(table.schema.size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(table.schema[i]->name, expected[i]) << i;
  }
}

// A description of 65,535 columns took minutes: each name was compared
// with every name before it. Names are looked up by hash now; names that
// differ only in case stay two columns, a name given twice is made unique,
// and a schema filled around add_column is seen all the same.
TEST(recordset, tens_of_thousands_of_columns_are_named_one_lookup_each) {
  memory_table table(u"T");
  for (int i = 0; i < 65535; ++i) {
    const std::string digits = std::to_string(i);
    const std::u16string name = u"C" + std::u16string(digits.begin(), digits.end());
    EXPECT_TRUE(table.add_column_exact(column(name)));
  }
  EXPECT_TRUE(table.add_column_exact(column(u"c7")));   // another column in Oracle
  EXPECT_FALSE(table.add_column_exact(column(u"C7")));  // named twice
  EXPECT_EQ(table.schema.back()->name, u"C7_");
  table.schema.push_back(column(u"OUTSIDE"));
  table.add_column(column(u"outside"));
  ASSERT_EQ(table.schema.size(), 65539u);
  EXPECT_EQ(table.schema[65536]->name, u"C7_");
  EXPECT_EQ(table.schema.back()->name, u"outside_");
}

TEST(recordset, key_index_is_the_first_primary_or_unique_index_added) {
  memory_table table(u"T");
  table.add_index(udb_index(u"IX1", false, false, {u"A"}));
  table.add_index(udb_index(u"IX2", false, false, {u"B"}));
  EXPECT_EQ(table.key_index, -1);
  table.add_index(udb_index(u"PK", true, true, {u"ID"}));
  EXPECT_EQ(table.key_index, 2);
  table.add_index(udb_index(u"UQ", true, false, {u"C"}));
  EXPECT_EQ(table.key_index, 2);
  // A name that exists already is ignored, even when it is stronger.
  table.add_index(udb_index(u"ix1", true, true, {u"Z"}));
  ASSERT_EQ(table.indexes.size(), 4u);
  EXPECT_FALSE(table.indexes[0].primary);
  EXPECT_EQ(table.indexes[0].columns, std::vector<std::u16string>{u"A"});
}

// A recordset that overrides only what it must.
class bare_recordset : public udb_recordset {
 public:
  using udb_recordset::udb_recordset;
  void append_record(const udb_record&) override {}
};

TEST(recordset, the_base_yields_no_rows) {
  bare_recordset table(u"T", 0);
  bare_recordset query(u"Q", u"SELECT 1 FROM DUAL", 0);
  EXPECT_EQ(table.get_item(), nullptr);
  EXPECT_TRUE(table.is_eof());
  EXPECT_FALSE(table.is_query());
  EXPECT_TRUE(query.is_query());
  EXPECT_EQ(table.record_count, 0);
  EXPECT_EQ(table.key_index, -1);
}

struct table_name_case {
  bool case_sensitive;
  std::u16string asked;
  bool found;
};

TEST(database, table_names_match_by_the_database_case_rule) {
  const table_name_case cases[] = {
      {false, u"orders", true}, {false, u"ÖL", true}, {false, u"ORDERS", true},   {true, u"orders", false},
      {true, u"Orders", true},  {true, u"öl", false}, {false, u"missing", false},
  };
  for (const auto& c : cases) {
    memory_database db(c.case_sensitive);
    db.table_names = {u"A", u"Orders", u"Öl", u"Z"};
    EXPECT_EQ(db.is_table_exist(c.asked), c.found);
    EXPECT_EQ(db.delete_tab(c.asked), c.found);
    EXPECT_EQ(db.get_tables().size(), c.found ? 3u : 4u);
    EXPECT_EQ(db.get_tables().front(), u"A");
    EXPECT_EQ(db.get_tables().back(), u"Z");
  }
}

TEST(database, delete_tab_removes_only_the_first_match_and_keeps_the_order) {
  memory_database db(false);
  db.table_names = {u"A", u"b", u"C", u"B"};
  EXPECT_TRUE(db.delete_tab(u"B"));
  EXPECT_EQ(db.table_names, (std::vector<std::u16string>{u"A", u"C", u"B"}));
}

TEST(database, a_small_database_is_built_and_walked) {
  memory_database db(false);
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 4));
  schema.push_back(column(u"NAME", VT_BSTR, 20));
  udb_indexes indexes;
  indexes.push_back(udb_index(u"PK_T", true, true, {u"ID"}));

  std::unique_ptr<udb_recordset> table = db.create_table(u"T", schema, indexes);
  EXPECT_TRUE(db.is_table_exist(u"t"));
  EXPECT_EQ(table->key_index, 0);

  for (int id = 1; id <= 3; ++id) {
    udb_record row;
    row.push_back(std::make_unique<udb_field>(u"ID", 4, ole_variant(id)));
    row.push_back(std::make_unique<udb_field>(u"NAME", 20, ole_variant(u"name" + std::u16string(1, u'0' + id))));
    table->append_record(row);
  }
  EXPECT_EQ(table->record_count, 3);

  std::vector<std::string> seen;
  const udb_record* previous = nullptr;
  for (table->reset(); !table->is_eof(); table->next()) {
    udb_record* row = table->get_item();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->size(), 2u);
    EXPECT_EQ((*row)[0]->name, u"ID");
    EXPECT_EQ((*row)[1]->get_type(), VT_BSTR);
    EXPECT_EQ((*row)[1]->size, 20);
    seen.push_back((*row)[0]->to_string() + "=" + (*row)[1]->to_string());
    if (previous) {
      EXPECT_EQ(row, previous);  // one record, refilled row after row
    }
    previous = row;
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1=name1", "2=name2", "3=name3"}));
}

TEST(field, copies_and_reassignment_keep_name_size_and_value) {
  udb_field field(u"N", 8, ole_variant(static_cast<long long>(-5)));
  udb_field copy = field;
  EXPECT_EQ(copy.name, u"N");
  EXPECT_EQ(copy.size, 8);
  EXPECT_EQ(copy.get_type(), VT_I8);
  EXPECT_EQ(copy.to_string(), "-5");
  copy.assign(u"M", 3, ole_variant(u"abc"));
  EXPECT_EQ(copy.name, u"M");
  EXPECT_EQ(copy.to_wstring(), u"abc");
  EXPECT_EQ(field.to_string(), "-5");
  const udb_field empty;
  EXPECT_TRUE(empty.is_empty());
  EXPECT_EQ(empty.size, 0);
}

}  // namespace

// The names are answered from an index: names appended after a question are
// found, a name deleted is gone while its twin in case stays, and a list
// rewritten in place is read again once the database is told.
TEST(database, the_name_index_follows_appends_deletes_and_a_rewritten_list) {
  memory_database db(false);
  db.table_names = {u"A", u"b"};
  EXPECT_TRUE(db.is_table_exist(u"B"));
  db.table_names.push_back(u"C");
  db.table_names.push_back(u"B");
  EXPECT_TRUE(db.is_table_exist(u"c"));
  EXPECT_TRUE(db.delete_tab(u"B"));
  EXPECT_TRUE(db.is_table_exist(u"b")) << "the second B is still there";
  EXPECT_TRUE(db.delete_tab(u"b"));
  EXPECT_FALSE(db.is_table_exist(u"B"));
  db.table_names.assign({u"X", u"Y", u"Z"});
  db.table_names_changed();
  EXPECT_FALSE(db.is_table_exist(u"A"));
  EXPECT_TRUE(db.is_table_exist(u"y"));
  memory_database exact(true);
  exact.table_names = {u"Orders"};
  EXPECT_FALSE(exact.is_table_exist(u"ORDERS"));
  EXPECT_TRUE(exact.is_table_exist(u"Orders"));
}
