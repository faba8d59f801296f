// LOBs as the writer fills and reads them: the row inserted with
// EMPTY_CLOB()/EMPTY_BLOB(), locators selected by ROWID FOR UPDATE, one
// OCILobWrite per value, a commit, then reads in pieces of 32768 bytes from
// offset 1 until a read returns nothing. Text crosses OCI as UTF-16 (csid 0
// in the UTF-16 environment, amounts in characters) or as UTF-8 (csid
// AL32UTF8, amounts written in bytes).
#include "engine/tests/oci_client.h"
#include "testsupport/test_names.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <tuple>

namespace engine_test {
namespace {

// Writes LOB values through locators and checks them twice: read back through OCI, and read
// straight from the database file with SQLite. lob_table holds the statement and the two locators;
// its select must succeed before write or read_all can use them, and the select for writing names
// the row by the ROWID its insert returned. The tests cover whole values, pieces with and without
// a known total, offsets, trimming, polling reads, unfilled locators and awkward column names.
// Where the file itself is checked, the client's scope ends first, so that its session is over
// before SQLite opens the file.
std::string sample_text(std::size_t bytes) {
  static const char* const pieces[] = {"a", "\xC3\xB1", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "z"};
  std::string out;
  for (std::size_t i = 0; out.size() < bytes; ++i) {
    std::string p = pieces[i % 5];
    // The pieces take 1, 2, 3, 4 and 1 bytes, a cycle of 11. One that would pass the size gives
    // way to "x", so the result is exactly `bytes` long and never ends inside a character: for 4,
    // "a" and the 2-byte letter make 3, the 3-byte sign does not fit, and "x" fills the last byte.
    if (out.size() + p.size() > bytes) p = "x";
    out += p;
  }
  return out;
}

// The values run 3, 10, 17 and so on modulo 256. As 7 is odd, all 256 byte values come up before
// the series repeats, zero included (i = 219 gives 1536), so code that stops at a zero byte shows.
std::string sample_bytes(std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n; ++i) out += static_cast<char>((i * 7 + 3) & 0xFF);
  return out;
}

// One statement with a CLOB and a BLOB locator defined as its columns 1 and 2. It keeps a
// reference to the client and frees its handles in the destructor, so it must be declared after
// the client and go before it.
class lob_table {
 public:
  explicit lob_table(oci_client& c) : c_(c) {
    OCIDescriptorAlloc(c.env(), reinterpret_cast<void**>(&clob_), OCI_DTYPE_LOB, 0, nullptr);
    OCIDescriptorAlloc(c.env(), reinterpret_cast<void**>(&blob_), OCI_DTYPE_LOB, 0, nullptr);
    OCIHandleAlloc(c.env(), reinterpret_cast<void**>(&stmt_), OCI_HTYPE_STMT, 0, nullptr);
  }
  ~lob_table() {
    OCIHandleFree(stmt_, OCI_HTYPE_STMT);
    OCIDescriptorFree(clob_, OCI_DTYPE_LOB);
    OCIDescriptorFree(blob_, OCI_DTYPE_LOB);
  }

  // Selects the row's locators as the writer does (one iteration fetches).
  sword select(const std::string& sql) {
    std::u16string text = wide(sql);
    sword s = c_.check(OCIStmtPrepare(stmt_, c_.err(), reinterpret_cast<const OraText*>(text.c_str()),
                                      static_cast<ub4>(text.size() * 2), OCI_NTV_SYNTAX, OCI_DEFAULT));
    OCIDefine* d1 = nullptr;
    OCIDefine* d2 = nullptr;
    // Each step runs only if the one before succeeded, so the status returned, and the error the
    // client keeps, belong to the first failure.
    if (s == OCI_SUCCESS)
      s = c_.check(OCIDefineByPos(stmt_, &d1, c_.err(), 1, &clob_, -1, SQLT_CLOB, &indicator_, nullptr, nullptr, 0));
    if (s == OCI_SUCCESS)
      s = c_.check(OCIDefineByPos(stmt_, &d2, c_.err(), 2, &blob_, -1, SQLT_BLOB, &indicator_, nullptr, nullptr, 0));
    // One iteration makes the execute fetch the first row into the locators, with no separate
    // fetch call. Without a WHERE clause the locators therefore stand for the first row alone.
    if (s == OCI_SUCCESS) s = c_.check(OCIStmtExecute(c_.svc(), stmt_, c_.err(), 1, 0, nullptr, nullptr, OCI_DEFAULT));
    return s;
  }

