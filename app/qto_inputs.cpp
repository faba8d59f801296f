#include "app/qto_inputs.h"

#include <unistd.h>

#include "TK/tk_utils.h"

std::string qto_source_refusal(port::input_status status, int error_number) {
  switch (status) {
    case port::input_status::ok: return {};
    case port::input_status::missing: return "Source file does not exist.";
    case port::input_status::unreadable:
      return "Source file cannot be read" +
             (error_number ? " (" + port::error_text(error_number) + ")" : std::string()) + ".";
    case port::input_status::folder: return "Source file is a folder, not a dump file.";
    case port::input_status::not_regular:
      return "Source file is not a regular file (a FIFO, socket or device), not a dump file.";
  }
  return {};
}

port::input_status qto_check_source(const std::string& path, int& error_number) {
  port::input_status status;
  const int fd = port::open_input_file(path, status, error_number);
  if (fd >= 0) ::close(fd);
  return status;
}
