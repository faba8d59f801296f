/*
 * Checks that the support address comes from the settings file, with a built-in default, and that
 * the report link carries subject and body percent-encoded.
 */
#include "TK/tk_mail.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "port/sys/settings_file.h"
#include "testsupport/test_env.h"

namespace {

TEST(bug_mail, the_support_address_is_a_setting_with_a_default) {
  const std::string saved = std::getenv("XDG_CONFIG_HOME");
  const std::string dir = test_env::make_temp_dir("mail");
  ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
  EXPECT_EQ(tk_support_address(), "support@morrowgate.example");
  std::filesystem::create_directories(dir + "/tessaly");
  std::ofstream(dir + "/tessaly/settings.ini") << "[Software\\Morrowgate\\Tessaly]\nsupport_address=help@example.org\n";
  // The same process sees the new address, so the lookup must not cache the default it returned
  // before the file existed.
  EXPECT_EQ(tk_support_address(), "help@example.org");
  EXPECT_EQ(tk_bug_mail_url("quarto 0.1", "Internal error: \ncode=61625c37"),
            "mailto:help@example.org?subject=Bug%20report%20on%20quarto%200.1"
            "&body=Internal%20error%3A%20%0Acode%3D61625c37");
  ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}

}  // namespace
