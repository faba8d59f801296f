// The Oracle password as the convertor stores it: sealed for the current
// user (port/sys/seal.h) in the remembered settings and in profiles, never
// in the clear. A stored value without the sealed form is an older plain
// password and is read as it stands; it is sealed the next time it is
// written. Free functions without shared state; any thread.
#pragma once

#include <optional>
#include <string>

// The text to store. Throws a level-1 tk_exception when no key can be made.
std::u16string qto_seal_password(const std::u16string& password);

// The password of a stored value; nothing when the value is sealed but this
// account's key cannot open it (saved by another user or on another
// computer). Such a value is never used as a password.
std::optional<std::u16string> qto_unseal_password(const std::u16string& stored);

// The message for a profile whose password cannot be opened here.
extern const char* const qto_foreign_password_message;
