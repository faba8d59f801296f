// Indexes and foreign keys of the generic database model.
//
// udb_index is one index (name, unique and primary flags, columns in index
// order); udb_indexes is a table's index list, which keeps one entry per
// name: when a dump describes a key twice (as a constraint and as the index
// that enforces it), push_back keeps the strongest description (primary over
// unique over plain) at the position of the first entry of that name.
// udb_relationship is one foreign key and udb_relationships a database's
// list of them. All are plain values, copied freely; index and foreign-key
// names are compared ignoring case (full Unicode case folding).
//
// Not thread-safe: a list is used by one thread at a time.
#pragma once

#include <string>
#include <vector>

class udb_index {
 public:
  udb_index() = default;
  udb_index(const std::u16string& name, bool unique, bool primary, const std::vector<std::u16string>& columns);

  // The first columns of the index are `fields`, in that order, ignoring
  // case. An empty list is a prefix of every index.
  bool starts_with_fields(const std::vector<std::u16string>& fields) const;
  // Same number of columns and every one of `fields` among the index's
  // columns, in any order, letter case counting.
  bool consists_of_fields(const std::vector<std::u16string>& fields) const;

  std::u16string name;
  bool unique = false;
  bool primary = false;  // independent of unique: producers set both as read
  // A key the dump declares disabled (or not validated): its rows may break
  // it, so it is created in a state that does not refuse them.
  bool enabled = true;
  std::vector<std::u16string> columns;
};

// A CHECK constraint as its table's description gives it: its name and its
// condition, the dump's text as written (outside input: never SQL until
// checked).
struct udb_check {
  std::u16string name;
  std::u16string condition;
};

class udb_indexes : public std::vector<udb_index> {
 public:
  // Some index has this name (ignoring case).
  bool find2(const std::u16string& name) const;
  // No index has this name: the opposite of find2.
  bool is_acceptable_name(const std::u16string& name) const;
  // The first index of this name.
  // REQUIRES: find2(name) (internal error udb_idx 187 otherwise).
  udb_index& get_index(const std::u16string& name);
  const udb_index& get_index(const std::u16string& name) const;
  // Adds a new name at the end, or merges with the first entry of the same
  // name: primary over unique over plain, the first of equal strength wins,
  // the entry keeps its position. Hides std::vector::push_back on purpose.
  void push_back(const udb_index& index);
  // Some index (only primary ones when primary_only) has a column equal to
  // `column`, letter case counting.
  bool is_idx_field(const std::u16string& column, bool primary_only) const;
};

class udb_relationship {
 public:
  udb_relationship() = default;
  udb_relationship(const std::u16string& name, const std::u16string& second_name,
                   const std::u16string& referencing_table, const std::u16string& referenced_table,
                   const std::vector<std::u16string>& referencing_columns,
                   const std::vector<std::u16string>& referenced_columns, const std::u16string& delete_rule);

  std::u16string name;                              // the constraint name
  std::u16string second_name;                       // kept, read by nothing
  std::u16string referencing_table;                 // holds the foreign key
  std::u16string referenced_table;                  // holds the referenced key
  std::u16string delete_rule;                       // e.g. "ON DELETE SET NULL", or empty
  std::vector<std::u16string> referencing_columns;  // key order
  std::vector<std::u16string> referenced_columns;   // pairwise matching
};

class udb_relationships : public std::vector<udb_relationship> {
 public:
  // The first foreign key of this name (ignoring case).
  // REQUIRES: !is_acceptable_name(name) (internal error udb_rel 129 otherwise).
  udb_relationship& get_index(const std::u16string& name);
  const udb_relationship& get_index(const std::u16string& name) const;
  // No foreign key has this name (ignoring case).
  bool is_acceptable_name(const std::u16string& name) const;
};