  sword write(OCILobLocator* lob, const std::string& bytes, ub4 amount, ub2 csid, ub4 offset = 1,
              ub1 piece = OCI_ONE_PIECE) {
    // OCILobWrite writes the amount back through this pointer. The copy hides that from the
    // caller, so a test that checks the returned amount calls OCILobWrite itself.
    ub4 amt = amount;
    return c_.check(OCILobWrite(c_.svc(), c_.err(), lob, &amt, offset, const_cast<char*>(bytes.data()),
                                static_cast<ub4>(bytes.size()), piece, nullptr, nullptr, csid, SQLCS_IMPLICIT));
  }

  // Reads the whole LOB the way the writer's result columns do.
  std::string read_all(OCILobLocator* lob, ub2 csid, bool text = true) {
    std::string out;
    ub4 offset = 1;
    // The bound ends the test if the engine never reports the end of the LOB.
    for (int guard = 0; guard < 10000; ++guard) {
      char buffer[32768];
      // An amount of 0 asks for a polling read: as much as the buffer holds, from the offset on.
      ub4 amount = 0;
      sword s = c_.check(OCILobRead(c_.svc(), c_.err(), lob, &amount, offset, buffer, sizeof buffer, nullptr, nullptr,
                                    csid, SQLCS_IMPLICIT));
      // An error also ends the loop and what was read so far is returned, so a failed read shows
      // up as a shorter value in the caller's comparison.
      if (s == OCI_ERROR || amount == 0) break;
      if (!text) {
        out += std::string(buffer, amount);
        offset += amount;
        continue;
      }
      // Here csid 0 means the environment's own character set, which is UTF-16.
      bool utf16 = csid == OCI_UTF16ID || csid == 0;
      std::size_t bytes = utf16 ? amount * 2 : amount;
      if (utf16) {
        // amount counts characters; the bytes of a surrogate pair count two.
        out += std::string(buffer, bytes);
        offset += amount;
      } else {
        out += std::string(buffer, amount);
        // The amount came back in bytes, but offsets of a CLOB count characters as UTF-16 units.
        // Converting the piece gives that count: a 2-byte letter moves the offset by 1, a 4-byte
        // one by 2.
        offset += static_cast<ub4>(wide(std::string(buffer, amount)).size());
      }
    }
    return out;
  }

  OCILobLocator* clob() const { return clob_; }
  OCILobLocator* blob() const { return blob_; }

