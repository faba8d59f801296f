// Truncation sweep over Data Pump dumps: every prefix of small generated
// dumps, and for the real 12c dump the prefixes close to each structure
// boundary plus a sparse stride. Each prefix must be refused with its
// message or give, for every table it lists, a prefix of that table's rows
// with the values unchanged; nothing may crash, hang or raise an internal
// error. Every error's place lies inside the prefix, and one met at a row
// names the row the walk stood at. A watchdog ends the run when a prefix
// hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_source.h"
#include "KXR/kexo_table.h"
#include "classic_fixture.h"
#include "pump_fixture.h"
#include "testsupport/test_env.h"
#include "testsupport/test_names.h"

namespace {

using classic_fixture::check_place;

// Aborts the process when one prefix takes longer than its allowance.
class watchdog {
 public:
  watchdog() : m_thread([this] { watch(); }) {}
  ~watchdog() {
    m_stop = true;
    m_thread.join();
  }
  void arm(std::int64_t prefix) {
    m_prefix = prefix;
    m_started = std::chrono::steady_clock::now().time_since_epoch().count();
  }

 private:
  void watch() {
    while (!m_stop) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      auto started = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(m_started.load()));
      if (std::chrono::steady_clock::now() - started > std::chrono::seconds(20)) {
        std::fprintf(stderr, "watchdog: no progress on the prefix of %lld bytes\n",
                     static_cast<long long>(m_prefix.load()));
        std::abort();
      }
    }
  }
  std::atomic<bool> m_stop{false};
  std::atomic<std::int64_t> m_prefix{0};
  std::atomic<std::chrono::steady_clock::rep> m_started{std::chrono::steady_clock::now().time_since_epoch().count()};
  std::thread m_thread;
};

using table_rows = std::map<std::u16string, std::vector<std::string>>;

std::string text_of(udb_record& record) {
  std::string text;
  for (const auto& f : record)
    text += (f ? std::to_string(f->vt()) + ":" + classic_fixture::field_text(*f) : "-") + "|";
  return text;
}

// Opens the bytes and walks every table; false when the dump was refused.
bool read_all(const std::string& bytes, table_rows& out) {
  const auto size = static_cast<std::int64_t>(bytes.size());
  std::unique_ptr<kexo_file> file;
  try {
    file = kexo_reader::instance().open(std::make_unique<kexo_memory_source>(bytes));
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::ends_operation) << e.message;
    check_place(e, size);
    return false;
  }
  for (const auto& name : file->get_tables()) {
    std::vector<std::string>& rows = out[name];
    std::unique_ptr<udb_recordset> table;
    try {
      table = file->get_table(name, 1);
    } catch (const tk_exception& e) {
      EXPECT_NE(e.level, tk_level::internal) << e.message;
      check_place(e, size);
    }
    if (!table) continue;
    table->reset();
    for (int steps = 0; !table->is_eof(); ++steps) {
      if (steps > static_cast<int>(bytes.size())) {
        ADD_FAILURE() << "the walk does not end";
        break;
      }
      const auto& positions = static_cast<kexo_table&>(*table).record_positions();
      const std::optional<std::int64_t> at =
          positions.empty() ? std::nullopt : std::optional<std::int64_t>(positions.back());
      try {
        rows.push_back(text_of(*table->get_item()));
      } catch (const tk_exception& e) {
        EXPECT_NE(e.level, tk_level::internal) << e.message;
        // The losses told once the rows are walked name no row.
        check_place(e, size, e.place.row_offset ? at : std::nullopt);
      }
      try {
        table->next();
      } catch (const tk_exception& e) {
        EXPECT_NE(e.level, tk_level::internal) << e.message;
        check_place(e, size);
      }
    }
  }
  return true;
}

