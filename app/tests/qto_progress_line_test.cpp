// A table's moving console line: what it says, when it is drawn, and that
// nothing is drawn off a terminal. The clock is the test's.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/qto_progress_line.h"

namespace {

struct fake_clock {
  double now = 100;
  qto_progress_line::clock get() {
    return [this] { return now; };
  }
};

const std::string head = "Converting table BIG";

TEST(qto_progress_line, the_text_drops_what_does_not_fit_last_part_first) {
  const struct {
    std::int64_t rows;
    double rate;
    int percent;
    std::size_t room;
    std::string text;
  } cases[] = {
      {52000, 9800.4, 41, 80, "52000 rows, 9800 rows/s, 41% of the dump read"},
      {1, 2.0, 0, 80, "1 row, 2 rows/s, 0% of the dump read"},
      {52000, -1, -1, 80, "52000 rows"},                                       // nothing known but the count
      {52000, 9800, 41, 45, "52000 rows, 9800 rows/s, 41% of the dump read"},  // exactly the room
      {52000, 9800, 41, 44, "52000 rows, 9800 rows/s"},                        // the share does not fit
      {52000, 9800, 41, 22, "52000 rows"},                                     // nor the rate
      {52000, 9800, 41, 9, ""},                                                // not even the count
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(qto_progress_line::text(c.rows, c.rate, c.percent, c.room), c.text);
  }
}

TEST(qto_progress_line, a_terminal_gets_a_drawing_after_half_a_second_then_four_a_second) {
  fake_clock clock;
  qto_progress_line line(true, clock.get(), 100);
  line.begin(head);
  EXPECT_FALSE(line.update(10, 1));  // a short table never flickers
  clock.now += 0.49;
  EXPECT_FALSE(line.update(100, 1));
  clock.now += 0.01;
  const auto first = line.update(1000, 5);  // 1000 rows in half a second
  ASSERT_TRUE(first);
  EXPECT_EQ(first->draw, "\rConverting table BIG: 1000 rows, 2000 rows/s, 5% of the dump read\x1b[K");
  EXPECT_EQ(first->undo, "\rConverting table BIG\x1b[K");
  // However fast the rows go, the next drawing waits a quarter second.
  for (int row = 1001; row < 5000; ++row) EXPECT_FALSE(line.update(row, 5));
  clock.now += 0.25;
  ASSERT_TRUE(line.update(5000, 9));
  // The table's line ends: nothing more until the next table begins.
  line.end();
  clock.now += 10;
  EXPECT_FALSE(line.update(6000, 10));
  line.begin("Converting table NEXT");
  clock.now += 0.5;
  const auto next = line.update(50, -1);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->draw, "\rConverting table NEXT: 50 rows, 100 rows/s\x1b[K");
}

// After a report ended the table's line, the rows show on a line of their
// own, which the undo clears whole; the rate still counts from the table's start.
TEST(qto_progress_line, after_a_report_the_drawing_goes_on_below_it_and_is_cleared_whole) {
  fake_clock clock;
  qto_progress_line line(true, clock.get(), 100);
  line.begin(head);
  clock.now += 1;
  ASSERT_TRUE(line.update(1000, 5));
  line.detach("Table BIG");
  EXPECT_TRUE(line.detached());
  clock.now += 1;
  const auto below = line.update(4000, 20);
  ASSERT_TRUE(below);
  EXPECT_EQ(below->draw, "\rTable BIG: 4000 rows, 2000 rows/s, 20% of the dump read\x1b[K");
  EXPECT_EQ(below->undo, "\r\x1b[K");
  line.begin("Converting table NEXT");  // the next table's line is its own again
  EXPECT_FALSE(line.detached());
}

TEST(qto_progress_line, nothing_is_drawn_off_a_terminal_or_past_its_width) {
  fake_clock clock;
  qto_progress_line pipe(false, clock.get(), 100);
  pipe.begin(head);
  clock.now += 60;
  EXPECT_FALSE(pipe.update(1000000, 50));

  // The drawing stops one column short of the width, so the terminal never wraps.
  qto_progress_line narrow(true, clock.get(), 40);
  narrow.begin(head);
  clock.now += 1;
  const auto drawn = narrow.update(41428, 24);
  ASSERT_TRUE(drawn);
  EXPECT_EQ(drawn->draw, "\rConverting table BIG: 41428 rows\x1b[K");

  // A name that fills the line alone (counted in characters, not bytes) gets no drawing.
  const std::string long_name = "Converting table " + std::string(22, 'X');  // 39 columns
  narrow.begin(long_name);
  clock.now += 1;
  EXPECT_FALSE(narrow.update(5, 1));
  const std::string accented = "Converting table CAF\xC3\x89";  // 21 columns in 22 bytes
  qto_progress_line exact(true, clock.get(), 33);
  exact.begin(accented);
  clock.now += 1;
  const auto fits = exact.update(7, -1);  // 21 + ": " + "7 rows" + the free column = 30
  ASSERT_TRUE(fits);
  EXPECT_EQ(fits->draw, "\r" + accented + ": 7 rows\x1b[K");
}

}  // namespace