 private:
  oci_client& c_;
  OCIStmt* stmt_ = nullptr;
  OCILobLocator* clob_ = nullptr;
  OCILobLocator* blob_ = nullptr;
  sb2 indicator_ = 0;
};

std::string stored(const std::string& path, const char* column) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::string sql = std::string("SELECT \"") + column + "\" FROM \"L\"";
  std::string out = "<none>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW) {
    // SQLite returns a null pointer for a zero-length blob as well as for NULL; both come out as
    // an empty string.
    const void* p = sqlite3_column_blob(stmt, 0);
    out = std::string(static_cast<const char*>(p ? p : ""), static_cast<std::size_t>(sqlite3_column_bytes(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

struct lob_case {
  std::size_t size;
  ub2 csid;  // 0 (the UTF-16 environment's own) or OCI_AL32UTF8ID
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter;
// without it the raw bytes of the struct are shown.
void PrintTo(const lob_case& k, std::ostream* os) { *os << k.size << " bytes, csid " << k.csid; }

class lobs : public ::testing::TestWithParam<lob_case> {};

TEST_P(lobs, written_through_a_locator_and_read_back_in_pieces) {
  const lob_case& k = GetParam();
  std::string path = new_database_path("lob");
  std::string text = sample_text(k.size), bytes = sample_bytes(k.size);
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
    ASSERT_EQ(c.exec("CREATE TABLE \"L\" (\"ID\" NUMBER, \"TXT\" CLOB, \"BIN\" BLOB)"), OCI_SUCCESS);
    auto rowid = c.insert(
        "INSERT /*+ APPEND */ INTO \"L\" (\"ID\", \"TXT\", \"BIN\") VALUES(1, EMPTY_CLOB(), "
        "EMPTY_BLOB()) RETURNING ROWID INTO :1");
    ASSERT_TRUE(rowid) << c.error_text();
    // An extended ROWID is 18 characters long in Oracle's text form.
    ASSERT_EQ(rowid->size(), 18u);
    {
      lob_table t(c);
      ASSERT_EQ(t.select("SELECT \"TXT\", \"BIN\" FROM \"L\" WHERE ROWID='" + *rowid + "' FOR UPDATE"), OCI_SUCCESS)
          << c.error_text();
      // For size 0 nothing is written, so the checks below see what EMPTY_CLOB() and EMPTY_BLOB()
      // themselves left in the row.
      if (!text.empty()) {
        std::string buffer = k.csid == 0 ? [&] {
          std::u16string w = wide(text);
          return std::string(reinterpret_cast<const char*>(w.data()), w.size() * 2);
        }() : text;
        // UTF-16 text is counted in 2-byte units, so a surrogate pair counts two; UTF-8 text is
        // counted in bytes.
        ub4 amount = static_cast<ub4>(k.csid == 0 ? buffer.size() / 2 : buffer.size());
        EXPECT_EQ(t.write(t.clob(), buffer, amount, k.csid), OCI_SUCCESS) << c.error_text();
        EXPECT_EQ(t.write(t.blob(), bytes, static_cast<ub4>(bytes.size()), 0), OCI_SUCCESS) << c.error_text();
      }
    }
    ASSERT_EQ(c.commit(), OCI_SUCCESS);
    // A second set of locators, selected after the commit and without FOR UPDATE, does the
    // reading.
    lob_table r(c);
    ASSERT_EQ(r.select("SELECT \"TXT\", \"BIN\" FROM \"L\""), OCI_SUCCESS) << c.error_text();
    std::string read_text = r.read_all(r.clob(), k.csid);
    if (k.csid == 0)
      read_text = narrow(std::u16string(reinterpret_cast<const char16_t*>(read_text.data()), read_text.size() / 2));
    EXPECT_EQ(read_text, text);
    EXPECT_EQ(r.read_all(r.blob(), 0, false), bytes);
    ub4 length = 0;
    OCILobGetLength(c.svc(), c.err(), r.blob(), &length);
    EXPECT_EQ(length, bytes.size());
  }
  EXPECT_EQ(stored(path, "TXT"), text);
  EXPECT_EQ(stored(path, "BIN"), bytes);
}

// 100000 bytes do not fit one 32768-byte read: the BLOB takes three full pieces and one of 1696
// bytes. Sizes 0 and 1 are the edges.
INSTANTIATE_TEST_SUITE_P(sizes_and_charsets, lobs,
                         ::testing::Values(lob_case{0, 0}, lob_case{1, 0}, lob_case{100000, 0},
                                           lob_case{0, OCI_AL32UTF8ID}, lob_case{1, OCI_AL32UTF8ID},
                                           lob_case{100000, OCI_AL32UTF8ID}),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores here, and the
                           // names must differ, so both size and character set go in, as in
                           // "100000_bytes_AL32UTF8".
                           return std::to_string(info.param.size) + "_bytes_" +
                                  (info.param.csid == OCI_AL32UTF8ID ? "AL32UTF8" : "UTF16");
                         });

TEST(lob_locators, pieces_offsets_trim_and_character_set_of_a_clob) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("lobpieces")), OCI_SUCCESS);
  c.exec("CREATE TABLE \"L\" (\"TXT\" NCLOB, \"BIN\" BLOB)");
  auto rowid = c.insert(
      "INSERT /*+ APPEND */ INTO \"L\" (\"TXT\", \"BIN\") VALUES(EMPTY_CLOB(), EMPTY_BLOB()) "
      "RETURNING ROWID INTO :1");
  ASSERT_TRUE(rowid);
  lob_table t(c);
  ASSERT_EQ(t.select("SELECT \"TXT\", \"BIN\" FROM \"L\" WHERE ROWID='" + *rowid + "' FOR UPDATE"), OCI_SUCCESS);
  // An amount of 0 on the first piece leaves the total unknown. The engine answers OCI_NEED_DATA
  // until OCI_LAST_PIECE closes the value.
  EXPECT_EQ(t.write(t.clob(), "ab", 0, OCI_AL32UTF8ID, 1, OCI_FIRST_PIECE), OCI_NEED_DATA);
  EXPECT_EQ(t.write(t.clob(), "\xC3\xA9", 0, OCI_AL32UTF8ID, 1, OCI_NEXT_PIECE), OCI_NEED_DATA);
  EXPECT_EQ(t.write(t.clob(), "cd", 0, OCI_AL32UTF8ID, 1, OCI_LAST_PIECE), OCI_SUCCESS);
  EXPECT_EQ(t.read_all(t.clob(), OCI_AL32UTF8ID),
            "ab\xC3\xA9"
            "cd");
  // A write at an offset past the end pads with blanks; one inside replaces.
  EXPECT_EQ(t.write(t.clob(), "Z", 1, OCI_AL32UTF8ID, 8), OCI_SUCCESS);
  // The value held 5 characters, so "Z" at 8 put blanks at 6 and 7. Offset 3 is the accented
  // letter: "X" takes the place of the whole character, both its bytes.
  EXPECT_EQ(t.write(t.clob(), "X", 1, OCI_AL32UTF8ID, 3), OCI_SUCCESS);
  EXPECT_EQ(t.read_all(t.clob(), OCI_AL32UTF8ID), "abXcd  Z");
  EXPECT_EQ(OCILobTrim(c.svc(), c.err(), t.clob(), 2), OCI_SUCCESS);
  EXPECT_EQ(t.read_all(t.clob(), OCI_AL32UTF8ID), "ab");
  ub1 form = 0;
  ub2 csid = 0;
  OCILobCharSetForm(c.env(), c.err(), t.clob(), &form);
  OCILobCharSetId(c.env(), c.err(), t.clob(), &csid);
  // The column is an NCLOB, so its locator reports the national character set form.
  EXPECT_EQ(form, SQLCS_NCHAR);
  EXPECT_EQ(csid, 2000);
  // A BLOB written at an offset past its end is padded with zero bytes.
  EXPECT_EQ(t.write(t.blob(), "\x01", 1, 0, 3), OCI_SUCCESS);
  // The length is given because the literal starts with zero bytes, which would end it at once.
  EXPECT_EQ(t.read_all(t.blob(), 0, false), std::string("\0\0\x01", 3));
  // A read that asks for more than the buffer holds goes on in pieces.
  char small[2];
  ub4 amount = 0;
  // The BLOB has 3 bytes and the buffer 2: the first read fills it and reports more to come, the
  // one at offset 3 brings the last byte, and offset 4 is past the end.
  EXPECT_EQ(OCILobRead(c.svc(), c.err(), t.blob(), &amount, 1, small, 2, nullptr, nullptr, 0, 0), OCI_NEED_DATA);
  EXPECT_EQ(amount, 2u);
  amount = 0;
  EXPECT_EQ(OCILobRead(c.svc(), c.err(), t.blob(), &amount, 3, small, 2, nullptr, nullptr, 0, 0), OCI_SUCCESS);
  EXPECT_EQ(amount, 1u);
  EXPECT_EQ(OCILobRead(c.svc(), c.err(), t.blob(), &amount, 4, small, 2, nullptr, nullptr, 0, 0), OCI_NO_DATA);
  EXPECT_EQ(amount, 0u);
}

