// A settings profile: the small text file that holds everything needed to
// repeat a conversion (dump file, target, log file, options, tables).
//
// File format: UTF-8 without a byte-order mark; lines end with CR LF on disk
// (LF alone is accepted when reading); "[name]" opens a section; "key=value"
// splits at the first "="; any other non-empty line inside a section is a
// raw line, kept as read. Lines are at most 4095 bytes. Sections and keys
// are ordered and compared by UTF-16 code units, letter case counting; the
// first value of a key wins.
//
// store() writes a temporary file beside the profile and renames it over
// the profile, so a failed write leaves the old profile as it was.
//
// A udb_profile is a short-lived local of one thread.
#pragma once

#include <map>
#include <string>
#include <vector>

class udb_profile {
 public:
  using key_map = std::map<std::u16string, std::u16string>;

  // Three empty sections: "Available Queries", "Selected Tables",
  // "Generic settings".
  udb_profile();

  // Reads the file into the maps. False when the file cannot be read or is
  // not a profile (a key or raw line before the first section, a line over
  // 4095 bytes); error_text() then names the file and the line. What was
  // read before the bad line stays in the maps: callers must not apply a
  // profile whose load answered false.
  // Throws a level-1 tk_exception "Profile does not exist. Please verify the
  // correct path/name was given." when the file does not exist. A folder,
  // FIFO or device, or a file that cannot be read, answers false without
  // being read (a FIFO would block for ever, a device never end).
  bool load(const std::u16string& path);
  // Writes the maps to the file. False when any step fails (error_text()
  // says which); the old file then stays untouched.
  bool store(const std::u16string& path);

  // The value, or empty text when the section or key is missing.
  std::u16string get_value(const std::u16string& section, const std::u16string& key) const;
  // Creates the section when missing and adds the key; an existing key keeps
  // its first value.
  void set_value(const std::u16string& section, const std::u16string& key, const std::u16string& value);
  // Creates an empty section when missing.
  void add_section(const std::u16string& section);
  // The keys of "Selected Tables" / "Available Queries". A missing section
  // throws a level-1 tk_exception_ex.
  key_map& get_selected_tables();
  key_map& get_available_queries();
  // The raw lines of a section, created empty when missing.
  std::vector<std::u16string>& get_raw_lines(const std::u16string& section);

  // Why the last load or store answered false (UTF-8), empty after success.
  const std::string& error_text() const { return error; }

  std::map<std::u16string, key_map> sections;
  std::map<std::u16string, std::vector<std::u16string>> raw_lines;

 private:
  key_map& existing_section(const std::u16string& section);
  std::string error;
};
