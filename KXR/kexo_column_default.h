// kexo_column_default: a column's default as a dump writes it (a classic
// CREATE TABLE or MODIFY DEFAULT clause, a Data Pump DEFAULT_VAL), read the
// same way for both formats.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct kexo_default_text {
  std::string value;        // a literal's value (quotes removed), else the text as written
  bool expression = false;  // SYSDATE, USER, ...: computed by the database
};

// The default the text gives; none for an empty text or NULL. Trailing
// blanks and line ends are dropped.
std::optional<kexo_default_text> kexo_read_default(std::string_view text);
