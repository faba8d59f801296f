// Generated classic dumps of every export version read back as the
// generator's manifest describes them: the tables and their keys, row
// counts and values, indexes, foreign keys, the collected statements and
// the compound and multi-part flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "classic_fixture.h"
#include "port/sys/codepage.h"
#include "testsupport/test_env.h"

using namespace classic_fixture;

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
  // Starting with one empty field means the result is never empty, so r[0] can be read on any
  // record. Empty fields are kept: "a", two tabs and "b" give three fields.
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') fields.emplace_back();
    else fields.back().push_back(c);
  }
  return fields;
}

std::string unescape(const std::string& text) {
  // The NULL mark has to be returned before the loop, which would drop its backslash and leave a
  // plain "N". manifest_text() gives the same mark for a NULL field, so the two compare equal.
  if (text == "\\N") return text;  // NULL
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing to escape and is copied as it is. One before a
    // character other than n, t or r yields that character, so a doubled backslash becomes a
    // single one.
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c);
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::u16string wide(const std::string& utf8) { return port::utf8_to_utf16(utf8); }

struct manifest {
  std::vector<std::vector<std::string>> records;
  // Picks records by their first field and, when `table` is given, by their second. An empty
  // `table` leaves the second field unchecked, and the manifest's order is kept.
  std::vector<std::vector<std::string>> of(const std::string& kind, const std::string& table = "") const {
    std::vector<std::vector<std::string>> out;
    for (const auto& r : records)
      if (r[0] == kind && (table.empty() || (r.size() > 1 && r[1] == table))) out.push_back(r);
    return out;
  }
};

// Writes the dump and reads its manifest.
std::string generate(const std::string& args, manifest& m) {
  std::string manifest_path;
  std::string bytes = generate_dump(args, &manifest_path);
  // After a failed run the path is empty, the stream does not open and no record is added. The
  // caller notices by the empty bytes.
  std::ifstream lines(manifest_path);
  for (std::string line; std::getline(lines, line);)
    if (!line.empty() && line[0] != '#') m.records.push_back(split_tabs(line));
  return bytes;
}

// A value as the manifest writes it.
std::string manifest_text(const udb_field& f) {
  if (f.is_empty() || f.is_null()) return "\\N";
  if (f.vt() == VT_DATE) {
    const SYSTEMTIME& t = f.get_systemtime();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    return buf;
  }
  return f.to_string();
}

// With `primary` set, `unique` is ignored, so a primary key is listed whether or not it is flagged
// unique. With it clear, primary keys are left out of both other lists.
std::vector<std::u16string> names_of(const udb_indexes& indexes, bool primary, bool unique) {
  std::vector<std::u16string> out;
  for (const auto& i : indexes)
    if (i.primary == primary && (primary || i.unique == unique)) out.push_back(i.name);
  return out;
}

void check_dump(const std::string& args, bool compare_values) {
  SCOPED_TRACE(args);
  manifest m;
  const std::string bytes = generate(args, m);
  ASSERT_FALSE(bytes.empty()) << "dumpgen failed";
  kexo_reader& reader = kexo_reader::instance();
  // Set before the file is opened, because the last check of this function compares the statements
  // the reader gathered.
  reader.m_collect_sql = true;
  auto file = open_bytes(bytes);

  std::vector<std::u16string> expected_tables;
  for (const auto& t : m.of("table")) expected_tables.push_back(wide(t[1]));
  std::vector<std::u16string> tables = file->get_tables();
  // Only the expected side is sorted, so the comparison also requires get_tables() to return its
  // keys in ascending order.
  std::sort(expected_tables.begin(), expected_tables.end());
  EXPECT_EQ(tables, expected_tables);

  for (const auto& t : m.of("table")) {
    const std::string& key = t[1];
    SCOPED_TRACE(key);
    auto table = file->get_table(wide(key), 1);
    ASSERT_TRUE(table);
    std::vector<std::u16string> pk, uk, plain;
    for (const auto& r : m.of("pk", key)) pk.push_back(wide(r[2]));
    for (const auto& r : m.of("unique", key)) uk.push_back(wide(r[2]));
    for (const auto& r : m.of("index", key)) {
      bool descending = r[4].find(" DESC") != std::string::npos;  // not created: a key on an expression
      // Unique indexes join the unique constraints in one list, constraints first, because
      // udb_indexes tells them apart only by the flags names_of() looks at. The order matters in
      // the comparison below.
      if (!descending) (r[3] == "unique" ? uk : plain).push_back(wide(r[2]));
    }
    EXPECT_EQ(names_of(table->indexes, true, false), pk);
    EXPECT_EQ(names_of(table->indexes, false, true), uk);
    EXPECT_EQ(names_of(table->indexes, false, false), plain);
    std::vector<std::u16string> fks, expected_fks;
    // The list belongs to the file but is compared with one table's keys, so it must hold just
    // those of the table fetched last.
    for (const auto& r : file->relationships) fks.push_back(r.name);
    for (const auto& r : m.of("fk", key)) expected_fks.push_back(wide(r[2]));
    EXPECT_EQ(fks, expected_fks);

    walk_result w = walk(*table);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
    std::string rows_field = t[5];  // rows=N
    // Cuts off the 5 characters of "rows=": "rows=12" leaves "12", compared as text with the
    // number of rows walked.
    EXPECT_EQ(std::to_string(w.rows.size()), rows_field.substr(5));
    if (!compare_values) continue;
    auto expected_rows = m.of("row", key);
    // walk() has moved the table towards its end, so it is rewound before the rows are read a
    // second time. This pass compares fields in the manifest's notation, where walk() would give
    // "~" for NULL.
    table->reset();
    for (std::size_t i = 0; i < expected_rows.size() && !table->is_eof(); ++i, table->next()) {
      udb_record* record = table->get_item();
      // A row record holds its kind and table key first, so the value of column 0 is field 2.
      for (std::size_t c = 0; c < record->size(); ++c)
        EXPECT_EQ(manifest_text(*(*record)[c]), unescape(expected_rows[i][c + 2])) << "row " << i << " column " << c;
    }
  }
  std::vector<std::string> statements;
  // Statement records without text are skipped. The others are unescaped, as a tab or line end
  // inside a statement is written as an escape.
  for (const auto& r : m.of("statement"))
    if (r.size() > 1 && !r[1].empty()) statements.push_back(unescape(r[1]));
  // The tests run several dumps through one reader, so equality also shows that no statements of
  // an earlier dump remain in the list.
  EXPECT_EQ(std::vector<std::string>(reader.m_lst_statements.begin(), reader.m_lst_statements.end()), statements);
}

