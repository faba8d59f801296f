// The report of a row the target refused: a repeated key is named, with its
// columns and the row's values, also when the dump left the key unnamed.
#include "app/qto_row_report.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ORA/ora_excep.h"
#include "UDB/udb_db.h"
#include "UDB/udb_idx.h"

namespace {

struct key_case {
  const char* what;
  udb_indexes keys;
  std::string error;
  std::string expected;
};

udb_indexes keys_of(std::initializer_list<udb_index> list) {
  udb_indexes keys;
  for (const udb_index& key : list) keys.push_back(key);
  return keys;
}

TEST(rejected_row, a_repeated_key_is_named_with_its_columns_and_values) {
  udb_record record;
  record.push_back(std::make_unique<udb_field>(u"ISBN", 20, ole_variant(u"978-7")));
  record.push_back(std::make_unique<udb_field>(u"TITLE", 20, ole_variant(u"Tea")));
  const std::string books = "ORA-00001: unique constraint (SCOTT.PK_BOOKS) violated";
  const key_case cases[] = {
      {"the dump's key name", keys_of({udb_index(u"PK_BOOKS", true, true, {u"ISBN"})}), books,
       "repeated key PK_BOOKS (ISBN) = '978-7': " + books},
      // A classic dump's PRIMARY KEY without a CONSTRAINT clause has no name
      // in the dump; the target's name comes from the error.
      {"an unnamed key", keys_of({udb_index(u"", true, true, {u"ISBN"})}), books,
       "repeated key PK_BOOKS (ISBN) = '978-7': " + books},
      {"the key the error names among several",
       keys_of({udb_index(u"PK_BOOKS", true, true, {u"ISBN"}), udb_index(u"UK_TITLE", true, false, {u"TITLE"})}),
       "ORA-00001: unique constraint (SCOTT.UK_TITLE) violated",
       "repeated key UK_TITLE (TITLE) = 'Tea': ORA-00001: unique constraint (SCOTT.UK_TITLE) violated"},
      {"a key the dump does not hold",
       keys_of({udb_index(u"PK_BOOKS", true, true, {u"ISBN"}), udb_index(u"UK_TITLE", true, false, {u"TITLE"})}),
       "ORA-00001: unique constraint (SCOTT.SYS_C0042) violated",
       "repeated key SYS_C0042: ORA-00001: unique constraint (SCOTT.SYS_C0042) violated"},
      {"an error naming no constraint", keys_of({}), "ORA-00001: unique constraint violated",
       "repeated key: ORA-00001: unique constraint violated"},
  };
  for (const key_case& c : cases) {
    const tk_exception report = qto_rejected_row(ora_exception(1, c.error), record, c.keys);
    EXPECT_EQ(std::string(report.what()), c.expected) << c.what;
    EXPECT_EQ(report.code, 0) << c.what << ": the fixed text of ORA-00001 would hide the key";
    EXPECT_EQ(report.level, tk_level::recoverable) << c.what;
  }
}

TEST(rejected_row, another_refusal_keeps_its_error) {
  udb_record record;
  const tk_exception report =
      qto_rejected_row(ora_exception(12899, std::string("ORA-12899: value too large")), record, {});
  EXPECT_EQ(std::string(report.what()), "ORA-12899: value too large");
  EXPECT_EQ(report.level, tk_level::recoverable);
}

}  // namespace
