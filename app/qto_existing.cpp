// The run's dealings with a target table that exists already: a table
// skipped in skip mode is weighed against the dump (its rows counted in
// both), and a table the rows are added to is checked for the dump's
// columns under the names the writer gives them.
#include <fmt/format.h>

#include "KXR/kexo_row_errors.h"
#include "ORA/ora_db.h"
#include "ORA/ora_vali.h"
#include "TK/tk_errh.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_conv.h"

quarto_convertor::table_outcome quarto_convertor::skip_existing(const std::u16string& name,
                                                                const std::u16string& target_name,
                                                                udb_recordset& dump_table) {
  if (only_definitions) {
    end_table(name, "skipped: it exists in the target");
    return table_outcome::skipped;
  }
  // Skip mode leaves the table as it is; whether it holds the dump's rows
  // (an earlier run may have stopped half-way) is told by counting both.
  const std::int64_t held = dynamic_cast<ora_database&>(*database).engine().get_records_cnt(target_name, false);
  records_total = dump_table.record_count;
  bool whole = true;
  const std::int64_t dump_rows = count_dump_rows(dump_table, whole);
  const std::string at_least = whole ? "" : "at least ";
  if (held >= dump_rows) {
    end_table(name, fmt::format("skipped: it exists in the target, holding {} rows; the dump holds {}{}", held,
                                at_least, dump_rows));
    return table_outcome::skipped;
  }
  ++summary_.tables_short;
  error_handler& handler = error_handler::instance();
  handler.set_context(name);
  handler.handle(tk_exception(fmt::format("the table exists in the target and is left as it is (skip mode), but "
                                          "it holds {} rows and the dump {}{}: {}{} of the dump's rows are not in "
                                          "it",
                                          held, at_least, dump_rows, at_least, dump_rows - held),
                              tk_level::recoverable),
                 false);
  end_table(name, fmt::format("skipped: it exists in the target, holding {} of the dump's {}{} rows", held, at_least,
                              dump_rows));
  return table_outcome::skipped;
}

std::int64_t quarto_convertor::count_dump_rows(udb_recordset& source, bool& whole) {
  std::int64_t rows = 0;
  source.reset();
  while (!source.is_eof()) {
    check_stop();
    try {
      if (!source.get_item()) break;
    } catch (const kexo_row_end& e) {
      // The rest of the table cannot be read: what was counted is a floor.
      tk_trace(3, "Counting the rows of the dump's table ended early: {}", e.what());
      whole = false;
      break;
    } catch (const tk_exception& e) {
      tk_trace(2, "A row the dump holds that cannot be decoded: {}", e.what());  // still one of its rows
    }
    source.next();
    ++rows;
    ++records_done;
  }
  return rows;
}

std::string quarto_convertor::report_columns_left_out(const std::u16string& name, const udb_recordset& dump_table,
                                                      const udb_recordset& target) {
  // Rows appended to a table that lacks some of the dump's columns arrive
  // without those values: said once per column, and counted. A column is
  // looked for under the name the writer gives it (R&D as R_D), as a
  // table an earlier run created holds it and as the rows are stored.
  if (target.schema.empty()) return {};
  error_handler& handler = error_handler::instance();
  ora_fn_validator stored_names(dump_table.schema);
  std::u16string renamed;
  for (const auto& column : dump_table.schema) {
    if (!column) continue;
    const std::u16string stored = stored_names.take_name(column->name);
    if (target.schema.find_field(stored)) {
      if (stored != column->name) renamed += (renamed.empty() ? u"" : u", ") + column->name + u" as " + stored;
      continue;
    }
    handler.set_context(name);
    handler.handle(tk_exception(u"column " + column->name + u" is not in the existing table: its values are not stored",
                                tk_level::recoverable),
                   false);
  }
  return renamed.empty() ? std::string() : tk_ucs2_to_utf8(u"column " + renamed + u"; ");
}
