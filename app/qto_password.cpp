/*
 * Passwords cross as UTF-8 into the sealing layer and return as UTF-16. The two directions fail
 * differently: a failed seal throws, so no text comes back to store, while a failed opening is
 * traced and gives no value.
 */
#include "app/qto_password.h"

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "port/sys/seal.h"

const char* const qto_foreign_password_message =
    "The password saved in this profile cannot be read on this account (it was saved by another "
    "user or on another computer). Enter the password again and save the profile.";

std::u16string qto_seal_password(const std::u16string& password) {
  try {
    return tk_utf8_to_ucs2(port::seal(tk_ucs2_to_utf8(password)));
  } catch (const port::seal_error& e) {
    throw tk_exception(std::string("The password cannot be stored: ") + e.what(), tk_level::ends_operation);
  }
}

std::optional<std::u16string> qto_unseal_password(const std::u16string& stored) {
  try {
    return tk_utf8_to_ucs2(port::unseal(tk_ucs2_to_utf8(stored)));
  } catch (const port::seal_error& e) {
    tk_trace(3, "A stored password cannot be opened: {}", e.what());
    // Distinct from an opened password that is empty, which is a value.
    return std::nullopt;
  }
}
