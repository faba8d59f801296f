// The console program's command-line parser.
//
// An option table lists the options as {id, name} pairs in the order they
// are tried, ended by {0, ""}. An argument is the first option whose name
// it begins with (exact, case-sensitive comparison of the leading
// characters; no abbreviations), and the rest of the argument after the
// name is the option's value. The end entry's empty name matches any
// argument: such an argument is unrecognised (id -1) and is kept in a list
// of at most 20; a 21st is an internal error.
//
// ansi_cmd_line walks the program's narrow argv (the locale's text, UTF-8
// on a usual system) one argument at a time. It borrows argv and the option
// table, which must outlive it. One thread; the console's main.
// Internal errors (source "tk_cmdli"): 19 parse without a current argument,
// 52 a 21st unrecognised argument, 60 next() past the last argument.
#pragma once

#include <string>
#include <vector>

struct tk_cmd_option {
  int id;
  const char* name;
};

// The abstract parser: an argument is current while has_more() is true.
class TCmdLine {
 public:
  virtual ~TCmdLine() = default;
  // Moves to the next argument and parses it.
  virtual void next() = 0;
  virtual bool has_more() const = 0;
};

class ansi_cmd_line : public TCmdLine {
 public:
  static constexpr int max_unrecognised = 20;

  // Positions on argv[1] (argc - 1 arguments left) and parses it.
  // REQUIRES: options ends with an entry whose name is "".
  ansi_cmd_line(int argc, char** argv, const tk_cmd_option* options);

  void next() override;
  bool has_more() const override { return left_ > 0; }

  // The current argument's option id, -1 when it is unrecognised.
  int id() const { return id_; }
  // The text after the option's name.
  const std::string& value() const { return value_; }
  // The current argument as given.
  const char* argument() const { return argv_[position_]; }
  // The unrecognised arguments met so far, in order.
  const std::vector<std::string>& unrecognised() const { return unrecognised_; }

 private:
  void parse(const char* argument);

  const tk_cmd_option* options_;
  std::string value_;
  int id_ = -1;
  std::vector<std::string> unrecognised_;
  char** argv_;
  int position_ = 1;
  int left_;
};
