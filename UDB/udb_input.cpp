#include "UDB/udb_input.h"

std::string udb_input_refusal(const std::string& what, const std::string& path, port::input_status status,
                              int error_number) {
  switch (status) {
    case port::input_status::ok: return {};
    case port::input_status::missing:
      if (what == "Profile") return "Profile does not exist. Please verify the correct path/name was given.";
      return what + " does not exist.\nPlease verify the correct path/name was given.";
    case port::input_status::unreadable:
      return what + " '" + path + "' cannot be read" +
             (error_number != 0 ? ": " + port::error_text(error_number) : std::string()) + ".";
    case port::input_status::folder: return what + " '" + path + "' is a folder, not a file.";
    case port::input_status::not_regular:
      return what + " '" + path + "' is not a regular file (a FIFO, socket or device); name the file itself.";
  }
  return {};
}