TEST(lob_locators, a_locator_that_was_never_filled_is_refused) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("lobbad")), OCI_SUCCESS);
  OCILobLocator* lob = nullptr;
  OCIDescriptorAlloc(c.env(), reinterpret_cast<void**>(&lob), OCI_DTYPE_LOB, 0, nullptr);
  ub4 amount = 1;
  char buffer[4] = "x";
  // The descriptor is allocated but no select has filled it, so it names no row; check records the
  // error number for the next line.
  EXPECT_EQ(c.check(OCILobWrite(c.svc(), c.err(), lob, &amount, 1, buffer, 1, OCI_ONE_PIECE, nullptr, nullptr, 0, 1)),
            OCI_ERROR);
  EXPECT_EQ(c.error_code(), 22275);
  OCIDescriptorFree(lob, OCI_DTYPE_LOB);
  EXPECT_EQ(OCILobWrite(c.svc(), c.err(), lob, &amount, 1, buffer, 1, OCI_ONE_PIECE, nullptr, nullptr, 0, 1),
            OCI_ERROR);
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

// A polling read (amount 0) goes on where the last piece ended, whatever
// offset the caller passes, so a caller that advances the offset by the bytes
// of UTF-8 pieces still reads each character once.
TEST(lob_locators, a_polling_read_continues_where_its_last_piece_ended) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("lobpoll")), OCI_SUCCESS);
  c.exec("CREATE TABLE \"L\" (\"TXT\" CLOB, \"BIN\" BLOB)");
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "\xC3\xA9t\xC3\xA9";  // 15000 characters, 25000 bytes
  ASSERT_TRUE(c.insert("INSERT /*+ APPEND */ INTO \"L\" (\"TXT\", \"BIN\") VALUES('" + text +
                       "', EMPTY_BLOB()) RETURNING ROWID INTO :1"))
      << c.error_text();
  lob_table t(c);
  ASSERT_EQ(t.select("SELECT \"TXT\", \"BIN\" FROM \"L\""), OCI_SUCCESS);
  std::string read;
  ub4 offset = 1;
  // 25000 bytes in pieces of up to 4096 take 7 reads; the bound of 10 leaves some room and still
  // ends the loop.
  for (int pieces = 0; pieces < 10; ++pieces) {
    char buffer[4096];
    ub4 amount = 0;
    // The status is used as it comes, since OCI_NEED_DATA is the normal answer while pieces
    // remain. The offset passed soon runs ahead: 4096 bytes of this text are only about 2458
    // characters.
    sword s = OCILobRead(c.svc(), c.err(), t.clob(), &amount, offset, buffer, sizeof buffer, nullptr, nullptr,
                         OCI_AL32UTF8ID, SQLCS_IMPLICIT);
    if (amount == 0) break;
    read.append(buffer, amount);
    offset += amount;  // bytes, as a careless caller counts
    // OCI_SUCCESS marks the last piece. One more poll must then say OCI_NO_DATA and not start the
    // value again.
    if (s == OCI_SUCCESS) {
      amount = 0;
      EXPECT_EQ(OCILobRead(c.svc(), c.err(), t.clob(), &amount, offset, buffer, sizeof buffer, nullptr, nullptr,
                           OCI_AL32UTF8ID, SQLCS_IMPLICIT),
                OCI_NO_DATA);
      break;
    }
  }
  // EXPECT_EQ would print both long strings on a failure; this prints their sizes.
  EXPECT_TRUE(read == text) << read.size() << " bytes read of " << text.size();
}

