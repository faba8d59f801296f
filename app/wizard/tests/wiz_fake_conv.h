// A stand-in convertor for the wizard's flow tests: the connect succeeds
// unless the database is named "bad", the read ends at a chosen percent,
// and the run can report a recoverable error or work until it is stopped.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "TK/tk_threa.h"
#include "app/wizard/wiz_conv.h"

class fake_convertor : public wiz_convertor {
 public:
  fake_convertor();

  // What the workers do.
  int read_result = 100;            // the reader's percent after a read
  bool read_reports_error = false;  // a failed read reports its reason first, as the reader does
  bool run_reports_error = false;   // a level-0 error before the tables
  bool run_until_stopped = false;   // works until asked to stop
  bool run_until_released = false;  // works until `release` is set
  std::atomic<bool> release{false};
  int progress_value = 0;  // the run's percent
  std::vector<std::u16string> tables = {u"DEPT", u"EMP"};
  std::u16string current_table = u"EMP";   // the table the run is converting
  std::vector<std::string> summary_lines;  // the run's summary
  bool lost = false;                       // the run lost something
  bool failed_besides_stop = false;        // of a stopped run: something failed before the stop
  std::vector<std::string> notes;          // the run's remarks on the whole run
  bool selected_nothing = false;           // the run had no table to convert

  // What they did.
  std::atomic<int> reads{0};
  std::atomic<int> runs{0};
  std::atomic<bool> run_aborted{false};
  std::atomic<bool> run_stopped{false};
  std::atomic<bool> run_active{false};
  std::atomic<int> run_steps{0};    // steps of a run that works until stopped or released
  std::atomic<int> disconnects{0};  // the target released

  udb_converter& settings() override { return settings_; }
  wiz_oracle_settings oracle_settings() const override { return oracle_; }
  void store_oracle_settings(const wiz_oracle_settings& s) override { oracle_ = s; }
  bool convert_sql() const override { return convert_sql_; }
  void set_convert_sql(bool on) override { convert_sql_ = on; }
  void connect(const std::u16string& service) override;
  bool connected() const override { return connected_; }
  void disconnect() override {
    disconnects++;
    connected_ = false;
  }
  tk_thread_functor& opener() override { return opener_; }
  tk_thread_functor& run() override { return run_; }
  int read_progress() override { return progress_.load(); }
  int run_progress() override { return progress_value; }
  bool compound_dump() const override { return false; }
  bool first_multifile_part() const override { return false; }
  std::vector<std::u16string> all_tables() override { return tables; }
  bool load_profile_file(const std::u16string&) override { return profile_result; }
  bool store_profile_file(const std::u16string&) override { return profile_result; }
  bool profile_result = false;  // what loading and storing a profile answer
  std::string profile_error() const override { return "Cannot write the profile."; }
  std::vector<std::string> run_summary_lines() const override { return summary_lines; }
  bool run_lost() const override { return lost; }
  bool run_selected_nothing() const override { return selected_nothing; }
  bool run_ended_early() const override { return run_stopped.load(); }
  bool run_failed() const override { return run_stopped.load() ? failed_besides_stop : lost; }
  std::vector<std::string> run_notes() const override { return notes; }
  bool embedded_engine() const override { return embedded; }
  bool embedded = false;  // the connection page's engine mode

 private:
  struct opener_work : tk_thread_functor {
    explicit opener_work(fake_convertor& f) : owner(f) {}
    void operator()() override;
    fake_convertor& owner;
  };
  struct run_work : tk_thread_functor {
    explicit run_work(fake_convertor& f) : owner(f) {}
    void operator()() override;
    fake_convertor& owner;
  };

  udb_converter settings_;
  wiz_oracle_settings oracle_;
  bool convert_sql_ = false;
  std::atomic<bool> connected_{false};
  std::atomic<int> progress_{0};
  opener_work opener_{*this};
  run_work run_{*this};
};
