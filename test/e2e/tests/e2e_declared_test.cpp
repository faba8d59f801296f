// End to end, the columns' declarations rather than their cells: the type
// texts and defaults a generated dump declares arrive in the embedded
// database the same way from either format.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test/e2e/tests/e2e_query.h"
#include "testsupport/test_env.h"

namespace {

struct declared {
  std::string type, default_text;
  int char_length = 0;
};

// Generates a dump of `preset` and converts it; the target's path. The
// conversion's exit status goes to *status when asked.
std::string convert(const std::string& format_options, const std::string& charset, const std::string& preset,
                    int* status = nullptr) {
  const std::string dir = test_env::make_temp_dir("e2e_declared");
  const std::string dump = dir + "/d.dmp", target = dir + "/t.db";
  const std::string generate = test_env::binary_path("bin/dumpgen") + " " + format_options + " --charset=" + charset +
                               " --preset=" + preset + " --rows=2 --out='" + dump + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(generate.c_str()), 0);
  const std::string run = "timeout 300 " + test_env::binary_path("bin/qrtoagent") + " --src='" + dump + "' --dest='" +
                          target + "' --user=scott --mode=0 > /dev/null 2>&1";
  const int result = std::system(run.c_str());
  if (status) *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
  return target;
}

// The rows `sql` gives in the database at `path`, each row's cells joined by "|" (NULL as ~).
std::vector<std::string> rows_of(const std::string& path, const std::string& sql) {
  return e2e::rows_of(path, sql, "~");
}

// Converts a generated dump of `preset` and reads the declarations of
// `table`'s columns from the engine's dictionary.
std::map<std::string, declared> convert_and_read(const std::string& format_options, const std::string& charset,
                                                 const std::string& preset, const std::string& table) {
  const std::string target = convert(format_options, charset, preset);
  std::map<std::string, declared> out;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    ADD_FAILURE() << "no database at " << target;
    return out;
  }
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
  sqlite3_stmt* statement = nullptr;
  const char* sql =
      "SELECT column_name, type_source, data_default, char_length FROM _tessaly_columns "
      "WHERE table_name = ?";
  EXPECT_EQ(sqlite3_prepare_v2(db.get(), sql, -1, &statement, nullptr), SQLITE_OK) << sqlite3_errmsg(db.get());
  sqlite3_bind_text(statement, 1, table.c_str(), -1, SQLITE_TRANSIENT);
  auto text = [&](int i) {
    const unsigned char* t = sqlite3_column_text(statement, i);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
  };
  while (sqlite3_step(statement) == SQLITE_ROW) out[text(0)] = {text(1), text(2), sqlite3_column_int(statement, 3)};
  sqlite3_finalize(statement);
  return out;
}

struct format {
  const char* name;
  const char* options;
};
const format formats[] = {{"classic", "--format=classic --version=12"}, {"datapump", "--format=datapump"}};

