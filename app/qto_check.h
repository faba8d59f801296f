// The statement that creates a Data Pump table's CHECK constraint, in the
// form a classic export writes one: ALTER TABLE "T" ADD CONSTRAINT "N"
// CHECK (condition). The condition comes from the dump: it is taken only
// when it is one closed expression (every quoted text and name closed, its
// parentheses balanced and never closing one it did not open, no statement
// end or comment outside a quoted text), so that it can neither end the
// CHECK clause nor the statement; a name holding a double quote or a NUL
// cannot be quoted and is refused too. Pure functions; any thread.
#pragma once

#include <string>

#include "UDB/udb_idx.h"

struct qto_check_statement {
  std::u16string text;  // the statement, empty when refused
  std::string refused;  // why it cannot be run safely; empty when it can
};

qto_check_statement qto_check_constraint_statement(const std::u16string& table, const udb_check& check);

// Why `condition` is not one closed expression; empty when it is.
std::string qto_open_condition(std::u16string_view condition);
