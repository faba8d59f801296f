// End to end, values Oracle writes that were changed on the way without a
// word: empty LOBs, NUMBERs of 39 and 40 digits, a NUL inside a text, text
// that is not valid in its set. Each
// is generated as Oracle writes it, in both formats, converted into the
// embedded engine and read back byte for byte.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "test/e2e/tests/e2e_query.h"
#include "testsupport/test_env.h"

namespace {

struct format {
  const char* name;
  const char* options;
};
const format formats[] = {{"classic", "--format=classic --version=11"}, {"datapump", "--format=datapump"}};
const char* const charsets[] = {"AL32UTF8", "WE8MSWIN1252"};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Bytes of a generated dump replaced by others of the same length, so that
// its framing holds (a value Oracle stored that is not valid text).
struct patch {
  std::string from, to;
};

// Generates a dump, patches it, converts it (exit status `status` expected,
// the console's output into *said when given) and returns each row of `sql`
// over the result, its columns joined by '|' (NULL as "NULL").
std::vector<std::string> convert_and_query(const format& f, const std::string& charset, const std::string& preset,
                                           const std::string& sql, const std::vector<patch>& patches = {},
                                           int status = 0, std::string* said = nullptr) {
  const std::string dir = test_env::make_temp_dir("e2e_values");
  const std::string dump = dir + "/d.dmp", target = dir + "/t.db";
  const std::string generate = test_env::binary_path("bin/dumpgen") + " " + f.options + " --charset=" + charset + " " +
                               preset + " --rows=3 --out='" + dump + "' > /dev/null 2>&1";
  EXPECT_EQ(std::system(generate.c_str()), 0);
  if (!patches.empty()) {
    std::string bytes = read_file(dump);
    for (const patch& p : patches) {
      const auto at = bytes.find(p.from);
      EXPECT_NE(at, std::string::npos) << p.from;
      if (at != std::string::npos) bytes.replace(at, p.from.size(), p.to);
    }
    write_file(dump, bytes);
  }
  const std::string out = dir + "/out.txt";
  const std::string convert = "timeout 300 " + test_env::binary_path("bin/qrtoagent") + " --src='" + dump +
                              "' --dest='" + target + "' --user=scott --mode=0 > '" + out + "' 2>&1";
  const int rc = std::system(convert.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == status) << "see " << out;
  if (said) *said = read_file(out);
  return e2e::rows_of(target, sql);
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

// CLOB, NCLOB and LONG text ended at its first NUL (a VARCHAR2 kept it).
TEST(values_end_to_end, a_nul_inside_a_clob_or_long_ended_it) {
  for (const format& f : formats) {
    for (const char* charset : charsets) {
      SCOPED_TRACE(std::string(f.name) + " " + charset);
      const auto lobs = convert_and_query(f, charset, "--preset=lobs",
                                          "SELECT hex(C), length(CAST(C AS BLOB)), hex(N), length(CAST(N AS BLOB)) "
                                          "FROM T_LOBS WHERE ID = 3");
      ASSERT_EQ(lobs.size(), 1u);
      EXPECT_EQ(lobs[0], "434C4F420054455854|9|4E434C4F4200|6");
      const auto longs = convert_and_query(f, charset, "--preset=types --tables=T_LONG",
                                           "SELECT hex(TXT), length(CAST(TXT AS BLOB)) FROM T_LONG WHERE ID = 2");
      ASSERT_EQ(longs.size(), 1u);
      EXPECT_EQ(longs[0], "4C4F4E470054455854|9");
    }
  }
}

// Bytes that are not text of the value's set became U+FFFD with exit status
// 0 and no word. The value still arrives so; the run names the column's
// first such value with its record and how many there were, and ends with 2.
TEST(values_end_to_end, text_not_valid_in_its_set_was_replaced_without_a_word) {
  const std::vector<patch> patches = {{"ACCOUNTING", "ACC\xC3(NTING"},
                                      {"RESEARCH",
                                       "RE\xFF"
                                       "EARCH"}};
  for (const format& f : formats) {
    SCOPED_TRACE(f.name);
    std::string said;
    const auto rows =
        convert_and_query(f, "AL32UTF8", "--preset=sample --tables=DEPT",
                          "SELECT hex(DNAME) FROM DEPT WHERE DEPTNO IN (10, 20) ORDER BY DEPTNO", patches, 2, &said);
    EXPECT_EQ(rows, (std::vector<std::string>{"414343EFBFBD284E54494E47", "5245EFBFBD4541524348"}));
    EXPECT_NE(said.find("Table \"DEPT\", record 1, column \"DNAME\": the value at byte offset "), std::string::npos)
        << said;
    EXPECT_NE(said.find("character set 873 AL32UTF8 (the first where \\xC3\\x28"), std::string::npos) << said;
    EXPECT_NE(said.find("Table \"DEPT\", column \"DNAME\": 2 values in all arrived with U+FFFD"), std::string::npos)
        << said;
  }
}

}  // namespace
