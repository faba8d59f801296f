// qto_progress_line: the moving end of a table's console line while its
// rows are converted ("Converting table BIG: 52000 rows, 9800 rows/s, 41%
// of the dump read"), on a terminal only. It decides what to draw and
// when; the caller writes it. The first drawing comes half a second into a
// table (a short table never flickers), then at most four a second however
// fast the rows go. Each drawing returns to the line's start ("\r") and
// clears what is left of the earlier one; its `undo` puts the line back as
// it was before any drawing, so that what follows (the table's outcome, a
// report) reads as if nothing had been drawn. A line that would not fit the
// terminal's width is shortened, and a table name that fills it alone gets
// no drawing. Nothing of it reaches a pipe, a file or the log.
//
// The clock and the terminal answer are given, so tests need no timing.
// One thread: the run's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class qto_progress_line {
 public:
  // Seconds on a clock that never goes back.
  using clock = std::function<double()>;

  struct drawing {
    std::string draw;  // to write now
    std::string undo;  // to write before anything else goes to the line
  };

  // `terminal`: standard output is a terminal (else nothing is ever drawn);
  // `columns`: its width.
  qto_progress_line(bool terminal, clock now, std::size_t columns);

  // A table's line begins; `head` is what it shows so far ("Converting
  // table BIG").
  void begin(const std::string& head);
  // `rows` handled so far and the share of the dump read (0..100, or -1
  // when unknown): what to draw, when a drawing is due.
  std::optional<drawing> update(std::int64_t rows, int dump_percent);
  // The table's line ends: no drawing until the next begin.
  void end();
  // A report has ended the table's line: the drawing goes on, on the
  // line below the report, headed `head` ("Table BIG"), and its undo
  // clears that line whole.
  void detach(const std::string& head);
  bool active() const { return active_; }
  bool detached() const { return detached_; }

  // "52000 rows, 9800 rows/s, 41% of the dump read"; each part after the
  // first left out when `room` (columns) is too small for it, and nothing
  // when even the count does not fit.
  static std::string text(std::int64_t rows, double rows_per_second, int dump_percent, std::size_t room);

 private:
  bool terminal_;
  clock now_;
  std::size_t columns_;
  std::string head_;
  std::size_t head_columns_ = 0;
  bool active_ = false;
  bool detached_ = false;
  double started_ = 0;
  double next_due_ = 0;
};

// Whether standard output is a terminal, and its width (80 when unknown).
bool qto_stdout_is_terminal();
std::size_t qto_terminal_columns();
