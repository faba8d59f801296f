#pragma once
// Fixtures of the writer's tests: the target database over the recording
// OCI fake (with helpers that script what the data dictionary answers when a
// table is opened) and over the embedded engine, plus small builders of
// column descriptions and records.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ORA/ora_db.h"
#include "ORA/ora_engi.h"
#include "ORA/ora_tab.h"
#include "ORA/ora_vali.h"
#include "TK/tk_front.h"
#include "UDB/udb_db.h"
#include "port/oci/fake/oci_fake.h"

namespace writer_test {

// One column of a scripted table: as the describe reports it and as the
// dictionary spells it.
struct fake_column {
  std::string name;
  ub2 type = SQLT_CHR;
  ub2 size = 0;
  sb2 precision = 0;
  sb1 scale = 0;
  bool nullable = true;
  std::string data_type;             // USER_TAB_COLUMNS.DATA_TYPE
  std::optional<std::string> def{};  // DATA_DEFAULT
};

struct fake_index_row {
  std::string name, uniqueness, column;
};

// Scripts every statement that opening `table` sends.
void script_table(const std::string& table, const std::vector<fake_column>& columns,
                  const std::string& primary_key = "", const std::vector<std::string>& key_columns = {},
                  const std::vector<fake_index_row>& indexes = {}, long rows = 0);
// The schema's primary-key and index names that ora_in_validator reads.
void script_schema_names(const std::vector<std::string>& names);
// The version banner of an Oracle 19c server.
void script_version();

// What a column description says beyond its type and size.
struct column_traits {
  int precision = 0;
  int scale = 0;
  bool is_timestamp = false;
  bool is_long = false;
};
inline column_traits decimal_traits(int precision, int scale) { return {precision, scale, false, false}; }
inline column_traits timestamp_traits() { return {0, 0, true, false}; }
inline column_traits long_traits() { return {0, 0, false, true}; }

// A column description.
std::unique_ptr<t_ftd> column(const std::u16string& name, VARTYPE type, int size = 0, bool not_null = false,
                              const column_traits& traits = {}, const ole_variant& def = ole_variant(),
                              const std::u16string& native = u"");
// A date and time with whole seconds.
SYSTEMTIME when(int y, int mo, int d, int h = 0, int mi = 0, int s = 0);
// A record of (name, value) fields.
std::unique_ptr<udb_record> record(std::vector<std::pair<std::u16string, ole_variant>> fields);

// The engine's name for `sql` as the fake records it (UTF-8).
std::string utf8(const std::u16string& text);

// The database over the recording fake, with the run's index validator.
class WriterFakeTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The target over the fake; the views are not read.
  ora_database& db() { return *db_; }
  // Statements executed since the last clear, in order.
  std::vector<std::string> executed() const { return port::fake_oci::executed(); }
  void clear() { port::fake_oci::clear_calls(); }

  std::unique_ptr<ora_engine> engine;
  std::unique_ptr<ora_in_validator> validator;
  std::unique_ptr<ora_database> db_;
};

// The database over the embedded engine, in a fresh database file.
class WriterEngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  ora_database& db() { return *db_; }
  // Ends the session so that SQLite may open the file itself.
  void disconnect();

  std::string path;
  std::unique_ptr<ora_engine> engine;
  std::unique_ptr<ora_in_validator> validator;
  std::unique_ptr<ora_database> db_;
};

// A front end with the wizard's rules that records each level-0 report a
// run would count, and goes on.
class recording_front_end : public tk_front_end {
 public:
  tk_front_rules rules() const override { return tk_front_rules::wizard; }
  void write_log(const std::string&) override {}
  void write_log(const std::u16string&) override {}
  void error(const std::string& message) override { reports.push_back(message); }
  tk_continue_answer ask_continue(const std::string& message) override {
    reports.push_back(message);
    return {};
  }
  void internal_error(const std::string& message) override { reports.push_back(message); }
  void add_error(const std::string&) override {}
  void display_help(int) override {}
  void start_timer(int) override {}
  std::vector<std::string> reports;
};

}  // namespace writer_test
