// The engine reads, names and describes each type of the table of Oracle
// types it keeps as the table says.
#include <gtest/gtest.h>

#include <string>

#include "engine/eng_lexer.h"
#include "engine/eng_types.h"

namespace engine {
namespace {

ora_type parsed(const std::string& text) {
  token_reader in(tokenize(text));
  return parse_type(in);
}

TEST(type_table, each_engine_type_reads_back_as_its_row) {
  for (const auto& row : oracle_type_rows()) {
    if (!row.engine_describes || row.engine == ora_kind::other) continue;
    for (bool national : {false, true}) {
      const std::string_view name = national ? row.national_name : row.name;
      if (name.empty()) continue;
      SCOPED_TRACE(std::string(name));
      const ora_kind kind = national ? national_kind(row.engine) : row.engine;
      const bool sized = kind == ora_kind::varchar2 || kind == ora_kind::nvarchar2 || kind == ora_kind::raw;
      const ora_type t = parsed(std::string(name) + (sized ? "(10)" : ""));
      EXPECT_EQ(t.kind, kind);
      EXPECT_EQ(describe(t).type_code, oracle_code_number(row.code));
      const std::string dictionary = dictionary_type(t);
      EXPECT_EQ(dictionary.substr(0, name.size()), name);
      EXPECT_EQ(parsed(type_source(t)).kind, kind) << "the catalog's text reads back";
    }
  }
}

// The catalog keeps each column's type as text the engine reads back: the
// dictionary's name with the sizes that name leaves out.
TEST(type_table, catalog_type_texts) {
  struct {
    const char* declared;
    const char* source;
  } cases[] = {
      {"VARCHAR2(10)", "VARCHAR2(10)"},
      {"VARCHAR2(10 CHAR)", "VARCHAR2(10 CHAR)"},
      {"NVARCHAR2(5)", "NVARCHAR2(5)"},
      {"CHAR(3 CHAR)", "CHAR(3 CHAR)"},
      {"NCHAR", "NCHAR(1)"},
      {"RAW(16)", "RAW(16)"},
      {"NUMBER", "NUMBER"},
      {"NUMBER(10,2)", "NUMBER(10,2)"},
      {"INTEGER", "NUMBER(38,0)"},
      {"FLOAT", "FLOAT(126)"},
      {"TIMESTAMP", "TIMESTAMP(6)"},
      {"TIMESTAMP(3)", "TIMESTAMP(3)"},
      {"UROWID", "UROWID(4000)"},
      {"DATE", "DATE"},
      {"LONG RAW", "LONG RAW"},
      {"NCLOB", "NCLOB"},
      {"BINARY_FLOAT", "BINARY_FLOAT"},
      {"TIMESTAMP(3) WITH TIME ZONE", "TIMESTAMP(3) WITH TIME ZONE"},
      {"SYS.XMLTYPE", "XMLTYPE"},
  };
  for (const auto& c : cases) EXPECT_EQ(type_source(parsed(c.declared)), c.source) << c.declared;
}

TEST(type_table, types_kept_by_name_describe_as_their_row) {
  struct {
    const char* declared;
    oracle_code code;
  } cases[] = {
      {"INTERVAL YEAR TO MONTH", oracle_code::ansi_interval_ym},
      {"INTERVAL DAY(3) TO SECOND(2)", oracle_code::ansi_interval_ds},
      {"TIMESTAMP(3) WITH LOCAL TIME ZONE", oracle_code::ansi_timestamp_ltz},
      {"TIMESTAMP WITH TIME ZONE", oracle_code::ansi_timestamp_tz},
      {"SYS.XMLTYPE", oracle_code::named_type},
  };
  for (const auto& c : cases) {
    const ora_type t = parsed(c.declared);
    EXPECT_EQ(t.kind, ora_kind::other) << c.declared;
    EXPECT_EQ(describe(t).type_code, oracle_code_number(c.code)) << c.declared;
  }
}

}  // namespace
}  // namespace engine
