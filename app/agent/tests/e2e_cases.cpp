/*
 * Turns case files into text_case values and applies their byte patches to a dump held in memory.
 * Each line gets its own line_reader, whose cursor moves forward as the key and then its arguments
 * are taken; the key decides which field of the latest case is filled. The lines after a rows line
 * are taken as expected rows until end closes them. Input that cannot be read raises
 * std::runtime_error, and patched does the same for a place outside the dump.
 */
#include "app/agent/tests/e2e_cases.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace e2e {
namespace {

// One line of a case file, read word by word.
class line_reader {
 public:
  line_reader(std::string text, std::string origin) : text_(std::move(text)), origin_(std::move(origin)) {}

  bool at_end() {
    skip_blanks();
    return at_ >= text_.size();
  }
  // Marked noreturn so that number() may end in a call to it without returning a value.
  [[noreturn]] void fail(const std::string& why) const { throw std::runtime_error(origin_ + ": " + why); }

  std::string word() {
    skip_blanks();
    const std::size_t start = at_;
    while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    if (start == at_) fail("a word is missing");
    return text_.substr(start, at_ - start);
  }
  std::string rest() {
    skip_blanks();
    std::string r = text_.substr(at_);
    at_ = text_.size();
    return r;
  }
  // Only looks: blanks are passed over but the character stays, so callers can choose a form
  // before they consume anything.
  bool next_is(char c) {
    skip_blanks();
    return at_ < text_.size() && text_[at_] == c;
  }
  void take(char c) {
    if (!next_is(c)) fail(std::string("'") + c + "' expected");
    ++at_;
  }
  // "..." with \n \t \" \\ \xNN.
  std::string quoted() {
    take('"');
    std::string out;
    while (at_ < text_.size() && text_[at_] != '"') {
      char c = text_[at_++];
      if (c == '\\') {
        // A backslash as the last character leaves the loop, and the take below then reports the
        // missing closing quote.
        if (at_ >= text_.size()) break;
        const char e = text_[at_++];
        if (e == 'n') c = '\n';
        else if (e == 't') c = '\t';
        else if (e == 'x') c = static_cast<char>(hex_byte());
        else c = e;
      }
      out += c;
    }
    take('"');
    return out;
  }
  // A quoted text or hex pairs up to the end of the line.
  std::string bytes() {
    if (next_is('"')) return quoted();
    std::string out;
    while (!at_end()) {
      const std::string pair = word();
      if (pair.size() != 2) fail("hex pairs expected, found " + pair);
      // word() has moved past the pair, so the cursor steps back two characters to let hex_byte()
      // check and convert the same digits: "0a ff" gives the two bytes 10 and 255.
      at_ -= 2;
      out += static_cast<char>(hex_byte());
    }
    return out;
  }
  long long number() {
    const std::string w = word();
    try {
      std::size_t used = 0;
      const long long n = std::stoll(w, &used);
      // The whole word must be the number: for "12ab" stoll stops after 2 of 4 characters, which
      // is refused. A value too large for long long throws, is caught, and ends in the same
      // message.
      if (used == w.size()) return n;
    } catch (const std::exception&) {
    }
    fail("a number expected, found " + w);
  }

 private:
  void skip_blanks() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
  }
  int hex_byte() {
    if (at_ + 2 > text_.size()) fail("two hex digits expected");
    const std::string digits = text_.substr(at_, 2);
    // Both characters are checked first because stoi by itself would accept a sign or a leading
    // blank, such as "+7".
    if (!std::isxdigit(static_cast<unsigned char>(digits[0])) || !std::isxdigit(static_cast<unsigned char>(digits[1])))
      fail("two hex digits expected, found " + digits);
    at_ += 2;
    return std::stoi(digits, nullptr, 16);
  }

  std::string text_, origin_;
  std::size_t at_ = 0;
};

// Splits at blanks only and knows no quotes, so a single option cannot contain a blank.
std::vector<std::string> words(line_reader& line) {
  std::vector<std::string> list;
  while (!line.at_end()) list.push_back(line.word());
  return list;
}

// Reads the <where> part and leaves the cursor on what follows. The sign after a text is taken
// separately from its number, so "abc" -1 gives find "abc" and offset -1.
text_case::patch place(line_reader& line) {
  text_case::patch p;
  if (line.next_is('*')) {
    line.take('*');
    p.every = true;
  }
  if (line.next_is('"')) {
    p.find = line.quoted();
    // An empty find means an absolute offset to patched(), so an empty quoted text must not get
    // through.
    if (p.find.empty()) line.fail("an empty text cannot be found");
    if (line.next_is('+')) {
      line.take('+');
      p.offset = line.number();
    } else if (line.next_is('-')) {
      line.take('-');
      p.offset = -line.number();
    }
  } else {
    if (p.every) line.fail("'*' needs a text");
    p.offset = line.number();
  }
  return p;
}

// Empty fields are kept: "a||b" gives three fields and "a|" gives two. There is no escape for the
// bar, so an expected field cannot contain one.
std::vector<std::string> fields_of(const std::string& text) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (std::size_t bar; (bar = text.find('|', start)) != std::string::npos; start = bar + 1)
    fields.push_back(text.substr(start, bar - start));
  fields.push_back(text.substr(start));
  return fields;
}

