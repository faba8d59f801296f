// qto_front_end_events: the wizard's texts for a run's events, written to
// the current page's log box through the front end; an unexpected failure
// is shown as an error. The wizard's pages show the dump's notices and the
// summary themselves.
#pragma once

#include "app/qto_run_events.h"

class qto_front_end_events : public qto_run_events {
 public:
  void reading(const std::u16string& path) override;
  void dump_notice(const std::string&) override {}
  void tables_found(const std::u16string& path, int count) override;
  void table_started(const std::u16string&) override {}
  void table_done(const std::u16string& name, const std::string& outcome) override;
  void note(const std::string& text) override;
  void failed(const std::string& what) override;
  void ended(const qto_run_summary&) override {}
};
