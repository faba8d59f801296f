// Which library the loader tries, in what order, and what it makes current.
#include "port/oci/oci_loader.h"
#include "port/sys/settings_file.h"
#include "testsupport/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using port::oci_candidate;

// Folds path and flag into one string, so that a single comparison covers the candidates, their
// order and which of them is the engine.
std::vector<std::string> paths(const std::vector<oci_candidate>& candidates) {
  std::vector<std::string> out;
  for (const auto& c : candidates) out.push_back(c.path + (c.embedded ? " [embedded]" : ""));
  return out;
}

TEST(oci_candidates, setting_chooses_the_library) {
  const std::string engine = "/opt/t/lib/tessaly/libtessaly_engine.so [embedded]";
  // "embedded" or a path leaves exactly one candidate, with no fallback. An unset or empty setting
  // means a search: the bare name, then the Oracle home, and the engine last. A null or empty
  // Oracle home drops the middle step.
  struct Case {
    std::optional<std::string> setting;
    const char* oracle_home;
    std::vector<std::string> expected;
  } cases[] = {
      {"embedded", "/u01/oracle", {engine}},
      {"/x/libclntsh.so.19.1", "/u01/oracle", {"/x/libclntsh.so.19.1"}},
      {std::nullopt, "/u01/oracle", {"libclntsh.so", "/u01/oracle/lib/libclntsh.so", engine}},
      {"", nullptr, {"libclntsh.so", engine}},
      {std::nullopt, "", {"libclntsh.so", engine}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(paths(port::oci_candidates(c.setting, "/opt/t/bin", c.oracle_home)), c.expected)
        << c.setting.value_or("<none>");
}

TEST(oci_resolve, reports_why_a_library_cannot_serve) {
  std::string error;
  EXPECT_FALSE(port::resolve_oci("/nonexistent/libclntsh.so", error));
  EXPECT_NE(error.find("/nonexistent/libclntsh.so"), std::string::npos) << error;

  error.clear();
  // The maths library does load, so this reaches the second kind of failure, a missing function,
  // where the path above fails at opening the file.
  EXPECT_FALSE(port::resolve_oci("libm.so.6", error));
  EXPECT_NE(error.find("does not export OCIEnvNlsCreate"), std::string::npos) << error;
}

TEST(oci_table, install_refuses_an_incomplete_table) {
  oci_functions empty;
  EXPECT_THROW(port::install_oci(empty, "empty"), std::invalid_argument);
}

// Writes the user's oci_library setting for one test and puts back the
// test main's value afterwards.
class SettingScope {
 public:
  // Has to be constructed before the test calls load_oci, since the setting is read from the
  // settings file.
  explicit SettingScope(const std::string& value) { write(value); }
  ~SettingScope() {
    // Writes a fixed value, not the one found at construction, so scopes must not be nested: the
    // end of the inner one would leave "embedded" to the outer one.
    write("embedded");
    // load_oci keeps a library that is already current, so without this the next test could get
    // the library of this one.
    port::reset_oci();
  }

 private:
  // Loads before it sets, so that the save starts from what the file already holds.
  static void write(const std::string& value) {
    port::settings_file file;
    file.load();
    file.set(port::oci_settings_section, port::oci_settings_name, value);
    file.save();
  }
};

TEST(oci_load, finds_the_client_library_in_oracle_home) {
  // An empty setting starts the search, and the bare library name is tried before the Oracle home.
  // The test therefore needs a machine where the system's library search finds no libclntsh.so.
  SettingScope setting("");
  setenv("ORACLE_HOME", TESSALY_STUB_ORACLE_HOME, 1);
  port::reset_oci();
  std::vector<std::string> failures;
  const auto loaded = port::load_oci(&failures);
  // Cleared before the first ASSERT, because a failing ASSERT leaves the function and would pass
  // the variable on to later tests.
  unsetenv("ORACLE_HOME");
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->path, std::string(TESSALY_STUB_ORACLE_HOME) + "/lib/libclntsh.so");
  EXPECT_FALSE(loaded->embedded);
  // 4242 is the status that the stub's functions return, so the call really went to the stub. It
  // ignores its arguments, so null handles will do here.
  EXPECT_EQ(port::oci().OCITransCommit(nullptr, nullptr, OCI_DEFAULT), 4242);
  // A second load keeps the library already current.
  EXPECT_EQ(port::load_oci()->path, loaded->path);
}

TEST(oci_load, an_explicit_path_that_fails_loads_nothing_else) {
  SettingScope setting("/nonexistent/libclntsh.so");
  port::reset_oci();
  std::vector<std::string> failures;
  EXPECT_FALSE(port::load_oci(&failures));
  // A single entry shows that neither the Oracle home nor the engine was tried after the chosen
  // path failed.
  ASSERT_EQ(failures.size(), 1u);
  // rfind from position 0 can match only at the start, so this tests for a prefix: the path, a
  // colon, then the reason.
  EXPECT_EQ(failures[0].rfind("/nonexistent/libclntsh.so: ", 0), 0u) << failures[0];
  EXPECT_EQ(port::current_oci(), nullptr);
  EXPECT_THROW(port::oci(), std::logic_error);
}

// The embedded engine, loaded by the name of Oracle's client library from an
// Oracle home, serves as the client library.
TEST(oci_load, the_engine_serves_under_the_client_librarys_name) {
  const auto engine = std::filesystem::path(port::program_directory()) / "../lib/tessaly/libtessaly_engine.so";
  if (!std::filesystem::exists(engine)) GTEST_SKIP() << "engine library not built";
  const std::filesystem::path home = test_env::make_temp_dir("oracle_home");
  std::filesystem::create_directories(home / "lib");
  // The target is made canonical because the system resolves a relative link target from the
  // link's own directory, not from the directory the test runs in.
  std::filesystem::create_symlink(std::filesystem::canonical(engine), home / "lib/libclntsh.so");

  SettingScope setting("");
  setenv("ORACLE_HOME", home.c_str(), 1);
  port::reset_oci();
  const auto loaded = port::load_oci();
  unsetenv("ORACLE_HOME");
  ASSERT_TRUE(loaded);
  // The loader reports the path it opened, which is the link, and not the engine file behind it.
  EXPECT_EQ(loaded->path, (home / "lib/libclntsh.so").string());

  OCIEnv* env = nullptr;
  ASSERT_EQ(port::oci().OCIEnvNlsCreate(&env, OCI_DEFAULT, nullptr, nullptr, nullptr, nullptr, 0, nullptr, OCI_UTF16ID,
                                        OCI_UTF16ID),
            OCI_SUCCESS);
  EXPECT_EQ(port::oci().OCIHandleFree(env, OCI_HTYPE_ENV), OCI_SUCCESS);
}

TEST(oci_load, embedded_setting_loads_the_engine_beside_the_program) {
  const auto engine = std::filesystem::path(port::program_directory()) / "../lib/tessaly/libtessaly_engine.so";
  if (!std::filesystem::exists(engine)) GTEST_SKIP() << "engine library not built";
  SettingScope setting("embedded");
  port::reset_oci();
  const auto loaded = port::load_oci();
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->embedded);
  // `engine` still contains "..", while the loader reports a normalised path: /opt/t/bin/../lib
  // becomes /opt/t/lib.
  EXPECT_EQ(loaded->path, engine.lexically_normal().string());
}

}  // namespace
