#include "TK/tk_fname.h"

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"
#include "port/sys/files.h"

namespace {

struct path_parts {
  std::string dir, name, ext;
};

// Splits an absolute path: the folder with its final '/', the name, and the
// extension from the last dot of the file part.
path_parts split_path(const std::string& path) {
  path_parts parts;
  const auto slash = path.rfind('/');
  parts.dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = file.rfind('.');
  parts.name = dot == std::string::npos ? file : file.substr(0, dot);
  parts.ext = dot == std::string::npos ? std::string() : file.substr(dot);
  return parts;
}

// The parts of `path`; an empty path gives the program's folder and
// extension without a name. 0 on success, else which check failed.
int parts_of(const std::string& path, path_parts& parts) {
  if (path.empty()) {
    parts = split_path(port::program_path());
    parts.name.clear();
    return 0;
  }
  const std::string full = port::absolute_path(path);
  if (full.empty()) return 1;
  parts = split_path(full);
  return 0;
}

}  // namespace

tk_file_name::tk_file_name(const char* path) {
  tk_trace(1, "tk_file_name::ctor({})", path ? path : "");
  initialize(path);
}

void tk_file_name::initialize(const char* path) {
  if (!path) throw tk_mail_assertion("tk_fname", 31);
  path_parts parts;
  if (parts_of(path, parts) != 0) throw tk_mail_assertion("tk_fname", 39);
  dir = parts.dir;
  name = parts.name;
  ext = parts.ext;
}

tk_file_wname::tk_file_wname(const char16_t* path) {
  tk_trace(1, "tk_file_name::ctor({})", path ? path : u"");
  initialize(path);
}

void tk_file_wname::initialize(const char16_t* path) {
  tk_trace(1, "tk_file_wname::initialize({})", path ? path : u"");
  if (!path) throw tk_mail_assertion("tk_fname", 81);
  path_parts parts;
  if (parts_of(port::utf16_to_utf8(path), parts) != 0) throw tk_mail_assertion("tk_fname", 89);
  dir = port::utf8_to_utf16(parts.dir);
  name = port::utf8_to_utf16(parts.name);
  ext = port::utf8_to_utf16(parts.ext);
}