void check_prefix(const std::string& whole, const table_rows& reference, std::size_t cut) {
  table_rows got;
  if (!read_all(whole.substr(0, cut), got)) return;
  for (const auto& [name, rows] : got) {
    auto ref = reference.find(name);
    if (ref == reference.end()) {
      // A cut inside a name can only shorten it; such a table has no rows.
      EXPECT_TRUE(rows.empty()) << "prefix " << cut;
      continue;
    }
    ASSERT_LE(rows.size(), ref->second.size()) << "prefix " << cut;
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(rows[i], ref->second[i]) << "prefix " << cut << " row " << i;
  }
}

void sweep(const std::string& whole, const std::set<std::size_t>& cuts) {
  table_rows reference;
  ASSERT_TRUE(read_all(whole, reference));
  watchdog dog;
  for (std::size_t cut : cuts) {
    if (cut > whole.size()) continue;
    dog.arm(static_cast<std::int64_t>(cut));
    check_prefix(whole, reference, cut);
    if (::testing::Test::HasFailure()) return;  // one prefix's report is enough
  }
}

std::set<std::size_t> every_prefix(std::size_t size) {
  std::set<std::size_t> cuts;
  for (std::size_t i = 0; i <= size; i += test_env::sweep_stride()) cuts.insert(i);
  cuts.insert(size);
  return cuts;
}

}  // namespace

class pump_truncation : public ::testing::TestWithParam<std::string> {};

TEST_P(pump_truncation, every_prefix_of_a_generated_dump) {
  kexo_reader reader;
  const std::string whole = pump_fixture::generate("--format=datapump " + GetParam());
  ASSERT_FALSE(whole.empty());
  sweep(whole, every_prefix(whole.size()));
}

INSTANTIATE_TEST_SUITE_P(fixtures, pump_truncation,
                         ::testing::Values("--preset=sample --xml=single --tables=DEPT",
                                           "--preset=sample --xml=utf16 --tables=DEPT",
                                           "--preset=sample --xml=master --tables=DEPT",
                                           "--preset=types --tables=T_XML,T_GEOM --rows=2",
                                           "--preset=lobs --rows=2 --xml=single"),
                         [](const auto& info) { return test_names::words(info.param); });

// The real dump: a few bytes around the header, each description's start
// and end, each data marker and each chunk header, and every 8192nd byte.
TEST(pump_truncation_real, prefixes_around_each_boundary) {
  kexo_reader reader;
  std::ifstream in(test_env::real_dump_path("scott_datapump_12c.dmp"), std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string whole = buffer.str();
  ASSERT_FALSE(whole.empty());
  std::set<std::size_t> boundaries = {52};
  auto add_all = [&](const std::string& pattern, std::size_t shift) {
    for (std::size_t at = whole.find(pattern); at != std::string::npos; at = whole.find(pattern, at + 1))
      boundaries.insert(at + shift);
  };
  add_all("<?xml version", 0);
  add_all("</ROW></ROWSET>", 15);
  // The data marker behind each description, after its zero bytes.
  for (std::size_t at = whole.find("</ROW></ROWSET>"); at != std::string::npos;
       at = whole.find("</ROW></ROWSET>", at + 1)) {
    std::size_t marker = at + 15;
    while (marker < whole.size() && whole[marker] == '\0') ++marker;
    boundaries.insert(marker);
  }
  std::string utf16_end;
  for (char c : std::string("</ROW></ROWSET>")) utf16_end += std::string(1, '\0') + c;
  add_all(utf16_end, utf16_end.size());
  std::string utf16_start;
  for (char c : std::string("<?xml")) utf16_start += std::string(1, '\0') + c;
  add_all(utf16_start, 0);
  add_all(std::string("\x06\x01\xFE", 3), 0);
  std::set<std::size_t> cuts;
  for (std::size_t b : boundaries)
    for (std::size_t d = 0; d <= 3; ++d) {
      if (b >= d) cuts.insert(b - d);
      cuts.insert(b + d);
    }
  for (std::size_t at = 0; at < whole.size(); at += 8192) cuts.insert(at);
  sweep(whole, cuts);
}
