// The real Data Pump dump written by Oracle 12c (the SCOTT schema, metadata
// compressed): its tables, keys and every row read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "KXR/kexo_file.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_source.h"
#include "KXR/kexo_table.h"
#include "classic_fixture.h"
#include "testsupport/test_env.h"

using classic_fixture::walk;

namespace {

std::unique_ptr<kexo_file> open_real(kexo_reader& reader) {
  std::string path = test_env::real_dump_path("scott_datapump_12c.dmp");
  return reader.open(std::u16string(path.begin(), path.end()));
}

std::vector<std::string> column(const std::vector<std::string>& rows, std::size_t index) {
  std::vector<std::string> out;
  for (const auto& row : rows) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < index; ++i) at = row.find('|', at) + 1;
    out.push_back(row.substr(at, row.find('|', at) - at));
  }
  return out;
}

}  // namespace

TEST(pump_realdump, lists_every_table_with_a_description) {
  kexo_reader reader;
  auto file = open_real(reader);
  ASSERT_TRUE(file);
  EXPECT_EQ(reader.get_progress(), 100);
  // The SCOTT tables (BONUS without rows) and the statistics table; the
  // export job's master table is known as the job's, and not listed.
  std::vector<std::u16string> expected = {u"BONUS", u"DEPT", u"EMP", u"IMPDP_STATS", u"SALGRADE"};
  EXPECT_EQ(file->get_tables(), expected);
  EXPECT_EQ(file->job_table(), u"SYS.SYS_EXPORT_SCHEMA_01");
  EXPECT_TRUE(file->tables()->count(u"SYS_EXPORT_SCHEMA_01"));
  EXPECT_EQ(file->tables()->at(u"EMP").owner_name, u"SCOTT.EMP");
  EXPECT_EQ(file->tables()->at(u"EMP").data_positions.size(), 1u);
  EXPECT_TRUE(file->tables()->at(u"BONUS").data_positions.empty());
}

TEST(pump_realdump, every_row_and_value) {
  kexo_reader reader;
  auto file = open_real(reader);
  // The master table's row 1229 leaves its LOB columns out: its next row
  // follows its in-line values. Read as a LOB header, that row's bytes
  // swallowed the 43 rows behind it.
  std::map<std::u16string, std::size_t> counts = {{u"BONUS", 0},        {u"DEPT", 4},
                                                  {u"EMP", 14},         {u"SALGRADE", 5},
                                                  {u"IMPDP_STATS", 24}, {u"SYS_EXPORT_SCHEMA_01", 1272}};
  for (const auto& [name, count] : counts) {
    auto table = file->get_table(name, 1);
    ASSERT_TRUE(table);
    auto result = walk(*table);
    EXPECT_EQ(result.rows.size(), count);
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  }
  auto dept = file->get_table(u"DEPT", 1);
  auto rows = walk(*dept).rows;
  EXPECT_EQ(rows, (std::vector<std::string>{"10|ACCOUNTING|NEW YORK", "20|RESEARCH|DALLAS", "30|SALES|CHICAGO",
                                            "40|OPERATIONS|BOSTON"}));
  auto emp = file->get_table(u"EMP", 1);
  rows = walk(*emp).rows;
  ASSERT_EQ(rows.size(), 14u);
  EXPECT_EQ(rows[0], "7369|SMITH|CLERK|7902|1980-12-17|800|~|20");
  EXPECT_EQ(rows[8], "7839|KING|PRESIDENT|~|1981-11-17|5000|~|10");
  std::set<std::string> chicago;
  auto names = column(rows, 1);
  auto depts = column(rows, 7);
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (depts[i] == "30") chicago.insert(names[i]);
  EXPECT_EQ(chicago, (std::set<std::string>{"ALLEN", "BLAKE", "JAMES", "MARTIN", "TURNER", "WARD"}));
  auto salgrade = file->get_table(u"SALGRADE", 1);
  EXPECT_EQ(walk(*salgrade).rows.back(), "5|3001|9999");
}

