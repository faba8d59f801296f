// Test environment shared by every test program.
//
// Before each test, the test main gives it a private HOME and XDG_CONFIG_HOME
// (fresh temporary folders) whose settings file names the embedded engine as
// the OCI library, so that no test reads the user's settings, reaches a real
// Oracle server by accident or finds what an earlier test of the same process
// remembered (the wizard and the console save their settings as they end).
#pragma once

#include <cstddef>
#include <string>

namespace test_env {

// The temporary folder created for this test process (removed at exit).
const std::string& temp_root();

// A new empty folder below temp_root(), named after `hint`.
std::string make_temp_dir(const std::string& hint);

// Points HOME and XDG_CONFIG_HOME at a new folder below temp_root() whose
// settings file names only the embedded engine; returns that HOME.
std::string use_fresh_settings();

// Path of a file in the source tree or the build tree.
std::string source_path(const std::string& rel);
std::string binary_path(const std::string& rel);
// Path of one of the dumps written by Oracle that the tests keep in
// test/realdumps (with their licences and what each holds).
std::string real_dump_path(const std::string& file_name);

// The step between the prefixes a truncation sweep opens. Every prefix in
// the normal build; under the sanitizers, which make each open many times
// slower, every fourth, so that the sanitizer build keeps within CI's time
// while the normal build still opens them all.
constexpr std::size_t sweep_stride() {
#ifdef TESSALY_SANITIZED
  return 4;
#else
  return 1;
#endif
}

}  // namespace test_env
