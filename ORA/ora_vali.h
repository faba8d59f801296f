#pragma once
// Oracle name validators: the rules an identifier must meet before the
// writer puts it into SQL, and the safe names that replace those it refuses.
//
// ora_validator holds Oracle's rules (at most 30 bytes in UTF-8, a letter
// first, then letters, digits and # $ . _, not a restricted name) over the
// generic udb_validator; the others differ only in which names count as
// taken: ora_tn_validator (table names, one per run), ora_fn_validator
// (column names of one table or field names of one record) and
// ora_in_validator (key and index names of one run, which reads the
// schema's primary-key and index names when built; the run hands it to the
// target database, see ora_database::use_index_names).
// A name that does not arrive as the dump holds it is reported to the user
// (report_rename): a level-0 report through the error handler, counted by
// the run, naming the old name, the new one and why.
// A validator is used by the thread that runs the conversion; no locks.

#include <string>
#include <vector>

#include "UDB/udb_table_list.h"
#include "UDB/udb_vali.h"

class ora_engine;
class t_ftd;
class udb_record;
class udb_indexes;
class udb_schema;

class ora_validator : public udb_validator {
 public:
  ora_validator();

  // Oracle's identifier rules, restricted names compared ignoring case;
  // the existing names play no part.
  bool is_acceptable(const std::u16string& name) override;
  // "A" before a name that does not start with a letter, cut to 29 bytes
  // when longer than 30, other characters made "_", then the base's
  // counter "%05d" until the name is acceptable and not duplicated.
  std::u16string get_safe_name(const std::u16string& name) override;
  // Oracle limits a name to 30 bytes; UTF-8 takes as many bytes as any
  // character set a target may use for the name's letters, or more.
  std::size_t length_of(const std::u16string& name) const override;

  // Why `name` cannot be taken as it is: not acceptable, or already used;
  // empty when it can.
  std::u16string refusal_reason(const std::u16string& name);
  // Tells the user that the `kind` (Table, Column, Index) `old_name` of dump
  // table `table` arrives as `new_name`, and why. REQUIRES: `old_name` not
  // yet registered with this validator (the reason is worked out from it).
  void report_rename(const std::u16string& kind, const std::u16string& table, const std::u16string& old_name,
                     const std::u16string& new_name);

  // Whether the character (a code point) may stand in an Oracle name.
  static bool is_letter(char32_t ch);
  static bool is_name_character(char32_t ch);

  // Keeps `name` when acceptable, else its safe form; either way the result
  // joins the restricted names, a generated one also the existing names.
  std::u16string take_name(const std::u16string& name);
  // take_name, reporting a changed name as report_rename does.
  std::u16string take_reported_name(const std::u16string& name, const std::u16string& kind,
                                    const std::u16string& table);
};

// Column names of one table: the existing names are the given columns'.
class ora_fn_validator : public ora_validator {
 public:
  explicit ora_fn_validator(const udb_schema& columns);
  // Field names of one record.
  explicit ora_fn_validator(const udb_record& record);
};

// Table names of one run: the existing names are the run's table list and
// the target's tables. The list is asked where it is, not copied: it may
// hold a million names. REQUIRES: `table_list` outlives the validator and
// does not change meanwhile.
class ora_tn_validator : public ora_validator {
 public:
  ora_tn_validator(const udb_table_list& table_list, const std::vector<std::u16string>& target_tables);
  ora_tn_validator(udb_table_list&& table_list, const std::vector<std::u16string>& target_tables) = delete;

  bool is_duplicated(const std::u16string& name) override;

 private:
  const udb_table_list& table_list_;
};

// Key and index names of one run. Building it reads the schema's
// primary-key and index names (an Oracle error leaves the constructor).
// REQUIRES: `engine` is connected and outlives it.
class ora_in_validator : public ora_validator {
 public:
  explicit ora_in_validator(ora_engine& engine);
  ~ora_in_validator() override;
  ora_in_validator(const ora_in_validator&) = delete;
  ora_in_validator& operator=(const ora_in_validator&) = delete;

  // Every index name of the list joins the existing names.
  void load(const udb_indexes& indexes);
  // Frees the key and index names of target table `table`, which is about
  // to be dropped, so that the table made again in its place keeps them.
  void release_names_of(const std::u16string& table);

 private:
  void restrict_rows_of(const std::u16string& sql);

  ora_engine& engine_;
};
