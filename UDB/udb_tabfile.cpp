// The console's table-list file: one table name per line. Blanks around a
// name are not part of it (a list typed by hand often has them); a line of
// blanks only is skipped. It must be a regular file (a FIFO would block, a
// device never end), and its lines are bounded as a profile's are.
#include <string_view>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_converter.h"
#include "UDB/udb_input.h"
#include "UDB/udb_lines.h"
#include "port/sys/files.h"

namespace {

constexpr std::size_t max_line_bytes = 4095;

void trim_blanks(std::string& line) {
  const std::string_view blanks = " \t\r\v\f";
  const std::size_t first = line.find_first_not_of(blanks);
  if (first == std::string::npos) {
    line.clear();
    return;
  }
  line.erase(line.find_last_not_of(blanks) + 1);
  line.erase(0, first);
}

[[noreturn]] void refuse_line(const std::string& path, int line_number, const std::string& why) {
  throw tk_exception("Table names file '" + path + "', line " + std::to_string(line_number) + ": " + why + ".",
                     tk_level::ends_operation);
}

}  // namespace

void udb_converter::process_tab_file(const std::string& path) {
  tk_trace(1, "udb_converter::process_tab_file({})", path);
  port::input_status status;
  int error_number;
  const int fd = port::open_input_file(path, status, error_number);
  if (fd < 0)
    throw tk_exception(udb_input_refusal("Table names file", path, status, error_number), tk_level::ends_operation);
  udb_line_reader lines(fd, max_line_bytes);
  udb_table_list names;
  std::string line;
  bool encoding_known = false;
  bool utf8 = false;
  for (int line_number = 1;; ++line_number) {
    const udb_line_reader::result got = lines.next(line);
    if (got == udb_line_reader::end) break;
    if (got == udb_line_reader::too_long) refuse_line(path, line_number, "the line is longer than 4095 bytes");
    if (got == udb_line_reader::failed)
      refuse_line(path, line_number, "the file cannot be read: " + port::error_text(lines.error_number()));
    if (!encoding_known && line.starts_with("\xEF\xBB\xBF")) {
      // The first line that holds anything decides: a byte-order mark means UTF-8.
      encoding_known = true;
      utf8 = true;
      line.erase(0, 3);
    }
    trim_blanks(line);
    if (line.empty()) continue;
    encoding_known = true;
    names.push_back(utf8 ? tk_utf8_to_ucs2(line) : tk_acp_to_ucs2(line));
  }
  table_list = std::move(names);
}
