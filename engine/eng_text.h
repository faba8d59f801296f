#pragma once
// Text helpers of the embedded engine: UTF-8 (the engine's own text and
// SQLite's) to and from UTF-16 (the OCI environment's text), and the
// character counts Oracle uses for national and LOB text (UTF-16 units).
// Invalid UTF-8 decodes to U+FFFD; unpaired surrogates encode as U+FFFD
// (the conversions are port/ole's).
// Thread use: pure functions; any thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

// UTF-16 text given as bytes in native order (what OCI buffers hold).
std::string utf16_bytes_to_utf8(const void* bytes, std::size_t byte_count);
// The same, appended to `out` (whose room is kept from call to call).
void append_utf16_bytes_as_utf8(const void* bytes, std::size_t byte_count, std::string& out);

// The number of UTF-16 units `text` takes.
std::size_t utf16_length(std::string_view text);

// The byte offset in UTF-8 `text` of UTF-16 unit `units` (clamped to the end;
// an offset inside a surrogate pair moves to the character's start).
std::size_t utf8_offset_of_unit(std::string_view text, std::size_t units);

// ASCII letters upper-cased, everything else kept (Oracle's rule for
// unquoted identifiers in the engine's single-byte-safe form).
std::string ascii_upper(std::string_view text);

bool iequals_ascii(std::string_view a, std::string_view b);

}  // namespace engine
