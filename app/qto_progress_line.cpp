/*
 * Works out when a table's progress text is due and builds the strings that draw and undo it.
 * begin sets the head and the time base; detach swaps the head but keeps that base, so the rate
 * still covers the whole table. Once active_ is false, through end or a head too wide, only begin
 * can set it again.
 */
#include "app/qto_progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>
#include <utility>

namespace {

constexpr double first_after = 0.5;  // seconds into a table
constexpr double every = 0.25;       // seconds between drawings

// Columns a UTF-8 text takes, one per character.
std::size_t columns_of(const std::string& text) {
  std::size_t count = 0;
  // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte letter counts once.
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

const char* const clear_to_end = "\x1b[K";

}  // namespace

qto_progress_line::qto_progress_line(bool terminal, clock now, std::size_t columns)
    : terminal_(terminal), now_(std::move(now)), columns_(columns) {}

void qto_progress_line::begin(const std::string& head) {
  head_ = head;
  head_columns_ = columns_of(head);
  detached_ = false;
  // A head that fills the line alone would wrap, and "\r" would not reach its start.
  active_ = terminal_ && head_columns_ + 2 < columns_;
  if (!active_) return;
  started_ = now_();
  next_due_ = started_ + first_after;
}

std::optional<qto_progress_line::drawing> qto_progress_line::update(std::int64_t rows, int dump_percent) {
  // Being active also means head_columns_ + 2 < columns_, so the unsigned room below cannot wrap:
  // 80 columns and a 20-column head leave 57.
  if (!active_) return std::nullopt;
  const double now = now_();
  if (now < next_due_) return std::nullopt;
  // Counted from now, so a late call causes no burst of drawings.
  next_due_ = now + every;
  const double elapsed = now - started_;
  const double rate = elapsed > 0 ? static_cast<double>(rows) / elapsed : -1;
  // The last column stays free: a terminal that wraps at it would start a new line.
  const std::string tail = text(rows, rate, dump_percent, columns_ - 1 - head_columns_ - 2);
  if (tail.empty()) return std::nullopt;
  return drawing{"\r" + head_ + ": " + tail + clear_to_end,
                 detached_ ? std::string("\r") + clear_to_end : "\r" + head_ + clear_to_end};
}

void qto_progress_line::end() { active_ = false; }

void qto_progress_line::detach(const std::string& head) {
  if (!active_) return;
  head_ = head;
  head_columns_ = columns_of(head);
  detached_ = true;
  active_ = head_columns_ + 2 < columns_;
}

std::string qto_progress_line::text(std::int64_t rows, double rows_per_second, int dump_percent, std::size_t room) {
  std::string shown = std::to_string(rows) + (rows == 1 ? " row" : " rows");
  if (shown.size() > room) return {};
  std::string part;
  if (rows_per_second >= 0) part = ", " + std::to_string(std::llround(rows_per_second)) + " rows/s";
  // Parts are ASCII, so bytes equal columns: "52000 rows, 9800 rows/s" takes 23, and a room of 25
  // then drops the percentage.
  if (shown.size() + part.size() <= room) shown += part;
  part.clear();
  if (dump_percent >= 0) part = ", " + std::to_string(dump_percent) + "% of the dump read";
  if (shown.size() + part.size() <= room) shown += part;
  return shown;
}

bool qto_stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

std::size_t qto_terminal_columns() {
  winsize size{};
  // The call can succeed yet report zero columns, which also falls back to 80.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}
