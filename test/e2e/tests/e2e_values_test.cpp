// End to end, values Oracle writes that were changed on the way without a
// word: empty LOBs, NUMBERs of 39 and 40 digits, a NUL inside a text. Each
// is generated as Oracle writes it, in both formats, converted into the
// embedded engine and read back byte for byte.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "testsupport/test_env.h"

namespace {

struct format {
  const char* name;
  const char* options;
};
const format formats[] = {{"classic", "--format=classic --version=11"}, {"datapump", "--format=datapump"}};
const char* const charsets[] = {"AL32UTF8", "WE8MSWIN1252"};

// Generates a dump, converts it (exit status 0 expected) and returns each
// row of `sql` over the result, its columns joined by '|' (NULL as "NULL").
std::vector<std::string> convert_and_query(const format& f, const std::string& charset, const std::string& preset,
                                           const std::string& sql) {
  const std::string dir = test_env::make_temp_dir("e2e_values");
  const std::string dump = dir + "/d.dmp", target = dir + "/t.db";
  const std::string generate = test_env::binary_path("bin/dumpgen") + " " + f.options + " --charset=" + charset +
                               " " + preset + " --rows=3 --out='" + dump + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(generate.c_str()), 0);
  const std::string convert = "timeout 300 " + test_env::binary_path("bin/qrtoagent") + " --src='" + dump +
                              "' --dest='" + target + "' --user=scott --mode=0 > '" + dir + "/out.txt' 2>&1";
  EXPECT_EQ(std::system(convert.c_str()), 0) << "see " << dir << "/out.txt";
  std::vector<std::string> rows;
  sqlite3* raw = nullptr;
  if (sqlite3_open_v2(target.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(raw);
    ADD_FAILURE() << "no database at " << target;
    return rows;
  }
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> db(raw, &sqlite3_close);
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db.get(), sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << sqlite3_errmsg(db.get());
    return rows;
  }
  while (sqlite3_step(statement) == SQLITE_ROW) {
    std::string row;
    for (int i = 0; i < sqlite3_column_count(statement); ++i) {
      const unsigned char* t = sqlite3_column_text(statement, i);
      row += (i ? "|" : "") + (t ? std::string(reinterpret_cast<const char*>(t)) : std::string("NULL"));
    }
    rows.push_back(row);
  }
  sqlite3_finalize(statement);
  return rows;
}

// A locator whose LOB section holds no bytes is EMPTY_CLOB() / EMPTY_BLOB():
// 38 empty CLOBs of a real dump arrived as NULL.
TEST(values_end_to_end, empty_lobs_arrived_as_null) {
  for (const format& f : formats) {
    for (const char* charset : charsets) {
      SCOPED_TRACE(std::string(f.name) + " " + charset);
      const auto rows = convert_and_query(
          f, charset, "--preset=lobs",
          "SELECT ID, typeof(C), length(C), typeof(N), length(N), typeof(B), length(B) FROM T_LOBS ORDER BY ID");
      ASSERT_EQ(rows.size(), 3u);
      EXPECT_EQ(rows[1], "2|text|0|text|0|blob|0");
      EXPECT_NE(rows[0].find("1|text|"), std::string::npos) << rows[0];
    }
  }
}

// A NUMBER holds 20 base-100 digits; values of 39 and 40 digits arrived cut
// to 38. Beyond 15 digits the engine stores the exact decimal as text.
TEST(values_end_to_end, numbers_of_39_and_40_digits_were_cut_to_38) {
  for (const format& f : formats) {
    for (const char* charset : charsets) {
      SCOPED_TRACE(std::string(f.name) + " " + charset);
      const auto rows = convert_and_query(f, charset, "--preset=types --tables=ALL_TYPES",
                                          "SELECT N_PLAIN, typeof(N_PLAIN), N_WIDE FROM ALL_TYPES "
                                          "WHERE ID IN (1, 2) ORDER BY ID");
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0], "1421.651162790697674418604651162790697674|text|-123456789012345678901234567890.123456789");
      EXPECT_EQ(rows[1], "0.0001|real|-1.2345678901234567890123456789012345678");
    }
  }
}

// A classic VARCHAR2 value AB\0CD arrived as AB.
TEST(values_end_to_end, a_nul_inside_a_text_value_ended_it) {
  for (const format& f : formats) {
    for (const char* charset : charsets) {
      SCOPED_TRACE(std::string(f.name) + " " + charset);
      const auto rows = convert_and_query(f, charset, "--preset=types --tables=ALL_TYPES",
                                          "SELECT hex(C_VC), length(CAST(C_VC AS BLOB)) FROM ALL_TYPES WHERE ID = 2");
      ASSERT_EQ(rows.size(), 1u);
      EXPECT_EQ(rows[0], "4142004344|5");
    }
  }
}

}  // namespace
