// Case rules for names: a comparison that ignores case over all of Unicode
// (ICU's full case folding, so "é" equals "É" and "straße" equals
// "STRASSE"), and upper-casing of the ASCII letters a-z only.
// Free of shared state; any thread may call these.
#pragma once

#include <string>
#include <string_view>

namespace port {

// Negative, 0 or positive, comparing the case-folded texts in code point order.
int compare_nocase(std::u16string_view a, std::u16string_view b);
int compare_nocase(std::string_view utf8_a, std::string_view utf8_b);

// The case-folded text: two texts compare equal in compare_nocase exactly
// when their folded texts are equal, so it serves as a key for lookups.
std::u16string fold_case(std::u16string_view text);

// Only 'a'..'z' change; every other unit stays as it is.
std::string ascii_upper(std::string text);
std::u16string ascii_upper(std::u16string text);

}  // namespace port
