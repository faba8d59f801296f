#include "app/qto_row_report.h"

#include <algorithm>

#include "ORA/ora_excep.h"
#include "TK/tk_utils.h"

namespace {

char16_t folded(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool same_name(const std::u16string& a, const std::u16string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char16_t x, char16_t y) { return folded(x) == folded(y); });
}

std::string upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// The key the error names, else the table's only key; null when unknown.
const udb_index* repeated_key(const std::string& error, const udb_indexes& indexes) {
  const udb_index* only = nullptr;
  int keys = 0;
  const std::string error_upper = upper(error);
  for (const udb_index& index : indexes) {
    if (!index.unique && !index.primary) continue;
    ++keys;
    only = &index;
    const std::string name = upper(tk_ucs2_to_utf8(index.name));
    if (!name.empty() && error_upper.find(name) != std::string::npos) return &index;
  }
  return keys == 1 ? only : nullptr;
}

// The constraint ORA-00001 names: "unique constraint (SCOTT.PK_BOOKS)
// violated" gives PK_BOOKS; empty when the text names none.
std::string constraint_in(const std::string& error) {
  const std::size_t open = error.find('(');
  const std::size_t close = open == std::string::npos ? open : error.find(')', open);
  if (close == std::string::npos) return {};
  const std::string named = error.substr(open + 1, close - open - 1);
  const std::size_t dot = named.rfind('.');
  return dot == std::string::npos ? named : named.substr(dot + 1);
}

std::string value_text(const udb_record& record, const std::u16string& column) {
  for (const auto& field : record) {
    if (!field || !same_name(field->name, column)) continue;
    if (field->is_null() || field->is_empty()) return "NULL";
    try {
      return "'" + tk_ucs2_to_utf8(field->to_wstring()) + "'";
    } catch (const std::exception&) {
      return "(a value that has no text form)";
    }
  }
  return "(not in the row)";
}

}  // namespace

tk_exception qto_rejected_row(const tk_exception& e, const udb_record& record, const udb_indexes& indexes) {
  tk_exception report = e;
  report.level = tk_level::recoverable;
  if (!is_oracle_error(e, 1)) return report;
  const udb_index* key = repeated_key(e.what(), indexes);
  // A dump may leave a key unnamed (a classic PRIMARY KEY without its
  // CONSTRAINT clause); the target named it, and the error says how.
  std::string name = key ? tk_ucs2_to_utf8(key->name) : std::string();
  if (name.empty()) name = constraint_in(e.what());
  std::string text = "repeated key";
  if (!name.empty()) text += " " + name;
  if (key) {
    std::string columns, values;
    for (const std::u16string& column : key->columns) {
      columns += (columns.empty() ? "" : ", ") + tk_ucs2_to_utf8(column);
      values += (values.empty() ? "" : ", ") + value_text(record, column);
    }
    text += " (" + columns + ") = " + values;
  }
  // Code 0: the handler shows this text, not the fixed text of ORA-00001.
  return tk_exception(text + ": " + e.what(), tk_level::recoverable);
}
