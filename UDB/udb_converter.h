// udb_converter: the settings and progress counters that every conversion
// has, on top of tk_converter (source, destination, log file, flags). The
// convertor builds on it; profiles are applied and filled here.
//
// Threads: the settings are changed by the front end's thread before a run.
// During a run the conversion worker writes the counters and the current
// table while the wizard's GUI thread reads them: the counters are atomic
// and the current table is guarded by a mutex (use the accessors).
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "TK/tk_threa.h"
#include "UDB/udb_prof.h"
#include "UDB/udb_table_list.h"

// How a run treats a target table that exists already. Profiles, remembered
// settings and the command line carry it as its number, which converts both
// ways unchanged: any number but overwrite's and skip's appends.
enum class udb_table_mode : int { overwrite = 0, merge = 1, skip = 2 };

inline udb_table_mode udb_table_mode_from_number(int number) { return static_cast<udb_table_mode>(number); }
inline int udb_table_mode_number(udb_table_mode mode) { return static_cast<int>(mode); }
// A mode as the command line and profiles give it: one digit, 0 to 3 (3
// appends, as merge does).
bool udb_mode_text_is_valid(std::u16string_view text);

class udb_converter : public tk_converter {
 public:
  udb_converter();
  ~udb_converter() override;

  // Applies a loaded profile: selected tables and queries, then from
  // "Generic settings" src, dest, logfile (through set_logfile, whose
  // level-1 errors pass out of here), mode, and the on/off settings of the
  // option table (udb_options.h: only definitions, skip indexes).
  // Tables the list holds already are not queued again. Answers true. A
  // mode other than one digit 0-3 raises a level-1 tk_exception naming it,
  // before any setting changes.
  // REQUIRES: profile.load() answered true.
  bool load_profile(udb_profile& profile);
  // Fills a profile from the settings (first values win, see udb_profile).
  void store_profile(udb_profile& profile);
  // overwrite drops and re-creates an existing target table, skip leaves it
  // alone, any other mode appends to it.
  void set_mode(udb_table_mode mode);
  // Replaces table_list with the table names of a table-list file (one per
  // line, UTF-8). Throws a level-1 tk_exception when it cannot be opened.
  void process_tab_file(const std::string& path);

  // The table being converted (GUI thread reads, worker writes).
  std::u16string get_current_table() const;
  void set_current_table(const std::u16string& table);

  udb_table_mode mode = udb_table_mode::overwrite;
  std::atomic<std::int64_t> records_total{0};  // rows of the current source table
  std::atomic<std::int64_t> records_done{0};   // rows handled in it
  std::atomic<int> tables_total{0};
  std::atomic<int> tables_done{0};
  udb_table_list table_list;                                 // to convert, in order
  std::map<std::u16string, std::u16string> selected_tables;  // name -> "" or query
  std::map<std::u16string, std::u16string> available_queries;
  bool only_definitions = false;  // tables without rows
  bool skip_indexes = false;      // tables without keys and indexes

 private:
  void apply_generic_settings(udb_profile& profile);
  mutable std::mutex current_table_lock;
  std::u16string current_table;
};
