// The table of dump versions: every version it lists is read by the decoder
// it names or refused with its message, through the whole opening of a
// dump, and a version it does not list is a damaged header.
#include <gtest/gtest.h>

#include <typeinfo>

#include "KXR/datapump/kexo_pump_reader_th.h"
#include "KXR/kexo_dump_version.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_reader_th.h"
#include "classic_fixture.h"
#include "pump_fixture.h"

namespace {

// The decoder class each kind stands for.
const std::type_info& decoder_class(kexo_row_decoder_kind kind) {
  switch (kind) {
    case kexo_row_decoder_kind::classic_7: return typeid(kexo_reader_th_7);
    case kexo_row_decoder_kind::classic_8: return typeid(kexo_reader_th_8);
    case kexo_row_decoder_kind::classic_9: return typeid(kexo_reader_th_9);
    case kexo_row_decoder_kind::classic_10: return typeid(kexo_reader_th_10);
    case kexo_row_decoder_kind::data_pump: return typeid(kexo_pump_reader_th);
    case kexo_row_decoder_kind::refused: break;
  }
  return typeid(void);
}

kexo_dump_version version_of(kexo_dump_format format, int number) {
  if (format == kexo_dump_format::classic) {
    char word[32];
    std::snprintf(word, sizeof word, "EXPORT:V%02d.01.00", number);
    return kexo_dump_version::classic(number, word);
  }
  return kexo_dump_version::data_pump(static_cast<std::uint8_t>(number), 1);
}

// What opening the dump gave: the decoder's class, or the refusal's text.
struct opened {
  const std::type_info* decoder = nullptr;
  std::string refusal;
  std::vector<std::string> dept_rows;  // classic: DEPT of the sample preset
};

opened open_dump(const std::string& bytes, bool walk_dept) {
  opened result;
  try {
    auto file = classic_fixture::open_bytes(bytes);
    const auto& decoder = file->decoder();
    result.decoder = &typeid(decoder);
    if (walk_dept) result.dept_rows = classic_fixture::walk(*file->get_table(u"DEPT", 1)).rows;
  } catch (const tk_exception& e) {
    EXPECT_EQ(e.level, tk_level::ends_operation);
    result.refusal = e.message;
  }
  return result;
}

// A classic dump of the sample preset that says `number` in its header
// word: written by the generator in that version's form (a version the
// reader reads), or version 12's with the word's number replaced.
std::string classic_dump(int number, bool in_its_form) {
  static const std::string v12 = classic_fixture::generate_dump("--preset=sample --rows=2 --version=12");
  if (in_its_form)
    return classic_fixture::generate_dump("--preset=sample --rows=2 --version=" + std::to_string(number));
  std::string bytes = v12;
  const std::size_t at = bytes.find("EXPORT:V12.");
  char digits[8];
  std::snprintf(digits, sizeof digits, "%02d", number);
  bytes.replace(at + 8, 2, digits);
  return bytes;
}

std::string pump_dump(int number) {
  pump_fixture::header_options options;
  options.major = static_cast<std::uint8_t>(number);
  return pump_fixture::dump(options)
      .document(pump_fixture::table_xml("SCOTT", "T", {{.name = "ID", .type_num = 2, .length = 22, .not_null = ""}}))
      .bytes();
}

const std::vector<std::string> dept_rows = {"10|ACCOUNTING|NEW YORK", "20|RESEARCH|DALLAS", "30|SALES|CHICAGO",
                                            "40|OPERATIONS|BOSTON"};

}  // namespace

TEST(dump_versions, no_version_is_listed_twice) {
  for (kexo_dump_format format : {kexo_dump_format::classic, kexo_dump_format::data_pump}) {
    for (int number = -1; number <= 255; ++number) {
      int holding = 0;
      for (const kexo_version_rule& rule : kexo_version_rules)
        holding += rule.format == format && number >= rule.first && number <= rule.last;
      EXPECT_LE(holding, 1) << number;
    }
  }
}

// Each version the table lists, opened as a whole dump: read by the decoder
// the table names (the classic ones with DEPT's values as written), or
// refused naming the version.
TEST(dump_versions, every_listed_version_is_read_or_refused_as_listed) {
  kexo_reader reader;
  for (const kexo_version_rule& rule : kexo_version_rules) {
    for (int number = rule.first; number <= rule.last; ++number) {
      const bool classic = rule.format == kexo_dump_format::classic;
      SCOPED_TRACE((classic ? "classic " : "Data Pump ") + std::to_string(number));
      const opened got =
          open_dump(classic ? classic_dump(number, rule.is_read()) : pump_dump(number), classic && rule.is_read());
      if (rule.is_read()) {
        ASSERT_EQ(got.refusal, "");
        EXPECT_EQ(*got.decoder, decoder_class(rule.decoder));
        if (classic) {
          EXPECT_EQ(got.dept_rows, dept_rows);
        }
      } else {
        EXPECT_EQ(got.refusal, std::string(kexo_text(rule.refusal)) + ": " + version_of(rule.format, number).label());
      }
      EXPECT_EQ(reader.get_progress(), rule.is_read() ? 100 : -1);
    }
  }
}

// Versions between and around the listed ones are damaged headers; a file
// whose first bytes are no Data Pump format the table lists is no dump.
TEST(dump_versions, a_version_not_listed_is_a_damaged_dump) {
  kexo_reader reader;
  const std::string corrupt = kexo_text(KXM_CORRUPT_DUMP);
  const std::string not_a_dump =
      "fixture is not an Oracle export dump: it does not begin with an export header the reader knows (classic "
      "EXPORT:Vnn.nn.nn, or Data Pump).";
  for (int number : {-1, 0, 1, 2, 24, 99}) {
    SCOPED_TRACE(number);
    ASSERT_EQ(kexo_version_rule_of(version_of(kexo_dump_format::classic, number)), nullptr);
    // V00 is no export version: the file goes to the Data Pump path, which knows no such header.
    EXPECT_EQ(open_dump(classic_dump(number, false), false).refusal, number == 0 ? not_a_dump : corrupt);
  }
  for (int number : {10, 200}) {
    SCOPED_TRACE(number);
    ASSERT_EQ(kexo_version_rule_of(version_of(kexo_dump_format::data_pump, number)), nullptr);
    EXPECT_EQ(open_dump(pump_dump(number), false).refusal, not_a_dump);
  }
  EXPECT_EQ(kexo_version_rule_of(kexo_dump_version::data_pump(4, 2)), nullptr);
  EXPECT_EQ(kexo_reader_th::create(kexo_dump_version::data_pump(4, 2)), nullptr);
}

TEST(dump_versions, labels_and_releases) {
  const kexo_dump_version v8 = kexo_dump_version::classic(8, "EXPORT:V08.00.05");
  EXPECT_EQ(v8.label(), "EXPORT:V08.00.05");
  EXPECT_EQ(v8.release().major, 8);
  EXPECT_EQ(v8.release().minor, 0);
  EXPECT_EQ(v8.release().patch, 5);
  // A word that stops scanning leaves the numbers behind it 0.
  const kexo_dump_version cut = kexo_dump_version::classic(8, "EXPORT:V08.0");
  EXPECT_EQ(cut.release().major, 8);
  EXPECT_EQ(cut.release().patch, 0);
  EXPECT_EQ(kexo_dump_version::classic(8).release().major, 0);
  EXPECT_EQ(kexo_dump_version::data_pump(5, 1).label(), "Data Pump 5.1");
  EXPECT_TRUE(kexo_dump_version::classic(10).is_classic());
  EXPECT_FALSE(kexo_dump_version::data_pump(4, 1).is_classic());
}
