// Fuzz target over the whole conversion the console program runs: the input
// is written to a dump file and converted, every table and the dump's SQL
// statements, into a database file of the embedded engine (linked in) that
// already holds a table of its own, IMPORTANT with two rows. Reported losses
// are expected; a crash, a sanitizer report, a leak, a hang or an internal
// error is a bug, and so is any run that changes IMPORTANT when the dump's
// structure names no table of that name (row data, a damaged line or a
// statement must never reach it), and a row the reader found but could not
// read without a report.
//
// Data Pump dumps changed in known places: an input that starts with "DPFX"
// names one of three Data Pump dumps the generator writes at start-up (the
// schemas preset, whose notes hold descriptions of IMPORTANT; the types
// preset with the export job's master table; the structure preset in 4 KB
// blocks, with an ordinary user's job its header does not name and disabled
// keys broken by their rows) and byte changes to it (3-byte offset, 1-byte
// mask, repeated; mask 0 cuts the dump where the 4 KB block of the offset
// starts). The undamaged dump's run is the measure: it must report exactly what it always reports, and a changed
// dump whose run reports nothing must bring every table's rows, their
// declarations (defaults, keys and their state) and, when only descriptions
// changed, their values as the undamaged one did; anything else without a
// message is a finding.
// Classic dumps are changed the same way after "CLFX", where a run that
// reports nothing must bring every table, row count and column as the
// undamaged one did (fuzz_convert_classic.h).
//
// Two things differ from qrtoagent, because its rules end the process
// (port::exit_now) where a fuzzer must go on to the next input: a dump the
// reader refuses is recognised before the run (the console reports it and
// exits), and the front end answers with the wizard's rules, so that a
// level-1 error ends the run, not the process. An internal error still ends
// the process, and the front end turns it into a crash report first.
#include <unistd.h>

#include <strings.h>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sqlite3.h>

#include "ORA/ora_engi.h"
#include "TK/tk_errh.h"
#include "TK/tk_excep.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "app/qto_conv.h"
#include "fuzz/fuzz_convert_classic.h"
#include "port/oci/oci_linked.h"
#include "port/oci/oci_loader.h"
#include "test/dumpgen/generate.h"
#include "test/dumpgen/options.h"

namespace {

namespace fs = std::filesystem;

// Goes on after every reported error; an internal error is a finding.
class fuzz_front_end : public tk_front_end {
 public:
  tk_front_rules rules() const override { return tk_front_rules::wizard; }
  void write_log(const std::string&) override {}
  void write_log(const std::u16string&) override {}
  void error(const std::string&) override {}
  tk_continue_answer ask_continue(const std::string&) override { return {}; }
  void internal_error(const std::string& message) override {
    tk_console_write_internal_error(message);
    std::abort();
  }
  void add_error(const std::string&) override {}
  void display_help(int) override {}
  void start_timer(int) override {}
};

// What the console's entry builds once per process, and a private folder for
// the dump and the database of each input.
// The table every target holds before a run, and its rows as "K|V".
const char* const own_table = "IMPORTANT";
const std::vector<std::string> own_rows{"1|kept", "2|also kept"};

struct process_objects {
  tk_logger logger{nullptr, false, 3, false};
  error_handler handler{ora_error_texts_count, ora_error_texts};
  fuzz_front_end front_end;
  fs::path folder = make_folder();
  fs::path template_database = folder / "template.db";

  process_objects() {
    port::install_oci(port::oci_linked_functions(), "embedded engine (linked)", true);
    make_template();
  }

