// qto_run_stop: ends a conversion run early after its cause has been
// reported (the target cannot take more: out of space, read-only). The run
// catches it, keeps what is already stored, and names the reason in its
// summary. Not a tk_exception, so no per-table or per-record catch stops it.
#pragma once

#include <stdexcept>
#include <string>

class qto_run_stop : public std::runtime_error {
 public:
  explicit qto_run_stop(const std::string& reason) : std::runtime_error(reason) {}
};