// A text column holds as many characters as the dump's column can, in a
// multi-byte character set too: text is made NVARCHAR2, whose length counts
// UTF-16 units, so a length in characters (or one the dump does not tell)
// gets room for two units a character; national lengths stay as they are; NUMBER(*,0)
// keeps its scale and the IEEE types their own.
TEST(declared_columns, type_texts_hold_what_the_dump_column_holds) {
  const std::map<std::string, int> characters = {
      {"C_CHAR", 10}, {"C_VC", 40}, {"C_VC_CHAR", 10}, {"C_NCHAR", 10}, {"C_NVC", 30}};
  const std::map<std::string, std::string> types = {
      {"N_INT", "NUMBER(38,0)"}, {"N_10_2", "NUMBER(10,2)"}, {"BF", "BINARY_FLOAT"}, {"BD", "BINARY_DOUBLE"}};
  // Both formats name the national types; NCHAR is made NVARCHAR2.
  const std::map<std::string, std::string> national_types = {
      {"C_NCHAR", "NVARCHAR2(10)"}, {"C_NVC", "NVARCHAR2(30)"}, {"NCL", "NCLOB"}};
  for (const char* charset : {"AL32UTF8", "ZHS16GBK"}) {
    for (const format& f : formats) {
      SCOPED_TRACE(std::string(f.name) + " " + charset);
      const auto columns = convert_and_read(f.options, charset, "types", "ALL_TYPES");
      ASSERT_FALSE(columns.empty());
      for (const auto& [name, length] : characters) {
        ASSERT_TRUE(columns.count(name)) << name;
        EXPECT_GE(columns.at(name).char_length, length) << name << " " << columns.at(name).type;
        EXPECT_LE(columns.at(name).char_length, 2 * length) << name << " " << columns.at(name).type;
        EXPECT_EQ(columns.at(name).type.rfind("NVARCHAR2(", 0), 0u) << name << " " << columns.at(name).type;
      }
      EXPECT_EQ(columns.at("C_VC_CHAR").char_length, 20) << "ten characters of two units each";
      for (const auto& [name, type] : types) {
        ASSERT_TRUE(columns.count(name)) << name;
        EXPECT_EQ(columns.at(name).type, type) << name;
      }
      for (const auto& [name, type] : national_types) {
        ASSERT_TRUE(columns.count(name)) << name;
        EXPECT_EQ(columns.at(name).type, type) << name;
      }
    }
  }
}

// Keys as exp writes them without index lines of their own (ADD  PRIMARY
// KEY and ADD  UNIQUE unnamed, ADD CONSTRAINT "N" UNIQUE), an
// index-organized table's key inside its CREATE TABLE line, and a global
// temporary table with its index: each arrives as a key of the target, in
// its dictionary and as a SQLite index, and the run ends with 0.
TEST(declared_columns, keys_and_temporary_tables_of_a_classic_dump_arrive) {
  const std::vector<std::string> constraints = {"BOOKINGS|P|BOOKING_ID",
                                                "BOOKINGS|U|SEAT",
                                                "COUNTRIES|P|COUNTRY_ID",
                                                "INSTRUCTOR|P|INS_ID",
                                                "INSTRUCTOR|U|FIRST_NAME,LAST_NAME",
                                                "INSTRUCTOR|U|INS_EMAIL",
                                                "OL$|U|OL_NAME"};
  for (const std::string version : {"9", "12"}) {
    for (const std::string charset : {"AL32UTF8", "ZHS16GBK"}) {
      SCOPED_TRACE("classic " + version + " " + charset);
      int status = -1;
      const std::string target = convert("--format=classic --version=" + version, charset, "structure", &status);
      EXPECT_EQ(status, 0);
      EXPECT_EQ(rows_of(target,
                        "SELECT c.table_name, c.constraint_type, group_concat(k.column_name) "
                        "FROM _tessaly_constraints c JOIN _tessaly_cons_columns k "
                        "ON k.constraint_name = c.constraint_name GROUP BY c.constraint_name "
                        "ORDER BY 1, 2, 3"),
                constraints);
      // The named ones keep the dump's names; Oracle's own are named after their table.
      EXPECT_EQ(rows_of(target, "SELECT constraint_name FROM _tessaly_constraints ORDER BY 1"),
                (std::vector<std::string>{"BOOKINGS_PK", "BOOKINGS_SEAT_UK", "COUNTRY_C_ID_PK", "INS_NAME_UK",
                                          "OL$NAME", "PK_INSTRUCTOR", "UK_INSTRUCTOR"}));
      for (const auto& [table, indexes] : std::map<std::string, std::string>{
               {"INSTRUCTOR", "3|3"}, {"COUNTRIES", "1|1"}, {"OL$", "1|1"}, {"BOOKINGS", "0|~"}})
        EXPECT_EQ(rows_of(target, "SELECT count(*), sum(\"unique\") FROM pragma_index_list('" + table + "')"),
                  std::vector<std::string>{indexes})
            << table;
      EXPECT_EQ(rows_of(target, "SELECT COUNTRY_ID, COUNTRY_NAME, REGION_ID FROM COUNTRIES ORDER BY 1"),
                (std::vector<std::string>{"AR|Argentina|2", "AU|Australia|3", "BE|Belgium|1"}));
      EXPECT_EQ(rows_of(target, "SELECT nullable FROM _tessaly_columns WHERE column_name = 'COUNTRY_ID'"),
                std::vector<std::string>{"N"});
      EXPECT_EQ(rows_of(target, "SELECT INS_ID, INS_EMAIL, FIRST_NAME, LAST_NAME, CODE FROM INSTRUCTOR ORDER BY 1"),
                (std::vector<std::string>{"1|ada@example.org|Ada|Lovelace|A1", "2|alan@example.org|Alan|Turing|B22",
                                          "3|~|Ada|Byron|C"}));
      EXPECT_EQ(rows_of(target, "SELECT count(*) FROM \"OL$\""), std::vector<std::string>{"0"});
    }
  }
}

