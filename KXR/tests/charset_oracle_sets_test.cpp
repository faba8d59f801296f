// Oracle's multi-byte sets decode by Oracle's mapping, where it differs from
// the glibc table of a similar name; and the export session's set, which a
// classic dump's DDL is written in.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "KXR/values/kexo_charset.h"
#include "KXR/values/kexo_charset_names.h"
#include "KXR/values/kexo_oracle_sets.h"
#include "testsupport/oracle_charset_cases.h"

namespace {

std::u16string decode(std::uint16_t id, const std::string& bytes) {
  kexo_charset cs;
  cs.set_database(id);
  return cs.to_wide(bytes);
}

std::string hex(const std::u16string& text) {
  std::string out;
  for (char16_t u : text) out += fmt::format("{:04X} ", static_cast<unsigned>(u));
  return out;
}

}  // namespace

TEST(oracle_sets, each_set_decodes_the_sequences_where_it_differs_from_its_look_alike) {
  for (const auto& c : testing_charsets::oracle_charset_cases) {
    SCOPED_TRACE(c.set);
    EXPECT_EQ(hex(decode(c.id, c.bytes)), hex(c.text));
  }
}

// Regressions: the two values that arrived changed without a word.
TEST(oracle_sets, sjis_backslash_is_not_a_yen_sign_and_cp949_syllables_are_not_c1_controls) {
  EXPECT_EQ(decode(838, "a\x81\x48\\a\x81\x48\x81\xCA"), u"a？\\a？￢");
  EXPECT_EQ(decode(846, "\x8C\x63\xB0\xA1"), u"똠가");
}

TEST(oracle_sets, yen_sets_and_overrides_on_character_boundaries) {
  EXPECT_EQ(decode(834, "\\\x83\x5C"), u"¥ソ");  // a trail byte 0x5C is no yen sign
  EXPECT_EQ(decode(831, "\\\xA4\xA2"), u"¥あ");
  // Runs without a corrected character go to the converter whole; text cut
  // inside a character keeps what came before it.
  EXPECT_EQ(decode(832, "abc\x81\x60xyz\x81"), u"abc\u301Cxyz\uFFFD");
  EXPECT_EQ(decode(832, "\x81"), u"\uFFFD");
}

TEST(oracle_sets, every_oracle_set_opens_and_names_itself) {
  for (std::uint16_t id : {831, 832, 834, 837, 838, 840, 846, 867}) {
    const kexo_oracle_set* set = kexo_oracle_set_of(id);
    ASSERT_NE(set, nullptr) << id;
    EXPECT_NO_THROW(decode(id, "A")) << id;
    EXPECT_NE(kexo_charset_label(id).find(set->oracle_name), std::string::npos);
  }
  EXPECT_EQ(kexo_oracle_set_of(178), nullptr);
}

TEST(session_set, ddl_is_decoded_in_the_session_set_and_values_in_the_database_set) {
  kexo_charset cs;
  cs.set_database(kexo_id_al32utf8);
  EXPECT_EQ(cs.ddl_to_wide("CITT\xC3\x80"), u"CITTÀ");  // no session set: the database's
  cs.set_session(178);
  EXPECT_EQ(cs.ddl_id(), 178);
  EXPECT_EQ(cs.ddl_to_wide("CITT\xC0"), u"CITTÀ");
  EXPECT_EQ(cs.to_wide("Citt\xC3\xA0"), u"Città");
  cs.set_session(846);
  EXPECT_EQ(cs.ddl_to_wide("'\xBE\xF8\xC0\xBD'"), u"'없음'");
  cs.reset();
  EXPECT_EQ(cs.ddl_id(), cs.database_id());
}
