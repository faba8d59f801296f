/*
 * Compares and folds UTF-16 text through ICU, and upper-cases ASCII letters by hand. The UTF-8
 * comparison converts both texts and passes them to the UTF-16 one. That one and fold_case use the
 * same default folding, so a lookup by folded key agrees with a direct comparison.
 */
#include "port/sys/unicase.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include "port/sys/codepage.h"

namespace port {

int compare_nocase(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const int result =
      u_strCaseCompare(a.data(), static_cast<int32_t>(a.size()), b.data(), static_cast<int32_t>(b.size()),
                       U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
  // On an ICU error the exact texts decide, so there is still an order, but case counts.
  if (U_FAILURE(status)) return a.compare(b);
  return result;
}

int compare_nocase(std::string_view utf8_a, std::string_view utf8_b) {
  return compare_nocase(utf8_to_utf16(utf8_a), utf8_to_utf16(utf8_b));
}

std::u16string fold_case(std::u16string_view text) {
  // Full folding may lengthen a text (ß becomes ss): at most three units per unit.
  std::u16string folded(text.size() * 3 + 1, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strFoldCase(folded.data(), static_cast<int32_t>(folded.size()), text.data(),
                                       static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return std::u16string(text);
  // Cuts the worst-case buffer to what ICU wrote: "ß" gets 4 units and keeps 2.
  folded.resize(static_cast<std::size_t>(length));
  return folded;
}

std::string ascii_upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::u16string ascii_upper(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
  return text;
}

}  // namespace port