// The console says that OL$ is kept as an ordinary table, after its own
// line, and a table list naming OL$ finds it.
TEST(declared_columns, a_global_temporary_table_is_noted_and_listed) {
  const std::string dir = test_env::make_temp_dir("e2e_temporary");
  const std::string dump = dir + "/d.dmp", list = dir + "/tables.txt", console = dir + "/console.txt";
  ASSERT_EQ(std::system((test_env::binary_path("bin/dumpgen") +
                         " --format=classic --version=11 --preset=structure "
                         "--out='" +
                         dump + "' > /dev/null 2>&1")
                            .c_str()),
            0);
  std::ofstream(list) << "OL$\n";
  const std::string run = "timeout 300 " + test_env::binary_path("bin/qrtoagent") + " --src='" + dump + "' --dest='" +
                          dir + "/t.db' --user=scott --tab_file='" + list + "' > '" + console + "' 2>&1";
  const int result = std::system(run.c_str());
  EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
  std::ifstream in(console);
  const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(said.find("Converting table OL$ (0 rows stored)\nNote: table \"OL$\" is a global temporary table in the "
                      "dump (ON COMMIT PRESERVE ROWS); the embedded database keeps it as an ordinary table.\n"),
            std::string::npos)
      << said;
  EXPECT_EQ(rows_of(dir + "/t.db",
                    "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE '\\_%' "
                    "ESCAPE '\\'"),
            std::vector<std::string>{"OL$"});
}

// A text column keeps its length semantics: a length in bytes is as many
// UTF-16 units, one in characters twice as many; a CHAR in bytes is sized
// as a VARCHAR2 in bytes. Both formats make the same type for the same column.
TEST(declared_columns, text_lengths_agree_between_the_formats) {
  const std::map<std::string, std::string> expected = {
      {"INS_EMAIL", "NVARCHAR2(40)"}, {"FIRST_NAME", "NVARCHAR2(20)"}, {"NICK", "NVARCHAR2(12)"},
      {"CODE", "NVARCHAR2(6)"},       {"COUNTRY_ID", "NVARCHAR2(2)"},  {"COUNTRY_NAME", "NVARCHAR2(40)"}};
  for (const format& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string target = convert(f.options, "AL32UTF8", "structure");
    for (const auto& [column, type] : expected)
      EXPECT_EQ(rows_of(target, "SELECT type_source FROM _tessaly_columns WHERE column_name = '" + column + "'"),
                std::vector<std::string>{type})
          << column;
  }
}

// A quoted default keeps its text: 'it''s' is not doubled again.
TEST(declared_columns, a_quoted_default_keeps_its_text) {
  const auto columns = convert_and_read(formats[0].options, "AL32UTF8", "keys", "EMP");
  ASSERT_TRUE(columns.count("NOTE"));
  EXPECT_EQ(columns.at("NOTE").default_text, "'it''s'");
  EXPECT_EQ(columns.at("JOB").default_text, "'CLERK'");
}

