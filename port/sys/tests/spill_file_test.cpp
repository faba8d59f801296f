#include "port/sys/spill_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

std::string bytes_of(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(i * 13 + 1);
  return out;
}

// Appends land in order and read back from any offset; a read past the end
// gives what is there.
TEST(spill_file, appended_bytes_read_back_at_any_offset) {
  port::spill_file file;
  EXPECT_EQ(file.size(), 0u);
  const std::string data = bytes_of(100000);
  file.append(data.data(), 1);
  file.append(data.data() + 1, 0);
  file.append(data.data() + 1, data.size() - 1);
  ASSERT_EQ(file.size(), data.size());
  std::string back(data.size(), '\0');
  EXPECT_EQ(file.read_at(0, back.data(), back.size()), data.size());
  EXPECT_EQ(back, data);
  char tail[10];
  EXPECT_EQ(file.read_at(data.size() - 3, tail, sizeof tail), 3u);
  EXPECT_EQ(std::string(tail, 3), data.substr(data.size() - 3));
  EXPECT_EQ(file.read_at(data.size() + 5, tail, sizeof tail), 0u);
}

// The file lives in $TMPDIR and has no name there: nothing is left behind.
TEST(spill_file, is_made_without_a_name_in_tmpdir) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() / ("spill-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const char* before = std::getenv("TMPDIR");
  const std::string kept = before ? before : "";
  setenv("TMPDIR", folder.c_str(), 1);
  {
    port::spill_file file;
    file.append("abc", 3);
    EXPECT_EQ(port::spill_file::folder(), folder.string());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // A folder that cannot take files is named in the error.
  setenv("TMPDIR", (folder / "missing").c_str(), 1);
  try {
    port::spill_file file;
    ADD_FAILURE() << "no error";
  } catch (const std::system_error& e) {
    EXPECT_NE(std::string(e.what()).find((folder / "missing").string()), std::string::npos) << e.what();
  }
  if (before) setenv("TMPDIR", kept.c_str(), 1);
  else unsetenv("TMPDIR");
  std::filesystem::remove_all(folder);
}

}  // namespace
