// qrtoagent: one conversion from the command line. Builds the process-wide
// objects, reads the options, opens the dump, connects (which may create
// the embedded database file), runs the conversion on the main
// thread, prints the run's summary and gives the exit status
// (agent_exit_status, agent_report.h). SIGINT or SIGTERM stops the run
// between two rows, with its summary and status 2; every way out closes the
// target database first.
#include <clocale>
#include <exception>

#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "app/agent/agent_cmdline.h"
#include "app/agent/agent_report.h"
#include "app/qto_conv.h"
#include "port/sys/process.h"

namespace {

// Connects with the destination; false (after the report) when it failed.
bool connect(quarto_convertor& convertor, error_handler& handler) {
  try {
    convertor.connect_oracle_server(convertor.destination);
    return true;
  } catch (const tk_exception& e) {
    handler.handle(e, false);
    return false;
  }
}

// Whatever ends the process (an error of level 1, an internal error), the
// target database is closed first, so that an embedded database file holds
// everything written so far by itself.
void close_target() {
  if (quarto_convertor* convertor = quarto_convertor::instance_or_null()) {
    try {
      convertor->database.reset();
      convertor->engine.clean();  // ends the session: the embedded engine checkpoints its file
    } catch (...) {
      // ending anyway
    }
  }
}

// Removes the exit hook when the convertor goes.
struct exit_hook_scope {
  exit_hook_scope() { port::set_exit_hook(close_target); }
  ~exit_hook_scope() { port::set_exit_hook(nullptr); }
};

int run(int argc, char** argv, error_handler& handler) {
  quarto_convertor convertor(qto_program::console);
  exit_hook_scope closing;
  if (argc <= 1) print_and_exit(agent_usage_text());
  parse_cmd_line(argc, argv, convertor);
  // The dump is read before the target is reached: a file that is no dump
  // leaves no new database behind.
  convertor.opener();
  if (!convertor.opener.source()) return agent_exit_failed;
  if (!connect(convertor, handler)) return agent_exit_failed;
  convertor();
  if (!convertor.run_started()) return agent_exit_failed;
  const qto_run_summary summary = convertor.run_summary();
  return summary.lost() ? agent_exit_lost : agent_exit_clean;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // SIGINT and SIGTERM stop the run after the row under way; it then
  // reports what was stored and ends with 2.
  port::catch_stop_signals();
  tk_logger logger(nullptr, false, 3, false);
  error_handler handler(ora_error_texts_count, ora_error_texts);
  tk_console_front_end front_end;
  try {
    return run(argc, argv, handler);
  } catch (const tk_exception& e) {
    handler.handle(e, false);
    return agent_exit_failed;
  } catch (const std::exception& e) {
    print_and_exit(e.what());
  }
}
