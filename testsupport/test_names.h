// Names for the cases of parameterised tests. Without a name generator
// GoogleTest numbers the cases and CTest names each after the bytes of its
// parameter, which hold heap addresses: the names changed on every run and
// no two CI logs could be compared. These build a name from what the case
// is about instead, the same on every run. A name holds only letters,
// digits and '_', as GoogleTest requires; two cases whose texts give the
// same name stop the test program at start, so a table cannot lose a case
// to a clash in silence.
#pragma once

#include <string>
#include <string_view>

namespace test_names {

// Words of `text`: letters and digits as they are, every run of anything
// else one '_' ("--preset=keys --rows=2" gives "preset_keys_rows_2").
// For option lists, file names and phrases, where the punctuation carries
// no meaning of its own. "empty" when nothing is left.
std::string words(std::string_view text);

// `text` with every character that is no letter or digit spelt out, so that
// texts which differ only there keep apart: "-1.5" gives "minus_1_dot_5",
// "1,5" "1_comma_5", " 42" "blank_42". A run of more than eight of one
// character is written once with its count ("9" × 300: "9_x300"). For
// numbers, dates and other texts whose punctuation is the point.
std::string spelt(std::string_view text);

}  // namespace test_names