// A key the dump declares disabled (DISABLE at the end of its ALTER TABLE,
// ENABLED 0 in a Data Pump description) over rows that break it: every row
// arrives, the key is in the catalog as DISABLED with no index refusing
// them, the console names it, and the run ends with 0.
TEST(declared_columns, disabled_keys_keep_their_state_and_every_row) {
  for (const format& f : formats) {
    SCOPED_TRACE(f.name);
    const std::string dir = test_env::make_temp_dir("e2e_disabled");
    const std::string dump = dir + "/d.dmp", target = dir + "/t.db", console = dir + "/console.txt";
    ASSERT_EQ(std::system((test_env::binary_path("bin/dumpgen") + " " + f.options + " --preset=structure --out='" +
                           dump + "' > /dev/null 2>&1")
                              .c_str()),
              0);
    const int result = std::system(("timeout 300 " + test_env::binary_path("bin/qrtoagent") + " --src='" + dump +
                                    "' --dest='" + target + "' --user=scott > '" + console + "' 2>&1")
                                       .c_str());
    EXPECT_TRUE(WIFEXITED(result) && WEXITSTATUS(result) == 0);
    EXPECT_EQ(rows_of(target, "SELECT BOOKING_ID, SEAT, GUEST FROM BOOKINGS ORDER BY rowid"),
              (std::vector<std::string>{"1|A1|Ada", "2|A1|Alan", "2|B2|Grace"}));
    EXPECT_EQ(rows_of(target,
                      "SELECT c.constraint_name, c.constraint_type, c.status, group_concat(k.column_name) "
                      "FROM _tessaly_constraints c JOIN _tessaly_cons_columns k "
                      "ON k.constraint_name = c.constraint_name WHERE c.table_name = 'BOOKINGS' "
                      "GROUP BY c.constraint_name ORDER BY 1"),
              (std::vector<std::string>{"BOOKINGS_PK|P|DISABLED|BOOKING_ID", "BOOKINGS_SEAT_UK|U|DISABLED|SEAT"}));
    EXPECT_EQ(rows_of(target, "SELECT count(*) FROM pragma_index_list('BOOKINGS')"), std::vector<std::string>{"0"});
    // The keys that hold stay enforced.
    EXPECT_EQ(rows_of(target, "SELECT DISTINCT status FROM _tessaly_constraints WHERE table_name <> 'BOOKINGS'"),
              std::vector<std::string>{"ENABLED"});
    std::ifstream in(console);
    const std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const char* key : {"primary key \"BOOKINGS_PK\"", "unique key \"BOOKINGS_SEAT_UK\""})
      EXPECT_NE(said.find(std::string("Note: ") + key +
                          " of table \"BOOKINGS\" is disabled in the dump; it is created disabled and is not "
                          "enforced.\n"),
                std::string::npos)
          << said;
  }
}

// Data Pump gives each default in its column's description (DEFAULT_VAL,
// the DDL's text): they arrive exactly as a classic dump's do.
TEST(declared_columns, data_pump_defaults_arrive_as_classic_ones) {
  const char* query =
      "SELECT table_name, column_name, data_default FROM _tessaly_columns WHERE data_default IS NOT NULL "
      "ORDER BY table_name, column_id";
  for (const std::string charset : {"WE8MSWIN1252", "AL32UTF8"}) {
    SCOPED_TRACE(charset);
    const std::vector<std::string> classic = rows_of(convert(formats[0].options, charset, "keys"), query);
    const std::vector<std::string> pump = rows_of(convert(formats[1].options, charset, "keys"), query);
    EXPECT_EQ(pump, classic);
    EXPECT_NE(std::find(pump.begin(), pump.end(), "EMP|HIREDATE|SYSDATE"), pump.end());
    EXPECT_NE(std::find(pump.begin(), pump.end(), "EMP|NOTE|'it''s'"), pump.end());
    EXPECT_NE(std::find(pump.begin(), pump.end(), "EMP|COMM|0"), pump.end());
  }
}

