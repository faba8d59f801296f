/*
 * Builds the statement for one CHECK constraint or gives the reason for refusing it. The names and
 * the condition are pasted in unescaped, so the tests made beforehand are all that keeps them
 * inside their places. The condition is scanned once, left to right, and the first problem found
 * is the one reported.
 */
#include "app/qto_check.h"

namespace {

bool quotable(std::u16string_view name) {
  return !name.empty() && name.find(u'"') == std::u16string_view::npos && name.find(u'\0') == std::u16string_view::npos;
}

}  // namespace

std::string qto_open_condition(std::u16string_view condition) {
  if (condition.find_first_not_of(u" \t\r\n") == std::u16string_view::npos) return "it is empty";
  int depth = 0;
  for (std::size_t i = 0; i < condition.size(); ++i) {
    const char16_t c = condition[i];
    if (c == u'\0') return "it holds a NUL character";
    if (c == u'\'' || c == u'"') {
      // '' inside a text is one quote; a name cannot hold its quote.
      const std::size_t close = condition.find(c, i + 1);
      // A doubled quote needs no case of its own: in 'it''s' the first text closes at index 3, and
      // the quote at index 4 opens another that closes at 6.
      if (close == std::u16string_view::npos) return "a quoted text or name in it is not closed";
      i = close;
      continue;
    }
    const char16_t next = i + 1 < condition.size() ? condition[i + 1] : u'\0';
    if (c == u'(') ++depth;
    // Checked at each step, since a final count alone would accept "a) OR (b", which ends at depth
    // 0.
    if (c == u')' && --depth < 0) return "it closes a parenthesis it did not open";
    if (c == u';') return "it holds a statement end";
    if ((c == u'-' && next == u'-') || (c == u'/' && next == u'*')) return "it holds a comment";
  }
  if (depth != 0) return "its parentheses are not balanced";
  return {};
}

qto_check_statement qto_check_constraint_statement(const std::u16string& table, const udb_check& check) {
  if (!quotable(table) || !quotable(check.name)) return {{}, "its name or its table's cannot be quoted"};
  const std::string open = qto_open_condition(check.condition);
  if (!open.empty()) return {{}, "its condition is not one closed expression: " + open};
  return {u"ALTER TABLE \"" + table + u"\" ADD CONSTRAINT \"" + check.name + u"\" CHECK (" + check.condition + u")",
          {}};
}
