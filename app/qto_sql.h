// The SQL statements a classic dump carries, made ready to run: the
// terminator the reader's list puts after each statement is removed, and
// the bytes are decoded with the dump's own character set. Pure functions;
// any thread.
#pragma once

#include <string>
#include <string_view>

// `statement` without its final "/" and the line feed directly before it.
std::string_view qto_strip_terminator(std::string_view statement);
