// Opening a dump: the header's version word, the binary header of versions
// 8 and later (character sets, multi-part and compound dumps), refusals and
// the progress that the wizard polls.
#include <gtest/gtest.h>

#include <fstream>

#include "KXR/kexo_msg.h"
#include "TK/tk_front.h"
#include "classic_fixture.h"
#include "testsupport/test_env.h"

using namespace classic_fixture;

namespace {

std::string dept_dump(const header_options& options = {}) {
  dump d(options);
  d.line("TABLE \"DEPT\"")
      .line("CREATE TABLE \"DEPT\" (\"DEPTNO\" NUMBER(2, 0), \"DNAME\" VARCHAR2(14)) PCTFREE 10")
      .line("INSERT INTO \"DEPT\" (\"DEPTNO\", \"DNAME\") VALUES (:1, :2)");
  if (options.version <= 7) d.description({{2, 22}, {1, 14}});
  else d.description8({{2, 22}, {1, 14}});
  d.row({number(10), std::string("ACCOUNTING")}).row({number(20), std::string("RESEARCH")}).end_of_rows();
  d.raw("\n").line("EXIT");
  return d.bytes();
}

// A front end that notes the overall progress at every status line.
struct progress_watcher : tk_front_end {
  explicit progress_watcher(kexo_reader& r) : reader(r) {}
  kexo_reader& reader;
  std::vector<int> seen;
  tk_front_rules rules() const override { return tk_front_rules::console; }
  void write_log(const std::string&) override { seen.push_back(reader.get_progress()); }
  void write_log(const std::u16string&) override {}
  void error(const std::string&) override {}
  tk_continue_answer ask_continue(const std::string&) override { return {}; }
  void internal_error(const std::string&) override {}
  void add_error(const std::string&) override {}
  void display_help(int) override {}
  void start_timer(int) override {}
};

// Expects `open` to refuse with entry `msg` and the progress at -1.
void expect_refusal(kexo_reader& reader, const std::string& bytes, int msg) {
  try {
    open_bytes(bytes);
    ADD_FAILURE() << "opened";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.message, kexo_text(msg));
    EXPECT_EQ(e.level, tk_level::ends_operation);
  }
  EXPECT_EQ(reader.get_progress(), -1);
}

// Expects `open` to refuse the bytes as no export dump, for `why`.
void expect_not_a_dump(kexo_reader& reader, const std::string& bytes, const std::string& why) {
  try {
    open_bytes(bytes);
    ADD_FAILURE() << "opened";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.message, "fixture is not an Oracle export dump: " + why + ".");
    EXPECT_EQ(e.level, tk_level::ends_operation);
  }
  EXPECT_EQ(reader.get_progress(), -1);
}

const std::string no_header =
    "it does not begin with an export header the reader knows (classic EXPORT:Vnn.nn.nn, or Data Pump)";

TEST(reader_open, version_word_decides_the_classic_reader) {
  kexo_reader reader;
  for (const char* word : {"EXPORT:V10.02.01", "EXPORT:V07.03.04", "EXPORT:V08.01.07", "EXPORT:V12.01.00"}) {
    int version = std::atoi(word + 8);
    auto file = open_bytes(dept_dump({.version = version, .version_word = word}));
    ASSERT_TRUE(file) << word;
    EXPECT_EQ(file->version_line(), word);
    EXPECT_EQ(file->user_line(), "SCOTT");
    EXPECT_EQ(file->tablespace_line(), "USERS");
    EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"DEPT"});
    EXPECT_EQ(reader.get_progress(), 100);
  }
}

TEST(reader_open, versions_outside_seven_to_twelve_are_refused) {
  kexo_reader reader;
  // V01 and V02 are Data Pump format numbers: never a classic reader.
  for (const char* word : {"EXPORT:V01.00.00", "EXPORT:V02.00.00", "EXPORT:V24.00.00", "EXPORT:V-1.00.00"}) {
    SCOPED_TRACE(word);
    expect_refusal(reader, dept_dump({.version = 10, .version_word = word}), KXM_CORRUPT_DUMP);
  }
}

