/*
 * Keeps named values in one section of the settings file and exchanges them with program
 * variables. tk_reg_key::create must succeed first: it loads the file into file_, from which reads
 * are answered; without it reads return EBADF and writes raise an internal error. The set_value
 * forms turn their value into text and go through store(), which updates the file on disk and then
 * the loaded copy. tk_serializer wraps one key and turns its error codes into true or false.
 */
#include "TK/tk_reg.h"

#include <cerrno>
#include <charconv>
#include <cstring>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"
#include "port/sys/settings_file.h"

namespace {

// from_chars skips no spaces and takes no plus sign, and ptr must reach the end: "12" gives 12,
// while "", "+5", "12x" and "4294967296" fail and leave `value` untouched.
bool parse_dword(const std::string& text, tk_dword& value) {
  tk_dword parsed = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, parsed);
  if (ec != std::errc() || ptr != end) return false;
  value = parsed;
  return true;
}

// Copies `text` and its NUL into `data` when `*size` bytes allow; `*size`
// receives the bytes the value needs.
template <class Char>
int copy_out(const std::basic_string<Char>& text, Char* data, tk_dword* size) {
  // Counted in bytes, not characters: "abc" needs 4 as char and 8 as char16_t.
  const tk_dword needed = static_cast<tk_dword>((text.size() + 1) * sizeof(Char));
  // The room must be read before `*size` is overwritten, as one variable carries both numbers.
  // After ERANGE it already holds the size to retry with.
  const tk_dword room = *size;
  *size = needed;
  if (!data) return 0;
  if (room < needed) return ERANGE;
  std::memcpy(data, text.c_str(), needed);
  return 0;
}

}  // namespace

// Defined here, where settings_file is a complete type; the header only declares it, and
// unique_ptr needs the full type to delete it.
tk_reg_key::tk_reg_key() = default;
tk_reg_key::~tk_reg_key() = default;

int tk_reg_key::create(const char* subkey) {
  if (!subkey) throw tk_mail_assertion("tk_regk", 64);
  // Loaded into a local first, so a failure leaves file_ and section_ as they were.
  auto file = std::make_unique<port::settings_file>();
  try {
    file->load();
  } catch (const port::settings_error& e) {
    last_error_ = e.what();
    tk_trace(3, "{}", last_error_);
    return EIO;
  }
  file_ = std::move(file);
  section_ = subkey;
  return 0;
}

int tk_reg_key::close() {
  file_.reset();
  section_.clear();
  return 0;
}

int tk_reg_key::get_value(tk_dword* data, const char* name) {
  if (!name) throw tk_mail_assertion("tk_regk", 98);
  tk_trace(1, "tk_reg_key::get_value(ulong, {})", name);
  if (!file_) return EBADF;
  const auto text = file_->get(section_, name);
  if (!text) return ENOENT;
  tk_trace(1, "type={}, size={}", 4, text->size());
  return parse_dword(*text, *data) ? 0 : EINVAL;
}

int tk_reg_key::get_value(char* data, const char* name, tk_dword* size) {
  if (!size) throw tk_mail_assertion("tk_regk", 115);
  if (!name) throw tk_mail_assertion("tk_regk", 116);
  tk_trace(1, "tk_reg_key::get_value(LPSTR, {})", name);
  if (!file_) return EBADF;
  const auto text = file_->get(section_, name);
  if (!text) return ENOENT;
  return copy_out(*text, data, size);
}

int tk_reg_key::get_value(char16_t* data, const char16_t* name, tk_dword* size) {
  if (!size) throw tk_mail_assertion("tk_regk", 132);
  if (!name) throw tk_mail_assertion("tk_regk", 133);
  tk_trace(1, "tk_reg_key::get_value(LPWSTR, {})", name);
  if (!file_) return EBADF;
  const auto text = file_->get(section_, port::utf16_to_utf8(name));
  if (!text) return ENOENT;
  // The size is that of the UTF-16 text, not of the stored UTF-8: "é" needs 4 bytes here and 3 in
  // the char form, each with its NUL.
  return copy_out(port::utf8_to_utf16(*text), data, size);
}

int tk_reg_key::get_value(std::string* data, const char* name) {
  if (!name) throw tk_mail_assertion("tk_regk", 116);
  if (!file_) return EBADF;
  const auto text = file_->get(section_, name);
  if (!text) return ENOENT;
  *data = *text;
  return 0;
}

int tk_reg_key::set_value(tk_dword value, const char* name) {
  if (!file_) throw tk_mail_assertion("tk_regk", 149);
  // A null name writes the value with the empty name, whereas the reading forms raise an internal
  // error on null.
  return store(name ? name : "", std::to_string(value));
}

int tk_reg_key::set_value(const char* text, const char* name) {
  if (!text) throw tk_mail_assertion("tk_regk", 156);
  if (!file_) throw tk_mail_assertion("tk_regk", 157);
  return store(name ? name : "", text);
}

int tk_reg_key::set_value(const char16_t* text, const char16_t* name) {
  if (!text) throw tk_mail_assertion("tk_regk", 164);
  if (!file_) throw tk_mail_assertion("tk_regk", 165);
  return store(port::utf16_to_utf8(name ? name : u""), port::utf16_to_utf8(text));
}

// Reads the file afresh so that values other programs wrote meanwhile are
// kept, changes the one value and saves atomically.
int tk_reg_key::store(const std::string& name, const std::string& value) {
  try {
    port::settings_file fresh(file_->path());
    fresh.load();
    fresh.set(section_, name, value);
    fresh.save();
    // Reached only after save() succeeded: later reads through this key see the new value, and a
    // failed write leaves the loaded copy unchanged.
    file_->set(section_, name, value);
    return 0;
  } catch (const port::settings_error& e) {
    last_error_ = e.what();
    tk_trace(3, "{}", last_error_);
    return EIO;
  }
}

tk_serializer::tk_serializer(const char* key_path) : key_path_(key_path ? key_path : "") {}

tk_serializer::~tk_serializer() = default;

bool tk_serializer::open() { return key_.create(key_path_.c_str()) == 0; }

void tk_serializer::close() { key_.close(); }

bool tk_serializer::exchange(const char* name, tk_dword* value, bool store) {
  if (!key_.is_open()) return false;
  if (store) return key_.set_value(*value, name) == 0;
  tk_dword read = 0;
  if (key_.get_value(&read, name) != 0) return false;
  *value = read;
  return true;
}

bool tk_serializer::exchange(const char* name, bool* value, bool store) {
  // Written as 1 or 0; when read, any number but 0 counts as true, so a stored 7 gives true.
  tk_dword number = *value ? 1 : 0;
  if (!exchange(name, &number, store)) return false;
  *value = number != 0;
  return true;
}

bool tk_serializer::exchange(const char* name, std::string* value, bool store) {
  if (!key_.is_open()) return false;
  if (store) return key_.set_value(value->c_str(), name) == 0;
  // Read into a local so that a failure keeps the caller's text. The result is cut at its first
  // NUL, matching the store branch, where c_str() ends the text there.
  std::string read;
  if (key_.get_value(&read, name) != 0) return false;
  *value = read.substr(0, read.find('\0'));
  return true;
}

bool tk_serializer::exchange(const char16_t* name, std::u16string* value, bool store) {
  if (!key_.is_open()) return false;
  if (store) return key_.set_value(value->c_str(), name) == 0;
  std::string read;
  if (key_.get_value(&read, port::utf16_to_utf8(name ? name : u"").c_str()) != 0) return false;
  *value = port::utf8_to_utf16(read);
  return true;
}
