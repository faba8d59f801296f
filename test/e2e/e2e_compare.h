// A converted embedded database against the manifest of the dump it came
// from, cell by cell. The names a conversion gave tables and columns that
// could not keep the dump's are taken from its console report.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "test/e2e/e2e_manifest.h"

namespace e2e {

// Renames as the console reported them.
struct renames {
  std::map<std::string, std::string> tables;                           // dump table -> target table
  std::map<std::pair<std::string, std::string>, std::string> columns;  // (target table, column) -> target column
};
renames read_renames(const std::string& console);

// A table or column whose cells differ; column "*" speaks of the whole table.
struct difference {
  std::string table, column, detail;
};

// Every difference between the database file and the manifest's tables.
std::vector<difference> compare_database(const std::string& db_path, const std::vector<manifest_table>& tables,
                                         const renames& names);

}  // namespace e2e
