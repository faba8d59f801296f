// Data Pump dumps for the reader's tests: dumps written by the generator
// with their manifests, and small hand-written dumps built byte by byte.
//
// A hand-written dump is the 52-byte header (version 4.1, the character
// set, the multi-part word and the flags), then XML descriptions as
// single-byte text behind a 4-byte chunk header, and rows as raw bytes.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KXR/kexo_file.h"
#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "UDB/udb_db.h"

namespace pump_fixture {

struct manifest {
  std::vector<std::vector<std::string>> records;  // each line split at its tabs
  std::vector<std::vector<std::string>> of(const std::string& kind, const std::string& table = "") const;
};

// Runs the generator with `args` (the output option added); the dump's bytes,
// empty when the generator failed.
std::string generate(const std::string& args, manifest* m = nullptr);

// The manifest's unescaped text.
std::string unescape(const std::string& text);
// A value as the manifest writes it (NULL as \N); `timestamp` adds the
// nine digits of the fraction.
std::string manifest_text(const udb_field& f, bool timestamp);

struct header_options {
  std::uint8_t major = 4;
  std::uint8_t minor = 1;
  std::uint16_t multipart_word = 1;
  std::uint16_t charset = 873;  // AL32UTF8
  std::uint8_t flags = 0;
};

class dump {
 public:
  explicit dump(const header_options& options = {});
  // An XML description behind the 4-byte chunk header 00 00 03 69.
  dump& document(const std::string& xml);
  dump& raw(const std::string& bytes);
  const std::string& bytes() const { return m_bytes; }

 private:
  std::string m_bytes;
};

// XML of a TABLE_T description: columns as {name, TYPE_NUM, LENGTH,
// PRECISION_NUM, SCALE, CHARSETID}; `keys` is put inside TABLE_T as it is.
struct column_desc {
  std::string name;
  int type_num;
  int length = 0;
  int precision = 0;
  int scale = 0;
  int charset = 0;
  int segcol = -1;         // SEGCOL_NUM; -1: the column's number
  std::string not_null{};  // NOT_NULL text; empty: none
};
// `keys_first` puts the key lists before COL_LIST, as newer exports do.
std::string table_xml(const std::string& owner, const std::string& name, const std::vector<column_desc>& columns,
                      const std::string& keys = "", bool keys_first = false);
// XML of a STRMTABLE_T description of the same table.
std::string stream_xml(const std::string& owner, const std::string& name, const std::vector<column_desc>& columns);

// One 3C row of in-line values (std::nullopt: NULL); `field_count` -1
// counts the values.
std::string row3c(const std::vector<std::optional<std::string>>& values, int field_count = -1);
// Oracle NUMBER bytes of a small whole number (1..99), as in the classic fixtures.
std::string number(int value);

// Catches what the reader reports to the user while it lives (level-0
// reports go on): an error handler over a recording front end.
class report_recorder : public tk_front_end {
 public:
  report_recorder();
  ~report_recorder() override;
  tk_front_rules rules() const override { return tk_front_rules::wizard; }
  void write_log(const std::string&) override {}
  void write_log(const std::u16string&) override {}
  void error(const std::string& m) override { reports.push_back(m); }
  tk_continue_answer ask_continue(const std::string& m) override {
    reports.push_back(m);
    return {};
  }
  void internal_error(const std::string& m) override { reports.push_back("internal: " + m); }
  void add_error(const std::string&) override {}
  void display_help(int) override {}
  void start_timer(int) override {}
  // The reports that hold `text`.
  std::size_t count(const std::string& text) const;

  std::vector<std::string> reports;

 private:
  std::unique_ptr<error_handler> m_handler;
};

}  // namespace pump_fixture
