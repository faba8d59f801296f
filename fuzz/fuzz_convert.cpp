// Fuzz target over the whole conversion the console program runs: the input
// is written to a dump file and converted, every table and the dump's SQL
// statements, into a fresh database file of the embedded engine (linked
// in). Reported losses are expected; a crash, a sanitizer report, a leak, a
// hang or an internal error is a bug.
//
// Two things differ from qrtoagent, because its rules end the process
// (port::exit_now) where a fuzzer must go on to the next input: a dump the
// reader refuses is recognised before the run (the console reports it and
// exits), and the front end answers with the wizard's rules, so that a
// level-1 error ends the run, not the process. An internal error still ends
// the process, and the front end turns it into a crash report first.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "TK/tk_errh.h"
#include "TK/tk_excep.h"
#include "TK/tk_front.h"
#include "TK/tk_log.h"
#include "TK/tk_utils.h"
#include "app/qto_conv.h"
#include "port/oci/oci_linked.h"
#include "port/oci/oci_loader.h"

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
struct process_objects {
  tk_logger logger{nullptr, false, 3, false};
  error_handler handler{ora_error_texts_count, ora_error_texts};
  fuzz_front_end front_end;
  fs::path folder = make_folder();

  process_objects() { port::install_oci(port::oci_linked_functions(), "embedded engine (linked)", true); }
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

void convert(const fs::path& dump, const fs::path& database) {
  quarto_convertor convertor(qto_program::console);
  convertor.source = tk_utf8_to_ucs2(dump.string());
  convertor.set_convert_sql(true);
  if (!reader_accepts(convertor)) return;
  convertor.store_oracle_settings(u"", u"scott", u"tiger", u"1521");
  convertor.connect_oracle_server(tk_utf8_to_ucs2(database.string()));
  convertor();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static process_objects process;
  const fs::path dump = process.folder / "input.dmp";
  const fs::path database = process.folder / "target.db";
  std::error_code ignored;
  fs::remove(database, ignored);
  write_file(dump, data, size);
  try {
    convert(dump, database);
  } catch (const tk_exception& e) {
    if (e.level == tk_level::internal) std::abort();
  } catch (const tk_final_exception&) {
    // a level-1 report ended the operation
  }
  fs::remove(database, ignored);
  fs::remove(dump, ignored);
  return 0;
}
