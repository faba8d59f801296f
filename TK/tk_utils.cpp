/*
 * Converts text between UTF-16, UTF-8 and code pages, and supplies small string and file helpers
 * on top of the port layer. The coding calls cut their input with up_to_nul and hand the rest to
 * port, and the code-page calls turn a codepage_error into a tk_exception_ex. Trimming and
 * splitting are written once as templates, and the narrow and wide public functions are one-line
 * calls into them.
 */
#include "TK/tk_utils.h"

#include <cerrno>

#include "TK/tk_excep.h"
#include "TK/tk_log.h"
#include "port/sys/codepage.h"
#include "port/sys/files.h"

namespace {

// A conversion ends at the first NUL of its input.
template <class Text>
Text up_to_nul(const Text& text) {
  // The zero is built as the text's own character type, so one template serves both char and
  // char16_t.
  const auto nul = text.find(typename Text::value_type(0));
  return nul == Text::npos ? text : text.substr(0, nul);
}

std::u16string decode_or_throw(const std::string& text, const std::string& charset) {
  try {
    return port::decode(up_to_nul(text), charset);
  } catch (const port::codepage_error&) {
    throw tk_exception_ex("Cannot convert to UNICODE string: ", tk_level::recoverable, EINVAL);
  }
}

}  // namespace

std::string tk_ucs2_to_utf8(const std::u16string& text) { return port::utf16_to_utf8(up_to_nul(text)); }

std::string tk_ucs2_to_ansi(const std::u16string& text, int code_page) {
  // The charset look-up stands inside the try too, so a codepage_error from it or from encode
  // reaches the caller as the same recoverable exception.
  try {
    return port::encode(up_to_nul(text), port::charset_of_code_page(code_page));
  } catch (const port::codepage_error&) {
    throw tk_exception_ex("Cannot convert to ANSI string: ", tk_level::recoverable, EINVAL);
  }
}

std::u16string tk_utf8_to_ucs2(const std::string& text) { return port::utf8_to_utf16(up_to_nul(text)); }

std::u16string tk_acp_to_ucs2(const std::string& text) { return decode_or_throw(text, port::ansi_charset()); }

std::u16string tk_ansi_to_ucs2(const std::string& text, int code_page) {
  // The dump shows the whole input, including bytes after a NUL that the conversion will not read.
  tk_trace(1, "tk_ansi_to_ucs2 hex({})", tk_string_to_hex(text));
  return decode_or_throw(text, port::charset_of_code_page(code_page));
}

void tk_bytes_to_hex(int length, const unsigned char* data, char* out) {
  // Checked before the length, because even a length of 0 writes the closing NUL.
  if (!out) throw tk_mail_assertion("tk_utils", 808);
  static const char digits[] = "0123456789ABCDEF";
  for (int i = 0; i < length; ++i) {
    *out++ = digits[data[i] >> 4];
    *out++ = digits[data[i] & 0x0F];
  }
  *out = '\0';
}

std::string tk_string_to_hex(const std::string& bytes) {
  // One char more than the digits, since tk_bytes_to_hex also writes a NUL; pop_back then drops
  // it. Two bytes give a buffer of 5 and a result of 4.
  std::string out(bytes.size() * 2 + 1, '\0');
  tk_bytes_to_hex(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.data()), out.data());
  out.pop_back();
  return out;
}

namespace {

template <class Text>
Text trim_left(const Text& text) {
  const auto first = text.find_first_not_of(typename Text::value_type(' '));
  return first == Text::npos ? Text() : text.substr(first);
}

template <class Text>
Text trim_right(const Text& text) {
  const auto last = text.find_last_not_of(typename Text::value_type(' '));
  // Handled apart because npos + 1 wraps to 0; the test for empty keeps the trace to texts that
  // really held blanks.
  if (last == Text::npos) {
    if (!text.empty()) tk_trace(1, "Special processing for all-spaces-string");
    return Text();
  }
  return text.substr(0, last + 1);
}

template <class Text>
std::vector<Text> split(const Text& whole, typename Text::value_type separator) {
  const Text text = up_to_nul(whole);
  std::vector<Text> pieces;
  // Without this return the loop would give one empty piece for an empty text.
  if (text.empty()) return pieces;
  std::size_t start = 0;
  for (;;) {
    const auto at = text.find(separator, start);
    // The last piece runs to the end of the text. "a,,b," split at ',' gives "a", "", "b" and "".
    pieces.push_back(text.substr(start, at == Text::npos ? Text::npos : at - start));
    if (at == Text::npos) break;
    start = at + 1;
  }
  return pieces;
}

}  // namespace

std::string tk_trim_left(const std::string& text) { return trim_left(text); }
std::string tk_trim_right(const std::string& text) { return trim_right(text); }
std::string tk_trim(const std::string& text) { return trim_left(trim_right(text)); }
std::u16string tk_trim_left(const std::u16string& text) { return trim_left(text); }
std::u16string tk_trim_right(const std::u16string& text) { return trim_right(text); }
std::u16string tk_trim(const std::u16string& text) { return trim_left(trim_right(text)); }

std::vector<std::string> tk_split(const std::string& text, char separator) { return split(text, separator); }

std::vector<std::u16string> tk_wsplit(const std::u16string& text, char16_t separator) { return split(text, separator); }

bool tk_is_file_exist(const std::string& path, int mode) {
  tk_trace(1, "tk_is_file_exist({})", path);
  // Only mode 1 asks for write access; other numbers act as 0.
  if (port::file_opens(path, mode == 1)) return true;
  tk_trace(1, "File not exists!");
  return false;
}

bool tk_is_file_exist(const std::u16string& path, int mode) {
  return tk_is_file_exist(port::utf16_to_utf8(path), mode);
}

bool tk_is_path_exist(const std::string& folder) {
  tk_trace(1, "tk_is_path_exist({})", folder);
  return port::folder_exists(folder);
}

std::string tk_module_file_name() {
  std::string path = port::program_path();
  if (path.empty()) throw tk_mail_assertion("tk_utils", 116);
  return path;
}

std::u16string tk_module_file_wname() {
  const std::string path = port::program_path();
  if (path.empty()) throw tk_mail_assertion("tk_utils", 129);
  return port::utf8_to_utf16(path);
}

std::string tk_module_folder() {
  const std::string path = tk_module_file_name();
  // Adding 1 keeps the slash: "/opt/app/tool" has its last one at 8, so 9 chars remain. With no
  // slash, npos + 1 wraps to 0 and the result is empty.
  return path.substr(0, path.rfind('/') + 1);
}