const char* const versions[] = {"7", "8.0.5", "8.0.6", "8.1", "9", "10", "11", "12"};

TEST(classic_round_trip, sample_values_of_every_version) {
  // open_bytes() fetches the reader through kexo_reader::instance(), so this object must exist
  // before the first dump is opened, though it is not used by name here.
  kexo_reader reader;
  for (const char* v : versions) check_dump(std::string("--format=classic --preset=sample --version=") + v, true);
}

TEST(classic_round_trip, keys_indexes_and_statements_of_every_version) {
  kexo_reader reader;
  for (const char* v : versions) {
    check_dump(std::string("--format=classic --preset=keys --version=") + v, false);
    check_dump(std::string("--format=classic --preset=statements --version=") + v, false);
  }
}

TEST(classic_round_trip, compound_and_multi_part_dumps) {
  kexo_reader reader;
  check_dump("--format=classic --preset=compound --version=10", false);
  EXPECT_TRUE(reader.m_compound_dump);
  check_dump("--format=classic --preset=multipart --version=9", false);
  EXPECT_TRUE(reader.m_first_multifile_part);
  // The same reader opened a compound dump just before, so this also checks that the flag does not
  // carry over.
  EXPECT_FALSE(reader.m_compound_dump);
}

// National columns carry their own type text, as the CREATE TABLE line
// names them, and their values arrive from the national character set,
// whichever that is.
TEST(classic_round_trip, national_columns_keep_their_type_and_values) {
  kexo_reader reader;
  const std::map<std::string, std::u16string> national = {
      {"C_NCHAR", u"NCHAR(10)"}, {"C_NVC", u"NVARCHAR2(30)"}, {"NCL", u"NCLOB"}};
  for (const char* v : {"9", "10", "12"}) {
    for (const char* sets : {"--charset=AL32UTF8 --ncharset=AL16UTF16", "--charset=AL32UTF8 --ncharset=UTF8",
                             "--charset=WE8MSWIN1252 --ncharset=UTF8", "--charset=ZHS16GBK --ncharset=AL16UTF16"}) {
      const std::string args =
          std::string("--format=classic --preset=types --tables=ALL_TYPES --version=") + v + " " + sets;
      SCOPED_TRACE(args);
      manifest m;
      const std::string bytes = generate(args, m);
      ASSERT_FALSE(bytes.empty()) << "dumpgen failed";
      auto file = open_bytes(bytes);
      // Has to be set before get_table(), since the type texts are compared on the schema of the
      // table it returns.
      file->store_native_type = true;
      auto table = file->get_table(u"ALL_TYPES", 1);
      ASSERT_TRUE(table);
      // Each national column: where the table has it, where the manifest's rows have it.
      std::map<std::string, std::pair<std::size_t, std::size_t>> at;
      const auto columns = m.of("column", "ALL_TYPES");
      for (std::size_t c = 0; c < table->schema.size(); ++c) {
        const std::string name = port::utf16_to_utf8(table->schema[c]->name);
        auto it = national.find(name);
        if (it == national.end()) continue;
        EXPECT_EQ(table->schema[c]->native_type, it->second) << name;
        // The two positions are looked up by name separately, so the comparison does not rely on
        // the table and the manifest listing columns in the same order.
        for (std::size_t k = 0; k < columns.size(); ++k)
          if (columns[k][2] == name) at[name] = {c, k};
      }
      // Without this a national column missing from the schema or the manifest would simply not be
      // compared, and the test would pass.
      ASSERT_EQ(at.size(), national.size());
      const auto expected_rows = m.of("row", "ALL_TYPES");
      ASSERT_FALSE(expected_rows.empty());
      std::size_t i = 0;
      for (table->reset(); !table->is_eof() && i < expected_rows.size(); table->next(), ++i) {
        udb_record* record = table->get_item();
        for (const auto& [name, where] : at)
          EXPECT_EQ(manifest_text(*(*record)[where.first]), unescape(expected_rows[i][where.second + 2]))
              << "row " << i << " " << name;
      }
      // The loop also stops when the table ends early, so the count shows whether the manifest's
      // rows were all reached.
      EXPECT_EQ(i, expected_rows.size());
    }
  }
}

}  // namespace
