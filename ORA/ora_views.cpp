// ora_database: views from select texts.
#include "ORA/ora_db.h"
#include "ORA/ora_report.h"
#include "ORA/ora_vali.h"
#include "TK/tk_log.h"
#include "UDB/udb_text.h"

namespace {

bool starts_with_select(const std::u16string& text) {
  return text.size() >= 6 && udb_same_name_nocase(text.substr(0, 6), u"select");
}

// `from` must not be empty: an empty text is found at every step and the loop would not end. The
// search resumes behind the inserted text, so a `to` that contains `from` is not replaced again.
void replace_all(std::u16string& text, const std::u16string& from, const std::u16string& to) {
  for (std::size_t at = text.find(from); at != std::u16string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}

}  // namespace

std::u16string ora_database::refine_view_in(const std::u16string& text) const {
  std::u16string refined = text;
  for (char16_t& ch : refined)
    if (ch == u'[' || ch == u']') ch = u'"';
  replace_all(refined, u"DISTINCTROW", u"");
  // Oracle refuses a query with a semicolon at its end. Three characters are looked at because a
  // line end may follow it: in "...;\r\n" the semicolon is found at back == 3.
  for (std::size_t back = 1; back <= 3 && back <= refined.size(); ++back)
    if (refined[refined.size() - back] == u';') refined[refined.size() - back] = u' ';
  return names_map.do_global_replace1(refined, u"", u"");
}

void ora_database::create_views(const std::map<std::u16string, std::u16string>& view_map) {
  udb_table_list view_names;
  for (const auto& entry : view_map) view_names.push_back(entry.first);
  ora_tn_validator validator(view_names, {});
  for (const auto& [view, text] : view_map) {
    if (!starts_with_select(text)) {
      tk_trace(2, "Skip non-select query");
      continue;
    }
    // Caught view by view, so one refused statement is reported and the views after it are still
    // tried.
    try {
      std::u16string accepted = view;
      if (!validator.is_acceptable(view)) {
        accepted = validator.get_safe_name(view);
        names_map.add_tn_mapping(view, accepted);
        // Without this a later view could be given the same safe name and replace this one.
        validator.add_existing_name(accepted);
      }
      // The name passed the identifier rules, so it stands unquoted.
      query(u"CREATE OR REPLACE VIEW " + accepted + u" AS " + refine_view_in(text));
    } catch (const tk_exception& e) {
      tk_trace(2, "Error while creating view:\n{}\n", e.what());
      ora_report_failure("Can't create view", u"View '" + view + u"'");
    }
  }
}
