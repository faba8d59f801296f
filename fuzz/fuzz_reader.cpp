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
#include "KXR/kexo_table.h"
#include "TK/tk_excep.h"

namespace {

void fail_on_internal_error(const tk_exception& e) {
  if (e.level == tk_level::internal) std::abort();
}

// A walk that does not move forward is a hang. Rows of a damaged dump may be
// met again (INSERT blocks whose rows overlap are each read whole), so the
// walk is judged by its row position: stuck when it stays put for many steps,
// and bounded overall by what overlapping blocks can add up to.
void walk(kexo_table& table, std::size_t size) {
  table.reset();
  const std::size_t most_steps = (size + 16) * (size / 16 + 16);
  std::int64_t last = -1;
  std::size_t same = 0;
  for (std::size_t steps = 0; !table.is_eof(); ++steps) {
    if (steps > most_steps || same > 64) std::abort();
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
    const auto& rows = table.record_positions();
    const std::int64_t now = rows.empty() ? -1 : rows.back();
    same = now == last ? same + 1 : 0;
    last = now;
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
        if (auto* dump_table = dynamic_cast<kexo_table*>(table.get())) walk(*dump_table, size);
      } catch (const tk_exception& e) {
        fail_on_internal_error(e);
      }
    }
  } catch (const tk_exception& e) {
    fail_on_internal_error(e);
  }
  return 0;
}