// A column named rowid (legal in Oracle when quoted) hid SQLite's rowid: the
// locators of a table with LOBs pointed at no row, every LOB write failed
// with ORA-22275 and the rows kept empty LOBs. Rows are now addressed through
// a name no column takes, whatever the columns are named, also in a later
// session; a table whose columns take all three of SQLite's names gets a
// column of the engine's own, which neither SELECT * nor the dictionary shows.
TEST(lob_locators, columns_named_like_sqlites_rowid_do_not_hide_the_rows) {
  // SQLite compares column names without regard to case, so "ROWID" and "Oid" hide its built-in
  // names as surely as the lower-case forms. The last two sets take all three names.
  const std::vector<std::vector<std::string>> column_sets = {{"rowid"},
                                                             {"ROWID", "Oid"},
                                                             {"_ROWID_"},
                                                             {"rowid", "OID", "_rowid_"},
                                                             {"rowid", "oid", "_rowid_", "_tessaly_row"}};
  for (const auto& names : column_sets) {
    std::string list;
    for (const auto& n : names) list += "\"" + n + "\", ";
    SCOPED_TRACE(list);
    std::string path = new_database_path("rowidcol");
    std::string declared, values_of[3];
    for (const auto& n : names) declared += "\"" + n + "\" NUMBER, ";
    {
      oci_client c;
      ASSERT_EQ(c.connect(path), OCI_SUCCESS);
      ASSERT_EQ(c.exec("CREATE TABLE \"L\" (" + declared + "\"TXT\" CLOB, \"BIN\" BLOB)"), OCI_SUCCESS)
          << c.error_text();
      for (int r = 0; r < 3; ++r) {
        std::string values;
        // Row r holds 100 * (r + 1) + i in column i: with three columns, the second row gets 200,
        // 201 and 202. No two rows share a value in a column, so a mixed-up row shows.
        for (std::size_t i = 0; i < names.size(); ++i) values += std::to_string(100 * (r + 1) + i) + ", ";
        values_of[r] = values;
        // Every user column holds the same small number in each row: a
        // lookup through a hidden column would find the wrong row or none.
        auto rowid = c.insert("INSERT /*+ APPEND */ INTO \"L\" (" + list + "\"TXT\", \"BIN\") VALUES(" + values +
                              "EMPTY_CLOB(), EMPTY_BLOB()) RETURNING ROWID INTO :1");
        ASSERT_TRUE(rowid) << c.error_text();
        lob_table t(c);
        ASSERT_EQ(t.select("SELECT \"TXT\", \"BIN\" FROM \"L\" WHERE ROWID='" + *rowid + "' FOR UPDATE"), OCI_SUCCESS)
            << c.error_text();
        const std::string text = "row " + std::to_string(r + 1);
        EXPECT_EQ(t.write(t.clob(), text, static_cast<ub4>(text.size()), OCI_AL32UTF8ID), OCI_SUCCESS)
            << c.error_text();
        EXPECT_EQ(t.write(t.blob(), sample_bytes(r + 1), static_cast<ub4>(r + 1), 0), OCI_SUCCESS) << c.error_text();
      }
      ASSERT_EQ(c.commit(), OCI_SUCCESS);
      const auto star = c.describe("SELECT * FROM \"L\"");
      // The 2 are TXT and BIN; a column added by the engine would make the count larger.
      ASSERT_EQ(star.size(), names.size() + 2);
      for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(star[i].name, names[i]);
      EXPECT_EQ(*c.query("SELECT COUNT(*) FROM USER_TAB_COLUMNS WHERE TABLE_NAME = 'L'")[0][0],
                std::to_string(names.size() + 2));
    }
    {
      // Another session reads the LOBs through their locators.
      oci_client c;
      ASSERT_EQ(c.connect(path), OCI_SUCCESS);
      lob_table t(c);
      ASSERT_EQ(t.select("SELECT \"TXT\", \"BIN\" FROM \"L\""), OCI_SUCCESS) << c.error_text();
      EXPECT_EQ(t.read_all(t.clob(), OCI_AL32UTF8ID), "row 1");
      EXPECT_EQ(t.read_all(t.blob(), 0, false), sample_bytes(1));
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    // The first listed column holds 100, 200 and 300, so sorting by it returns the rows in the
    // order of insertion and step r can be compared with values_of[r].
    ASSERT_EQ(sqlite3_prepare_v2(db, ("SELECT " + list + "\"TXT\", \"BIN\" FROM \"L\" ORDER BY 1").c_str(), -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    int r = 0;
    for (; sqlite3_step(stmt) == SQLITE_ROW; ++r) {
      std::string values;
      for (std::size_t i = 0; i < names.size(); ++i)
        values += reinterpret_cast<const char*>(sqlite3_column_text(stmt, static_cast<int>(i))) + std::string(", ");
      EXPECT_EQ(values, values_of[r]);
      // The user's columns come first in the select, so their number is the index of TXT, and BIN
      // follows it.
      const int at = static_cast<int>(names.size());
      EXPECT_EQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, at)), "row " + std::to_string(r + 1));
      EXPECT_EQ(std::string(static_cast<const char*>(sqlite3_column_blob(stmt, at + 1)),
                            static_cast<std::size_t>(sqlite3_column_bytes(stmt, at + 1))),
                sample_bytes(r + 1));
    }
    // Without this check, a result with no rows would skip the loop and pass.
    EXPECT_EQ(r, 3);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
  }
}

}  // namespace
}  // namespace engine_test

