// Fuzz target over the XML handler of Data Pump table descriptions: the
// input is handed to kexo_parser as UTF-8 text, once in the discovery pass
// (with a constraint-index map) and once in the table pass (into a
// recordset that only collects columns and keys). Parse errors and handler
// errors are expected; a crash, a sanitizer report, a hang or an internal
// error (level 2) is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "KXR/datapump/kexo_parser.h"
#include "KXR/datapump/kexo_xml_platform.h"
#include "KXR/kexo_table_info.h"
#include "TK/tk_excep.h"

namespace {

class collecting_table : public udb_recordset {
 public:
  collecting_table() : udb_recordset(u"FUZZ", 1) {}
  void append_record(const udb_record&) override {}
};

void fail_on_internal_error(const tk_exception& e) {
  if (e.level == tk_level::internal) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kexo_xml_platform_init();
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    kexo_constraint_index_map keys;
    kexo_parser discovery(false);
    discovery.set_constraint_indexes(&keys);
    discovery.parse_table_name(text.c_str(), text.size() + 1);
    collecting_table table;
    kexo_parser full(true);
    full.parse(text.c_str(), text.size() + 1, &table);
    if (full.failure()) fail_on_internal_error(*full.failure());
  } catch (const tk_exception& e) {
    fail_on_internal_error(e);
  }
  return 0;
}
