#include "port/sys/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "port/sys/files.h"

namespace port {
namespace {

// A line that is neither a section nor a value is kept as it stands under
// this empty name, so comments survive a save.
const std::string raw_line;

std::string read_all(const std::string& path, bool& missing) {
  missing = false;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return missing = true, std::string();
    throw settings_error("Cannot read the settings file " + path + ": " + error_text(errno));
  }
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      throw settings_error("Cannot read the settings file " + path + ": " + error_text(err));
    }
    text.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return text;
}

void write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw errno;
    done += static_cast<std::size_t>(n);
  }
}

void make_folder(const std::string& folder) {
  std::error_code ec;
  if (std::filesystem::is_directory(folder, ec)) return;
  std::filesystem::create_directories(folder, ec);
  if (ec) throw ec.value();
  ::chmod(folder.c_str(), 0700);
}

void check_text(const std::string& what, const std::string& text) {
  if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos)
    throw settings_error("A setting's " + what + " cannot hold a line break: " + text);
}

}  // namespace

std::string settings_path() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home ? home : "") + "/.config";
  }
  return base + "/tessaly/settings.ini";
}

settings_file::settings_file(std::string path) : path_(std::move(path)) {}

void settings_file::load() {
  bool missing = false;
  const std::string text = read_all(path_, missing);
  sections_.clear();
  std::istringstream in(text);
  std::string line;
  entries* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      const std::string name = line.substr(1, line.size() - 2);
      current = find_section(name);
      if (!current) current = &sections_.emplace_back(name, entries{}).second;
      continue;
    }
    if (!current) current = &sections_.emplace_back(std::string(), entries{}).second;
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0 || line[0] == ';' || line[0] == '#') current->emplace_back(raw_line, line);
    else current->emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
}

void settings_file::save() const {
  std::string text;
  for (const auto& [section, values] : sections_) {
    if (!section.empty() || &section != &sections_.front().first) text += "[" + section + "]\n";
    for (const auto& [name, value] : values) text += name.empty() ? value + "\n" : name + "=" + value + "\n";
  }
  const std::string folder = std::filesystem::path(path_).parent_path().string();
  std::string temp = path_ + ".XXXXXX";
  int fd = -1;
  try {
    make_folder(folder);
    fd = ::mkstemp(temp.data());  // mode 0600
    if (fd < 0) throw errno;
    write_all(fd, text);
    if (::fsync(fd) != 0) throw errno;
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) throw errno;
    if (::rename(temp.c_str(), path_.c_str()) != 0) throw errno;
  } catch (int err) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp.c_str());
    throw settings_error("Cannot write the settings file " + path_ + ": " + error_text(err));
  }
}

std::optional<std::string> settings_file::get(const std::string& section, const std::string& name) const {
  const entries* values = find_section(section);
  if (!values || name.empty()) return std::nullopt;
  for (const auto& [n, v] : *values)
    if (n == name) return v;
  return std::nullopt;
}

void settings_file::set(const std::string& section, const std::string& name, const std::string& value) {
  check_text("section", section);
  check_text("name", name);
  check_text("value", value);
  if (name.empty() || name.find('=') != std::string::npos || name[0] == '[' || name[0] == ';' || name[0] == '#')
    throw settings_error("Not a valid setting name: " + name);
  entries* values = find_section(section);
  if (!values) values = &sections_.emplace_back(section, entries{}).second;
  for (auto& [n, v] : *values)
    if (n == name) return void(v = value);
  values->emplace_back(name, value);
}

bool settings_file::has_section(const std::string& section) const { return find_section(section) != nullptr; }

settings_file::entries* settings_file::find_section(const std::string& section) {
  for (auto& [name, values] : sections_)
    if (name == section) return &values;
  return nullptr;
}

const settings_file::entries* settings_file::find_section(const std::string& section) const {
  for (const auto& [name, values] : sections_)
    if (name == section) return &values;
  return nullptr;
}

std::optional<std::string> settings_get(const std::string& section, const std::string& name) {
  settings_file file;
  file.load();
  return file.get(section, name);
}

}  // namespace port
