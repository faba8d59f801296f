/*
 * Walks argv one argument at a time and matches each against the option table as soon as it
 * becomes current, so id() and value() are ready before the caller asks.
 */
#include "TK/tk_cmdli.h"

#include <cstring>

#include "TK/tk_excep.h"

ansi_cmd_line::ansi_cmd_line(int argc, char** argv, const tk_cmd_option* options)
    : options_(options), argv_(argv), left_(argc > 1 ? argc - 1 : 0) {
  if (has_more()) parse(argument());
}

void ansi_cmd_line::next() {
  if (!has_more()) throw tk_mail_assertion("tk_cmdli", 60);
  ++position_;
  --left_;
  if (has_more()) parse(argument());
}

void ansi_cmd_line::parse(const char* text) {
  if (!has_more() || text == nullptr) throw tk_mail_assertion("tk_cmdli", 19);
  // Table order decides: with "-f" listed before "-file", the argument "-file" matches "-f" and
  // gets the value "ile".
  for (const tk_cmd_option* option = options_;; ++option) {
    const std::size_t length = std::strlen(option->name);
    if (std::strncmp(text, option->name, length) != 0) continue;
    if (length == 0) break;  // the end entry: nothing matched
    id_ = option->id;
    value_.assign(text + length);
    return;
  }
  id_ = -1;
  value_.clear();
  // Checked before the append, so the list never grows past the cap.
  if (static_cast<int>(unrecognised_.size()) >= max_unrecognised) throw tk_mail_assertion("tk_cmdli", 52);
  unrecognised_.emplace_back(text);
}