  // A database that holds IMPORTANT, made once; each run starts from a copy.
  void make_template() {
    ora_engine engine;
    auto target = engine.open_db(u"", u"scott", u"", u"", tk_utf8_to_ucs2(template_database.string()));
    if (!target) std::abort();
    target->query(u"CREATE TABLE \"IMPORTANT\" (\"K\" NUMBER, \"V\" VARCHAR2(20))");
    target->query(u"INSERT INTO \"IMPORTANT\" (\"K\", \"V\") VALUES (1, 'kept')");
    target->query(u"INSERT INTO \"IMPORTANT\" (\"K\", \"V\") VALUES (2, 'also kept')");
  }
  ~process_objects() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // In memory where the system offers it: the engine syncs every commit, and
  // a disk's sync would set the pace of the fuzzer.
  static fs::path make_folder() {
    std::error_code ignored;
    const fs::path base = fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path();
    std::string pattern = (base / "tessaly-fuzz-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }
};

void write_file(const fs::path& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  if (!out) std::abort();
}

// The console reports a refused dump and ends; nothing to convert then.
bool reader_accepts(quarto_convertor& convertor) {
  try {
    return convertor.opener.reader.open(convertor.source) != nullptr;
  } catch (const tk_exception& e) {
    if (e.level == tk_level::internal) std::abort();
    return false;
  } catch (const tk_final_exception&) {
    return false;  // a level-1 report the user answered: the operation ends
  }
}

// IMPORTANT's rows as "K|V", in key order; none when the table is gone.
std::vector<std::string> own_table_rows(const fs::path& database) {
  std::vector<std::string> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = std::string("SELECT \"K\", \"V\" FROM \"") + own_table + "\" ORDER BY 1";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        auto text = [&](int column) {
          const unsigned char* value = sqlite3_column_text(statement, column);
          return value ? std::string(reinterpret_cast<const char*>(value)) : std::string("NULL");
        };
        rows.push_back(text(0) + "|" + text(1));
      }
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return rows;
}

// The dump's structure names a table IMPORTANT (in any case): the run may
// then replace it, as the user's mode asks.
bool dump_names_own_table(quarto_convertor& convertor) {
  kexo_file* dump = convertor.opener.source();
  if (!dump) return false;
  for (const std::u16string& name : dump->get_tables())
    if (tk_ucs2_to_utf8(name).size() == std::strlen(own_table) &&
        strcasecmp(tk_ucs2_to_utf8(name).c_str(), own_table) == 0)
      return true;
  return false;
}

// What a run brought: the rows of each table it made and a digest of their
// values, the tables' declarations (columns, defaults, keys and their
// state), and its reports.
struct run_result {
  std::map<std::string, long long> rows;
  std::map<std::string, std::uint64_t> values;
  std::string declared;
  long long reports = 0;
  std::string content;  // every table's columns as the catalog describes them (fuzz_convert_classic.h)
  bool operator==(const run_result&) const = default;
};

// Every row of a query's answer as text, through one 64-bit digest.
std::uint64_t digest_of(sqlite3* db, const std::string& sql) {
  std::uint64_t h = 1469598103934665603ULL;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
    while (sqlite3_step(statement) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(statement); ++i) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, i));
        const std::string cell = text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(statement, i)))
                                      : std::string("\x01NULL");
        for (char c : cell + '\x1F') h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
      }
    }
  }
  sqlite3_finalize(statement);
  return h;
}

// The rows of every table of the target but IMPORTANT and the engine's own.
std::map<std::string, long long> table_rows(const fs::path& database, std::map<std::string, std::uint64_t>* values,
                                            std::string* declared) {
  std::map<std::string, long long> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(database.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    std::vector<std::string> names;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table'", -1, &statement, nullptr) ==
        SQLITE_OK)
      while (sqlite3_step(statement) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    sqlite3_finalize(statement);
    for (const std::string& name : names) {
      if (name == own_table || name.starts_with("_tessaly_") || name.starts_with("sqlite_")) continue;
      std::string quoted = "\"";
      for (char c : name) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
      quoted += "\"";
      statement = nullptr;
      if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + quoted).c_str(), -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW)
        rows[name] = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
      (*values)[name] = digest_of(db, "SELECT * FROM " + quoted + " ORDER BY rowid");
    }
    *declared = std::to_string(digest_of(db,
                                         "SELECT table_name, column_name, data_type, nullable, data_default FROM "
                                         "_tessaly_columns WHERE table_name <> 'IMPORTANT' ORDER BY 1, column_id")) +
                "/" +
                std::to_string(digest_of(db,
                                         "SELECT table_name, constraint_name, constraint_type, status FROM "
                                         "_tessaly_constraints ORDER BY 1, 2"));
  }
  sqlite3_close(db);
  return rows;
}

std::optional<run_result> convert(const fs::path& dump, const fs::path& database) {
  bool names_own_table = false;
  qto_run_summary summary;
  // The handler counts the process's reports; each input is a run of its own,
  // as each console process is.
  error_handler::instance().reset_reports();
  {
    quarto_convertor convertor(qto_program::console);
    convertor.source = tk_utf8_to_ucs2(dump.string());
    convertor.set_convert_sql(true);
    if (!reader_accepts(convertor)) return std::nullopt;
    convertor.store_oracle_settings(u"", u"scott", u"tiger", u"1521");
    convertor.connect_oracle_server(tk_utf8_to_ucs2(database.string()));
    convertor();
    names_own_table = dump_names_own_table(convertor);
    summary = convertor.run_summary();
  }  // the engine lets go of the database file
  if (const std::vector<std::string> rows = own_table_rows(database); !names_own_table && rows != own_rows) {
    std::string found;
    for (const std::string& row : rows) found += " " + row;
    tk_console_write_internal_error(
        "the run changed the target's own table IMPORTANT, which the dump does not hold; "
        "it holds:" +
        found);
    std::abort();
  }
  // Rows the reader found and could not read are always reported.
  if (summary.rows_not_read > 0 && summary.reports == 0) {
    tk_console_write_internal_error("rows were not read without a report");
    std::abort();
  }
  run_result result;
  result.rows = table_rows(database, &result.values, &result.declared);
  result.reports = static_cast<long long>(summary.reports);
  result.content = fuzz_classic::target_content(database, own_table);
  return result;
}