namespace engine_test {
namespace {

// Returns SQLite's storage class of the value. stored compares bytes alone and would not notice
// text kept as a blob.
std::string stored_type(const std::string& path, const char* column) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::string sql = std::string("SELECT typeof(\"") + column + "\") FROM \"L\"";
  std::string out = "<none>";
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK && sqlite3_step(stmt) == SQLITE_ROW)
    out = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

// A polling write that says its total goes into the row piece by piece
// (the value made its size first): the pieces arrive in order and whole,
// for bytes and for UTF-8 text, and a piece past the total is refused.
TEST(lob_locators, a_polling_write_with_its_total_goes_into_the_row_piece_by_piece) {
  const std::string path = new_database_path("lobstream");
  const std::string text = sample_text(70000), bytes = sample_bytes(70000);
  {
    oci_client c;
    ASSERT_EQ(c.connect(path), OCI_SUCCESS);
    ASSERT_EQ(c.exec("CREATE TABLE \"L\" (\"TXT\" CLOB, \"BIN\" BLOB)"), OCI_SUCCESS);
    auto rowid = c.insert(
        "INSERT /*+ APPEND */ INTO \"L\" (\"TXT\", \"BIN\") VALUES(EMPTY_CLOB(), EMPTY_BLOB()) "
        "RETURNING ROWID INTO :1");
    ASSERT_TRUE(rowid);
    lob_table t(c);
    ASSERT_EQ(t.select("SELECT \"TXT\", \"BIN\" FROM \"L\" WHERE ROWID='" + *rowid + "' FOR UPDATE"), OCI_SUCCESS);
    for (auto [lob, value, csid] :
         {std::tuple{t.blob(), &bytes, ub2{0}}, std::tuple{t.clob(), &text, OCI_AL32UTF8ID}}) {
      const ub4 total = static_cast<ub4>(value->size());
      // The pieces are 30000, 30000 and 10000 bytes. Both cuts fall between characters of the
      // sample text: 30000 is 2727 cycles of 11 bytes plus 3, and 60000 is 5454 cycles plus 6.
      // Other sizes could split a character.
      EXPECT_EQ(t.write(lob, value->substr(0, 30000), total, csid, 1, OCI_FIRST_PIECE), OCI_NEED_DATA);
      EXPECT_EQ(t.write(lob, value->substr(30000, 30000), total, csid, 1, OCI_NEXT_PIECE), OCI_NEED_DATA);
      ub4 amount = total;
      EXPECT_EQ(c.check(OCILobWrite(c.svc(), c.err(), lob, &amount, 1, const_cast<char*>(value->data()) + 60000,
                                    static_cast<ub4>(value->size() - 60000), OCI_LAST_PIECE, nullptr, nullptr, csid,
                                    SQLCS_IMPLICIT)),
                OCI_SUCCESS)
          << c.error_text();
      // After the last piece the amount is that of the whole value, 70000, not the 10000 bytes of
      // this call.
      EXPECT_EQ(amount, total);
    }
    EXPECT_EQ(t.read_all(t.blob(), 0, false), bytes);
    EXPECT_EQ(t.read_all(t.clob(), OCI_AL32UTF8ID), text);
    ASSERT_EQ(c.commit(), OCI_SUCCESS);
  }
  EXPECT_EQ(stored(path, "BIN"), bytes);
  EXPECT_EQ(stored(path, "TXT"), text);
  EXPECT_EQ(stored_type(path, "BIN"), "blob");
  EXPECT_EQ(stored_type(path, "TXT"), "text");
}

TEST(lob_locators, a_polling_write_refuses_more_than_its_total_and_keeps_what_a_short_one_wrote) {
  oci_client c;
  ASSERT_EQ(c.connect(new_database_path("lobstreamtotal")), OCI_SUCCESS);
  ASSERT_EQ(c.exec("CREATE TABLE \"L\" (\"TXT\" CLOB, \"BIN\" BLOB)"), OCI_SUCCESS);
  auto rowid = c.insert(
      "INSERT /*+ APPEND */ INTO \"L\" (\"TXT\", \"BIN\") VALUES(EMPTY_CLOB(), EMPTY_BLOB()) "
      "RETURNING ROWID INTO :1");
  ASSERT_TRUE(rowid);
  lob_table t(c);
  ASSERT_EQ(t.select("SELECT \"TXT\", \"BIN\" FROM \"L\" WHERE ROWID='" + *rowid + "' FOR UPDATE"), OCI_SUCCESS);
  EXPECT_EQ(t.write(t.blob(), "abcd", 6, 0, 1, OCI_FIRST_PIECE), OCI_NEED_DATA);
  // The total was given as 6 and 4 bytes are in, so 4 more would make 8: the piece is refused.
  EXPECT_EQ(t.write(t.blob(), "efgh", 6, 0, 1, OCI_LAST_PIECE), OCI_ERROR);
  EXPECT_EQ(t.write(t.clob(), "abc", 6, OCI_AL32UTF8ID, 1, OCI_FIRST_PIECE), OCI_NEED_DATA);
  // A last piece may end the value early: 3 and 2 bytes make 5 of the 6 announced, and the read
  // below finds those 5 with no filler after them.
  EXPECT_EQ(t.write(t.clob(), "de", 6, OCI_AL32UTF8ID, 1, OCI_LAST_PIECE), OCI_SUCCESS);
  EXPECT_EQ(t.read_all(t.clob(), OCI_AL32UTF8ID), "abcde");
}

}  // namespace
}  // namespace engine_test
