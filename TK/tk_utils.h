// The toolkit's free helpers for text and files: code-page conversions,
// hexadecimal dumps, trimming, splitting, file and folder checks and the
// program's own path.
//
// Narrow text is UTF-8 (the "ANSI code page" is the locale's character set,
// UTF-8 on a usual system); wide text is UTF-16. A conversion stops at the
// first NUL of its input. Decoding never fails on data (bad UTF-8 and bytes a
// code page leaves undefined still give characters); a code page that is not
// known raises a level-0 tk_exception_ex with the prefixes below. Folder
// checks use stat and never change the current folder. Free of shared state;
// any thread may call them.
#pragma once

#include <string>
#include <vector>

// Code page -1 means the ANSI code page; other numbers are Windows code
// page numbers (1252, 932, 65001 ...).
std::string tk_ucs2_to_utf8(const std::u16string& text);
std::string tk_ucs2_to_ansi(const std::u16string& text, int code_page = -1);
std::u16string tk_utf8_to_ucs2(const std::string& text);
std::u16string tk_acp_to_ucs2(const std::string& text);
std::u16string tk_ansi_to_ucs2(const std::string& text, int code_page);

// Two upper-case hex digits per byte. REQUIRES: out holds 2*length+1 chars
// (internal error tk_utils 808 when null).
void tk_bytes_to_hex(int length, const unsigned char* data, char* out);
// "%02X" per byte; for trace lines.
std::string tk_string_to_hex(const std::string& bytes);

// Only the blank U+0020 is trimmed.
std::string tk_trim_left(const std::string& text);
std::string tk_trim_right(const std::string& text);
std::string tk_trim(const std::string& text);
std::u16string tk_trim_left(const std::u16string& text);
std::u16string tk_trim_right(const std::u16string& text);
std::u16string tk_trim(const std::u16string& text);

// An empty text gives no pieces; every separator ends a piece, empty
// pieces are kept; a NUL ends the text.
std::vector<std::string> tk_split(const std::string& text, char separator);
std::vector<std::u16string> tk_wsplit(const std::u16string& text, char16_t separator);

// Whether the existing file opens for reading (mode 0) or for reading and
// writing (mode 1).
bool tk_is_file_exist(const std::string& path, int mode);
bool tk_is_file_exist(const std::u16string& path, int mode);
// Whether the folder exists and can be entered (stat, no chdir).
bool tk_is_path_exist(const std::string& folder);

// The program file's full path; internal error tk_utils 116 / 129 when unknown.
std::string tk_module_file_name();
std::u16string tk_module_file_wname();
// The program's folder, with its final '/'.
std::string tk_module_folder();
