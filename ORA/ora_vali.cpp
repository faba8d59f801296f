// Oracle name validators.
#include "ORA/ora_vali.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "ORA/ora_literal.h"
#include "ORA/ora_qres.h"
#include "ORA/ora_report.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "UDB/udb_idx.h"
#include "UDB/udb_text.h"
#include "port/sys/codepage.h"

namespace {

// Counted in UTF-8 bytes, as length_of does, not in characters. refusal_reason spells the number
// out in its message, so the two must change together.
constexpr int oracle_name_length = 30;

// Calls `visit(code point, start, length)` for each code point of `text`.
template <class Visit>
void for_each_code_point(const std::u16string& text, Visit visit) {
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 ch = 0;
    // Moves `i` on by one unit, or by two for a surrogate pair, so `i - start` is the length of
    // the code point in UTF-16 units. The visitor returns false to stop early.
    U16_NEXT(text.data(), i, length, ch);
    if (!visit(static_cast<char32_t>(ch), start, i - start)) return;
  }
}

// A name as the user reads it in a report: between double quotes, with
// control characters shown as "?" so that a name cannot break the line.
std::u16string ora_shown_name(const std::u16string& name) {
  std::u16string shown = u"\"";
  for (char16_t ch : name) shown += ch < 0x20 || ch == 0x7F ? u'?' : ch;
  return shown + u"\"";
}

char32_t first_code_point(const std::u16string& text) {
  // Stays 0 for an empty text, and 0 is not a letter.
  char32_t first = 0;
  for_each_code_point(text, [&](char32_t ch, int32_t, int32_t) {
    first = ch;
    return false;
  });
  return first;
}

}  // namespace

ora_validator::ora_validator() : udb_validator(oracle_name_length) {}

// Any Unicode letter counts, not only A to Z.
bool ora_validator::is_letter(char32_t ch) { return u_isalpha(static_cast<UChar32>(ch)) != 0; }

bool ora_validator::is_name_character(char32_t ch) {
  return u_isalnum(static_cast<UChar32>(ch)) != 0 || ch == U'#' || ch == U'$' || ch == U'.' || ch == U'_';
}

// The length in UTF-8 bytes: "Größe" has 5 characters but takes 7 bytes, since "ö" and "ß" need
// two each.
std::size_t ora_validator::length_of(const std::u16string& name) const {
  std::size_t bytes = 0;
  for_each_code_point(name, [&](char32_t ch, int32_t, int32_t) {
    bytes += ch < 0x80 ? 1 : ch < 0x800 ? 2 : ch < 0x10000 ? 3 : 4;
    return true;
  });
  return bytes;
}

bool ora_validator::is_acceptable(const std::u16string& name) {
  tk_trace(1, "ora_validator::is_acceptable({})", name);
  if (name.empty() || length_of(name) > static_cast<std::size_t>(oracle_name_length)) return false;
  if (!is_letter(first_code_point(name))) return false;
  bool valid = true;
  for_each_code_point(name, [&](char32_t ch, int32_t start, int32_t count) {
    if (is_name_character(ch)) return true;
    tk_trace(2, "Name contains invalid symbol: '{}'", name.substr(start, count));
    valid = false;
    return false;
  });
  if (!valid) return false;
  // take_name pushes each name it hands out onto this list, so after "ID" is taken, "id" is
  // refused.
  return restricted_names.find_nocase(name) == nullptr;
}

std::u16string ora_validator::get_safe_name(const std::u16string& name) {
  tk_trace(1, "ora_validator::get_safe_name({})", name);
  const bool letter_first = !name.empty() && is_letter(first_code_point(name));
  // An empty name becomes "A" and "2 go" becomes "A2 go", which the loop below turns into "A2_go".
  std::u16string safe = letter_first ? name : u"A" + name;
  // Measured before the replacement, which cannot lengthen the name: "_" is one byte and stands
  // for a code point of one to four.
  if (length_of(safe) > static_cast<std::size_t>(oracle_name_length))
    safe = cut_to_length(safe, oracle_name_length - 1);
  std::u16string cleaned;
  for_each_code_point(safe, [&](char32_t ch, int32_t start, int32_t count) {
    if (is_name_character(ch)) cleaned.append(safe, start, count);
    else cleaned += u'_';
    return true;
  });
  return udb_validator::get_safe_name(cleaned);
}

std::u16string ora_validator::take_name(const std::u16string& name) {
  std::u16string accepted = is_acceptable(name) ? name : get_safe_name(name);
  // A name that was kept is not entered here; only a newly made one is.
  if (accepted != name) add_existing_name(accepted);
  // Makes is_acceptable refuse the name from now on, in any case. Asking twice for the same name
  // therefore sends the second call through get_safe_name.
  restricted_names.push_back(accepted);
  return accepted;
}

std::u16string ora_validator::take_reported_name(const std::u16string& name, const std::u16string& kind,
                                                 const std::u16string& table) {
  const bool keeps_name = is_acceptable(name);
  if (keeps_name) return take_name(name);
  const std::u16string accepted = get_safe_name(name);
  // Must come before take_name: the reason is worked out from restricted_names, which should still
  // stand as it did when the name was refused.
  report_rename(kind, table, name, accepted);
  return take_name(accepted);
}

