#include "port/sys/seal.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>
#include <vector>

#include "port/sys/files.h"
#include "port/sys/settings_file.h"

namespace port {
namespace {

using key_bytes = std::vector<unsigned char>;
const std::string unreadable = "The sealed password cannot be read on this account.";

void init_sodium() {
  if (sodium_init() < 0) throw seal_error("The password protection library cannot start.");
}

bool read_key(const std::string& path, key_bytes& key) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return false;
    throw seal_error("Cannot read the key file " + path + ": " + error_text(errno));
  }
  key.assign(crypto_secretbox_KEYBYTES, 0);
  const ssize_t n = ::read(fd, key.data(), key.size());
  ::close(fd);
  if (n != static_cast<ssize_t>(key.size())) throw seal_error("The key file " + path + " is damaged.");
  return true;
}

void create_key(const std::string& path) {
  std::error_code ec;
  const auto folder = std::filesystem::path(path).parent_path();
  if (!std::filesystem::is_directory(folder, ec)) {
    std::filesystem::create_directories(folder, ec);
    ::chmod(folder.c_str(), 0700);
  }
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    if (errno == EEXIST) return;  // another process made it first
    throw seal_error("Cannot create the key file " + path + ": " + error_text(errno));
  }
  key_bytes key(crypto_secretbox_KEYBYTES);
  randombytes_buf(key.data(), key.size());
  const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  sodium_memzero(key.data(), key.size());
  if (::close(fd) != 0 || !written) {
    ::unlink(path.c_str());
    throw seal_error("Cannot write the key file " + path);
  }
}

key_bytes load_or_create_key() {
  static std::mutex creating;
  std::lock_guard<std::mutex> lock(creating);
  const std::string path = secret_key_path();
  key_bytes key;
  if (read_key(path, key)) return key;
  create_key(path);
  read_key(path, key);
  return key;
}

std::string to_base64(const std::vector<unsigned char>& bytes) {
  std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(out.data(), out.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
  out.resize(out.size() - 1);  // the encoder's NUL
  return out;
}

bool from_base64(const std::string& text, std::vector<unsigned char>& bytes) {
  bytes.assign(text.size(), 0);
  std::size_t length = 0;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  bytes.resize(length);
  return true;
}

}  // namespace

std::string secret_key_path() { return std::filesystem::path(settings_path()).parent_path().string() + "/secret.key"; }

bool is_sealed(const std::string& value) { return value.starts_with(sealed_prefix); }

std::string seal(const std::string& plain) {
  init_sodium();
  key_bytes key = load_or_create_key();
  std::vector<unsigned char> box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + plain.size());
  randombytes_buf(box.data(), crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(box.data() + crypto_secretbox_NONCEBYTES, reinterpret_cast<const unsigned char*>(plain.data()),
                        plain.size(), box.data(), key.data());
  sodium_memzero(key.data(), key.size());
  return sealed_prefix + to_base64(box);
}

std::string unseal(const std::string& value) {
  if (!is_sealed(value)) return value;
  init_sodium();
  std::vector<unsigned char> box;
  if (!from_base64(value.substr(std::char_traits<char>::length(sealed_prefix)), box) ||
      box.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES)
    throw seal_error(unreadable);
  key_bytes key;
  if (!read_key(secret_key_path(), key)) throw seal_error(unreadable);
  std::string plain(box.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  const int rc = crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                            box.data() + crypto_secretbox_NONCEBYTES,
                                            box.size() - crypto_secretbox_NONCEBYTES, box.data(), key.data());
  sodium_memzero(key.data(), key.size());
  if (rc != 0) throw seal_error(unreadable);
  return plain;
}

}  // namespace port
