// The text of a zone offset and its reading back.
#include <gtest/gtest.h>

#include <climits>

#include "engine/eng_datetime.h"

// The offset's text once had room for two-digit hours only; any int must
// come out whole, and the offsets Oracle allows must read back.
TEST(zone_text, offsets_are_written_whole_and_read_back) {
  struct zone_case {
    int minutes;
    const char* text;
  } cases[] = {
      {0, "+00:00"},   {330, "+05:30"},   {-(12 * 60 + 59), "-12:59"}, {14 * 60, "+14:00"},
      {-45, "-00:45"}, {6000, "+100:00"}, {INT_MAX, "+35791394:07"},   {INT_MIN, "-35791394:08"},
  };
  for (const zone_case& c : cases) {
    SCOPED_TRACE(c.minutes);
    EXPECT_EQ(engine::format_zone(c.minutes), c.text);
    const std::optional<int> back = engine::parse_zone(c.text);
    if (c.minutes >= -(12 * 60 + 59) && c.minutes <= 14 * 60) EXPECT_EQ(back, c.minutes);
    else EXPECT_FALSE(back.has_value());
  }
}
