// Generated Data Pump dumps read back as the generator's manifest describes
// them: every preset in single-byte, UTF-16 and master-table XML, with their
// tables, keys, foreign keys, row counts and every value.
#include <gtest/gtest.h>

#include <algorithm>

#include "KXR/kexo_reader.h"
#include "KXR/kexo_source.h"
#include "KXR/values/kexo_oratype.h"
#include "classic_fixture.h"
#include "port/sys/codepage.h"
#include "pump_fixture.h"
#include "testsupport/test_names.h"

using namespace pump_fixture;

namespace {

std::u16string wide(const std::string& utf8) { return port::utf8_to_utf16(utf8); }

std::vector<std::u16string> index_names(const udb_indexes& indexes, bool primary) {
  std::vector<std::u16string> out;
  for (const auto& i : indexes)
    if (i.primary == primary && primary) out.push_back(i.name);
  return out;
}

// The keys and indexes other than the primary key: name, uniqueness and
// columns in order, sorted.
std::vector<std::string> other_indexes(const udb_indexes& indexes) {
  // The primary key is skipped here because check_dump compares it on its own through index_names.
  std::vector<std::string> out;
  for (const auto& i : indexes) {
    if (i.primary) continue;
    std::string columns;
    // A comma goes before each column but the first, so a unique index U on A and B gives "U
    // unique A,B". check_dump builds the same text from the manifest, so both formats must change
    // together.
    for (const auto& c : i.columns) columns += (columns.empty() ? "" : ",") + port::utf16_to_utf8(c);
    out.push_back(port::utf16_to_utf8(i.name) + (i.unique ? " unique " : " nonunique ") + columns);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The two characters \N pass through untouched; any other manifest text is unescaped before it is
// compared with a decoded value.
std::string expected_text(const std::string& raw) { return raw == "\\N" ? raw : unescape(raw); }

// Generates one dump, opens it from memory and compares it with the manifest of the same run. A
// failed ASSERT returns from this function only, so a caller's loop still goes on to its next
// form.
void check_dump(const std::string& args) {
  SCOPED_TRACE(args);
  manifest m;
  std::string bytes = generate("--format=datapump " + args, &m);
  ASSERT_FALSE(bytes.empty()) << "dumpgen failed";
  auto file = classic_fixture::open_bytes(bytes);
  file->store_native_type = true;
  std::vector<std::u16string> expected_tables;
  for (const auto& t : m.of("table")) expected_tables.push_back(wide(t[1]));
  // Only the expected names are sorted, so get_tables itself must return its names in ascending
  // order.
  std::sort(expected_tables.begin(), expected_tables.end());
  EXPECT_EQ(file->get_tables(), expected_tables);

  for (const auto& t : m.of("table")) {
    const std::string& key = t[1];
    SCOPED_TRACE(key);
    auto columns = m.of("column", key);
    auto table = file->get_table(wide(key), 1);
    ASSERT_TRUE(table);
    // This has to stop the check, because the loop below indexes the schema by the manifest's
    // column count.
    ASSERT_EQ(table->schema.size(), columns.size());
    std::vector<bool> timestamp;
    for (std::size_t c = 0; c < columns.size(); ++c) {
      EXPECT_EQ(table->schema[c]->name, wide(columns[c][2]));
      EXPECT_EQ(table->schema[c]->b_not_null, columns[c][4] == "notnull") << columns[c][2];
      // A prefix test, so a type such as TIMESTAMP(6) WITH TIME ZONE counts too. The flag is
      // handed to manifest_text with each value of the column.
      timestamp.push_back(columns[c][3].rfind("TIMESTAMP", 0) == 0);
    }
    std::vector<std::u16string> pk;
    std::vector<std::string> others;
    for (const auto& r : m.of("pk", key)) pk.push_back(wide(r[2]));
    for (const auto& r : m.of("unique", key)) others.push_back(r[2] + " unique " + r[3]);
    // An index record carries its uniqueness word in r[3], while a unique record has none and gets
    // it added above.
    for (const auto& r : m.of("index", key)) others.push_back(r[2] + " " + r[3] + " " + r[4]);
    std::sort(others.begin(), others.end());
    // Key names are compared in list order; without pk records the table must have no primary key.
    EXPECT_EQ(index_names(table->indexes, true), pk);
    EXPECT_EQ(other_indexes(table->indexes), others);
    for (const auto& r : m.of("fk", key)) {
      // A foreign key is looked up by name alone among the whole file's relationships.
      auto found = std::find_if(file->relationships.begin(), file->relationships.end(),
                                [&](const udb_relationship& fk) { return fk.name == wide(r[2]); });
      EXPECT_NE(found, file->relationships.end()) << r[2];
    }
    auto expected_rows = m.of("row", key);
    std::size_t count = 0;
    std::vector<std::string> errors;
    table->reset();
    while (!table->is_eof() && count < 100000) {
      try {
        udb_record* record = table->get_item();
        // Rows beyond the manifest's are counted but not compared, so a surplus shows in the final
        // count instead of indexing past the end.
        if (count < expected_rows.size()) {
          // Values start at index 2 of a row record, behind the table name at 1, so column 0 is
          // compared with entry 2.
          for (std::size_t c = 0; c < record->size(); ++c)
            EXPECT_EQ(manifest_text(*(*record)[c], timestamp[c]), expected_text(expected_rows[count][c + 2]))
                << "row " << count << " column " << columns[c][2];
        }
        ++count;
      } catch (const tk_exception& e) {
        // A failed row is noted without being counted, and the walk still moves on to the next
        // one.
        errors.push_back(e.message);
      }
      table->next();
    }
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The manifest holds the count as text, so three rows read must match "rows=3".
    EXPECT_EQ("rows=" + std::to_string(count), t[5]);
  }
}

}  // namespace

// The parameter is a string of generator arguments, to which the test adds the XML form.
class pump_roundtrip : public ::testing::TestWithParam<std::string> {};

TEST_P(pump_roundtrip, reads_back_as_written) {
  kexo_reader reader;
  for (const char* xml : {"single", "utf16", "master"}) check_dump(GetParam() + " --xml=" + xml);
}

// Every column of the all-types table (BINARY_FLOAT, BINARY_DOUBLE,
// TIMESTAMP WITH TIME ZONE included) in every form and character set.
TEST(pump_roundtrip_types, every_type_reads_back) {
  kexo_reader reader;
  for (const char* xml : {"single", "utf16", "master"})
    for (const char* charset : {"AL32UTF8", "WE8MSWIN1252"})
      check_dump(std::string("--preset=types --xml=") + xml + " --charset=" + charset);
}

// A national set other than AL16UTF16 (UTF8): NCHAR and NVARCHAR2 columns
// are told by their character-set form, keep their types, and their values
// are decoded in that set.
TEST(pump_roundtrip_types, national_columns_in_a_utf8_national_set) {
  kexo_reader reader;
  for (const char* xml : {"single", "utf16", "master"}) {
    const std::string args = std::string("--preset=types --ncharset=UTF8 --xml=") + xml;
    check_dump(args);
    SCOPED_TRACE(args);
    manifest m;
    // The dump is generated again because check_dump keeps its manifest and file to itself.
    auto file = classic_fixture::open_bytes(generate("--format=datapump " + args, &m));
    file->store_native_type = true;
    int national = 0;
    for (const auto& t : m.of("table")) {
      auto table = file->get_table(wide(t[1]), 1);
      ASSERT_TRUE(table);
      const auto columns = m.of("column", t[1]);
      // Both sizes bound the loop, since a size mismatch found in check_dump does not end this
      // test.
      for (std::size_t c = 0; c < columns.size() && c < table->schema.size(); ++c) {
        const std::string& type = columns[c][3];
        // The downcast is unchecked and relies on the reader filling the schema with t_orcale_ftd
        // entries.
        const auto& column = static_cast<const t_orcale_ftd&>(*table->schema[c]);
        if (type.rfind("NVARCHAR2", 0) == 0) {
          EXPECT_EQ(column.oratype, ORA_NVARCHAR2) << columns[c][2];
        } else if (type.rfind("NCHAR", 0) == 0) {
          EXPECT_EQ(column.oratype, ORA_NCHAR) << columns[c][2];
        } else {
          EXPECT_NE(column.oratype, ORA_NVARCHAR2) << columns[c][2];
          EXPECT_NE(column.oratype, ORA_NCHAR) << columns[c][2];
          // Other columns skip the native type comparison and the count below.
          continue;
        }
        EXPECT_EQ(column.native_type, wide(type)) << columns[c][2];
        ++national;
      }
    }
    // Keeps the loop from passing without having met any national column; the count starts anew
    // for each XML form.
    EXPECT_GE(national, 2) << "the preset has NCHAR and NVARCHAR2 columns";
  }
}

// GoogleTest needs a distinct name for each parameter, so a new entry must still differ from the
// others after test_names::words.
INSTANTIATE_TEST_SUITE_P(presets, pump_roundtrip,
                         ::testing::Values("--preset=sample", "--preset=types",
                                           "--preset=types --tables=T_LONG,T_LONG_RAW,T_XML,T_GEOM", "--preset=lobs",
                                           "--preset=keys", "--preset=keys --constraint-docs",
                                           "--preset=types --charset=WE8MSWIN1252", "--preset=keys --keys-first",
                                           "--preset=sample --keys-first",
                                           "--preset=lobs --rows=3 --chunk=100 --block-size=4096"),
                         [](const auto& info) { return test_names::words(info.param); });
