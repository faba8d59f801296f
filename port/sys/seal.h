// Password sealing for the current user.
//
// A sealed value is text: "sealed:v1:" + base64(nonce || secretbox(text)),
// made with libsodium under a per-user key of 32 random bytes kept in
// $XDG_CONFIG_HOME/tessaly/secret.key (mode 0600, created on first seal).
// unseal returns a value without the prefix unchanged (a plain password
// stored before sealing existed). A sealed value that this account's key
// cannot open raises seal_error: it is never handed on as a password.
// Any thread may call these; creating the key file is serialised.
#pragma once

#include <stdexcept>
#include <string>

namespace port {

class seal_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* sealed_prefix = "sealed:v1:";

// The key file's path.
std::string secret_key_path();

bool is_sealed(const std::string& value);
// Throws seal_error when the key cannot be created or read.
std::string seal(const std::string& plain);
// Throws seal_error ("cannot be read on this account") when a sealed value
// does not open with this user's key.
std::string unseal(const std::string& value);

}  // namespace port
