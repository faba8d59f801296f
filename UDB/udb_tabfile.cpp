// The console's table-list file: one table name per line.
#include <fstream>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_converter.h"

void udb_converter::process_tab_file(const std::string& path) {
  tk_trace(1, "udb_converter::process_tab_file({})", path);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    throw tk_exception(
        "Table names file does not exist.\nPlease verify the correct path/name was given.", 1);
  }
  std::vector<std::u16string> names;
  std::string line;
  bool encoding_known = false;
  bool utf8 = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    if (!encoding_known) {
      // The first non-empty line decides: a byte-order mark means UTF-8.
      encoding_known = true;
      utf8 = line.starts_with("\xEF\xBB\xBF");
      if (utf8) line.erase(0, 3);
      if (line.empty()) continue;
    }
    names.push_back(utf8 ? tk_utf8_to_ucs2(line) : tk_acp_to_ucs2(line));
  }
  table_list = std::move(names);
}