TEST(reader_open, older_and_newer_export_versions_are_refused_as_unsupported_not_corrupt) {
  kexo_reader reader;
  for (const char* word : {"EXPORT:V03.00.00", "EXPORT:V06.00.00", "EXPORT:V13.00.00", "EXPORT:V17.00.00",
                           "EXPORT:V18.00.00", "EXPORT:V19.03.00", "EXPORT:V23.04.00"}) {
    SCOPED_TRACE(word);
    try {
      open_bytes(dept_dump({.version = 12, .version_word = word}));
      ADD_FAILURE() << "opened";
    } catch (const tk_exception& e) {
      EXPECT_EQ(e.message, std::string(kexo_text(KXM_UNSUPPORTED_DB_VERSION)) + ": " + word);
      EXPECT_EQ(e.level, tk_level::ends_operation);
    }
    EXPECT_EQ(reader.get_progress(), -1);
  }
}

TEST(reader_open, no_version_word_goes_to_the_data_pump_path) {
  kexo_reader reader;
  // V00, and a version word that is only the sixth word.
  expect_not_a_dump(reader, dept_dump({.version_word = "EXPORT:V00.00.00"}), no_header);
  expect_not_a_dump(reader, "\x03\x00\xB2 a b c d e EXPORT:V10.02.01\n", no_header);
  expect_not_a_dump(reader, "hello world\n", no_header);
}

TEST(reader_open, empty_missing_and_unreadable_files_are_refused) {
  kexo_reader reader;
  expect_not_a_dump(reader, "", "it is empty");
  std::string dir = test_env::make_temp_dir("open");
  EXPECT_THROW(reader.open(u"/nonexistent/dump.dmp"), tk_exception);
  EXPECT_EQ(reader.get_progress(), -1);
  EXPECT_THROW(reader.open(std::u16string(dir.begin(), dir.end())), tk_exception);
  std::ofstream(dir + "/d.dmp", std::ios::binary) << dept_dump();
  std::string path = dir + "/d.dmp";
  auto file = reader.open(std::u16string(path.begin(), path.end()));
  EXPECT_EQ(file->get_tables().size(), 1u);
}

TEST(reader_open, multi_part_word_and_first_dump_length) {
  kexo_reader reader;
  // 0x0020: a single dump.
  open_bytes(dept_dump({.multipart_word = 0x20}));
  EXPECT_FALSE(reader.m_compound_dump);
  EXPECT_FALSE(reader.m_first_multifile_part);

  // 0x0001 with a length of 0: neither flag.
  open_bytes(dept_dump({.multipart_word = 1, .first_dump_length = 0}));
  EXPECT_FALSE(reader.m_compound_dump || reader.m_first_multifile_part);

  // 0x0001 with the file's length: the first part of a multi-part dump.
  std::string body = dept_dump({.multipart_word = 1});
  dump patched({.multipart_word = 1});
  patched.raw(body.substr(patched.bytes().size()));
  patched.set_first_dump_length(static_cast<std::int64_t>(body.size()));
  open_bytes(patched.bytes());
  EXPECT_TRUE(reader.m_first_multifile_part);
  EXPECT_FALSE(reader.m_compound_dump);

  // 0x0002: a later part, refused with its own message.
  expect_refusal(reader, dept_dump({.multipart_word = 2}), KXM_NON_LEADING_PART);
  EXPECT_FALSE(reader.m_first_multifile_part) << "flags are cleared when a read starts";
}

TEST(reader_open, compound_dump_is_read_up_to_the_first_dump_only) {
  kexo_reader reader;
  const std::string first = dept_dump({.multipart_word = 1, .first_dump_length = 0});
  dump second;
  second.line("TABLE \"EMP\"").line("CREATE TABLE \"EMP\" (\"EMPNO\" NUMBER(4, 0)) PCTFREE 10");
  dump compound({.multipart_word = 1});
  compound.raw(first.substr(compound.bytes().size())).raw(second.bytes());
  compound.set_first_dump_length(static_cast<std::int64_t>(first.size()));

  // Progress seen while the scan runs must stay below 100.
  progress_watcher front(reader);

  auto file = open_bytes(compound.bytes());
  EXPECT_TRUE(reader.m_compound_dump);
  EXPECT_EQ(reader.file_size(), static_cast<std::int64_t>(first.size()));
  EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"DEPT"}) << "the second dump is not scanned";
  EXPECT_EQ(file->tables()->at(u"DEPT").end, static_cast<std::int64_t>(first.size()));
  for (int p : front.seen) EXPECT_LT(p, 100);
  auto dept = file->get_table(u"DEPT", 1);
  ASSERT_TRUE(dept);
  EXPECT_EQ(walk(*dept).rows, (std::vector<std::string>{"10|ACCOUNTING", "20|RESEARCH"}));
}

