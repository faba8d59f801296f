// Settings profiles: reading a profile file into the maps and writing the
// maps back through a temporary file.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_input.h"
#include "UDB/udb_lines.h"
#include "UDB/udb_prof.h"
#include "port/sys/files.h"

namespace {

constexpr std::size_t max_line_bytes = 4095;
const std::u16string selected_tables_section = u"Selected Tables";

// One profile file being read: the current section and the line number, so
// that a refusal can say where.
class profile_reader {
 public:
  profile_reader(udb_profile& profile, const std::string& path) : profile(profile), path(path) {}

  // False (with `error` set) at the first line that is not part of a profile.
  bool read(udb_line_reader& lines) {
    std::string bytes;
    for (;;) {
      ++line_number;
      switch (lines.next(bytes)) {
        case udb_line_reader::line:
          if (!take_line(bytes)) return false;
          break;
        case udb_line_reader::end: return true;
        case udb_line_reader::too_long: return refuse("the line is longer than 4095 bytes");
        case udb_line_reader::failed:
          return refuse("the file cannot be read: " + port::error_text(lines.error_number()));
      }
    }
  }

  std::string error;

 private:
  bool take_line(const std::string& bytes) {
    const std::u16string line = tk_utf8_to_ucs2(bytes);  // stops at a NUL byte
    const std::u16string trimmed = tk_trim(line);
    if (trimmed.empty()) return true;
    if (trimmed.size() >= 2 && trimmed.front() == u'[' && trimmed.back() == u']') {
      section = trimmed.substr(1, trimmed.size() - 2);
      profile.add_section(*section);
      return true;
    }
    if (!section) {
      if (line_number == 1 && bytes.starts_with("\xEF\xBB\xBF")) {
        return refuse("the file starts with a byte-order mark");
      }
      return refuse("a key or value comes before the first [section] line");
    }
    std::size_t equals = trimmed.find(u'=');
    if (equals != std::u16string::npos) {
      profile.set_value(*section, tk_trim(trimmed.substr(0, equals)), trimmed.substr(equals + 1));
    } else {
      profile.get_raw_lines(*section).push_back(line);
      profile.set_value(*section, trimmed, {});
    }
    return true;
  }

  bool refuse(const std::string& why) {
    error = "Profile '" + path + "', line " + std::to_string(line_number) + ": " + why + ".";
    return false;
  }

  udb_profile& profile;
  const std::string path;
  std::optional<std::u16string> section;
  int line_number = 0;
};

void append_line(std::string& out, const std::u16string& line) {
  out += tk_ucs2_to_utf8(line);
  out += "\r\n";
}

std::string profile_text(const udb_profile& profile) {
  std::string out;
  for (const auto& [section, keys] : profile.sections) {
    append_line(out, u"[" + section + u"]");
    for (const auto& [key, value] : keys) {
      bool bare = section == selected_tables_section && value.empty();
      append_line(out, bare ? key : key + u"=" + value);
    }
    out += "\r\n";
  }
  for (const auto& [section, lines] : profile.raw_lines) {
    append_line(out, u"[" + section + u"]");
    for (const auto& line : lines) append_line(out, line);
  }
  return out;
}

// Writes `text` to a new file beside `path` and renames it over `path`, so
// `path` holds either its old content or all of `text`. The file gets mode
// 0600: a profile may hold the (protected) password. Empty on success,
// otherwise what failed.
std::string write_file_replacing(const std::string& path, const std::string& text) {
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) return "cannot create a file beside it: " + port::error_text(errno);
  std::size_t done = 0;
  int failure = 0;
  while (done < text.size() && failure == 0) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) failure = n < 0 ? errno : EIO;
    else done += static_cast<std::size_t>(n);
  }
  if (failure == 0 && ::fsync(fd) != 0) failure = errno;
  if (::close(fd) != 0 && failure == 0) failure = errno;
  if (failure == 0 && ::rename(temp.c_str(), path.c_str()) != 0) failure = errno;
  if (failure == 0) return {};
  ::unlink(temp.c_str());
  return "cannot write it: " + port::error_text(failure);
}

}  // namespace

bool udb_profile::load(const std::u16string& path) {
  tk_trace(1, "udb_profile::load({})", path);
  error.clear();
  const std::string narrow_path = tk_ucs2_to_utf8(path);
  port::input_status status;
  int error_number;
  const int fd = port::open_input_file(narrow_path, status, error_number);
  if (fd < 0 && status == port::input_status::missing)
    throw tk_exception(udb_input_refusal("Profile", narrow_path, status, error_number), tk_level::ends_operation);
  if (fd < 0) {
    // A folder, FIFO or device is no profile (a FIFO would block, a device
    // never end); an unreadable file is said to be so.
    error = udb_input_refusal("Profile", narrow_path, status, error_number);
    tk_trace(3, "{}", error);
    return false;
  }
  udb_line_reader lines(fd, max_line_bytes);
  profile_reader reader(*this, narrow_path);
  if (reader.read(lines)) return true;
  error = reader.error;
  tk_trace(3, "{}", error);
  return false;
}

bool udb_profile::store(const std::u16string& path) {
  tk_trace(1, "udb_profile::store)");
  error.clear();
  const std::string narrow_path = tk_ucs2_to_utf8(path);
  std::string why = write_file_replacing(narrow_path, profile_text(*this));
  if (why.empty()) return true;
  error = "Profile '" + narrow_path + "' " + why;
  tk_trace(3, "{}", error);
  return false;
}
