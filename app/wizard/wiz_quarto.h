// wiz_quarto: the wizard's convertor: the program's one quarto_convertor
// (the console's as well), seen through wiz_convertor. Built by the entry
// function on the GUI thread; it loads the remembered settings when built
// and saves them when destroyed. Threads as wiz_convertor says.
#pragma once

#include "app/qto_conv.h"
#include "app/wizard/wiz_conv.h"

class wiz_quarto : public wiz_convertor {
 public:
  // Raises a level-1 tk_exception when no OCI library loads.
  wiz_quarto() : convertor_(qto_program::wizard) {}

  quarto_convertor& convertor() { return convertor_; }

  udb_converter& settings() override { return convertor_; }
  wiz_oracle_settings oracle_settings() const override;
  void store_oracle_settings(const wiz_oracle_settings& s) override;
  bool convert_sql() const override { return convertor_.convert_sql; }
  void set_convert_sql(bool on) override { convertor_.set_convert_sql(on); }
  void connect(const std::u16string& service) override { convertor_.connect_oracle_server(service); }
  bool connected() const override { return convertor_.is_connected(); }
  void disconnect() override { convertor_.disconnect(); }
  tk_thread_functor& opener() override { return convertor_.opener; }
  tk_thread_functor& run() override { return convertor_; }
  int read_progress() override { return convertor_.opener.reader.get_progress(); }
  int run_progress() override;
  bool compound_dump() const override { return convertor_.opener.reader.m_compound_dump; }
  bool first_multifile_part() const override { return convertor_.opener.reader.m_first_multifile_part; }
  std::vector<std::u16string> all_tables() override { return convertor_.get_all_tables(); }
  bool load_profile_file(const std::u16string& path) override { return convertor_.load_profile_file(path); }
  bool store_profile_file(const std::u16string& path) override { return convertor_.store_profile_file(path); }
  std::string profile_error() const override { return convertor_.profile_error(); }
  std::vector<std::string> run_summary_lines() const override;
  bool run_lost() const override;
  bool run_selected_nothing() const override;
  bool run_ended_early() const override;
  bool run_failed() const override;
  std::vector<std::string> run_notes() const override;
  bool embedded_engine() const override { return convertor_.engine.embedded(); }

 private:
  quarto_convertor convertor_;
};
