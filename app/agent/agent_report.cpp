#include "app/agent/agent_report.h"

#include <algorithm>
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

void print_and_leave(const std::string& text) {
  tk_trace_text(3, text);
  qto_out(text + "\n");
  port::exit_now(0);
}

namespace {

// The option's name as the usage text shows it: "..." after a name that
// takes a value, its short spelling first ("-h, --help").
std::string shown_name(const udb_option& option) {
  std::string shown = option.alias ? std::string(option.alias) + ", " + option.name : std::string(option.name);
  if (shown.ends_with('=')) shown += "...";
  return shown;
}

}  // namespace

std::size_t agent_usage_column(std::span<const udb_option> options) {
  std::size_t longest = 0;
  for (const udb_option& option : options) longest = std::max(longest, shown_name(option).size());
  return 3 + longest + 1;
}

std::string agent_option_lines(std::span<const udb_option> options) {
  const std::size_t column = agent_usage_column(options);
  std::string text;
  for (const udb_option& option : options) {
    const std::size_t start = text.size();
    text += "   " + shown_name(option);
    text.append(column - (text.size() - start), ' ');
    for (const char c : option.help) {
      text += c;
      if (c == '\n') text.append(column, ' ');
    }
    text += '\n';
  }
  return text;
}

std::string agent_version_text() { return "qrtoagent v1.3"; }

std::string agent_usage_text() {
  std::string text = agent_version_text() +
                     "\n"
                     "Usage: qrtoagent OPTIONS\n"
                     "\n";
  text += agent_option_lines(udb_options);
  return text +
         "\n"
         "EXAMPLES:\n"
         "   Into a local database file, without Oracle (the embedded engine):\n"
         "      qrtoagent --src=expdat.dmp --dest=expdat.db --user=scott\n"
         "   Into an Oracle database, with an Oracle client installed:\n"
         "      qrtoagent --src=expdat.dmp --dest=ORCL --host=db.example.com --user=scott\n"
         "\n"
         "NOTES:\n"
         "   1) If you have specified a profile, there is no need to specify any other\n"
         "      parameters; --host, --port, --user and --pswd given beside it win over\n"
         "      the profile's.\n"
         "   2) If you omit 'tab_file' parameter, all database tables will be converted.\n"
         "   3) If you omit 'mode' parameter, default mode 'overwrite' will be used.\n"
         "   4) It is necessary to specify 'port' parameter only if it differs from\n"
         "      the default Oracle port 1521\n"
         "   5) Command line parameters that contain spaces should be enclosed in\n"
         "      quotes (for example --dest=\"/data/my database.db\")\n"
         "   6) --logfile names the run's one log file, also after --profile; a profile's\n"
         "      logfile serves when --logfile is not given. No output file may be a file\n"
         "      the run reads (the dump, the profile, the table list) or the database.\n"
         "   7) --convert_sql, --silent, --skip_idx and --tab_def may be given a value:\n"
         "      =1, =yes or =true turns one on, =0, =no or =false off.\n"
         "\n"
         "OUTPUT AND EXIT STATUS:\n"
         "   Progress lines and the closing summary go to standard output; every error,\n"
         "   refusal and loss goes to standard error. On a terminal a table's line\n"
         "   shows its rows as they are converted.\n"
         "   0    everything the dump held arrived (with --tab_file: every table it names)\n"
         "   2    the run completed, but something was lost or refused (tables, rows,\n"
         "        names, statements or lines of the log; each is reported)\n"
         "        A run stopped by SIGINT or SIGTERM ends after the row under way, prints\n"
         "        its summary and ends with 2.\n"
         "   255  usage, argument, connection or fatal error; no summary";
}