// Runs one input against a fresh copy of the target.
std::optional<run_result> convert_fresh(const fs::path& folder, const fs::path& template_database,
                                        const std::uint8_t* data, std::size_t size) {
  const fs::path dump = folder / "input.dmp";
  const fs::path database = folder / "target.db";
  std::error_code ignored;
  fs::remove(database, ignored);
  fs::copy_file(template_database, database, fs::copy_options::overwrite_existing, ignored);
  if (ignored) std::abort();
  write_file(dump, data, size);
  std::optional<run_result> result;
  try {
    result = convert(dump, database);
  } catch (const tk_exception& e) {
    if (e.level == tk_level::internal) std::abort();
  } catch (const tk_final_exception&) {
    // a level-1 report ended the operation
  }
  fs::remove(database, ignored);
  fs::remove(dump, ignored);
  return result;
}

constexpr char changed_pump_tag[] = {'D', 'P', 'F', 'X'};

// A generated dump and the run of it undamaged.
struct base_dump {
  std::string bytes;
  run_result whole;
  std::vector<std::pair<std::size_t, std::size_t>> descriptions;  // where its XML documents lie
  bool in_description(std::size_t offset) const {
    for (const auto& [from, to] : descriptions)
      if (offset >= from && offset < to) return true;
    return false;
  }
};

// The XML documents of a dump, single-byte or UTF-16 text: a change there
// is a change of structure, never of one value.
std::vector<std::pair<std::size_t, std::size_t>> descriptions_of(const std::string& bytes) {
  std::vector<std::pair<std::size_t, std::size_t>> out;
  const std::string utf16_start("\0<\0?\0x\0m\0l", 10), utf16_end("<\0/\0R\0O\0W\0S\0E\0T\0>", 17);
  for (const auto& [start, end] : {std::pair<std::string, std::string>{"<?xml", "</ROWSET>"}, {utf16_start, utf16_end}})
    for (std::size_t at = bytes.find(start); at != std::string::npos; at = bytes.find(start, at + 1)) {
      const std::size_t stop = bytes.find(end, at);
      if (stop == std::string::npos) break;
      out.emplace_back(at, stop + end.size());
    }
  return out;
}

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the generated dump o names, keeps its bytes and converts it
// undamaged; a run that does not bring the reports it always brings ends
// the fuzzer, since every finding is measured against it.
base_dump make_base(const process_objects& process, const dumpgen::options& o, long long expected_reports,
                    const std::string& what) {
  dumpgen::generate(o);
  base_dump base;
  base.bytes = read_bytes(o.out);
  std::error_code ignored;
  fs::remove(o.out, ignored);
  fs::remove(o.out + ".manifest", ignored);
  auto whole = convert_fresh(process.folder, process.template_database,
                             reinterpret_cast<const std::uint8_t*>(base.bytes.data()), base.bytes.size());
  if (base.bytes.empty() || !whole || whole->reports != expected_reports) {
    tk_console_write_internal_error("the undamaged " + what + " dump " + o.preset + " does not arrive as it should");
    std::abort();
  }
  base.whole = *whole;
  return base;
}

constexpr int pump_bases = 3;

base_dump make_pump_base(const process_objects& process, int which) {
  dumpgen::options o;
  o.format = "datapump";
  if (which == 0) {
    o.preset = "schemas";
  } else if (which == 1) {
    o.preset = "types";
    o.rows = 2;
    o.xml = "master";
  } else {
    // In 4 KB blocks as Oracle lays it out, a job of an ordinary user the
    // header does not name, disabled keys broken by their rows.
    o.preset = "structure";
    o.block_size = 4096;
    o.job = "SCOTT.SYS_EXPORT_TABLE_01";
    o.job_named = false;
  }
  o.out = (process.folder / ("pump_" + std::to_string(which) + ".dmp")).string();
  // The schemas dump tells HR's ORDERS apart, which is its one report; the
  // others arrive whole.
  base_dump base = make_base(process, o, which == 0 ? 1 : 0, "Data Pump");
  base.descriptions = descriptions_of(base.bytes);
  return base;
}

