// The per-user settings file that stands in for the registry.
//
// $XDG_CONFIG_HOME/tessaly/settings.ini (or ~/.config/tessaly/settings.ini)
// is INI text: one section per key path ("[Software\Morrowgate\Tessaly]"),
// "name=value" lines, numbers as decimal text. Loading never creates the
// file; saving writes a temporary file in the same folder (mode 0600, folder
// 0700) and renames it over the old one, so a crash never leaves it
// half-written. A settings_file object belongs to one thread at a time;
// settings_get may be called from any thread (it reads the file afresh).
#pragma once

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace port {

// A settings file that cannot be read or written; the text names the file.
class settings_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The settings file's path (XDG_CONFIG_HOME, else HOME/.config).
std::string settings_path();

class settings_file {
 public:
  // An empty set of sections bound to `path` (settings_path() by default).
  explicit settings_file(std::string path = settings_path());

  // Reads the file. A missing file loads as empty and is not created.
  // Throws settings_error when the file exists but cannot be read.
  void load();
  // Writes all sections atomically. Throws settings_error on failure.
  void save() const;

  std::optional<std::string> get(const std::string& section, const std::string& name) const;
  void set(const std::string& section, const std::string& name, const std::string& value);
  bool has_section(const std::string& section) const;
  const std::string& path() const { return path_; }

 private:
  using entries = std::vector<std::pair<std::string, std::string>>;
  std::string path_;
  std::vector<std::pair<std::string, entries>> sections_;  // file order kept
  entries* find_section(const std::string& section);
  const entries* find_section(const std::string& section) const;
};

// One value of the user's settings file; empty when the file, the section or
// the value is missing. Throws settings_error when the file cannot be read.
std::optional<std::string> settings_get(const std::string& section, const std::string& name);

}  // namespace port
