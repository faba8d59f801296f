/*
 * Resolves table-list entries through two indexes over the dump's names: exact_ by literal
 * spelling, folded_ with letter case ignored. The constructor fills both and they are only read
 * afterwards. For an unknown or ambiguous entry dump_name raises, while unnamed_count just passes
 * over it.
 */
#include "app/qto_table_match.h"

#include "TK/tk_excep.h"
#include "port/sys/unicase.h"

bool qto_table_match::nocase_less::operator()(const std::u16string& a, const std::u16string& b) const {
  return port::compare_nocase(a, b) < 0;
}

qto_table_match::qto_table_match(const std::vector<std::u16string>& dump_tables) {
  for (const std::u16string& name : dump_tables) {
    // A repeated name must not enter folded_ twice, or its case-insensitive lookup would look
    // ambiguous.
    if (!exact_.insert(name).second) continue;
    folded_.emplace(name, name);
  }
}

std::u16string qto_table_match::dump_name(const std::u16string& entry) const {
  if (exact_.count(entry) != 0) return entry;
  const auto [first, last] = folded_.equal_range(entry);
  if (first == last) throw tk_exception("the table is not in the dump", tk_level::recoverable);
  if (std::next(first) == last) return first->second;
  std::u16string names;
  for (auto it = first; it != last; ++it) names += (names.empty() ? u"" : u", ") + it->second;
  throw tk_exception(u"the name matches more than one table of the dump in letter case alone (" + names +
                         u"): write it in the table list exactly as the dump does",
                     tk_level::recoverable);
}

int qto_table_match::unnamed_count(const udb_table_list& entries) const {
  // A set, because the entries EMP and Emp may both name one table, which counts once.
  std::set<std::u16string> named;
  for (std::u16string_view view : entries) {
    const std::u16string entry(view);
    if (exact_.count(entry) != 0) {
      named.insert(entry);
      continue;
    }
    const auto [first, last] = folded_.equal_range(entry);
    if (first != last && std::next(first) == last) named.insert(first->second);
  }
  return static_cast<int>(exact_.size() - named.size());
}
