// End-to-end cases written as text (app/agent/tests/cases/*.cases), so that
// a new case needs no C++. A case generates a dump, may patch its bytes,
// converts it with qrtoagent into an embedded database file and checks the
// exit status, the streams and rows read back from the target.
//
// A file holds cases one after the other; '#' starts a comment line.
//
//   case <name>                 starts a case (letters, digits, '_')
//   dumpgen <option>...         the generator's options (--out is added)
//   patch <where> <bytes>       writes bytes over the dump
//   cut <where>                 the dump ends there
//   agent <option>...           more qrtoagent options (after --src, --dest
//                               and --user=scott)
//   status <n>                  the exit status
//   out <text>                  standard output holds the text
//   err <text>                  standard error holds the text
//   err_is <text>               standard error is exactly the text
//   rows <sql>                  the target answers the query with the rows
//   <field>|<field>...          that follow, one per line, up to
//   end                         this line ("\N" is NULL)
//
// <where> is a byte offset, "text" (where the text first occurs), or
// *"text" (everywhere it occurs); +<n> moves n bytes on, -<n> back. <bytes> and <text>
// are "quoted" with the escapes \n \t \" \\ and \xNN; bytes may also be hex
// pairs (0a ff ...).
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace e2e {

struct text_case {
  struct patch {
    std::string find;  // empty: at `offset`
    bool every = false;
    long long offset = 0;  // from the start, or from where `find` begins
    std::string bytes;
    bool cut = false;  // the dump ends there; `bytes` unused
  };
  struct rows {
    std::string sql;
    std::vector<std::vector<std::string>> expected;
  };
  std::string name, origin;  // origin: file and line, for messages
  std::vector<std::string> dumpgen, agent;
  std::vector<patch> patches;
  int status = 0;
  std::vector<std::string> out_has, err_has;
  bool err_exact = false;
  std::string err_is;
  std::vector<rows> queries;
  std::string unreadable;  // why the case files could not be read (no other field set)
};

// A case is shown by where it is written.
void PrintTo(const text_case& c, std::ostream* os);

// The cases of every *.cases file of `folder`, in file-name order. A line
// that cannot be read throws std::runtime_error naming the file and line.
std::vector<text_case> read_cases(const std::string& folder);

// The dump's bytes with the case's patches applied in order; a place that
// is not found or lies outside the dump throws std::runtime_error.
std::string patched(std::string bytes, const std::vector<text_case::patch>& patches);

}  // namespace e2e
