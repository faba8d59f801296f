// Hand-written classic dumps for the reader's tests.
#include "classic_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "KXR/kexo_stream.h"
#include "TK/tk_errh.h"
#include "TK/tk_excep.h"
#include "testsupport/test_env.h"

namespace classic_fixture {

namespace {

// Writes the high byte first, the order of the header's character set and multi-part fields: 178
// becomes 00 B2. u16() writes the row part's numbers low byte first, so the two are not
// interchangeable.
void put_be16(std::string& out, std::uint16_t v) {
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v & 0xFF));
}

void put_be64(std::string& out, std::int64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8)
    out.push_back(static_cast<char>((static_cast<std::uint64_t>(v) >> shift) & 0xFF));
}

}  // namespace

dump::dump(const header_options& o) {
  m_bytes.push_back('\x03');
  // Bytes 1-2: the exporting session's set (the database's, by default).
  put_be16(m_bytes, o.session_charset.value_or(o.charset));
  // A given version_word replaces only this text. o.version still decides below whether the binary
  // part follows, so the word and the header form can be varied separately.
  std::string word = o.version_word;
  if (word.empty()) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "EXPORT:V%02d.01.00", o.version);
    word = buf;
  }
  m_bytes += word + "\nDSCOTT\nRUSERS\n";
  if (o.version >= 8) {
    m_bytes += "1024\n0\n20\n0\n";
    m_bytes += std::string(2, '\0');
    put_be16(m_bytes, o.charset);
    put_be16(m_bytes, o.ncharset);
    put_be16(m_bytes, o.multipart_word);
    // The 8-byte length is present only when the word is not 0x0020. Its position is kept because
    // the real length is known only after the rest of the dump has been appended.
    if (o.multipart_word != 0x0020) {
      m_length_at = m_bytes.size();
      put_be64(m_bytes, o.first_dump_length.value_or(0));
    }
    m_bytes += "\n";
  }
}

dump& dump::line(std::string_view text) {
  m_bytes.append(text);
  m_bytes.push_back('\n');
  return *this;
}

dump& dump::raw(std::string_view bytes) {
  m_bytes.append(bytes);
  return *this;
}

dump& dump::u16(std::uint16_t value) {
  m_bytes.push_back(static_cast<char>(value & 0xFF));
  m_bytes.push_back(static_cast<char>(value >> 8));
  return *this;
}

dump& dump::description(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> columns) {
  u16(static_cast<std::uint16_t>(columns.size()));
  for (auto [type, size] : columns) u16(type).u16(size);
  return *this;
}

// For {{2, 22}, {1, 10}} this gives 02 00, then 02 00 16 00, then 01 00 0A 00 with four zero
// bytes, then 00 00 and 01 00.
dump& dump::description8(std::initializer_list<std::pair<std::uint16_t, std::uint16_t>> columns) {
  u16(static_cast<std::uint16_t>(columns.size()));
  for (auto [type, size] : columns) {
    u16(type).u16(size);
    if (type == 1 || type == 96) raw(std::string(4, '\0'));
  }
  return u16(0).u16(1);
}

dump& dump::row(std::initializer_list<std::optional<std::string>> values) {
  for (const auto& v : values) {
    if (!v) {
      u16(0xFFFE);
    } else {
      // The length must stay below 0xFFFE, which marks NULL, and 0xFFFF, which ends the rows. An
      // empty string writes 00 00, the same two bytes that close a row.
      u16(static_cast<std::uint16_t>(v->size())).raw(*v);
    }
  }
  return u16(0);
}

// Text that does not occur gives -1, since npos is cast to a signed number.
std::int64_t dump::offset_of(std::string_view text) const { return static_cast<std::int64_t>(m_bytes.find(text)); }

// Overwrites 8 bytes in place, so offsets taken earlier stay valid. It needs a header built with a
// multipart_word other than 0x0020, as m_length_at is set only then.
void dump::set_first_dump_length(std::int64_t length) {
  std::string be;
  put_be64(be, length);
  m_bytes.replace(m_length_at, 8, be);
}

// C1 stands for one base-100 digit before the decimal point, and the digit is stored plus one: 10
// becomes C1 0B. Zero and numbers from 100 up need other bytes.
std::string number(int value) {
  std::string b;
  b.push_back('\xC1');
  b.push_back(static_cast<char>(value + 1));
  return b;
}

std::string generate_dump(const std::string& args, std::string* manifest_path) {
  const std::string out = test_env::make_temp_dir("dumpgen") + "/d.dmp";
  const std::string command = test_env::binary_path("bin/dumpgen") + " " + args + " --out=" + out + " > /dev/null";
  // On failure *manifest_path is left untouched, so callers check the returned bytes before
  // relying on the manifest.
  if (std::system(command.c_str()) != 0) return {};
  if (manifest_path) *manifest_path = out + ".manifest";
  std::ifstream in(out, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::unique_ptr<kexo_file> open_bytes(const std::string& bytes) {
  return kexo_reader::instance().open(std::make_unique<kexo_memory_source>(bytes), u"fixture");
}

std::string field_text(const udb_field& field) {
  if (field.is_empty() || field.is_null()) return "~";
  return field.to_string();
}

walk_result walk(udb_recordset& table, int max_steps) {
  walk_result result;
  table.reset();
  for (int step = 0; step < max_steps && !table.is_eof(); ++step) {
    try {
      udb_record* record = table.get_item();
      std::string text;
      for (std::size_t i = 0; i < record->size(); ++i) {
        if (i) text += "|";
        text += (*record)[i] ? field_text(*(*record)[i]) : "~";
      }
      result.rows.push_back(text);
    } catch (const tk_exception& e) {
      result.errors.push_back(e.message);
      result.places.push_back(e.place);
    }
    // next() runs even when get_item() threw, so one bad row does not hide those behind it. Such a
    // row adds an error but no text, so rows and errors do not share indexes. max_steps ends the
    // loop if next() keeps failing without advancing.
    try {
      table.next();
    } catch (const tk_exception& e) {
      result.errors.push_back(e.message);
      result.places.push_back(e.place);
    }
  }
  return result;
}

reported_open open_reporting(const std::function<std::unique_ptr<udb_recordset>()>& open) {
  reported_open r;
  testing::internal::CaptureStderr();
  {
    error_handler handler(ora_error_texts_count, ora_error_texts);
    r.table = open();
    r.reports = handler.reports();
  }
  r.said = testing::internal::GetCapturedStderr();
  return r;
}

void check_place(const tk_exception& e, std::int64_t size, std::optional<std::int64_t> row) {
  const tk_error_place& p = e.place;
  // Fatal, because the checks below dereference the offset.
  ASSERT_TRUE(p.offset.has_value()) << "no byte offset: " << e.message;
  EXPECT_GE(*p.offset, 0) << e.message;
  EXPECT_LE(*p.offset, size) << e.message;
  // A message that names the table it lies in names it in the place too.
  for (const char* names_table : {"Table \"", "table \"", "Table '"}) {
    if (e.message.find(names_table) != std::string::npos) {
      EXPECT_FALSE(p.table.empty()) << "no table: " << e.message;
    }
  }
  if (row) {
    EXPECT_EQ(p.row_offset, row) << e.message;
    EXPECT_GE(*p.offset, *row) << e.message;
  }
}

}  // namespace classic_fixture
