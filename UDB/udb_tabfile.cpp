// The console's table-list file: one table name per line. Blanks around a
// name are not part of it (a list typed by hand often has them); a line of
// blanks only is skipped.
#include <fstream>
#include <string_view>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_converter.h"

namespace {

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

}  // namespace

void udb_converter::process_tab_file(const std::string& path) {
  tk_trace(1, "udb_converter::process_tab_file({})", path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw tk_exception(
        "Table names file does not exist.\nPlease verify the correct path/name was given.", tk_level::ends_operation);
  }
  std::vector<std::u16string> names;
  std::string line;
  bool encoding_known = false;
  bool utf8 = false;
  while (std::getline(in, line)) {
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
