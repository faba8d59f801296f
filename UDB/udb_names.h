// The rename memory of one database: which tables and columns got new names
// while the target was built, and a rewriter that makes a text (a view's
// text) use the new names.
//
// Owned by its udb_database (a member). An entry, once recorded, is never
// replaced. Maps are ordered by UTF-16 code units. Not thread-safe: used by
// the thread that runs the conversion.
#pragma once

#include <map>
#include <string>

#include "UDB/udb_vali.h"

class udb_names_map {
 public:
  // Records a table rename (the first rename of a name stays).
  void add_tn_mapping(const std::u16string& old_name, const std::u16string& new_name);
  // Records a copy of one table's column renames, keyed by the table's
  // target name (the first record of a table stays).
  void add_fn_map(const std::u16string& table, const t_names_map& columns);

  // The new name of `table`, or `table` itself when it was not renamed.
  std::u16string get_tn_mapped_name(const std::u16string& table, bool case_sensitive) const;
  // The new name of `column` of `table` (looked up by its exact target
  // name), or `column` itself.
  std::u16string get_fn_mapped_name(const std::u16string& table, const std::u16string& column,
                                    bool case_sensitive) const;

  // Replaces, pair after pair in map order, every whole-word occurrence of an
  // old name (ASCII letters compared ignoring case) by prefix + new + suffix.
  // A letter or digit on either side makes the occurrence part of a longer
  // word; an inserted replacement is never searched again.
  std::u16string do_global_replace2(const std::u16string& text, const std::map<std::u16string, std::u16string>& pairs,
                                    const std::u16string& prefix, const std::u16string& suffix) const;
  // do_global_replace2 with the table renames, then with each table's column
  // renames in map order.
  std::u16string do_global_replace1(const std::u16string& text, const std::u16string& prefix,
                                    const std::u16string& suffix) const;

  std::map<std::u16string, std::u16string> table_renames;
  std::map<std::u16string, t_names_map> column_renames;
};
