// Remembered settings: tk_reg_key holds one open key (a section of the
// per-user settings file, port/sys/settings_file.h, that stands in for the
// registry of the current user) with typed reads and writes; tk_serializer
// exchanges one setting with one named value in either direction.
//
// Numbers (DWORD) are stored as decimal text, texts as UTF-8. Reading a key
// never creates the file; each write saves the whole file atomically (a
// temporary file renamed over it, mode 0600). Operations return 0 or an
// errno-style error code (ENOENT: no such value; EINVAL: a value that is not
// a number); last_error() then names the file where the file itself failed.
// A tk_reg_key or tk_serializer belongs to one thread at a time.
// Internal errors (source "tk_regk"): 64 null key path, 98/116/133 null name,
// 115/132 null size, 149/157/165 writing without a key, 156/164 null text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace port {
class settings_file;
}

using tk_dword = std::uint32_t;

class tk_reg_key {
 public:
  tk_reg_key();
  ~tk_reg_key();
  tk_reg_key(const tk_reg_key&) = delete;
  tk_reg_key& operator=(const tk_reg_key&) = delete;

  // Opens the key path (e.g. "Software\\Morrowgate\\Tessaly") of the user's
  // settings file. On failure the key held before stays held.
  int create(const char* subkey);
  // Closes a held key; 0 when none was held.
  int close();
  bool is_open() const { return file_ != nullptr; }

  // The number stored under `name` (decimal text, 0 to 4294967295).
  int get_value(tk_dword* data, const char* name);
  // Text values: `data` receives the text and its NUL when `*size` bytes
  // allow; `*size` receives the stored size with the NUL. A null data asks
  // for the size only. ERANGE when the room is too small.
  int get_value(char* data, const char* name, tk_dword* size);
  int get_value(char16_t* data, const char16_t* name, tk_dword* size);
  // Convenience forms for std strings.
  int get_value(std::string* data, const char* name);

  int set_value(tk_dword value, const char* name);
  int set_value(const char* text, const char* name);
  int set_value(const char16_t* text, const char16_t* name);

  // The text of the last file failure ("Cannot read the settings file ...").
  const std::string& last_error() const { return last_error_; }

 private:
  std::unique_ptr<port::settings_file> file_;
  std::string section_;
  std::string last_error_;
  int store(const std::string& name, const std::string& value);
};

class tk_serializer {
 public:
  explicit tk_serializer(const char* key_path);
  ~tk_serializer();
  tk_serializer(const tk_serializer&) = delete;
  tk_serializer& operator=(const tk_serializer&) = delete;

  // Opens the key; false when it cannot be had (nothing is exchanged then).
  bool open();
  void close();

  // store: writes the setting; otherwise reads it. True when the call
  // succeeded; on failure the setting keeps its value (a default).
  bool exchange(const char* name, tk_dword* value, bool store);
  bool exchange(const char* name, bool* value, bool store);
  bool exchange(const char* name, std::string* value, bool store);
  bool exchange(const char16_t* name, std::u16string* value, bool store);

  tk_reg_key& key() { return key_; }
  const std::string& key_path() const { return key_path_; }

 private:
  tk_reg_key key_;
  std::string key_path_;
};
