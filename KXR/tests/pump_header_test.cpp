// The Data Pump header: versions, the multi-part word, the compression and
// encryption flags, and headers that end early.
#include <gtest/gtest.h>

#include "KXR/kexo_msg.h"
#include "KXR/kexo_reader.h"
#include "classic_fixture.h"
#include "pump_fixture.h"

using namespace pump_fixture;

namespace {

struct header_case {
  const char* what;
  header_options options;
  std::size_t cut = 0;  // keep only this many bytes (0: all)
  int message = -1;     // the refusal, -1 when the dump is read
};

// The refusal of bytes that are no export dump at all (no entry of its own).
constexpr int not_a_dump = -2;

// One table, so that a dump that is read lists something.
std::string small_dump(const header_options& options) {
  return dump(options).document(table_xml("SCOTT", "T", {{"ID", 2, 22}})).bytes();
}

}  // namespace

TEST(pump_header, refusals_and_accepted_forms) {
  const header_case cases[] = {
      {"format 4.1", {}, 0, -1},
      // Headers of later exports are well formed: refused as a version the
      // reader does not read, naming it, not as a corrupt file.
      {"major version 5", {5, 1}, 0, KXM_UNSUPPORTED_DB_VERSION},
      {"major version 6", {6, 1}, 0, KXM_UNSUPPORTED_DB_VERSION},
      // Format bytes of no Data Pump version: no export dump at all.
      {"major version 200", {200, 1}, 0, not_a_dump},
      {"minor version 2", {4, 2}, 0, not_a_dump},
      {"header of 51 bytes", {}, 51, KXM_CORRUPT_DUMP},
      {"header of 40 bytes", {}, 40, KXM_CORRUPT_DUMP},
      {"one byte", {}, 1, not_a_dump},
      {"multi-part word 0", {4, 1, 0}, 0, -1},
      {"multi-part word 2", {4, 1, 2}, 0, KXM_NON_LEADING_PART},
      {"metadata compressed", {4, 1, 1, 873, 0x02}, 0, -1},
      {"metadata encrypted", {4, 1, 1, 873, 0x20}, 0, -1},
      {"table data compressed", {4, 1, 1, 873, 0x04}, 0, KXM_COMPRESSED_DUMP},
      {"all compressed", {4, 1, 1, 873, 0x06}, 0, KXM_COMPRESSED_DUMP},
      {"table data encrypted", {4, 1, 1, 873, 0x40}, 0, KXM_ENCRYPTED_DUMP},
      {"all encrypted", {4, 1, 1, 873, 0x60}, 0, KXM_ENCRYPTED_DUMP},
      {"compressed and encrypted: compression told first", {4, 1, 1, 873, 0x44}, 0, KXM_COMPRESSED_DUMP},
  };
  kexo_reader reader;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = small_dump(c.options);
    if (c.cut) bytes.resize(c.cut);
    if (c.message == -1) {
      auto file = classic_fixture::open_bytes(bytes);
      EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"T"});
      EXPECT_EQ(reader.get_progress(), 100);
      continue;
    }
    try {
      classic_fixture::open_bytes(bytes);
      ADD_FAILURE() << "read";
    } catch (const tk_exception& e) {
      // Every refusal is an unreadable dump: level 1, progress -1.
      if (c.message == not_a_dump) {
        EXPECT_EQ(e.message,
                  "fixture is not an Oracle export dump: it does not begin with an export header the reader knows "
                  "(classic EXPORT:Vnn.nn.nn, or Data Pump).");
      } else if (c.message == KXM_UNSUPPORTED_DB_VERSION) {
        EXPECT_EQ(e.message,
                  std::string(kexo_text(c.message)) + ": Data Pump " + std::to_string(c.options.major) + ".1");
      } else {
        EXPECT_EQ(e.message, kexo_text(c.message));
      }
      EXPECT_EQ(e.level, tk_level::ends_operation);
    }
    EXPECT_EQ(reader.get_progress(), -1);
  }
}