TEST(reader_open, damaged_binary_header_is_refused) {
  kexo_reader reader;
  // A negative first dump length, and one that ends inside the header.
  expect_refusal(reader, dept_dump({.multipart_word = 1, .first_dump_length = -5}), KXM_CORRUPT_DUMP);
  expect_refusal(reader, dept_dump({.multipart_word = 1, .first_dump_length = 3}), KXM_CORRUPT_DUMP);
  // Cut inside the binary part, and before its fifth line end.
  const std::string whole = dept_dump({.multipart_word = 1, .first_dump_length = 0});
  const std::size_t binary_at = whole.find("0\n20\n0\n") + 7;
  for (std::size_t cut : {binary_at + 3, binary_at + 9, binary_at + 12, binary_at - 2}) {
    SCOPED_TRACE(cut);
    expect_refusal(reader, whole.substr(0, cut), KXM_CORRUPT_DUMP);
  }
}

TEST(reader_open, character_sets_come_from_the_header_of_each_dump) {
  kexo_reader reader;
  open_bytes(dept_dump({.version = 7, .charset = 31}));
  EXPECT_EQ(reader.charset().database_id(), 31);

  open_bytes(dept_dump({.version = 10, .charset = 873, .ncharset = 2000}));
  EXPECT_EQ(reader.charset().charset_mode(), 1);
  EXPECT_EQ(reader.charset().ncharset_mode(), 2);

  // A version 7 dump after it: the national set and the modes start afresh.
  open_bytes(dept_dump({.version = 7, .charset = 178}));
  EXPECT_EQ(reader.charset().charset_mode(), 0);
  EXPECT_EQ(reader.charset().ncharset_mode(), 2);
  EXPECT_EQ(reader.charset().code_page(), 1252);

  // The national set does not replace the database set's code page.
  open_bytes(dept_dump({.version = 10, .charset = 178, .ncharset = 31}));
  EXPECT_EQ(reader.charset().code_page(), 1252);
}

TEST(reader_open, second_read_does_not_look_finished_at_once) {
  kexo_reader reader;
  open_bytes(dept_dump());
  ASSERT_EQ(reader.get_progress(), 100);
  progress_watcher front(reader);
  open_bytes(dept_dump());
  ASSERT_FALSE(front.seen.empty());
  for (int p : front.seen) EXPECT_LT(p, 100);
  EXPECT_EQ(reader.get_progress(), 100);
}

// A table of the dump tells the reader that opened it how far its walk has come.
TEST(reader_progress, a_table_walk_reaches_the_reader) {
  kexo_reader reader;
  auto file = open_bytes(dept_dump());
  ASSERT_TRUE(file);
  auto table = file->get_table(u"DEPT", 0);
  ASSERT_TRUE(table);
  reader.set_local_progress(0, 100, 77);
  table->reset();
  const int at_start = reader.get_local_progress();
  EXPECT_NE(at_start, 77);
  const walk_result walked = walk(*table);
  EXPECT_EQ(walked.rows, (std::vector<std::string>{"10|ACCOUNTING", "20|RESEARCH"}));
  EXPECT_GT(reader.get_local_progress(), at_start);
}

TEST(reader_progress, arithmetic) {
  kexo_reader reader;
  struct overall_case {
    std::int64_t position, size;
    int expected;
  };
  for (auto c : {overall_case{500, 1000, 49}, {1000, 1000, 99}, {5, 1000, 0}, {15, 1000, 0}, {2000, 1000, 99}}) {
    reader.set_progress(c.position, c.size);
    EXPECT_EQ(reader.get_progress(), c.expected) << c.position << "/" << c.size;
  }
  reader.set_progress(700, 0);
  EXPECT_EQ(reader.get_progress(), 99) << "a size of 0 changes nothing";

  reader.set_local_progress(0, 10, 3);
  reader.set_local_progress(100, 100, 100);
  EXPECT_EQ(reader.get_local_progress(), 30);
  reader.set_local_progress(100, 300, 300);
  EXPECT_EQ(reader.get_local_progress(), 100);
  reader.set_local_progress(100, 300, 200);
  EXPECT_EQ(reader.get_local_progress(), 50);
}

}  // namespace
