// Helpers shared by the toolkit's tests: reading a file whole, an existing
// file that cannot be opened for writing, and the text of an internal error.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "TK/tk_excep.h"

inline std::string tk_read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Root may open any file for writing; a read-only sysfs attribute refuses
// write opens whoever asks.
inline std::string tk_read_only_file(const std::string& dir) {
  if (::geteuid() == 0) return "/sys/devices/system/cpu/online";
  const std::string path = dir + "/read-only.txt";
  std::ofstream(path) << "x";
  ::chmod(path.c_str(), 0444);
  return path;
}

// The message of the internal error `f` raises, or "no internal error".
template <class F>
std::string internal_error_of(F&& f) {
  try {
    f();
  } catch (const tk_mail_assertion& e) {
    return e.message;
  }
  return "no internal error";
}
