// The text lines of a classic dump: CREATE TABLE, INSERT INTO, CREATE
// INDEX, ALTER TABLE (keys) and the binary MODIFY DEFAULT clause, each
// ended by its line feed, as the classic scan finds them at line starts.
#pragma once

#include <string>
#include <vector>

#include "test/dumpgen/charsets.h"
#include "test/dumpgen/classic_version.h"
#include "test/dumpgen/model.h"

namespace dumpgen {

std::string quoted(const std::string& name);
std::string quoted_list(const std::vector<std::string>& names);

std::string table_line(const table_def& t);  // TABLE "T" (closes the previous table)
std::string create_table_line(const table_def& t, const classic_version& v);
std::string insert_line(const table_def& t, const std::vector<const column_def*>& cols);
std::string create_index_line(const table_def& t, const index_def& i);
std::string primary_key_lines(const table_def& t);
std::string unique_key_lines(const table_def& t);
std::string foreign_key_lines(const table_def& t);
// ALTER TABLE "T" MODIFY DEFAULT, a line feed, a 2-byte little-endian
// length and the statement that gives column `c` its default, then a line feed.
std::string modify_default_clause(const table_def& t, const column_def& c, const oracle_charset& cs);

}  // namespace dumpgen
