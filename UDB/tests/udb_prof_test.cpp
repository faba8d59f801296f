// Settings profiles: reading, writing (byte for byte), refusals and failed
// writes that leave the old profile intact.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TK/tk_excep.h"
#include "UDB/udb_prof.h"
#include "testsupport/test_env.h"

namespace {

// The stream is a temporary, so it is closed and its bytes are written out before the path is
// returned. The file gets a folder from make_temp_dir(), which lets a test count what else appears
// beside it.
std::string write_file(const std::string& name, const std::string& bytes) {
  const std::string path = test_env::make_temp_dir("profile") + "/" + name;
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// A file that cannot be opened yields an empty string rather than an error, so a comparison with
// expected bytes fails instead.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using namespace std::string_literals;

// Each byte becomes one UTF-16 unit, which is right for ASCII alone. Other characters in the tests
// are written as u"" literals.
std::u16string wide(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

TEST(profile_load, keys_values_sections_and_raw_lines) {
  // The s suffix at the end makes this a std::string with its full length. Without it the text
  // would end at the NUL byte in "cut\0here", and the last lines would be missing.
  const std::string path = write_file("p.prof",
                                      "[Generic settings]\r\n"
                                      " src = /dumps/a b.dmp  \r\n"
                                      "query=a=b=c\n"
                                      "src=second value ignored\r\n"
                                      "   \r\n"
                                      "  [Selected Tables]\r\n"
                                      "T2\r\n"
                                      "  T 1  \r\n"
                                      "[Generic settings]\r\n"
                                      "dest=ORCL\r\n"
                                      "[]\r\n"
                                      "x=1\r\n"
                                      "name\xC3\xA4=\xE2\x82\xAC\r\n"
                                      "cut\0here=1\r\n"
                                      "last=no line end"s);
  udb_profile p;
  ASSERT_TRUE(p.load(wide(path))) << p.error_text();
  // Blanks around the key go, and so do those at the line's end, but the blank after "=" belongs
  // to the value. The later src line in the same section does not replace this one.
  EXPECT_EQ(p.get_value(u"Generic settings", u"src"), u" /dumps/a b.dmp");
  // The first "=" splits the line; later ones are part of the value.
  EXPECT_EQ(p.get_value(u"Generic settings", u"query"), u"a=b=c");
  // dest stands under the second [Generic settings] header, so a repeated header continues the
  // earlier section.
  EXPECT_EQ(p.get_value(u"Generic settings", u"dest"), u"ORCL");
  EXPECT_EQ(p.get_value(u"", u"x"), u"1");
  EXPECT_EQ(p.get_value(u"", u"nameä"), u"€");
  EXPECT_EQ(p.get_value(u"", u"cut"), u"");  // a NUL byte ends the line's text
  EXPECT_EQ(p.get_raw_lines(u"")[0], u"cut");
  EXPECT_EQ(p.get_value(u"", u"last"), u"no line end");
  EXPECT_EQ(p.get_value(u"Missing", u"x"), u"");

  // A line without "=" becomes a key with an empty value, trimmed at both ends.
  const udb_profile::key_map expected_tables = {{u"T2", u""}, {u"T 1", u""}};
  EXPECT_EQ(p.get_selected_tables(), expected_tables);
  // Raw lines keep their order and their blanks and lose just the line end, so "  T 1  " differs
  // from the key "T 1".
  const std::vector<std::u16string> raw = {u"T2", u"  T 1  "};
  EXPECT_EQ(p.get_raw_lines(u"Selected Tables"), raw);
}

// what merely labels a failure; line_in_message is the line number expected in the error text,
// counted from 1.
struct refusal_case {
  const char* what;
  std::string bytes;
  const char* line_in_message;
};

TEST(profile_load, refusals_name_the_file_and_the_line) {
  const refusal_case cases[] = {
      {"a byte-order mark", "\xEF\xBB\xBF[Generic settings]\r\nsrc=a\r\n", "line 1:"},
      {"a key before any section", "\r\nsrc=a\r\n[Generic settings]\r\n", "line 2:"},
      {"a raw line before any section", "T1\r\n", "line 1:"},
      {"a line over 4095 bytes", "[S]\r\nk=" + std::string(4094, 'v') + "\r\n", "line 2:"},
  };
  for (const auto& c : cases) {
    const std::string path = write_file("bad.prof", c.bytes);
    udb_profile p;
    EXPECT_FALSE(p.load(wide(path))) << c.what;
    EXPECT_NE(p.error_text().find(path), std::string::npos) << p.error_text();
    EXPECT_NE(p.error_text().find(c.line_in_message), std::string::npos) << p.error_text();
  }
}

TEST(profile_load, a_line_of_exactly_4095_bytes_is_allowed) {
  // "k=" and 4093 bytes make 4095, so the CR and LF do not count towards the limit.
  const std::string path = write_file("long.prof", "[S]\r\nk=" + std::string(4093, 'v') + "\r\n");
  udb_profile p;
  EXPECT_TRUE(p.load(wide(path))) << p.error_text();
  EXPECT_EQ(p.get_value(u"S", u"k").size(), 4093u);
}

TEST(profile_load, a_long_profile_is_read_whole_across_read_chunks) {
  std::string bytes = "[S]\r\n";
  // Values run from 0 to 49 bytes, so line ends fall at varying offsets and a chunk border can cut
  // a line at different places.
  for (int i = 0; i < 5000; ++i) bytes += "key" + std::to_string(i) + "=" + std::string(i % 50, 'v') + "\r\n";
  bytes += "last=1";
  const std::string path = write_file("many.prof", bytes);
  udb_profile p;
  ASSERT_TRUE(p.load(wide(path))) << p.error_text();
  // 5000 numbered keys and "last" make 5001. Keys with an empty value, such as key0, count too.
  EXPECT_EQ(p.sections.at(u"S").size(), 5001u);
  EXPECT_EQ(p.get_value(u"S", u"key4999"), std::u16string(4999 % 50, u'v'));
  EXPECT_EQ(p.get_value(u"S", u"last"), u"1");
}

TEST(profile_load, a_folder_is_refused_with_its_name) {
  const std::string folder = test_env::make_temp_dir("folder");
  udb_profile p;
  // A folder makes load() answer false with an error text, whereas a missing file throws.
  EXPECT_FALSE(p.load(wide(folder)));
  EXPECT_NE(p.error_text().find(folder), std::string::npos) << p.error_text();
}

// Regression: a FIFO as the profile blocked its open for ever.
TEST(profile_load, a_fifo_or_device_is_refused_without_being_read) {
  const std::string fifo = test_env::make_temp_dir("fifo") + "/profile";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nobody writes to the FIFO, so a blocking open for reading would wait for ever; /dev/zero opens
  // at once but never reaches an end. Both must be recognised by their file type.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    udb_profile p;
    EXPECT_FALSE(p.load(wide(path)));
    EXPECT_EQ(p.error_text(),
              "Profile '" + path + "' is not a regular file (a FIFO, socket or device); name the file itself.");
  }
}

TEST(profile_load, invalid_utf8_becomes_replacement_characters) {
  const std::string path = write_file("bad8.prof", "[S]\r\nk=\xFF\xFE\r\n");
  udb_profile p;
  ASSERT_TRUE(p.load(wide(path)));
  // Each of the two invalid bytes gives its own U+FFFD, and the load still succeeds.
  EXPECT_EQ(p.get_value(u"S", u"k"), u"\uFFFD\uFFFD");
}

TEST(profile_load, a_missing_file_throws_the_level_1_error) {
  udb_profile p;
  try {
    // The folder exists but the file does not. This case is reported by an exception, so callers
    // of load() must handle both that and a false result.
    p.load(wide(test_env::make_temp_dir("none") + "/missing.prof"));
    FAIL() << "no exception";
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::ends_operation);
    EXPECT_EQ(e.message, "Profile does not exist. Please verify the correct path/name was given.");
  }
}

TEST(profile_store, writes_the_maps_byte_for_byte) {
  udb_profile p;
  p.set_value(u"Generic settings", u"mode", u"2");
  p.set_value(u"Generic settings", u"mode", u"9");  // the first value stays
  p.set_value(u"Generic settings", u"convert sql", u"");
  // An empty value is written as the bare key "T1" in this section, but as "convert sql=" in the
  // general settings.
  p.set_value(u"Selected Tables", u"T1", u"");
  p.set_value(u"Selected Tables", u"Q", u"SELECT 1 FROM DUAL");
  p.set_value(u"Oracle settings", u"host", u"dbhost");
  const std::string path = test_env::make_temp_dir("store") + "/out.prof";
  ASSERT_TRUE(p.store(wide(path))) << p.error_text();
  // Sections and keys come out in map order, not in the order they were set: "convert sql"
  // precedes "mode", and "Q" precedes "T1". [Available Queries] appears although nothing was put
  // in it, because a new profile already has that section.
  EXPECT_EQ(read_file(path),
            "[Available Queries]\r\n"
            "\r\n"
            "[Generic settings]\r\n"
            "convert sql=\r\n"
            "mode=2\r\n"
            "\r\n"
            "[Oracle settings]\r\n"
            "host=dbhost\r\n"
            "\r\n"
            "[Selected Tables]\r\n"
            "Q=SELECT 1 FROM DUAL\r\n"
            "T1\r\n"
            "\r\n");
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask removes the file type bits from st_mode; what remains must be read and write for the
  // owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(profile_store, raw_lines_are_written_after_the_sections) {
  udb_profile p;
  // A new profile starts with sections of its own, which would otherwise be written as well.
  p.sections.clear();
  p.set_value(u"S", u"k", u"v");
  // get_raw_lines() returns a reference into the profile, so this push_back changes what store()
  // writes.
  p.get_raw_lines(u"S").push_back(u"  raw line");
  const std::string path = test_env::make_temp_dir("raw") + "/raw.prof";
  ASSERT_TRUE(p.store(wide(path)));
  // The raw lines get a second [S] header. Loading joins repeated headers, so both parts return to
  // one section.
  EXPECT_EQ(read_file(path), "[S]\r\nk=v\r\n\r\n[S]\r\n  raw line\r\n");
}

TEST(profile_store, a_stored_profile_loads_back_the_same) {
  udb_profile p;
  // The value holds the hard cases for a round trip: a leading blank, a non-ASCII letter, an "="
  // and trailing blanks.
  p.set_value(u"Generic settings", u"src", u" /päth/with = sign  ");
  p.set_value(u"Selected Tables", u"ÄÖÜ", u"");
  const std::string path = test_env::make_temp_dir("round") + "/round.prof";
  ASSERT_TRUE(p.store(wide(path)));
  udb_profile back;
  ASSERT_TRUE(back.load(wide(path)));
  // Blanks after the "=" stay; trailing blanks go with the line's trimming.
  EXPECT_EQ(back.get_value(u"Generic settings", u"src"), u" /päth/with = sign");
  EXPECT_EQ(back.get_selected_tables(), p.get_selected_tables());
}

// Keeps every file this process writes below `bytes` until destroyed; a
// write beyond the limit fails with EFBIG (SIGXFSZ ignored meanwhile).
class file_size_limit {
 public:
  // The signal is ignored before the limit drops, since SIGXFSZ would by default end the process.
  // Only the soft limit changes; the hard limit stays, so the destructor may raise the soft one
  // again.
  explicit file_size_limit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_limit);
    saved_handler = ::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved_limit;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  // The limit is restored before the signal handler, so the low limit is never in force with the
  // default action.
  ~file_size_limit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_limit);
    ::signal(SIGXFSZ, saved_handler);
  }

 private:
  rlimit saved_limit{};
  sighandler_t saved_handler;
};

