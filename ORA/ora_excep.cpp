#include "ORA/ora_excep.h"

ora_exception::ora_exception(int oracle_error, const std::string& message)
    : tk_exception(message, tk_level::recoverable) {
  code = code_base + oracle_error;
}

ora_exception::ora_exception(int oracle_error, const std::u16string& message)
    : tk_exception(message, tk_level::recoverable) {
  code = code_base + oracle_error;
}

bool is_oracle_error(const std::exception& e, int number) {
  const auto* oracle = dynamic_cast<const ora_exception*>(&e);
  return oracle && oracle->oracle_error() == number;
}

bool is_target_exhausted(const std::exception& e) {
  const auto* oracle = dynamic_cast<const ora_exception*>(&e);
  if (!oracle) return false;
  switch (oracle->oracle_error()) {
    case 257:    // archiver stuck
    case 1114:   // write to a data file failed
    case 1115:   // read from a data file failed
    case 1157:   // data file cannot be identified or locked (the embedded engine: full, read-only, I/O)
    case 1536:   // space quota exceeded
    case 1552:   // no space outside the system tablespace
    case 1631:   // table reached its maximum number of extents
    case 1653:   // unable to extend table
    case 1654:   // unable to extend index
    case 1658:   // unable to create the initial extent
    case 1688:   // unable to extend a partition
    case 1691:   // unable to extend a LOB segment
    case 16000:  // database open for read-only access
    case 30036:  // unable to extend an undo segment
      return true;
    default: return false;
  }
}
