// Truncation sweep: every prefix of small generated dumps is opened and
// walked. Each prefix must end in a refusal with its message, or give the
// rows of the whole dump up to the cut, with the cut reported once rows of
// a table are missing. Every error's place lies inside the prefix, and one
// met at a row names the row the walk stood at: the first that did not
// arrive. A watchdog ends the run when a prefix hangs.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "KXR/kexo_stream.h"
#include "KXR/kexo_table.h"
#include "classic_fixture.h"
#include "port/sys/codepage.h"
#include "testsupport/test_env.h"
#include "testsupport/test_names.h"

using namespace classic_fixture;

namespace {

// Ends the process when one step takes longer than its allowance: a hang
// must fail the run, not stall it.
class watchdog {
 public:
  watchdog() : m_thread([this] { watch(); }) {}
  ~watchdog() {
    {
      std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    m_thread.join();
  }
  void arm(std::string what) {
    std::lock_guard lock(m_mutex);
    m_what = std::move(what);
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  }

 private:
  void watch() {
    std::unique_lock lock(m_mutex);
    while (!m_stop) {
      m_wake.wait_for(lock, std::chrono::milliseconds(200));
      if (!m_stop && std::chrono::steady_clock::now() > m_deadline) {
        std::fprintf(stderr, "watchdog: no progress on %s\n", m_what.c_str());
        std::abort();
      }
    }
  }
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
  std::string m_what;
  std::chrono::steady_clock::time_point m_deadline = std::chrono::steady_clock::time_point::max();
  std::thread m_thread;
};

// A value with its type, so that a changed type counts as a wrong value.
std::string typed_text(const udb_field& f) { return std::to_string(f.vt()) + ":" + field_text(f); }

struct table_reference {
  std::vector<std::string> rows;
  std::int64_t start = 0;           // where its CREATE TABLE line starts
  std::int64_t definition_end = 0;  // a prefix this long holds the whole CREATE TABLE line
  // Per row: the end of the INSERT line of its block. A prefix that stops
  // before it cannot tell that the block was there.
  std::vector<std::int64_t> insert_line_end;
};

struct table_outcome {
  std::vector<std::string> rows;
  std::vector<std::size_t> segments;  // the data segment of each row
  bool reported = false;
};

// Where the walk stands: the position of the row get_item reads next.
std::optional<std::int64_t> walk_position(udb_recordset& table) {
  const auto& positions = static_cast<kexo_table&>(table).record_positions();
  if (positions.empty()) return std::nullopt;
  return positions.back();
}

table_outcome read_table(kexo_file& file, const std::u16string& name, std::int64_t size) {
  table_outcome out;
  std::unique_ptr<udb_recordset> table;
  try {
    table = file.get_table(name, 1);
  } catch (const tk_exception& e) {
    check_place(e, size);
    out.reported = true;
    return out;
  }
  if (!table) return out;
  table->reset();
  for (int guard = 0; guard < 100000 && !table->is_eof(); ++guard) {
    const std::optional<std::int64_t> at = walk_position(*table);
    try {
      udb_record* record = table->get_item();
      std::string text;
      for (const auto& f : *record) text += (f ? typed_text(*f) : "-") + "|";
      out.rows.push_back(text);
      out.segments.push_back(static_cast<kexo_table&>(*table).current_segment());
    } catch (const tk_exception& e) {
      check_place(e, size, at);
      out.reported = true;
    }
    try {
      table->next();
    } catch (const tk_exception& e) {
      check_place(e, size);
      out.reported = true;
    }
  }
  return out;
}

std::int64_t line_end_after(const std::string& bytes, std::int64_t pos) {
  std::size_t nl = bytes.find('\n', static_cast<std::size_t>(pos));
  return nl == std::string::npos ? static_cast<std::int64_t>(bytes.size()) : static_cast<std::int64_t>(nl + 1);
}

std::map<std::u16string, table_reference> reference_of(const std::string& bytes) {
  std::map<std::u16string, table_reference> ref;
  auto file = open_bytes(bytes);
  for (const auto& [name, info] : *file->tables()) {
    table_reference& r = ref[name];
    r.start = info.start;
    r.definition_end = line_end_after(bytes, info.start);
    auto table = file->get_table(name, 1);
    EXPECT_TRUE(table);
    if (!table) continue;
    const auto& segments = static_cast<kexo_table&>(*table).segments();
    table_outcome whole = read_table(*file, name, static_cast<std::int64_t>(bytes.size()));
    EXPECT_FALSE(whole.reported) << "the whole dump reads without errors";
    r.rows = whole.rows;
    for (std::size_t segment : whole.segments) {
      // The block's INSERT line is the last one before its first row.
      std::int64_t insert = 0;
      for (std::int64_t p : info.data_positions)
        if (p < segments[segment].start) insert = p;
      r.insert_line_end.push_back(line_end_after(bytes, insert));
    }
  }
  return ref;
}

void check_prefix(kexo_reader& reader, const std::string& bytes, std::size_t cut,
                  const std::map<std::u16string, table_reference>& ref) {
  const std::int64_t k = static_cast<std::int64_t>(cut);
  std::unique_ptr<kexo_file> file;
  try {
    file = reader.open(std::make_unique<kexo_memory_source>(bytes.data(), cut));
  } catch (const tk_exception& e) {
    check_place(e, k);
    EXPECT_FALSE(e.message.empty());
    EXPECT_EQ(reader.get_progress(), -1);
    return;
  }
  for (const tk_error_place& p : reader.m_loss_places)
    if (p.offset) {
      EXPECT_LE(*p.offset, k) << "a loss placed outside the prefix";
    }
  // A table that shares its name with a later one is keyed by its bare name
  // until the later one is seen: tables are matched by where they start.
  std::map<std::u16string, std::u16string> listed;  // reference key -> listed name
  for (const auto& name : file->get_tables()) {
    const std::int64_t start = file->tables()->at(name).start;
    auto match = std::find_if(ref.begin(), ref.end(), [&](const auto& e) { return e.second.start == start; });
    EXPECT_NE(match, ref.end()) << "a table that the whole dump lacks";
    if (match != ref.end()) listed[match->first] = name;
  }
  bool some_table_missing = false;
  bool some_table_reported = false;
  for (const auto& [key, r] : ref) {
    auto it = listed.find(key);
    if (it == listed.end()) {
      EXPECT_LT(k, r.definition_end) << "a table whose definition is whole is listed";
      some_table_missing = true;
      continue;
    }
    table_outcome got = read_table(*file, it->second, k);
    some_table_reported = some_table_reported || got.reported;
    ASSERT_LE(got.rows.size(), r.rows.size());
    for (std::size_t i = 0; i < got.rows.size(); ++i) ASSERT_EQ(got.rows[i], r.rows[i]) << "row " << i;
    if (got.rows.size() < r.rows.size() && !got.reported) {
      EXPECT_LT(k, r.insert_line_end[got.rows.size()]) << "rows missing without a report";
    }
  }
  // Tables the cut took away are named: by the table the dump ends in, or
  // by the reader when it ends between tables.
  if (some_table_missing && !some_table_reported) {
    EXPECT_FALSE(reader.m_lst_losses.empty()) << "tables missing without a word";
  }
}

void sweep(const std::string& args) {
  SCOPED_TRACE(args);
  const std::string bytes = generate_dump(args);
  ASSERT_FALSE(bytes.empty()) << "dumpgen did not write " << args;
  kexo_reader reader;
  reader.m_collect_sql = true;
  const auto ref = reference_of(bytes);
  ASSERT_FALSE(ref.empty());
  watchdog dog;
  for (std::size_t cut = 0; cut < bytes.size(); cut += test_env::sweep_stride()) {
    SCOPED_TRACE("prefix of " + std::to_string(cut) + " bytes");
    dog.arm(args + ", prefix " + std::to_string(cut));
    check_prefix(reader, bytes, cut, ref);
    if (::testing::Test::HasFailure()) return;  // the first failing prefix tells enough
  }
}

}  // namespace

// One test per dump, so that CTest runs the sweeps side by side.
class classic_truncation : public ::testing::TestWithParam<std::string> {};

TEST_P(classic_truncation, every_prefix) { sweep("--format=classic " + GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    sample_dumps_of_every_version, classic_truncation,
    ::testing::Values("--preset=sample --rows=3 --version=7", "--preset=sample --rows=3 --version=8.0.5",
                      "--preset=sample --rows=3 --version=8.0.6", "--preset=sample --rows=3 --version=8.1",
                      "--preset=sample --rows=3 --version=9", "--preset=sample --rows=3 --version=10",
                      "--preset=sample --rows=3 --version=11", "--preset=sample --rows=3 --version=12"),
    [](const auto& info) { return test_names::words(info.param); });

INSTANTIATE_TEST_SUITE_P(types_lobs_keys_and_statements, classic_truncation,
                         ::testing::Values("--preset=types --rows=2 --version=8.1",
                                           "--preset=types --rows=2 --version=10",
                                           "--preset=lobs --rows=2 --version=8.0.6",
                                           "--preset=lobs --rows=2 --version=9", "--preset=lobs --rows=2 --version=12",
                                           "--preset=keys --rows=2 --version=10",
                                           "--preset=statements --rows=2 --version=7"),
                         [](const auto& info) { return test_names::words(info.param); });
