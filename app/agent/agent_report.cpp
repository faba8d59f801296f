#include "app/agent/agent_report.h"

#include <cstddef>

#include "TK/tk_log.h"
#include "UDB/udb_options.h"
#include "app/qto_conv.h"
#include "app/qto_stream.h"
#include "port/sys/process.h"

void print_and_exit(const std::string& text) {
  tk_trace_text(3, text);
  const quarto_convertor* convertor = quarto_convertor::instance_or_null();
  if (!convertor || !convertor->silent) qto_err(text + "\n");
  port::exit_now(-1);
}

namespace {

// Where the descriptions start: "   --tab_file=... file containing ...".
constexpr std::size_t option_column = 18;

// An option's lines: its name (with "..." when it takes a value), then its
// description; each further line of the description under the first.
std::string usage_lines(const udb_option& option) {
  std::string shown = option.name;
  if (shown.ends_with('=')) shown += "...";
  std::string text = "   " + shown;
  text.append(option_column > text.size() + 1 ? option_column - text.size() : 1, ' ');
  for (const char c : option.help) {
    text += c;
    if (c == '\n') text.append(option_column, ' ');
  }
  return text + "\n";
}

}  // namespace

std::string agent_usage_text() {
  std::string text =
      "qrtoagent v1.3\n"
      "Usage: qrtoagent OPTIONS\n"
      "\n";
  for (const udb_option& option : udb_options) text += usage_lines(option);
  return text +
         "\n"
         "NOTES:\n"
         "   1) If you have specified a profile, there is no need to specify any other\n"
         "      parameters\n"
         "   2) If you omit 'tab_file' parameter, all database tables will be converted.\n"
         "   3) If you omit 'mode' parameter, default mode 'overwrite' will be used.\n"
         "   4) It is necessary to specify 'port' parameter only if it differs from\n"
         "      the default Oracle port 1521\n"
         "   5) Command line parameters that contain spaces should be enclosed in\n"
         "      quotes (for example --dest=\"c:\\my database.mdb\")\n"
         "   6) --logfile names the run's one log file, also after --profile; a profile's\n"
         "      logfile serves when --logfile is not given. No output file may be a file\n"
         "      the run reads (the dump, the profile, the table list) or the database.\n"
         "\n"
         "OUTPUT AND EXIT STATUS:\n"
         "   Progress lines and the closing summary go to standard output; every error,\n"
         "   refusal and loss goes to standard error.\n"
         "   0    everything the dump held arrived (with --tab_file: every table it names)\n"
         "   2    the run completed, but something was lost or refused (tables, rows,\n"
         "        names or statements; each is reported)\n"
         "        A run stopped by SIGINT or SIGTERM ends after the row under way, prints\n"
         "        its summary and ends with 2.\n"
         "   255  usage, argument, connection or fatal error; no summary";
}