TEST(profile_store, a_failed_write_answers_false_and_keeps_the_old_profile) {
  const std::string old_bytes = "[Generic settings]\r\nsrc=old.dmp\r\n";
  const std::string path = write_file("keep.prof", old_bytes);
  udb_profile p;
  // 4000 characters exceed the 1024 bytes allowed below, so the new profile cannot be written in
  // full.
  p.set_value(u"Generic settings", u"src", std::u16string(4000, u'x'));
  bool stored;
  {
    // The inner block ends the limit before the checks run, so it cannot affect test output that
    // goes to a file.
    file_size_limit limit(1024);
    stored = p.store(wide(path));
  }
  EXPECT_FALSE(stored);
  EXPECT_FALSE(p.error_text().empty());
  EXPECT_EQ(read_file(path), old_bytes);
  const auto folder = std::filesystem::path(path).parent_path();
  // The folder must hold keep.prof and nothing else, so a failed store also has to remove its
  // temporary file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 1) << "the temporary file is left behind";
}

TEST(profile_store, a_path_that_cannot_be_replaced_answers_false) {
  const std::string folder = test_env::make_temp_dir("dir");
  std::filesystem::create_directory(folder + "/taken");
  // The file inside makes "taken" a folder that is not empty, which a rename cannot replace.
  std::ofstream(folder + "/taken/inside") << "x";
  udb_profile p;
  EXPECT_FALSE(p.store(wide(folder + "/taken")));
  // Missing parent folders are not created; the store fails and its error text names the path.
  EXPECT_FALSE(p.store(wide(folder + "/no/such/folder.prof")));
  EXPECT_NE(p.error_text().find("folder.prof"), std::string::npos);
  EXPECT_EQ(read_file(folder + "/taken/inside"), "x");
}

TEST(profile_sections, accessors) {
  udb_profile p;
  // These three are the sections a new profile starts with.
  EXPECT_EQ(p.sections.size(), 3u);
  p.add_section(u"Oracle settings");
  // Adding a section that exists changes nothing, so the count stays at four.
  p.add_section(u"Oracle settings");
  EXPECT_EQ(p.sections.size(), 4u);
  EXPECT_TRUE(p.get_raw_lines(u"new").empty());
  // Asking for the raw lines of an unknown section creates an empty entry, so even this look-up
  // changes the profile.
  EXPECT_EQ(p.raw_lines.count(u"new"), 1u);
  p.sections.erase(u"Selected Tables");
  // A missing section throws here, whereas get_value() answers an empty string for one.
  EXPECT_THROW(p.get_selected_tables(), tk_exception_ex);
  EXPECT_NO_THROW(p.get_available_queries());
}

}  // namespace
