// One changed byte in a generated Data Pump dump: whatever it does to the
// rows, a table whose rows do not all arrive is never silent. Each byte of
// the dump's structure (headers, descriptions' openings and names, segment
// headers, rows) is changed in turn; the dump is read as the conversion
// reads it and compared with the undamaged dump: every table must keep its
// row count, or the reader must have said that something was lost; what a
// walk's error names lies inside the file.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <typeinfo>

#include "KXR/kexo_reader.h"
#include "KXR/kexo_source.h"
#include "classic_fixture.h"
#include "pump_fixture.h"
#include "testsupport/test_env.h"

namespace {

struct outcome {
  std::map<std::u16string, std::size_t> rows;  // rows walked per table
  bool said = false;                           // a loss was reported or thrown
  std::string first_said;
};

outcome read_tables(const std::string& bytes);

// The run reports whatever a table throws; so does this.
outcome read_dump(const std::string& bytes) {
  try {
    return read_tables(bytes);
  } catch (const std::exception& e) {
    return outcome{{}, true, typeid(e).name() + std::string(": ") + e.what()};
  }
}

outcome read_tables(const std::string& bytes) {
  pump_fixture::report_recorder recorder;
  outcome o;
  std::unique_ptr<kexo_file> file;
  try {
    file = kexo_reader::instance().open(std::make_unique<kexo_memory_source>(bytes));
  } catch (const tk_exception& e) {
    o.said = true;
    o.first_said = e.message;
    return o;
  }
  for (const auto& name : file->get_tables()) {
    std::unique_ptr<udb_recordset> table;
    try {
      table = file->get_table(name, 1);
    } catch (const tk_exception& e) {
      if (!o.said) o.first_said = e.message;
      o.said = true;
      continue;
    }
    if (!table || table->schema.empty()) {
      if (!o.said) o.first_said = "no table";
      o.said = true;  // the run reports a table it cannot open
      continue;
    }
    const auto walked = classic_fixture::walk(*table);
    o.rows[name] = walked.rows.size();
    // Wherever the damage leads the reader, what it names lies in the file.
    const auto size = static_cast<std::int64_t>(bytes.size());
    for (std::size_t i = 0; i < walked.places.size(); ++i) {
      const tk_error_place& p = walked.places[i];
      const std::int64_t at = p.offset.value_or(0);
      const std::int64_t row = p.row_offset.value_or(0);
      EXPECT_TRUE(at >= 0 && at <= size) << walked.errors[i];
      EXPECT_TRUE(row >= 0 && row < size) << walked.errors[i];
      EXPECT_TRUE(!p.offset || !p.row_offset || at >= row) << walked.errors[i];
    }
    if (!walked.errors.empty() && !o.said) o.first_said = walked.errors.front();
    if (!walked.errors.empty()) o.said = true;
  }
  if (!recorder.reports.empty() && !o.said) o.first_said = recorder.reports.front();
  if (!recorder.reports.empty()) o.said = true;
  return o;
}

std::string describe(const outcome& o) {
  std::string text;
  for (const auto& [name, rows] : o.rows)
    text += std::string(name.begin(), name.end()) + ":" + std::to_string(rows) + " ";
  return text;
}

// The bytes whose change reaches structure: everything outside the text
// of the XML descriptions, and in each description its opening and the
// table's names.
std::vector<std::size_t> structural_bytes(const std::string& bytes) {
  std::vector<bool> in_text(bytes.size(), false);
  for (std::size_t at = bytes.find("<?xml"); at != std::string::npos; at = bytes.find("<?xml", at + 1)) {
    const std::size_t end = bytes.find("</ROW></ROWSET>", at);
    if (end == std::string::npos) break;
    for (std::size_t i = at + 48; i < end; ++i) in_text[i] = true;
  }
  for (const char* tag : {"<OWNER_NAME>", "<NAME>"})
    for (std::size_t at = bytes.find(tag); at != std::string::npos; at = bytes.find(tag, at + 1))
      for (std::size_t i = at; i < at + 24 && i < bytes.size(); ++i) in_text[i] = false;
  std::vector<std::size_t> picked;
  for (std::size_t i = 0; i < bytes.size(); ++i)
    if (!in_text[i]) picked.push_back(i);
  return picked;
}

}  // namespace

TEST(pump_flip, a_changed_byte_never_loses_rows_in_silence) {
  kexo_reader reader;
  // LONG RAW chunks, LOBs, XMLTYPE and geometry columns in two rows each.
  const std::string dump = pump_fixture::generate("--format=datapump --preset=types --rows=2");
  ASSERT_FALSE(dump.empty());
  const outcome whole = read_dump(dump);
  ASSERT_FALSE(whole.said) << whole.first_said;
  ASSERT_EQ(whole.rows.size(), 5u) << describe(whole);
  std::size_t silent = 0;
  const std::vector<std::size_t> places = structural_bytes(dump);
  // Every place in the normal build; under the sanitizers a share of them.
  for (std::size_t n = 0; n < places.size(); n += test_env::sweep_stride()) {
    const std::size_t at = places[n];
    {
      // All bits, or the lowest: a zero becomes FF or 01, a row marker
      // something else.
      const std::uint8_t mask = at % 2 ? 0xFF : 0x01;
      std::string changed = dump;
      changed[at] = static_cast<char>(changed[at] ^ mask);
      const outcome o = read_dump(changed);
      if (o.said || o.rows == whole.rows) continue;
      if (++silent <= 10)
        ADD_FAILURE() << "byte " << at << " ^ " << int(mask) << ": " << describe(o) << "instead of " << describe(whole);
    }
  }
  EXPECT_EQ(silent, 0u);
}
