// Name rules for one kind of target name, and the rename memory of one
// column validator.
//
// udb_validator holds the rules of a kind of name (longest length, reserved
// words, illegal characters, names already taken) and turns any name into
// one that is acceptable and still free. The Oracle writer derives its
// table, column and index validators from it and may override
// is_acceptable and get_safe_name. t_names_map remembers old name -> new
// name pairs (the first pair of an old name wins). Lengths count UTF-16 code
// units unless a derived validator measures otherwise (length_of); names are
// cut only between characters; reserved and taken names compare ignoring case.
//
// Not thread-safe: a validator is used by the thread that runs a conversion.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

class t_names_map : public std::map<std::u16string, std::u16string> {
 public:
  // Inserts the pair; an old name already present keeps its first new name.
  void add(const std::u16string& old_name, const std::u16string& new_name);
  // The new name of the first pair (in key order) whose old name equals
  // `name` (exactly, or ignoring case when !exact); `name` itself otherwise.
  std::u16string get_mapped_name(const std::u16string& name, bool exact) const;
};

// Names in the order they were added, with an index by case-folded name, so
// that "is this name taken, ignoring case" costs the same for the ten-
// thousandth name as for the first.
class udb_name_list {
 public:
  udb_name_list() = default;
  udb_name_list(std::initializer_list<std::u16string> names);
  udb_name_list& operator=(std::initializer_list<std::u16string> names);

  void push_back(const std::u16string& name);
  void clear() {
    names_.clear();
    by_folded_.clear();
  }
  // Removes every entry equal to `name` exactly.
  void erase(const std::u16string& name);
  // The first entry equal to `name` ignoring case, or nullptr.
  const std::u16string* find_nocase(const std::u16string& name) const;

  std::size_t size() const { return names_.size(); }
  bool empty() const { return names_.empty(); }
  std::vector<std::u16string>::const_iterator begin() const { return names_.begin(); }
  std::vector<std::u16string>::const_iterator end() const { return names_.end(); }

 private:
  // Each name is held once: the index maps a folded name to the position of
  // its first entry.
  std::vector<std::u16string> names_;
  std::unordered_map<std::u16string, std::size_t> by_folded_;
};

class udb_validator {
 public:
  // max_length 0 means no limit.
  explicit udb_validator(int max_length);
  virtual ~udb_validator();

  // Not too long, not a restricted name (ignoring case), and free of
  // illegal characters.
  virtual bool is_acceptable(const std::u16string& name);
  // Equal to some existing name, ignoring case.
  virtual bool is_duplicated(const std::u16string& name);
  // An acceptable, not duplicated form of `name`: cut to max_length - 1,
  // illegal characters made "_", then, when still refused, cut to
  // max_length - 6 and numbered 00000 ... 99999. The result is not
  // recorded: the caller adds it to the existing names when it uses it.
  // REQUIRES: some candidate qualifies (internal error udb_vali 54 otherwise).
  virtual std::u16string get_safe_name(const std::u16string& name);

  // The length of `name` as max_length counts it: UTF-16 code units here.
  // A derived measure never counts a code unit as less than one.
  virtual std::size_t length_of(const std::u16string& name) const;
  // The longest start of `name` whose length_of is at most `limit`, ending
  // between two characters.
  std::u16string cut_to_length(const std::u16string& name, std::size_t limit) const;

  // Records that column `old_name` was renamed `new_name` (first pair wins).
  void add_mapped_pair(const std::u16string& old_name, const std::u16string& new_name);
  void add_existing_name(const std::u16string& name);

  int max_length;
  t_names_map mapped_pairs;
  std::vector<char16_t> illegal_characters;
  udb_name_list restricted_names;
  udb_name_list existing_names;

 private:
  bool is_free(const std::u16string& name);
};
