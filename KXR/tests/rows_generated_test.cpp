// Dumps from the test generator, of every export version and several
// character sets, read back value for value: every column type, the
// extremes (38-digit and 20-byte negative numbers, 3000000000 in an
// INTEGER, 4-byte characters), LONG, LONG RAW, XMLTYPE and LOBs.
#include <gtest/gtest.h>

#include <charconv>
#include <fstream>

#include "KXR/kexo_reader_th.h"
#include "KXR/tests/classic_fixture.h"
#include "KXR/values/kexo_oratype.h"
#include "port/sys/codepage.h"

namespace {

using line_t = std::vector<std::string>;

std::vector<line_t> read_manifest(const std::string& path) {
  std::vector<line_t> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    out.emplace_back(1);
    for (char c : line) {
      if (c == '\t') out.back().emplace_back();
      else out.back().back().push_back(c);
    }
  }
  return out;
}

std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size() || text == "\\N") {
      out.push_back(text[i]);
      continue;
    }
    char c = text[++i];
    out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '0' ? '\0' : c);
  }
  return out;
}

// A value in the manifest's form.
std::string manifest_text(const udb_field& f, bool timestamp) {
  char buf[64];
  switch (f.vt()) {
    case VT_EMPTY:
    case VT_NULL: return "\\N";
    case VT_DATE: {
      const SYSTEMTIME& t = f.get_systemtime();
      int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                            t.wMinute, t.wSecond);
      if (timestamp) {
        std::snprintf(buf + n, sizeof buf - n, ".%09u", static_cast<unsigned>(f.get_nanoseconds()));
        // A zone away from UTC follows the local time, as the manifest writes it.
        if (auto zone = f.get_zone_minutes(); zone && *zone != 0) {
          const int m = *zone < 0 ? -*zone : *zone;
          std::snprintf(buf + 29, sizeof buf - 29, " %c%02d:%02d", *zone < 0 ? '-' : '+', m / 60, m % 60);
        }
      }
      return buf;
    }
    case VT_R8: return std::string(buf, std::to_chars(buf, buf + sizeof buf, f.get_r8(), std::chars_format::fixed).ptr);
    case VT_R4: return std::string(buf, std::to_chars(buf, buf + sizeof buf, f.get_r4(), std::chars_format::fixed).ptr);
    case VT_DECIMAL: return f.get_decimal().to_string();
    case VT_BSTR: return port::utf16_to_utf8(f.get_bstr());
    case VT_ARRAY_UI1: {
      std::string hex;
      for (std::uint8_t b : f.get_byte_array()) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        hex += buf;
      }
      return hex;
    }
    default: return f.to_string();
  }
}

// Reads the dump and compares every value with the manifest. A value
// longer than `spill_threshold` (0: the reader's own) goes through a
// temporary file; *spilled counts those.
void check(const std::string& args, std::size_t spill_threshold = 0, int* spilled = nullptr) {
  SCOPED_TRACE(args);
  std::string manifest_path;
  std::string bytes = classic_fixture::generate_dump(args, &manifest_path);
  ASSERT_FALSE(bytes.empty()) << "dumpgen failed";
  auto manifest = read_manifest(manifest_path);
  auto file = classic_fixture::open_bytes(bytes);
  if (spill_threshold) file->decoder().set_spill_threshold(spill_threshold);
  for (const auto& t : manifest) {
    if (t[0] != "table") continue;
    SCOPED_TRACE(t[1]);
    auto table = file->get_table(port::utf8_to_utf16(t[1]), 1);
    ASSERT_TRUE(table);
    std::vector<bool> timestamp;
    for (const auto& c : manifest)
      if (c[0] == "column" && c[1] == t[1]) timestamp.push_back(c[3].rfind("TIMESTAMP", 0) == 0);
    std::size_t rows = 0;
    table->reset();
    for (const auto& r : manifest) {
      if (r[0] != "row" || r[1] != t[1]) continue;
      ASSERT_FALSE(table->is_eof()) << "row " << rows;
      udb_record* record = table->get_item();
      ASSERT_TRUE(record);
      ASSERT_EQ(record->size() + 2, r.size());
      for (std::size_t c = 0; c < record->size(); ++c) {
        if (spilled && (*record)[c]->spilled()) ++*spilled;
        EXPECT_EQ(manifest_text(*(*record)[c], timestamp[c]), unescape(r[c + 2]))
            << "row " << rows << " column " << port::utf16_to_utf8((*record)[c]->name);
      }
      table->next();
      ++rows;
    }
    EXPECT_TRUE(table->is_eof());
  }
}

const char* const versions[] = {"7", "8.0.5", "8.0.6", "8.1", "9", "10", "11", "12"};

}  // namespace

TEST(rows_generated, every_type_of_every_version) {
  kexo_reader reader;
  for (const char* charset : {"WE8MSWIN1252", "AL32UTF8", "UTF8"})
    for (const char* v : versions)
      check(std::string("--format=classic --preset=types --charset=") + charset + " --version=" + v);
}

TEST(rows_generated, chunked_lobs_of_every_version) {
  kexo_reader reader;
  for (const char* v : versions)
    check(std::string("--format=classic --preset=lobs --charset=AL32UTF8 --chunk=100 --version=") + v);
}

// Values over the spill threshold go through a temporary file and arrive
// exact: LONG RAW and BLOB bytes, CLOB and NCLOB text, every form of chunks.
TEST(rows_generated, long_values_over_the_threshold_arrive_through_a_file) {
  kexo_reader reader;
  for (const char* v : versions) {
    for (const char* preset : {"types", "lobs"}) {
      int spilled = 0;
      check(std::string("--format=classic --charset=AL32UTF8 --chunk=100 --preset=") + preset + " --version=" + v, 150,
            &spilled);
      if (std::string(preset) == "lobs" && std::string(v) != "7") {
        EXPECT_GT(spilled, 0) << v;
      }
    }
  }
  // Text converted piece by piece never splits a character, whatever the set.
  for (const char* charset : {"UTF8", "JA16SJIS", "ZHS32GB18030", "KO16MSWIN949", "WE8MSWIN1252", "ZHT16BIG5"})
    for (const char* preset : {"types", "lobs"}) {
      int spilled = 0;
      check(std::string("--format=classic --version=12 --chunk=100 --preset=") + preset + " --charset=" + charset, 40,
            &spilled);
      EXPECT_GT(spilled, 0) << charset << " " << preset;
    }
}

// Enough rows that many of them straddle the reader's buffer, so that rows
// read in place and rows read through the stream meet the same values.
TEST(rows_generated, rows_across_buffer_edges) {
  kexo_reader reader;
  for (const char* v : {"7", "8.1", "9", "12"})
    check(std::string("--format=classic --preset=big --rows=3000 --manifest-rows=all --version=") + v);
  check("--format=classic --preset=big --rows=3000 --manifest-rows=all --no-row-terminator --version=12");
}