// A changed Data Pump dump: a run that reports nothing brings every table
// with rows exactly as the undamaged dump's run did, the same values, and
// the same declarations (and, when only descriptions changed, the same
// values). A change whose mask is 0 cuts the dump where the
// 4 KB block of its offset starts (where a cut dump looks whole).
void convert_changed_pump(const process_objects& process, const std::uint8_t* data, std::size_t size) {
  static std::array<std::optional<base_dump>, pump_bases> bases;
  const int which = size > sizeof changed_pump_tag ? data[sizeof changed_pump_tag] % pump_bases : 0;
  if (!bases[which]) bases[which] = make_pump_base(process, which);
  const base_dump& base = *bases[which];
  std::string bytes = base.bytes;
  bool structure_only = true;  // every byte changed lies in a description
  for (std::size_t at = sizeof changed_pump_tag + 1; at + 4 <= size && !bytes.empty(); at += 4) {
    const std::size_t offset =
        (std::size_t{data[at]} << 16 | std::size_t{data[at + 1]} << 8 | data[at + 2]) % bytes.size();
    if (data[at + 3] == 0) {
      bytes.resize(offset / 4096 * 4096);
      continue;
    }
    structure_only = structure_only && base.in_description(offset);
    bytes[offset] = static_cast<char>(bytes[offset] ^ data[at + 3]);
  }
  if (bytes.empty()) return;
  auto result = convert_fresh(process.folder, process.template_database,
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (bytes == base.bytes && result != base.whole) {
    tk_console_write_internal_error("the undamaged Data Pump dump arrived otherwise than before");
    std::abort();
  }
  if (!result || result->reports > 0) return;
  for (const auto& [table, rows] : base.whole.rows) {
    auto found = result->rows.find(table);
    if (rows > 0 && (found == result->rows.end() || found->second != rows)) {
      tk_console_write_internal_error("table " + table + " lost or gained rows without a report: " +
                                      std::to_string(found == result->rows.end() ? -1 : found->second) +
                                      " instead of " + std::to_string(rows));
      std::abort();
    }
    // A changed value byte changes its value and nothing else can tell;
    // a changed description (a column's character set) must not.
    if (rows > 0 && structure_only && result->values.at(table) != base.whole.values.at(table)) {
      tk_console_write_internal_error("table " + table + " holds other values without a report");
      std::abort();
    }
  }
  if (result->declared != base.whole.declared) {
    tk_console_write_internal_error("the tables are declared otherwise (columns, defaults or keys) without a report");
    std::abort();
  }
}

// A changed classic dump: a run that reports nothing brings every table, its
// rows and its columns exactly as the undamaged dump's run did.
void convert_changed_classic(const process_objects& process, const std::uint8_t* data, std::size_t size) {
  static std::array<std::optional<base_dump>, fuzz_classic::base_count> bases;
  const int which = size > sizeof fuzz_classic::tag ? data[sizeof fuzz_classic::tag] % fuzz_classic::base_count : 0;
  if (!bases[which]) {
    const dumpgen::options o =
        fuzz_classic::base_options(which, (process.folder / ("classic_" + std::to_string(which) + ".dmp")).string());
    bases[which] = make_base(process, o, fuzz_classic::base_reports(which), "classic");
  }
  const base_dump& base = *bases[which];
  std::string bytes = base.bytes;
  for (std::size_t at = sizeof fuzz_classic::tag + 1; at + 4 <= size; at += 4) {
    const std::size_t offset =
        (std::size_t{data[at]} << 16 | std::size_t{data[at + 1]} << 8 | data[at + 2]) % bytes.size();
    bytes[offset] = static_cast<char>(bytes[offset] ^ data[at + 3]);
  }
  auto result = convert_fresh(process.folder, process.template_database,
                              reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  if (bytes == base.bytes && result != base.whole) {
    tk_console_write_internal_error("the undamaged classic dump arrived otherwise than before");
    std::abort();
  }
  if (!result || result->reports > 0 || (result->rows == base.whole.rows && result->content == base.whole.content))
    return;
  tk_console_write_internal_error("a damaged classic dump arrived otherwise than the undamaged one, without a report");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static process_objects process;
  if (size >= sizeof changed_pump_tag && std::memcmp(data, changed_pump_tag, sizeof changed_pump_tag) == 0) {
    convert_changed_pump(process, data, size);
    return 0;
  }
  if (size >= sizeof fuzz_classic::tag && std::memcmp(data, fuzz_classic::tag, sizeof fuzz_classic::tag) == 0) {
    convert_changed_classic(process, data, size);
    return 0;
  }
  convert_fresh(process.folder, process.template_database, data, size);
  return 0;
}
