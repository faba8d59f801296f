// Which of the dump's tables an entry of a table list names: the table
// spelt exactly so, else the only one whose name differs from the entry in
// letter case alone. The run converts that table under the dump's own name,
// so a list that writes Emp converts the dump's EMP as EMP. Built once per
// run over the dump's table names; lookups are logarithmic. Any thread.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "UDB/udb_table_list.h"

class qto_table_match {
 public:
  explicit qto_table_match(const std::vector<std::u16string>& dump_tables);

  // The dump's name of the table `entry` names. Raises a recoverable
  // tk_exception naming the entry when the dump has no such table, or
  // when several of its tables differ from the entry in case alone.
  std::u16string dump_name(const std::u16string& entry) const;
  // How many of the dump's tables no entry of `entries` names.
  int unnamed_count(const udb_table_list& entries) const;

 private:
  struct nocase_less {
    bool operator()(const std::u16string& a, const std::u16string& b) const;
  };
  std::set<std::u16string> exact_;
  std::multimap<std::u16string, std::u16string, nocase_less> folded_;
};
