#pragma once
// sql_lint: holds SQL statements, as a run sends them to the target, to
// Oracle's documented limits and grammar, one statement after another:
// what a CREATE TABLE declared is remembered, so that a later key, index or
// INSERT is checked against the column's type. Reads only the statements'
// text; knows nothing of the writer. For tests.

#include <cstddef>
#include <string>
#include <vector>

namespace sql_lint {

enum class rule {
  literal_too_long,        // a text literal of more than 4000 bytes (ORA-01704)
  identifier_too_long,     // more than 30 bytes (128 from 12.2 on) (ORA-00972)
  size_out_of_range,       // a length, precision or scale Oracle refuses (ORA-00910, ORA-01727 ...)
  default_after_not_null,  // DEFAULT after NOT NULL in a column clause (ORA-00907)
  key_on_lob,              // a key or index over a LOB, LONG or object column (ORA-02329, ORA-00997)
  value_form,              // a value of a form the column's type does not take (ORA-00932, ORA-01722)
  date_out_of_range,       // a date Oracle's calendar does not hold (ORA-01841, ORA-01847 ...)
  terminator,              // a ';' after a statement that is not PL/SQL (ORA-00911)
};

// The rule's name as findings spell it ("literal_too_long" ...).
const char* name_of(rule r);

struct finding {
  std::size_t statement = 0;  // position in the checked sequence
  rule what = rule::literal_too_long;
  std::string detail;
};

struct limits {
  std::size_t identifier_bytes = 30;  // 128 for a target of 12.2 or later
};

// Checks every statement (UTF-8) in order.
class checker {
 public:
  explicit checker(limits given = {}) : limits_(given) {}
  // The findings of one more statement.
  std::vector<finding> check(const std::string& statement);
  // All of a sequence, statements numbered from 0.
  std::vector<finding> check_all(const std::vector<std::string>& statements);

  struct column {
    std::string name;
    std::string type;  // upper-case first word(s): NUMBER, LONG RAW, SDO_GEOMETRY ...
  };
  struct table {
    std::string name;
    std::vector<column> columns;
  };

 private:
  limits limits_;
  std::size_t next_ = 0;
  std::vector<table> tables_;
};

// "rule: detail (statement n): <the statement's first 200 bytes>" per finding.
std::string describe(const std::vector<finding>& findings, const std::vector<std::string>& statements);

}  // namespace sql_lint