void read_file_cases(const std::filesystem::path& path, std::vector<text_case>& cases) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::string text;
  int number = 0;
  // Points into the queries of the latest case. It stays valid because no case or query is added
  // until end resets it.
  text_case::rows* open_rows = nullptr;
  while (std::getline(in, text)) {
    ++number;
    line_reader line(text, path.filename().string() + ":" + std::to_string(number));
    // This comes before the test for open rows, so blank lines and '#' lines between expected rows
    // are skipped too; a row cannot start with '#'.
    if (line.at_end() || line.next_is('#')) continue;
    if (open_rows) {
      std::string row = line.rest();
      if (row == "end") {
        open_rows = nullptr;
        continue;
      }
      open_rows->expected.push_back(fields_of(row));
      continue;
    }
    const std::string key = line.word();
    if (key == "case") {
      text_case c;
      c.name = line.word();
      c.origin = path.filename().string() + ":" + std::to_string(number);
      if (!std::all_of(c.name.begin(), c.name.end(),
                       [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)) || ch == '_'; }))
        line.fail("a case name holds letters, digits and '_' only");
      cases.push_back(std::move(c));
      continue;
    }
    if (cases.empty()) line.fail("'case' expected first");
    text_case& c = cases.back();
    if (key == "dumpgen") {
      // A repeated dumpgen or agent line replaces the earlier list, whereas patch, cut, out, err
      // and rows lines add to theirs.
      c.dumpgen = words(line);
    } else if (key == "agent") {
      c.agent = words(line);
    } else if (key == "patch") {
      text_case::patch p = place(line);
      p.bytes = line.bytes();
      c.patches.push_back(p);
    } else if (key == "cut") {
      text_case::patch p = place(line);
      if (p.every) line.fail("a dump ends once");
      p.cut = true;
      c.patches.push_back(p);
    } else if (key == "status") {
      c.status = static_cast<int>(line.number());
    } else if (key == "out") {
      c.out_has.push_back(line.quoted());
    } else if (key == "err") {
      c.err_has.push_back(line.quoted());
    } else if (key == "err_is") {
      // The flag keeps a demand for an empty standard error apart from a case that makes no such
      // demand.
      c.err_exact = true;
      c.err_is = line.quoted();
    } else if (key == "rows") {
      c.queries.push_back({line.quoted(), {}});
      open_rows = &c.queries.back();
    } else {
      line.fail("unknown line: " + key);
    }
    if (!line.at_end()) line.fail("more than the line needs: " + line.rest());
  }
  if (open_rows) throw std::runtime_error(path.filename().string() + ": 'end' missing after the rows");
}

// An offset equal to the size is allowed, as a cut there keeps the whole dump. The sign is tested
// before the cast, which would turn a negative offset into a huge one.
std::size_t checked(long long at, std::size_t size) {
  if (at < 0 || static_cast<unsigned long long>(at) > size)
    throw std::runtime_error("byte " + std::to_string(at) + " is outside the dump (" + std::to_string(size) +
                             " bytes)");
  return static_cast<std::size_t>(at);
}

// Overwrites and never inserts, so the dump keeps its length and later offsets stay true. The
// caller passes a place already checked against the size.
void write_at(std::string& bytes, std::size_t at, const std::string& patch) {
  if (at + patch.size() > bytes.size())
    throw std::runtime_error("a patch at byte " + std::to_string(at) + " runs past the dump's end");
  bytes.replace(at, patch.size(), patch);
}

}  // namespace

void PrintTo(const text_case& c, std::ostream* os) { *os << (c.origin.empty() ? c.name : c.origin); }

std::vector<text_case> read_cases(const std::string& folder) {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".cases") files.push_back(entry.path());
  // The directory iterator gives no fixed order; sorting keeps the order of the cases the same
  // from run to run.
  std::sort(files.begin(), files.end());
  std::vector<text_case> cases;
  for (const auto& file : files) read_file_cases(file, cases);
  return cases;
}

std::string patched(std::string bytes, const std::vector<text_case::patch>& patches) {
  for (const auto& p : patches) {
    std::vector<std::size_t> places;
    if (p.find.empty()) {
      places.push_back(checked(p.offset, bytes.size()));
    } else {
      // Moves on by the length of the text, so matches do not overlap: "aa" in "aaaa" is found at
      // 0 and 2.
      for (std::size_t at = 0; (at = bytes.find(p.find, at)) != std::string::npos; at += p.find.size()) {
        places.push_back(checked(static_cast<long long>(at) + p.offset, bytes.size()));
        if (!p.every) break;
      }
      if (places.empty()) throw std::runtime_error("the dump does not hold the text to patch");
    }
    // Writing starts only after all places are known, so bytes written by this patch cannot create
    // or hide a match of its own. The next patch does search the changed bytes.
    for (std::size_t at : places) {
      if (p.cut) bytes.resize(at);
      else write_at(bytes, at, p.bytes);
    }
  }
  return bytes;
}

}  // namespace e2e