// Most defaults stand in the CREATE TABLE line ("JOB" VARCHAR2(9) DEFAULT
// 'CLERK' , "HIREDATE" DATE DEFAULT SYSDATE): they were passed over, and
// SYSDATE was dropped wherever it stood. Each arrives in the dictionary.
TEST(declared_columns, defaults_in_the_create_table_line_arrive) {
  for (const std::string version : {"9", "11", "12"}) {
    for (const std::string charset : {"WE8MSWIN1252", "AL32UTF8"}) {
      SCOPED_TRACE("classic " + version + " " + charset);
      // (The run ends with 2 for the keys dump's renamed columns and its DESC index.)
      const std::string target = convert("--format=classic --version=" + version, charset, "keys");
      EXPECT_EQ(rows_of(target,
                        "SELECT column_name, data_default FROM _tessaly_columns WHERE table_name = 'EMP' "
                        "AND data_default IS NOT NULL ORDER BY column_id"),
                (std::vector<std::string>{"JOB|'CLERK'", "HIREDATE|SYSDATE", "COMM|0", "NOTE|'it''s'"}));
      EXPECT_EQ(
          rows_of(target,
                  "SELECT column_name, data_default, nullable FROM _tessaly_columns "
                  "WHERE table_name = 'CAF\u00c9' ORDER BY column_id"),
          (std::vector<std::string>{"NOMBRE|'cr\u00e8me br\u00fbl\u00e9e d''\u00e9t\u00e9'|N", "PRE\u00c7O|~|Y"}));
    }
  }
}

// Oracle writes TIMESTAMP (6) WITH TIME ZONE and INTERVAL DAY (2) TO
// SECOND (6), a blank before each parenthesis. The zone-carrying column used
// to be made a TIMESTAMP whose values lost their offset, and the interval
// column failed its table.
TEST(declared_columns, oracle_spelt_zoned_timestamps_and_intervals_arrive) {
  const std::map<std::string, std::string> types = {{"TSTZ", "TIMESTAMP(6) WITH TIME ZONE"},
                                                    {"TSLTZ", "TIMESTAMP(6) WITH LOCAL TIME ZONE"},
                                                    {"IYM", "INTERVAL YEAR(2) TO MONTH"},
                                                    {"IDS", "INTERVAL DAY(2) TO SECOND(6)"}};
  for (const std::string version : {"11", "12"}) {
    SCOPED_TRACE("classic " + version);
    int status = -1;
    const std::string target = convert("--format=classic --version=" + version, "AL32UTF8", "types", &status);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> declared = rows_of(
        target, "SELECT column_name || ' ' || type_source FROM _tessaly_columns WHERE table_name = 'ALL_TYPES'");
    for (const auto& [name, type] : types)
      EXPECT_NE(std::find(declared.begin(), declared.end(), name + " " + type), declared.end()) << name;
    EXPECT_EQ(rows_of(target, "SELECT TSTZ, IYM, IDS FROM ALL_TYPES ORDER BY ID"),
              (std::vector<std::string>{"2000-02-29 12:30:45.500000 +05:30|+99-11|+99 23:59:59.999999000",
                                        "2007-10-03 13:54:22.000000 -06:00|-01-02|-03 04:05:06.700000000"}));
  }
}

