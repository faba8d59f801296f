// qrtoagent: one conversion from the command line. Builds the process-wide
// objects, reads the options, connects, runs the conversion on the main
// thread and gives the exit status: 0 after a run (also when single
// records, tables or statements failed), -1 (255) when the run could not
// start or an error ended the program.
#include <clocale>
#include <exception>

#include "TK/tk_errh.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "app/agent/agent_cmdline.h"
#include "app/agent/agent_report.h"
#include "app/qto_conv.h"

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

int run(int argc, char** argv, error_handler& handler) {
  quarto_convertor convertor(qto_program::console);
  if (argc <= 1 || !parse_cmd_line(argc, argv, convertor)) print_and_exit(agent_usage_text());
  if (!connect(convertor, handler)) return -1;
  convertor();
  return convertor.run_started() ? 0 : -1;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  tk_logger logger(nullptr, false, 3, false);
  error_handler handler(ora_error_texts_count, ora_error_texts);
  tk_console_front_end front_end;
  try {
    return run(argc, argv, handler);
  } catch (const tk_exception& e) {
    handler.handle(e, false);
    return -1;
  } catch (const std::exception& e) {
    print_and_exit(e.what());
  }
}
