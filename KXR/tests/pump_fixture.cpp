/*
 * Makes the input of the Data Pump tests and turns results into text they can compare. A generated
 * dump comes from running dumpgen, whose manifest is split into records that manifest::of filters
 * and manifest_text matches in form. A hand-written one grows in a dump object, which only
 * appends: table_xml, stream_xml, row3c and number return pieces, and the caller passes them to
 * document or raw in file order. report_recorder stands beside both and collects the reader's
 * messages.
 */
#include "pump_fixture.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "testsupport/test_env.h"

namespace pump_fixture {

namespace {

// Empty fields are kept, so a field's index never shifts: a, tab, tab, b gives three fields. Even
// an empty line gives one field, which lets manifest::of read r[0] unchecked.
std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> fields(1);
  for (char c : line) {
    if (c == '\t') {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

// High byte first: 260 gives 01 04. Bits above the low 16 are dropped.
std::string be16(std::size_t v) { return {static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)}; }

std::string columns_xml(const std::vector<column_desc>& columns) {
  std::string xml = "<COL_LIST>";
  int number = 1;
  for (const auto& c : columns) {
    xml += "<COL_LIST_ITEM><COL_NUM>" + std::to_string(number) + "</COL_NUM><SEGCOL_NUM>" +
           std::to_string(c.segcol < 0 ? number : c.segcol) + "</SEGCOL_NUM><NAME>" + c.name + "</NAME><TYPE_NUM>" +
           std::to_string(c.type_num) + "</TYPE_NUM><LENGTH>" + std::to_string(c.length) + "</LENGTH>";
    // Zero stands for NULL in the optional numbers, and their element is left out.
    if (c.precision) xml += "<PRECISION_NUM>" + std::to_string(c.precision) + "</PRECISION_NUM>";
    // Oracle leaves out what is NULL: a NUMBER(p) has the scale 0, a FLOAT(b) none.
    if (c.scale || (c.type_num == 2 && c.precision)) xml += "<SCALE>" + std::to_string(c.scale) + "</SCALE>";
    if (c.charset) xml += "<CHARSETID>" + std::to_string(c.charset) + "</CHARSETID>";
    if (!c.not_null.empty()) xml += "<NOT_NULL>" + c.not_null + "</NOT_NULL>";
    xml += "</COL_LIST_ITEM>";
    ++number;
  }
  return xml + "</COL_LIST>";
}

}  // namespace

std::vector<std::vector<std::string>> manifest::of(const std::string& kind, const std::string& table) const {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : records)
    if (r[0] == kind && (table.empty() || (r.size() > 1 && r[1] == table))) out.push_back(r);
  return out;
}

std::string generate(const std::string& args, manifest* m) {
  const std::string out = test_env::make_temp_dir("pump") + "/d.dmp";
  const std::string command = test_env::binary_path("bin/dumpgen") + " " + args + " --out=" + out + " > /dev/null";
  if (std::system(command.c_str()) != 0) return {};
  // Records are added to those m already holds. Blank lines and lines starting with # are skipped.
  if (m) {
    std::ifstream lines(out + ".manifest");
    for (std::string line; std::getline(lines, line);)
      if (!line.empty() && line[0] != '#') m->records.push_back(split_tabs(line));
  }
  std::ifstream in(out, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A backslash before any other character yields that character, so a doubled one gives a single
// backslash, and one at the very end is kept. The NULL mark \N would come out as N: test for it
// before unescaping.
std::string unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      char c = text[++i];
      out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c == '0' ? '\0' : c);
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string manifest_text(const udb_field& f, bool timestamp) {
  if (f.is_empty() || f.is_null()) return "\\N";
  if (f.vt() == VT_DATE) {
    const SYSTEMTIME& t = f.get_systemtime();
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                  t.wSecond);
    if (timestamp) {
      // Offset 19 is the end of the date and time, and 29 below the end of the fraction; both hold
      // only for years of four digits.
      std::snprintf(buf + 19, sizeof buf - 19, ".%09u", static_cast<unsigned>(f.get_nanoseconds()));
      // A zone away from UTC follows the local time, as the manifest writes it.
      if (auto zone = f.get_zone_minutes(); zone && *zone != 0) {
        const int m = *zone < 0 ? -*zone : *zone;
        std::snprintf(buf + 29, sizeof buf - 29, " %c%02d:%02d", *zone < 0 ? '-' : '+', m / 60, m % 60);
      }
    }
    return buf;
  }
  if (f.vt() == (VT_ARRAY | VT_UI1)) {
    std::string hex;
    char buf[3];
    const unsigned char* data = nullptr;
    std::size_t n = f.get_bytes(&data);
    for (std::size_t i = 0; i < n; ++i) {
      const unsigned char b = data[i];
      std::snprintf(buf, sizeof buf, "%02x", b);
      hex += buf;
    }
    return hex;
  }
  if (f.vt() == VT_R8 || f.vt() == VT_R4) {
    // Shortest digits that read back as the same value. A float keeps its own call, since 0.1
    // widened to double would print as 0.10000000149011612.
    char buf[64];
    auto r = f.vt() == VT_R8 ? std::to_chars(buf, buf + sizeof buf, f.get_r8(), std::chars_format::fixed)
                             : std::to_chars(buf, buf + sizeof buf, f.get_r4(), std::chars_format::fixed);
    return std::string(buf, r.ptr);
  }
  return f.to_string();
}

dump::dump(const header_options& o) : m_bytes(52, '\0') {
  m_bytes[0] = static_cast<char>(o.major);
  m_bytes[1] = static_cast<char>(o.minor);
  m_bytes.replace(33, 2, be16(o.multipart_word));
  m_bytes.replace(39, 2, be16(o.charset));
  m_bytes[51] = static_cast<char>(o.flags);
  // With these bytes the first document or raw piece starts at offset 64.
  m_bytes += std::string(12, '\0');
}

dump& dump::document(const std::string& xml) {
  m_bytes += std::string("\x00\x00\x03\x69", 4) + xml;
  return *this;
}

dump& dump::raw(const std::string& bytes) {
  m_bytes += bytes;
  return *this;
}

std::string table_xml(const std::string& owner, const std::string& name, const std::vector<column_desc>& columns,
                      const std::string& keys, bool keys_first) {
  return "<?xml version=\"1.0\"?><ROWSET><ROW>\n  <TABLE_T><VERS_MAJOR>2</VERS_MAJOR><SCHEMA_OBJ><OWNER_NAME>" + owner +
         "</OWNER_NAME><NAME>" + name + "</NAME></SCHEMA_OBJ>" +
         (keys_first ? keys + columns_xml(columns) : columns_xml(columns) + keys) + "</TABLE_T></ROW></ROWSET>";
}

std::string stream_xml(const std::string& owner, const std::string& name, const std::vector<column_desc>& columns) {
  return "<?xml version=\"1.0\"?><ROWSET><ROW>\n  <STRMTABLE_T><VERS_MAJOR>1</VERS_MAJOR><OWNER_NAME>" + owner +
         "</OWNER_NAME><NAME>" + name + "</NAME>" + columns_xml(columns) + "</STRMTABLE_T></ROW></ROWSET>";
}

std::string row3c(const std::vector<std::optional<std::string>>& values, int field_count) {
  std::string body;
  for (const auto& v : values) {
    if (!v) {
      body += '\xFF';
    } else if (v->size() >= 0xFE) {
      // FE and FF are taken as markers, so one length byte serves up to 253 bytes; 300 bytes are
      // written as FE 01 2C and the data.
      body += '\xFE' + be16(v->size()) + *v;
    } else {
      body += static_cast<char>(v->size()) + *v;
    }
  }
  int f = field_count < 0 ? static_cast<int>(values.size()) : field_count;
  // The length counts the 4 bytes before the body too: ab and a NULL give 3C 00 08 02 02 61 62 FF.
  // A field_count of its own lets a row claim more or fewer fields than it holds.
  return '\x3C' + be16(body.size() + 4) + static_cast<char>(f) + body;
}

std::string number(int value) {
  return value == 0 ? std::string("\x80", 1) : std::string{'\xC1', static_cast<char>(value + 1)};
}

namespace {
const tk_error_entry no_texts[1] = {{0, ""}};
}  // namespace

report_recorder::report_recorder() : m_handler(std::make_unique<error_handler>(0, no_texts)) {}
// The handler goes first, while the recorder's overrides and its report list still exist.
report_recorder::~report_recorder() { m_handler.reset(); }

std::size_t report_recorder::count(const std::string& text) const {
  std::size_t n = 0;
  // Counts reports, not occurrences: a report holding the text twice adds one.
  for (const auto& r : reports) n += r.find(text) != std::string::npos;
  return n;
}

}  // namespace pump_fixture
