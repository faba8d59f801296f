// ora_engine: the server version, row counts and the dictionary helpers.
#include <charconv>
#include <vector>

#include "ORA/ora_engi.h"
#include "ORA/ora_stmt.h"
#include "TK/tk_excep.h"
#include "TK/tk_utils.h"
#include "port/oci/oci_loader.h"
#include "port/oci/oracle_types.h"

namespace {

// Asks the server for its version and for row counts, and supplies the quoting, filter text and
// type tests used when reading the dictionary. The two queries share one pattern: require an open
// service context, prepare, bind the first column to a local buffer, then execute with one
// iteration, which also fetches the row. The naming and type helpers send nothing to the server.
constexpr sb4 version_buffer_bytes = 131072;

// Reads "major.minor.third" at the start of a piece (more may follow, as
// in 11.2.0.4.0); false unless all three numbers are there.
bool read_version(const std::string& piece, int& major, int& minor, int& third) {
  // The first number starts at once and the next two each need a dot before them. So 11.2.0.4.0
  // gives 11, 2 and 0 with the rest ignored, while 11g and 11.2 both fail.
  const char* p = piece.data();
  const char* end = p + piece.size();
  int* parts[] = {&major, &minor, &third};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      if (p == end || *p != '.') return false;
      ++p;
    }
    auto [next, ec] = std::from_chars(p, end, *parts[i]);
    if (ec != std::errc()) return false;
    p = next;
  }
  return true;
}

// Takes the first word that reads as a version. In a banner holding "11g ... Release 11.2.0.4.0",
// 11g starts with a digit but fails for want of a dot, and the later word gives 11 << 16 | 2 << 8
// | 0, or 0xB0200. The packing lets versions be compared as plain integers while minor and third
// stay below 256. Returns 0 when no word fits.
int version_of_banner(const std::string& banner) {
  for (const auto& piece : tk_split(banner, ' ')) {
    if (piece.empty() || piece[0] < '0' || piece[0] > '9') continue;
    int major = 0, minor = 0, third = 0;
    if (read_version(piece, major, minor, third)) return (major << 16) | (minor << 8) | third;
  }
  return 0;
}

}  // namespace

int ora_engine::get_version() {
  if (!svchp) throw tk_mail_assertion("ora_engi", 193);
  ora_stmt stmt(*this);
  stmt.prepare(u"select * from v$version");
  std::vector<char16_t> banner(version_buffer_bytes / 2, u'\0');
  OCIDefine* define = nullptr;
  // Only the first column of the first row is read, whatever else the view returns.
  check_err(oci().OCIDefineByPos(stmt.handle, &define, errhp, 1, banner.data(), version_buffer_bytes, SQLT_STR, nullptr,
                                 nullptr, nullptr, OCI_DEFAULT));
  if (stmt.execute(1, OCI_DEFAULT) == OCI_NO_DATA) throw tk_mail_assertion("ora_engi", 210);
  // Guarantees a terminator, as the string built next runs to the first null.
  banner.back() = u'\0';
  return version_of_banner(tk_ucs2_to_utf8(std::u16string(banner.data())));
}

int ora_engine::get_records_cnt(const std::u16string& name, bool is_query) {
  if (!svchp) throw tk_mail_assertion("ora_engi", 447);
  // A query text goes in as it stands, so it must be valid inside parentheses, without a closing
  // semicolon; a table name is quoted and must match Oracle's spelling, case included.
  const std::u16string sql =
      is_query ? u"SELECT COUNT(*) FROM (" + name + u")" : u"SELECT COUNT(*) FROM " + get_safe_name(name);
  ora_stmt stmt(*this);
  stmt.prepare(sql);
  sb4 count = 0;
  OCIDefine* define = nullptr;
  check_err(oci().OCIDefineByPos(stmt.handle, &define, errhp, 1, &count, sizeof count, SQLT_INT, nullptr, nullptr,
                                 nullptr, OCI_DEFAULT));
  // COUNT(*) without grouping yields one row even for an empty table, so no data here is an
  // internal error, not a count of 0.
  if (stmt.execute(1, OCI_DEFAULT) == OCI_NO_DATA) throw tk_mail_assertion("ora_engi", 469);
  return count;
}

// Quoting keeps the case and any spaces of the name. A double quote inside would end the
// identifier early, so such a name is refused before any SQL is built from it.
std::u16string ora_engine::get_safe_name(const std::u16string& name) {
  if (name.find(u'"') != std::u16string::npos)
    throw tk_exception(u"The name " + name + u" cannot be used in Oracle: a name may not hold a double quote",
                       tk_level::recoverable);
  return u"\"" + name + u"\"";
}

std::u16string ora_engine::get_tab_columns_view() { return u"USER_TAB_COLUMNS"; }

// Gives a condition for a WHERE clause. The name is a string literal here, not an identifier, so
// single quotes are doubled: A'B becomes table_name = 'A''B'. The comparison is case-sensitive.
std::u16string ora_engine::get_table_filter(const std::u16string& name) {
  std::u16string escaped;
  for (char16_t ch : name) {
    escaped += ch;
    if (ch == u'\'') escaped += u'\'';
  }
  return u"table_name = '" + escaped + u"'";
}

// Built once, on the first call; the reference returned stays good for the rest of the run.
const std::set<std::u16string>& ora_engine::ora_native_types() {
  // The table's names of types the writer reads back, with two usual
  // TIMESTAMP precisions and BYTE, as the list has always held them.
  static const std::set<std::u16string> names = [] {
    std::set<std::u16string> out;
    auto add = [&out](std::string_view name) { out.emplace(name.begin(), name.end()); };
    for (const auto& row : oracle_type_rows()) {
      if (!row.writer_reads) continue;
      add(row.name);
      if (!row.national_name.empty()) add(row.national_name);
    }
    const std::string timestamp(oracle_type_of(oracle_code::timestamp)->name);
    add(timestamp + "(3)");
    add(timestamp + "(6)");
    add("BYTE");
    return out;
  }();
  return names;
}

bool ora_engine::is_readable_type(const std::u16string& data_type) {
  if (ora_native_types().count(data_type)) return true;
  // The dictionary names a TIMESTAMP with its precision, TIMESTAMP(6), and
  // an interval with its fields', INTERVAL DAY(2) TO SECOND(6).
  static const std::u16string timestamp = [] {
    const std::string_view name = oracle_type_of(oracle_code::timestamp)->name;
    return std::u16string(name.begin(), name.end()) + u"(";
  }();
  static const std::u16string interval = [] {
    std::string_view name = oracle_type_of(oracle_code::interval_ym)->name;
    // Cut after the first space so that one prefix serves both interval families. The name in the
    // table must hold a space: without one the prefix would be empty and match every type.
    name = name.substr(0, name.find(' ') + 1);  // "INTERVAL "
    return std::u16string(name.begin(), name.end());
  }();
  if (data_type.rfind(timestamp, 0) == 0 || data_type.rfind(interval, 0) == 0) return true;
  static const std::u16string geometry = [] {
    const std::string_view name = oracle_type_of(oracle_code::object)->name;
    return std::u16string(name.begin(), name.end());
  }();
  if (data_type == geometry) {
    // The object type counts as readable only while the current OCI library is the embedded one;
    // with no library loaded the answer is false.
    const auto library = port::current_oci_library();
    return library && library->embedded;
  }
  return false;
}