// Repeats the tests of is_acceptable in the same order and words the first one that fails; a rule
// changed there must be changed here too. It also asks is_duplicated, which is_acceptable does
// not. An empty result means no reason was found.
std::u16string ora_validator::refusal_reason(const std::u16string& name) {
  if (name.empty()) return u"an empty name";
  if (length_of(name) > static_cast<std::size_t>(oracle_name_length)) return u"a name is at most 30 bytes long";
  if (!is_letter(first_code_point(name))) return u"a name begins with a letter";
  std::u16string reason;
  for_each_code_point(name, [&](char32_t ch, int32_t start, int32_t count) {
    if (is_name_character(ch)) return true;
    reason = u"a name cannot hold the character " + ora_shown_name(name.substr(start, count));
    return false;
  });
  if (!reason.empty()) return reason;
  // "Id" against a taken "ID" gets the longer message that shows the other spelling; an exact
  // match gets the short one.
  if (const std::u16string* restricted = restricted_names.find_nocase(name))
    return *restricted == name ? u"the name is already used"
                               : u"the name is already used as " + ora_shown_name(*restricted) +
                                     u" (names are compared without regard to case)";
  if (is_duplicated(name)) return u"the name is already used";
  return {};
}

void ora_validator::report_rename(const std::u16string& kind, const std::u16string& table,
                                  const std::u16string& old_name, const std::u16string& new_name) {
  const std::u16string reason = refusal_reason(old_name);
  const std::u16string message = kind + u" " + ora_shown_name(old_name) + u" is created as " +
                                 ora_shown_name(new_name) + (reason.empty() ? u"" : u": " + reason);
  tk_wtrace(2, u"{}: {}", table, message);
  // The exception object only carries the message and its level to the report; it is not thrown,
  // so the renaming goes on.
  ora_report_in_context(tk_exception(message, tk_level::recoverable), table);
}

ora_fn_validator::ora_fn_validator(const udb_schema& columns) {
  for (const auto& column : columns) add_existing_name(column->name);
}

ora_fn_validator::ora_fn_validator(const udb_record& record) {
  // A null field enters an empty name instead of being dereferenced.
  for (const auto& field : record) add_existing_name(field ? field->name : std::u16string());
}

ora_tn_validator::ora_tn_validator(const udb_table_list& table_list, const std::vector<std::u16string>& target_tables)
    : table_list_(table_list) {
  for (const auto& name : target_tables) add_existing_name(name);
}

// A name is taken if the table list holds it in any case, or if the base check finds it.
bool ora_tn_validator::is_duplicated(const std::u16string& name) {
  return table_list_.contains_nocase(name) || ora_validator::is_duplicated(name);
}

// Runs two queries while being built, so the engine must be ready for statements by then. The
// names found go into restricted_names, where is_acceptable refuses them for new indexes.
ora_in_validator::ora_in_validator(ora_engine& engine) : engine_(engine) {
  tk_trace(2, "ora_in_validator::ora_in_validator");
  restricted_names.push_back(u"PRIMARY");
  restrict_rows_of(
      u"SELECT a.constraint_name FROM user_cons_columns a, user_constraints b WHERE "
      u"a.constraint_name=b.constraint_name AND b.constraint_type='P'");
  restrict_rows_of(u"select index_name FROM user_indexes");
}

ora_in_validator::~ora_in_validator() = default;

void ora_in_validator::restrict_rows_of(const std::u16string& sql) {
  ora_query_results rows(engine_, 1, sql);
  while (!rows.is_eof()) {
    // The loop has no other step, so get_item is what moves on to the next row; skipping it for a
    // row would keep the loop from ending.
    const udb_record* row = rows.get_item();
    if (row && !row->empty() && (*row)[0]) restricted_names.push_back((*row)[0]->to_wstring());
  }
}

// Makes the names held by one table's constraints and indexes available again. It looks them up in
// the dictionary, so it must run while the table still exists: after a drop the queries find no
// rows and the names stay restricted.
void ora_in_validator::release_names_of(const std::u16string& table) {
  // The comparison in the dictionary is exact, so `table` must have the case Oracle stores:
  // 'Orders' does not find ORDERS.
  const std::u16string name = quoted_literal(table);
  for (const std::u16string& sql : {u"SELECT constraint_name FROM user_constraints WHERE table_name=" + name,
                                    u"SELECT index_name FROM user_indexes WHERE table_name=" + name}) {
    ora_query_results rows(engine_, 1, sql);
    while (!rows.is_eof()) {
      const udb_record* row = rows.get_item();
      if (row && !row->empty() && (*row)[0]) restricted_names.erase((*row)[0]->to_wstring());
    }
  }
}

void ora_in_validator::load(const udb_indexes& indexes) {
  // Entered as existing names, not pushed here onto restricted_names, the list that is_acceptable
  // searches.
  for (const auto& index : indexes) add_existing_name(index.name);
}
