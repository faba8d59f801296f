// The rename memory of a database and the whole-word rewriter of texts.
#include "UDB/udb_names.h"

#include <unicode/uchar.h>

#include "TK/tk_log.h"
#include "UDB/udb_text.h"

// Remembers old and new names in two ordered maps and applies them to single names or whole texts.
// The lookups scan a map for the first old name that matches and hand the input back when none
// does. The text rewriter makes one pass per rename over the same growing result, finding
// candidates without regard to ASCII case and then checking the characters on both sides.
void udb_names_map::add_tn_mapping(const std::u16string& old_name, const std::u16string& new_name) {
  tk_trace(1, "udb_names_map::add_tn_mapping({},{})", old_name, new_name);
  table_renames.emplace(old_name, new_name);
}

void udb_names_map::add_fn_map(const std::u16string& table, const t_names_map& columns) {
  tk_trace(1, "udb_names_map::add_fn_map({})", table);
  column_renames.emplace(table, columns);
}

// A scan rather than a map find, because the keys are ordered by exact code units and cannot
// answer a lookup that ignores case. If several old names match, the first in map order wins.
std::u16string udb_names_map::get_tn_mapped_name(const std::u16string& table, bool case_sensitive) const {
  tk_trace(1, "udb_names_map::get_tn_mapped_name({})", table);
  for (const auto& [old_name, new_name] : table_renames) {
    tk_trace(1, "Comparing with ({},{})", old_name, new_name);
    if (udb_same_name(old_name, table, case_sensitive)) {
      tk_trace(1, "Got mapped name: {}", new_name);
      return new_name;
    }
  }
  return table;
}

std::u16string udb_names_map::get_fn_mapped_name(const std::u16string& table, const std::u16string& column,
                                                 bool case_sensitive) const {
  tk_trace(1, "udb_names_map::get_fn_mapped_name({},{})", table, column);
  // Only the column comparison obeys case_sensitive; the table must match its key exactly, or the
  // column comes back unchanged.
  auto renames = column_renames.find(table);
  if (renames == column_renames.end()) {
    tk_trace(1, "Table '{}' not found", table);
    return column;
  }
  for (const auto& [old_name, new_name] : renames->second) {
    if (udb_same_name(old_name, column, case_sensitive)) {
      tk_trace(1, "Got mapped name: {}", new_name);
      return new_name;
    }
  }
  return column;
}

namespace {

char16_t ascii_upper(char16_t c) { return c >= u'a' && c <= u'z' ? c - (u'a' - u'A') : c; }

// Position of `word` in `text` at or after `from`, ASCII letters compared
// ignoring case; npos when none.
std::size_t find_ascii_nocase(const std::u16string& text, const std::u16string& word, std::size_t from) {
  // Adding on the left avoids an unsigned underflow when the word is longer than the text; the
  // loop then never runs.
  for (std::size_t p = from; p + word.size() <= text.size(); ++p) {
    std::size_t i = 0;
    while (i < word.size() && ascii_upper(text[p + i]) == ascii_upper(word[i])) ++i;
    if (i == word.size()) return p;
  }
  return std::u16string::npos;
}

bool is_high(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool is_low(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The character that ends right before `pos` / starts at `pos` is a letter
// or digit.
bool alnum_before(const std::u16string& text, std::size_t pos) {
  if (pos == 0) return false;
  UChar32 c = text[pos - 1];
  // A character above U+FFFF takes two code units. Testing the low half alone would miss a letter
  // such as U+1D400, stored as D835 DC00, so the pair is joined first.
  if (is_low(text[pos - 1]) && pos >= 2 && is_high(text[pos - 2])) {
    c = U16_GET_SUPPLEMENTARY(text[pos - 2], text[pos - 1]);
  }
  return u_isalnum(c);
}

bool alnum_at(const std::u16string& text, std::size_t pos) {
  if (pos >= text.size()) return false;
  UChar32 c = text[pos];
  if (is_high(text[pos]) && pos + 1 < text.size() && is_low(text[pos + 1])) {
    c = U16_GET_SUPPLEMENTARY(text[pos], text[pos + 1]);
  }
  return u_isalnum(c);
}

}  // namespace

std::u16string udb_names_map::do_global_replace2(const std::u16string& text,
                                                 const std::map<std::u16string, std::u16string>& pairs,
                                                 const std::u16string& prefix, const std::u16string& suffix) const {
  tk_trace(1, "udb_names_map::do_global_replace2({})", text);
  std::u16string result = text;
  for (const auto& [old_name, new_name] : pairs) {
    if (old_name.empty()) continue;  // an empty word occurs everywhere
    const std::u16string replacement = prefix + new_name + suffix;
    tk_trace(1, "Testing pair ('{}','{}')", old_name, replacement);
    std::size_t p = 0;
    while ((p = find_ascii_nocase(result, old_name, p)) != std::u16string::npos) {
      tk_trace(1, "'{}' was found at pos={}", old_name, p);
      // EMP inside EMPNO is left alone because N follows it; the search resumes after the whole
      // match.
      if (alnum_before(result, p) || alnum_at(result, p + old_name.size())) {
        p += old_name.size();
        continue;
      }
      result.replace(p, old_name.size(), replacement);
      // Stepping over the replacement keeps the loop finite: with T renamed to T_1, searching from
      // p again would find the same T for ever, as an underscore does not make it part of a longer
      // word.
      p += replacement.size();
    }
  }
  return result;
}

std::u16string udb_names_map::do_global_replace1(const std::u16string& text, const std::u16string& prefix,
                                                 const std::u16string& suffix) const {
  tk_trace(1, "udb_names_map::do_global_replace1({})", text);
  std::u16string result = do_global_replace2(text, table_renames, prefix, suffix);
  // Each pass works on the previous result. The table key is not consulted, so a column rename
  // applies to the whole text, whichever table it was recorded for.
  for (const auto& [table, columns] : column_renames) {
    result = do_global_replace2(result, columns, prefix, suffix);
  }
  return result;
}
