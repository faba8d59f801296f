// Each Oracle column type as the engine's dictionary spells it and as an
// implicit describe of a query over the column reports it.
#include "engine/tests/oci_client.h"
#include "testsupport/test_names.h"

#include <gtest/gtest.h>

namespace engine_test {
namespace {

struct type_case {
  const char* declared;
  const char* data_type;  // USER_TAB_COLUMNS.DATA_TYPE
  const char* length;     // DATA_LENGTH
  const char* precision;  // DATA_PRECISION ("~" for NULL)
  const char* scale;      // DATA_SCALE
  ub2 oci_type;
  ub2 oci_size;
  sb2 oci_precision;
  sb1 oci_scale;
};

const type_case type_cases[] = {
    {"VARCHAR2(20)", "VARCHAR2", "20", "~", "~", 1, 20, 0, 0},
    {"VARCHAR2(10 CHAR)", "VARCHAR2", "40", "~", "~", 1, 40, 0, 0},
    {"NVARCHAR2(20)", "NVARCHAR2", "40", "~", "~", 1, 40, 0, 0},
    {"CHAR(5)", "CHAR", "5", "~", "~", 96, 5, 0, 0},
    {"NCHAR(5)", "NCHAR", "10", "~", "~", 96, 10, 0, 0},
    {"NUMBER", "NUMBER", "22", "~", "~", 2, 22, 0, -127},
    {"NUMBER(10)", "NUMBER", "22", "10", "0", 2, 22, 10, 0},
    {"NUMBER(12, 2)", "NUMBER", "22", "12", "2", 2, 22, 12, 2},
    {"NUMBER(5,-2)", "NUMBER", "22", "5", "-2", 2, 22, 5, -2},
    {"NUMBER(38,0)", "NUMBER", "22", "38", "0", 2, 22, 38, 0},
    {"FLOAT", "FLOAT", "22", "126", "~", 2, 22, 126, -127},
    {"BINARY_FLOAT", "BINARY_FLOAT", "4", "~", "~", 100, 4, 0, 0},
    {"BINARY_DOUBLE", "BINARY_DOUBLE", "8", "~", "~", 101, 8, 0, 0},
    {"DATE", "DATE", "7", "~", "~", 12, 7, 0, 0},
    {"TIMESTAMP", "TIMESTAMP(6)", "11", "~", "6", 187, 11, 0, 6},
    {"TIMESTAMP(3)", "TIMESTAMP(3)", "11", "~", "3", 187, 11, 0, 3},
    {"RAW(16)", "RAW", "16", "~", "~", 23, 16, 0, 0},
    {"LONG", "LONG", "0", "~", "~", 8, 0, 0, 0},
    {"CLOB", "CLOB", "4000", "~", "~", 112, 4000, 0, 0},
    {"NCLOB", "NCLOB", "4000", "~", "~", 112, 4000, 0, 0},
    {"BLOB", "BLOB", "4000", "~", "~", 113, 4000, 0, 0},
    {"BFILE", "BFILE", "530", "~", "~", 114, 530, 0, 0},
    {"ROWID", "ROWID", "10", "~", "~", 104, 10, 0, 0},
    {"XMLTYPE", "XMLTYPE", "2000", "~", "~", 108, 2000, 0, 0},
    {"SDO_GEOMETRY", "SDO_GEOMETRY", "1", "~", "~", 108, 1, 0, 0},
    {"INTERVAL DAY TO SECOND", "INTERVAL DAY(2) TO SECOND(6)", "11", "~", "~", 190, 11, 0, 0},
    {"TIMESTAMP WITH TIME ZONE", "TIMESTAMP(6) WITH TIME ZONE", "13", "~", "~", 188, 13, 0, 0},
};

void PrintTo(const type_case& k, std::ostream* os) { *os << k.declared; }

class column_types : public ::testing::TestWithParam<type_case> {};

TEST_P(column_types, dictionary_and_describe_spell_the_type_as_oracle_does) {
  const type_case& k = GetParam();
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("types")), OCI_SUCCESS) << c.error_text();
  ASSERT_EQ(c.exec(std::string("CREATE TABLE \"T\" (\"C\" ") + k.declared + " NOT NULL)"), OCI_SUCCESS)
      << c.error_text();
  auto rows = c.query(
      "select DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE from USER_TAB_COLUMNS where "
      "table_name = 'T'");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].value_or("~"), k.data_type);
  EXPECT_EQ(rows[0][1].value_or("~"), k.length);
  EXPECT_EQ(rows[0][2].value_or("~"), k.precision);
  EXPECT_EQ(rows[0][3].value_or("~"), k.scale);
  EXPECT_EQ(rows[0][4].value_or("~"), "N");

  auto columns = c.describe("SELECT * FROM \"T\"");
  ASSERT_EQ(columns.size(), 1u);
  EXPECT_EQ(columns[0].name, "C");
  EXPECT_EQ(columns[0].type, k.oci_type);
  EXPECT_EQ(columns[0].size, k.oci_size);
  EXPECT_EQ(columns[0].precision, k.oci_precision);
  EXPECT_EQ(columns[0].scale, k.oci_scale);
  EXPECT_EQ(columns[0].nullable, 0);
}

INSTANTIATE_TEST_SUITE_P(each_type, column_types, ::testing::ValuesIn(type_cases),
                         [](const auto& info) { return test_names::words(info.param.declared); });

TEST(column_types, unknown_types_and_bad_sizes_are_refused) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("badtypes")), OCI_SUCCESS);
  const std::pair<const char*, int> cases[] = {
      {"CREATE TABLE \"T\" (\"C\" WIDGET)", 902},
      {"CREATE TABLE \"T\" (\"C\" VARCHAR2)", 906},
      {"CREATE TABLE \"T\" (\"C\" VARCHAR2(4001))", 910},
      {"CREATE TABLE \"T\" (\"C\" NUMBER(39))", 1727},
      {"CREATE TABLE \"T\" (\"C\" NUMBER(5, 200))", 1728},
      {"CREATE TABLE \"T\" (\"C\" LONG, \"D\" LONG RAW)", 1754},
      {"CREATE TABLE \"T\" (\"C\" NUMBER, \"C\" DATE)", 957},
      {"CREATE TABLE \"T\" (\"ID\" NUMBER, \"id\" DATE)", 957},
      {"CREATE TABLE \"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345\" (\"C\" NUMBER)", 972},
      {"CREATE TABLE \"T\" (\"C\" NUMBER) TABLESPACE USERS", 922},
  };
  for (const auto& [sql, error] : cases) {
    SCOPED_TRACE(sql);
    EXPECT_EQ(c.exec(sql), OCI_ERROR);
    EXPECT_EQ(c.error_code(), error) << c.error_text();
  }
  EXPECT_TRUE(c.query("select TABLE_NAME from user_tables").empty());
}

}  // namespace
}  // namespace engine_test
