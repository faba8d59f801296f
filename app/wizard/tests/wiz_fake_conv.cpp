/*
 * Plays the wizard's two workers, the reader and the run, without a dump or database. Fields the
 * test sets choose how each one ends, and atomic counters and flags tell the test's thread what
 * happened. Errors go through the shared error handler, so the wizard's own reporting is
 * exercised.
 */
#include "app/wizard/tests/wiz_fake_conv.h"

#include <chrono>
#include <thread>

#include "ORA/ora_excep.h"
#include "TK/tk_errh.h"
#include "TK/tk_front.h"

fake_convertor::fake_convertor() { settings_.mode = udb_table_mode::merge; }

void fake_convertor::connect(const std::u16string& service) {
  // Cleared first, so a refused connect also drops an earlier connection.
  connected_ = false;
  if (service == u"bad") throw ora_exception(12541, std::string("ORA-12541: TNS:no listener"));
  connected_ = true;
}

void fake_convertor::opener_work::operator()() {
  tk_front_end::instance().start_timer(200);
  owner.reads++;
  if (owner.read_reports_error && owner.read_result == -1)
    error_handler::instance().handle(
        tk_exception(std::string("The file is not an Oracle dump."), tk_level::ends_operation), true);
  // Stored after the report, so a reader's -1 appears only once its error was handled.
  owner.progress_ = owner.read_result;
}

void fake_convertor::run_work::operator()() {
  owner.run_active = true;
  owner.runs++;
  tk_front_end::instance().start_timer(200);
  tk_front_end::instance().write_log(std::string("Converting file (2 tables)\n"));
  try {
    if (owner.run_reports_error) {
      try {
        throw tk_exception(std::string("The structure of data source does not conform to the destination table."),
                           tk_level::recoverable);
      } catch (const tk_exception& e) {
        // Abort leaves here as tk_final_exception, skipping the table loop for the outer catch.
        error_handler::instance().handle(e, false);
      }
    }
    owner.settings_.set_current_table(owner.current_table);
    // Each step checks for a stop where the real run does, and is held there.
    while ((owner.run_until_stopped || (owner.run_until_released && !owner.release)) && !stop_requested()) {
      pause_point();
      owner.run_steps++;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    owner.settings_.set_current_table(u"");
    owner.run_stopped = stop_requested();
  } catch (const tk_final_exception&) {
    owner.run_aborted = true;
  }
  // Reached after an abort too, since the catch swallows the exception.
  owner.run_active = false;
  owner.settings_.finished = true;
}
