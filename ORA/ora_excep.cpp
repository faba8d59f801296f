#include "ORA/ora_excep.h"

ora_exception::ora_exception(int oracle_error, const std::string& message)
    : tk_exception(message, 0) {
  code = code_base + oracle_error;
}

ora_exception::ora_exception(int oracle_error, const std::u16string& message)
    : tk_exception(message, 0) {
  code = code_base + oracle_error;
}

bool is_oracle_error(const std::exception& e, int number) {
  const auto* oracle = dynamic_cast<const ora_exception*>(&e);
  return oracle && oracle->oracle_error() == number;
}
