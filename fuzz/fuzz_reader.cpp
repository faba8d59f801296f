// Fuzz target over the dump reader: open the input as a dump, list its
// tables and walk every row of each. Refusals and reported row errors are
// expected; a crash, a sanitizer report, an internal error (level 2) or a
// walk that does not move forward is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "KXR/kexo_file.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_source.h"
#include "TK/tk_excep.h"

namespace {

void fail_on_internal_error(const tk_exception& e) {
  if (e.level >= 2) std::abort();
}

// Every row takes at least two bytes of the dump, so a walk of more steps
// than the input has bytes has stopped moving.
void walk(udb_recordset& table, std::size_t size) {
  table.reset();
  for (std::size_t steps = 0; !table.is_eof(); ++steps) {
    if (steps > size + 16) std::abort();
    try {
      table.get_item();
    } catch (const tk_exception& e) {
      fail_on_internal_error(e);
    }
    try {
      table.next();
    } catch (const tk_exception& e) {
      fail_on_internal_error(e);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static kexo_reader* reader = new kexo_reader();  // one per process, as in the programs
  reader->m_collect_sql = true;
  try {
    auto file = reader->open(std::make_unique<kexo_memory_source>(data, size));
    for (const auto& name : file->get_tables()) {
      try {
        auto table = file->get_table(name, 1);
        if (table) walk(*table, size);
      } catch (const tk_exception& e) {
        fail_on_internal_error(e);
      }
    }
  } catch (const tk_exception& e) {
    fail_on_internal_error(e);
  }
  return 0;
}
