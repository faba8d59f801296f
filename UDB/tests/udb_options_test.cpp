// The option table: each option spelled once and reachable, and the checks
// it names.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "UDB/udb_options.h"

TEST(udb_options, each_option_is_spelled_once_and_no_name_hides_a_later_one) {
  std::set<std::string_view> settings_keys;
  // The key is the pair of section and key, so two options may share a key name if their sections
  // differ.
  std::set<std::pair<std::u16string_view, std::u16string_view>> profile_keys;
  for (std::size_t i = 0; i < udb_option_count; ++i) {
    const udb_option& option = udb_options[i];
    const std::string_view name = option.name;
    EXPECT_TRUE(name.starts_with("--")) << name;
    EXPECT_FALSE(option.help.empty()) << name;
    // The parser takes the first name an argument begins with: an earlier
    // name that begins a later one would take its arguments.
    for (std::size_t j = 0; j < i; ++j) EXPECT_FALSE(name.starts_with(udb_options[j].name)) << name;
    // Section and key are either both set or both null. The next check relies on this, as it
    // builds string views from both pointers once the key is set.
    EXPECT_EQ(option.profile_section == nullptr, option.profile_key == nullptr) << name;
    if (option.profile_key) {
      EXPECT_TRUE(profile_keys.emplace(option.profile_section, option.profile_key).second) << name;
    }
    // The settings key is optional; options without one are left out of the uniqueness check.
    if (option.settings_key) {
      EXPECT_TRUE(settings_keys.insert(option.settings_key).second) << name;
    }
    // Comparing addresses proves that the id leads back to this very row. Two rows with the same
    // id would fail here, since one id cannot yield both.
    EXPECT_EQ(&udb_option_of(option.id), &option) << name;
  }
  EXPECT_EQ(udb_option_label(udb_option_of(udb_option_id::tab_file)), "--tab_file");
  EXPECT_EQ(udb_option_label(udb_option_of(udb_option_id::silent)), "--silent");
}

// The text itself must be in plain form: "01" and "+1" are refused for the mode although both
// could be read as 1. An empty port is accepted, while an empty mode is not. The port range is
// tested at both edges: 1 and 65535 pass, 0 and 65536 fail.
TEST(udb_options, the_mode_and_the_port_are_checked_on_their_text) {
  struct {
    udb_option_id id;
    std::u16string value;
    bool valid;
  } cases[] = {
      {udb_option_id::mode, u"0", true},       {udb_option_id::mode, u"3", true},
      {udb_option_id::mode, u"4", false},      {udb_option_id::mode, u"", false},
      {udb_option_id::mode, u"01", false},     {udb_option_id::mode, u"+1", false},
      {udb_option_id::mode, u" 1", false},     {udb_option_id::mode, u"\u0661", false},  // an Arabic-Indic one
      {udb_option_id::port, u"", true},        {udb_option_id::port, u"1", true},
      {udb_option_id::port, u"65535", true},   {udb_option_id::port, u"65536", false},
      {udb_option_id::port, u"0", false},      {udb_option_id::port, u"01521", false},
      {udb_option_id::port, u"+1521", false},  {udb_option_id::port, u"15 21", false},
      {udb_option_id::port, u"999999", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const udb_option& option = udb_option_of(c.id);
    // The check is called through a pointer that may be null, so the assertion has to stop the
    // test first.
    ASSERT_NE(option.check, nullptr) << option.name;
    EXPECT_EQ(option.check(c.value), c.valid) << option.name << ", case " << n++;
  }
}