TEST(pump_realdump, columns_keys_and_foreign_keys) {
  kexo_reader reader;
  auto file = open_real(reader);
  file->store_native_type = true;
  auto emp = file->get_table(u"EMP", 1);
  ASSERT_TRUE(emp);
  ASSERT_EQ(emp->schema.size(), 8u);
  EXPECT_EQ(emp->schema[0]->name, u"EMPNO");
  EXPECT_TRUE(emp->schema[0]->b_not_null);
  EXPECT_EQ(emp->schema[0]->native_type, u"NUMBER(4, 0)");
  EXPECT_EQ(emp->schema[1]->native_type, u"VARCHAR2(10)");
  EXPECT_EQ(emp->schema[4]->native_type, u"DATE");
  EXPECT_EQ(emp->schema[5]->native_type, u"NUMBER(7, 2)");
  EXPECT_EQ(emp->schema[5]->vartype, VT_DECIMAL);
  ASSERT_EQ(emp->indexes.size(), 1u);
  EXPECT_EQ(emp->indexes[0].name, u"PK_EMP");
  EXPECT_TRUE(emp->indexes[0].primary);
  auto dept = file->get_table(u"DEPT", 1);
  ASSERT_EQ(dept->indexes.size(), 1u);
  EXPECT_EQ(dept->indexes[0].name, u"PK_DEPT");
  bool found = false;
  for (const auto& fk : file->relationships) {
    if (fk.name != u"FK_DEPTNO") continue;
    found = true;
    EXPECT_EQ(fk.referencing_table, u"EMP");
    EXPECT_EQ(fk.referenced_table, u"DEPT");
    EXPECT_EQ(fk.referencing_columns, std::vector<std::u16string>{u"DEPTNO"});
    EXPECT_EQ(fk.referenced_columns, std::vector<std::u16string>{u"DEPTNO"});
  }
  EXPECT_TRUE(found);
}

// The type texts the target is made with, as Oracle's dictionary declares
// SCOTT.EMP: byte lengths for VARCHAR2 (the columns use byte semantics).
TEST(pump_realdump, emp_type_texts_as_declared) {
  kexo_reader reader;
  auto file = open_real(reader);
  ASSERT_TRUE(file);
  file->store_native_type = true;
  auto table = file->get_table(u"EMP", 1);
  ASSERT_TRUE(table);
  std::vector<std::u16string> names, types;
  for (const auto& column : table->schema) {
    names.push_back(column->name);
    types.push_back(column->native_type);
  }
  EXPECT_EQ(names,
            (std::vector<std::u16string>{u"EMPNO", u"ENAME", u"JOB", u"MGR", u"HIREDATE", u"SAL", u"COMM", u"DEPTNO"}));
  EXPECT_EQ(types, (std::vector<std::u16string>{u"NUMBER(4, 0)", u"VARCHAR2(10)", u"VARCHAR2(9)", u"NUMBER(4, 0)",
                                                u"DATE", u"NUMBER(7, 2)", u"NUMBER(7, 2)", u"NUMBER(2, 0)"}));
  EXPECT_EQ(table->schema[5]->precision, 7);
  EXPECT_EQ(table->schema[5]->scale, 2);
  EXPECT_FALSE(table->schema[4]->is_timestamp);
}

// The real dump's segment headers place each data segment: DEPT's data
// description damaged in its first bytes, DEPT is named as not read and no
// other table changes; the rows end exactly where each header says.
TEST(pump_realdump, a_damaged_data_description_names_its_table) {
  kexo_reader reader;
  std::ifstream in(test_env::real_dump_path("scott_datapump_12c.dmp"), std::ios::binary);
  std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t dept = bytes.find("<?xml", bytes.find("<?xml") + 1);  // IMPDP_STATS's comes first
  ASSERT_NE(bytes.find("<NAME>DEPT</NAME>", dept), std::string::npos);
  bytes[dept + 4] = 'L';
  auto file = reader.open(std::make_unique<kexo_memory_source>(bytes));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->tables()->at(u"DEPT").rows_missing.size(), 1u);
  try {
    file->get_table(u"DEPT", 1);
    ADD_FAILURE() << "DEPT opened";
  } catch (const tk_exception& e) {
    EXPECT_NE(e.message.find("Table 'DEPT' cannot be read: its rows cannot be read: its data segment at byte offset "
                             "65536 cannot be read"),
              std::string::npos)
        << e.message;
    EXPECT_EQ(e.place.table, u"DEPT");
    EXPECT_EQ(e.place.offset, 65536);  // the data segment whose description is damaged
  }
  for (const auto& [name, count] : std::map<std::u16string, std::size_t>{{u"EMP", 14}, {u"SALGRADE", 5}}) {
    auto table = file->get_table(name, 1);
    ASSERT_TRUE(table);
    const auto rows = walk(*table);
    EXPECT_EQ(rows.rows.size(), count);
    EXPECT_TRUE(rows.errors.empty());
  }
}