// A version 12 dump gives a default in its own record, ALTER TABLE ...
// MODIFY DEFAULT: a column whose name holds the word DEFAULT used to lose its
// default, and a BLOB column its NOT NULL.
TEST(declared_columns, modify_default_record_and_not_null_blob_arrive) {
  const std::string target = convert(formats[0].options, "AL32UTF8", "keys");
  EXPECT_EQ(rows_of(target,
                    "SELECT column_name, nullable, data_default FROM _tessaly_columns "
                    "WHERE table_name = 'PRODUCT_IMAGES' ORDER BY column_id"),
            (std::vector<std::string>{"ID|N|~", "DEFAULT_VIEW_FLAG|Y|'N'", "IMAGE|N|~"}));
  EXPECT_EQ(rows_of(target, "SELECT ID, DEFAULT_VIEW_FLAG, hex(IMAGE) FROM PRODUCT_IMAGES ORDER BY ID"),
            (std::vector<std::string>{"1|Y|89504E47", "2|N|FFD8FFE0"}));
}

// Oracle's NUMBER bytes of a whole number's decimal text.
std::string integer_number(std::string text) {
  const bool negative = text[0] == '-';
  if (negative) text.erase(0, 1);
  if (text.size() % 2) text.insert(0, "0");
  std::vector<int> pairs;
  for (std::size_t i = 0; i < text.size(); i += 2) pairs.push_back(std::stoi(text.substr(i, 2)));
  const int exponent = static_cast<int>(pairs.size()) - 1;
  while (!pairs.empty() && pairs.back() == 0) pairs.pop_back();
  std::string out(1, static_cast<char>(negative ? 0x3E - exponent : 0xC1 + exponent));
  for (int p : pairs) out.push_back(static_cast<char>(negative ? 101 - p : p + 1));
  if (negative && pairs.size() < 20) out.push_back(0x66);
  return out;
}

// A NUMBER(*,0) column holds 38 digits: values beyond 64 bits arrive in the
// embedded database digit for digit. The generated classic dump's first
// N_INT value (3000000000) is replaced by each value in turn.
TEST(declared_columns, number_star_0_values_beyond_64_bits_arrive_exactly) {
  const std::string dir = test_env::make_temp_dir("e2e_number_star");
  const std::string dump = dir + "/d.dmp";
  const std::string generate = test_env::binary_path("bin/dumpgen") +
                               " --format=classic --version=10 --preset=types --tables=ALL_TYPES --rows=3 --out='" +
                               dump + "' > /dev/null 2>&1";
  ASSERT_EQ(std::system(generate.c_str()), 0);
  std::ifstream in(dump, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string first_value("\x02\x00\xC5\x1F", 4);  // length 2, then 3000000000
  const std::size_t at = bytes.find(first_value);
  ASSERT_NE(at, std::string::npos);
  ASSERT_EQ(bytes.find(first_value, at + 1), std::string::npos);
  for (const std::string value :
       {"9223372036854775808", "-9223372036854775809", "18446744073709551616", "99999999999999999999999999999999999999",
        "-99999999999999999999999999999999999999"}) {
    SCOPED_TRACE(value);
    const std::string encoded = integer_number(value);
    std::string patched = bytes;
    patched.replace(at, first_value.size(), std::string{static_cast<char>(encoded.size()), '\0'} + encoded);
    const std::string source = dir + "/p.dmp", target = dir + "/p" + std::to_string(value.size()) + value[0] + ".db";
    std::ofstream(source, std::ios::binary | std::ios::trunc) << patched;
    const std::string convert = "timeout 300 " + test_env::binary_path("bin/qrtoagent") + " --src='" + source +
                                "' --dest='" + target + "' --user=scott --mode=0 > /dev/null 2>&1";
    EXPECT_EQ(std::system(convert.c_str()), 0);
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
    sqlite3_stmt* statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT N_INT FROM ALL_TYPES WHERE ID = 1", -1, &statement, nullptr),
              SQLITE_OK)
        << sqlite3_errmsg(db.get());
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    const unsigned char* text = sqlite3_column_text(statement, 0);
    EXPECT_EQ(text ? std::string(reinterpret_cast<const char*>(text)) : std::string("NULL"), value);
    sqlite3_finalize(statement);
  }
}

}  // namespace
