// Oracle name validators.
#include "ORA/ora_vali.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include "ORA/ora_qres.h"
#include "TK/tk_log.h"
#include "UDB/udb_db.h"
#include "UDB/udb_idx.h"
#include "UDB/udb_text.h"

namespace {

constexpr int oracle_name_length = 30;

// Calls `visit(code point, start, length)` for each code point of `text`.
template <class Visit>
void for_each_code_point(const std::u16string& text, Visit visit) {
  const int32_t length = static_cast<int32_t>(text.size());
  for (int32_t i = 0; i < length;) {
    const int32_t start = i;
    UChar32 ch = 0;
    U16_NEXT(text.data(), i, length, ch);
    if (!visit(static_cast<char32_t>(ch), start, i - start)) return;
  }
}

char32_t first_code_point(const std::u16string& text) {
  char32_t first = 0;
  for_each_code_point(text, [&](char32_t ch, int32_t, int32_t) {
    first = ch;
    return false;
  });
  return first;
}

}  // namespace

ora_validator::ora_validator() : udb_validator(oracle_name_length) {}

bool ora_validator::is_letter(char32_t ch) { return u_isalpha(static_cast<UChar32>(ch)) != 0; }

bool ora_validator::is_name_character(char32_t ch) {
  return u_isalnum(static_cast<UChar32>(ch)) != 0 || ch == U'#' || ch == U'$' || ch == U'.' ||
         ch == U'_';
}

bool ora_validator::is_acceptable(const std::u16string& name) {
  tk_trace(1, "ora_validator::is_acceptable({})", name);
  if (name.empty() || name.size() > static_cast<std::size_t>(oracle_name_length)) return false;
  if (!is_letter(first_code_point(name))) return false;
  bool valid = true;
  for_each_code_point(name, [&](char32_t ch, int32_t start, int32_t count) {
    if (is_name_character(ch)) return true;
    tk_trace(2, "Name contains invalid symbol: '{}'", name.substr(start, count));
    valid = false;
    return false;
  });
  if (!valid) return false;
  for (const auto& restricted : restricted_names)
    if (udb_same_name_nocase(name, restricted)) return false;
  return true;
}

std::u16string ora_validator::get_safe_name(const std::u16string& name) {
  tk_trace(1, "ora_validator::get_safe_name({})", name);
  const bool letter_first = !name.empty() && is_letter(first_code_point(name));
  std::u16string safe = letter_first ? name : u"A" + name;
  if (safe.size() > static_cast<std::size_t>(oracle_name_length)) {
    std::size_t cut = oracle_name_length - 1;
    if (U16_IS_LEAD(safe[cut - 1])) --cut;  // never half a surrogate pair
    safe.resize(cut);
  }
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
  if (accepted != name) add_existing_name(accepted);
  restricted_names.push_back(accepted);
  return accepted;
}

ora_fn_validator::ora_fn_validator(const udb_schema& columns) {
  for (const auto& column : columns) add_existing_name(column->name);
}

ora_fn_validator::ora_fn_validator(const udb_record& record) {
  for (const auto& field : record) add_existing_name(field ? field->name : std::u16string());
}

ora_tn_validator::ora_tn_validator(const std::vector<std::u16string>& list_a,
                                   const std::vector<std::u16string>& list_b) {
  for (const auto& name : list_a) add_existing_name(name);
  for (const auto& name : list_b) add_existing_name(name);
}

ora_in_validator::ora_in_validator() {
  tk_trace(2, "ora_in_validator::ora_in_validator");
  restricted_names.push_back(u"PRIMARY");
  restrict_rows_of(
      u"SELECT a.constraint_name FROM user_cons_columns a, user_constraints b WHERE "
      u"a.constraint_name=b.constraint_name AND b.constraint_type='P'");
  restrict_rows_of(u"select index_name FROM user_indexes");
}

ora_in_validator::~ora_in_validator() = default;

void ora_in_validator::restrict_rows_of(const std::u16string& sql) {
  ora_query_results rows(1, sql);
  while (!rows.is_eof()) {
    const udb_record* row = rows.get_item();
    if (row && !row->empty() && (*row)[0]) restricted_names.push_back((*row)[0]->to_wstring());
  }
}

void ora_in_validator::load(const udb_indexes& indexes) {
  for (const auto& index : indexes) add_existing_name(index.name);
}
