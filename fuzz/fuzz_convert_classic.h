// fuzz_convert's classic dumps changed in known places: an input that starts
// with "CLFX" names one of two classic dumps the generator writes at start-up
// (the types preset: national text, every type word and two INSERT
// blocks; the sample preset with an object-typed column and a nested
// table with its storage table) and byte changes to it (3-byte offset,
// 1-byte mask, repeated). The undamaged dump's run is the measure: it must
// report what it always reports, and a changed dump whose run reports
// nothing (exit 0) must bring every table as the undamaged run did: its
// rows, and its columns as the target's catalog describes them (type,
// sizes, NOT NULL, default). A table made of a damaged line or a type read
// as a shorter one is a finding. Values are not compared: a changed byte
// inside a text can be text still, which no reader can tell.
//
// Included by fuzz_convert.cpp alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "test/dumpgen/options.h"

namespace fuzz_classic {

constexpr char tag[] = {'C', 'L', 'F', 'X'};
constexpr int base_count = 2;

// The generator's options of base dump `which`.
inline dumpgen::options base_options(int which, const std::string& out) {
  dumpgen::options o;
  o.format = "classic";
  o.version = "10";
  o.out = out;
  if (which == 0) {
    o.preset = "types";  // in WE8MSWIN1252, where any byte is text: only the structure tells damage
    o.rows = 4;
  } else {
    o.preset = "sample";
    o.object_columns = true;
    o.nested_storage = true;
  }
  return o;
}

// How many reports the undamaged run of base `which` makes: none for the
// types, the two columns of user-defined types left out for the sample.
constexpr long long base_reports(int which) { return which == 0 ? 0 : 2; }

// Every table of the target but `own_table` and the engine's, as text: its
// name and its columns as the catalog describes them (type, sizes, NOT
// NULL, default).
inline std::string target_content(const std::filesystem::path& database, const std::string& own_table) {
  std::string content;
  sqlite3* db = nullptr;
  auto rows_of = [&](const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(statement); ++i) {
          const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, i));
          const int size = sqlite3_column_bytes(statement, i);
          content += sqlite3_column_type(statement, i) == SQLITE_NULL ? std::string("~")
                                                                      : std::string(bytes ? bytes : "", size);
          content += '|';
        }
        content += '\n';
      }
    }
    sqlite3_finalize(statement);
  };
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    std::vector<std::string> names;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &statement,
                           nullptr) == SQLITE_OK)
      while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    for (const std::string& name : names) {
      if (name == own_table || name.starts_with("_tessaly_") || name.starts_with("sqlite_")) continue;
      std::string literal = "'";
      for (char c : name) literal += c == '\'' ? std::string("''") : std::string(1, c);
      literal += "'";
      content += "table " + name + "\n";
      rows_of(
          "SELECT column_name, data_type, data_length, data_precision, data_scale, nullable, data_default "
          "FROM _tessaly_columns WHERE table_name = " +
          literal + " ORDER BY column_id");
    }
  }
  sqlite3_close(db);
  return content;
}

}  // namespace fuzz_classic
