// The table of Oracle types: every row reachable by its number and name,
// and the columns of each row agreeing with one another.
#include "port/oci/oracle_types.h"

#include "port/oci/oci_api.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Names the row in a failure message, for example "1 VARCHAR2", since the checks run in loops over
// the whole table.
std::string row_text(const oracle_type& row) {
  return std::to_string(oracle_code_number(row.code)) + " " + std::string(row.name);
}

}  // namespace

// Several rows may share a number, as NUMBER and FLOAT share 2. The lookup by number can return
// just one of them, so the test asks for the same code from every row but for the same row only
// from the first.
TEST(oracle_types, each_number_finds_its_first_row) {
  std::set<std::uint16_t> seen;
  for (const auto& row : oracle_type_rows()) {
    SCOPED_TRACE(row_text(row));
    const std::uint16_t n = oracle_code_number(row.code);
    // Zero means that Oracle gives the row no number. Such a row can be found by name alone, so it
    // has to be a word that the name lookup knows.
    if (n == 0) {
      EXPECT_TRUE(row.is_classic_word()) << "a row without a number is a classic word";
      continue;
    }
    const oracle_type* found = oracle_type_of(n);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->code, row.code);
    // insert reports true only the first time a number is seen. For 2 that is the NUMBER row; when
    // FLOAT comes by, the identity check is skipped.
    if (seen.insert(n).second) {
      EXPECT_EQ(found, &row) << "the first row of a number answers for it";
    }
  }
  // Numbers without a row. 7 and 110 have SQLT constants but no row, 255 and 256 lie on either
  // side of one byte, and 65535 is the largest the parameter can hold.
  for (std::uint16_t n : {0, 7, 110, 255, 256, 999, 65535}) EXPECT_EQ(oracle_type_of(n), nullptr) << n;
}

TEST(oracle_types, each_name_finds_a_row_of_that_name) {
  for (const auto& row : oracle_type_rows()) {
    SCOPED_TRACE(row_text(row));
    const oracle_type_match by_name = oracle_type_named(row.name);
    ASSERT_TRUE(by_name);
    // Compares names and not rows, since an ordinary name may belong to more than one row.
    // National names and classic words are held to more below: they must lead back to this very
    // row.
    EXPECT_EQ(by_name.type->name, row.name);
    EXPECT_FALSE(by_name.national);
    if (!row.national_name.empty()) {
      const oracle_type_match national = oracle_type_named(row.national_name);
      ASSERT_TRUE(national);
      EXPECT_EQ(national.type, &row);
      EXPECT_TRUE(national.national);
    }
    if (row.is_classic_word()) {
      // The second argument limits the search to classic words, so two of them with one name would
      // hide one another, and the hidden row would fail here.
      const oracle_type_match word = oracle_type_named(row.name, true);
      EXPECT_EQ(word.type, &row) << "two classic words of one name";
    }
  }
  EXPECT_FALSE(oracle_type_named("MYDATE_T"));
  EXPECT_FALSE(oracle_type_named("number")) << "names are upper case";
  EXPECT_FALSE(oracle_type_named("SDO_GEOMETRY", true)) << "not a classic word";
}

// Rows the reader cannot decode have nothing else for it; rows it decodes
// have an encoding, and a number that tells more than the reader type
// decodes by itself.
TEST(oracle_types, reader_columns_agree) {
  using e = oracle_value_encoding;
  for (const auto& row : oracle_type_rows()) {
    SCOPED_TRACE(row_text(row));
    // An unmapped row has to be blank in the other reader columns too, and the checks after this
    // block do not apply to it.
    if (row.reader == ORA_UNMAPPED) {
      EXPECT_EQ(row.encoding, e::skip);
      EXPECT_TRUE(row.create_text.empty());
      EXPECT_FALSE(row.is_classic_word());
      EXPECT_FALSE(row.code_tells);
      continue;
    }
    EXPECT_NE(row.reader, ORA_UNKNOWN_WORD);
    // The flag says that the number alone decides the decoding, which makes sense only if the row
    // has a number and an encoding.
    if (row.code_tells) {
      EXPECT_NE(row.code, oracle_code::none);
      EXPECT_NE(row.encoding, e::skip);
    }
    // This holds in one direction only: a row that skips must be an object, but an object row is
    // not required to skip.
    if (row.encoding == e::skip) {
      EXPECT_EQ(row.reader, ORA_OBJECT) << "only objects are passed over";
    }
    // A national text is a variant of the ordinary one, so it may not stand alone.
    if (!row.national_create_text.empty()) {
      EXPECT_FALSE(row.create_text.empty());
    }
    if (row.is_classic_word() && row.word_size == oracle_word_number_sizes) {
      EXPECT_EQ(row.reader, ORA_NUMBER);
    }
  }
}

// Every reader type a row reads with keeps a value, and keeps fractions of
// a second exactly where the row's encoding has them; a number that is no
// reader type has the facts of none.
TEST(oracle_types, reader_facts_agree_with_the_rows) {
  using e = oracle_value_encoding;
  for (const auto& row : oracle_type_rows()) {
    SCOPED_TRACE(row_text(row));
    if (row.reader == ORA_UNMAPPED) continue;
    const oracle_reader_facts& facts = oracle_reader_facts_of(row.reader);
    // A reader type without an entry gets the facts of ORA_UNMAPPED, as the loop at the end shows,
    // so comparing the reader proves that a real entry was found.
    EXPECT_EQ(facts.reader, row.reader);
    // A fixed rule promises one variant type for every value, so that type has to be a real one.
    // Rows with another rule are not checked for it.
    if (facts.rule == oracle_value_rule::fixed) {
      EXPECT_NE(facts.vartype, VT_NULL);
    }
    // An equality, not an implication: the flag must be set for these two encodings and clear for
    // the others.
    EXPECT_EQ(facts.timestamp, row.encoding == e::timestamp || row.encoding == e::timestamp_tz);
    if (row.encoding == e::raw_bytes || row.encoding == e::blob) {
      EXPECT_EQ(facts.bytes, row.encoding) << "a row read as bytes is read so as a byte value";
    }
  }
  // The lookup returns a reference and so cannot report a miss with null. Numbers below, between
  // and above the reader types must yield the blank entry.
  for (int reader : {-1, 0, 99, 1000}) {
    const oracle_reader_facts& facts = oracle_reader_facts_of(reader);
    EXPECT_EQ(facts.reader, ORA_UNMAPPED) << reader;
    EXPECT_EQ(facts.vartype, VT_NULL) << reader;
    EXPECT_FALSE(facts.timestamp) << reader;
    EXPECT_EQ(facts.bytes, e::skip) << reader;
  }
  // This value has no variant type either, and reader_columns_agree makes sure that no mapped row
  // uses it.
  EXPECT_EQ(oracle_reader_facts_of(ORA_UNKNOWN_WORD).vartype, VT_NULL);
}

// A national form is a kind of its own to the engine.
TEST(oracle_types, national_forms_match_the_reader) {
  for (const auto& row : oracle_type_rows()) {
    SCOPED_TRACE(row_text(row));
    if (!row.national_name.empty()) {
      // national_kind giving back the same kind would mean that the engine cannot tell the two
      // forms apart, although the row names both.
      EXPECT_NE(engine::national_kind(row.engine), row.engine);
    }
  }
  EXPECT_EQ(oracle_national_reader(ORA_VARCHAR2), ORA_NVARCHAR2);
  EXPECT_EQ(oracle_national_reader(ORA_CHAR), ORA_NCHAR);
  // CLOB maps to itself, so its national form is read with the same reader type, unlike VARCHAR2
  // and CHAR, which have readers of their own for it.
  EXPECT_EQ(oracle_national_reader(ORA_CLOB), ORA_CLOB);
}

TEST(oracle_types, every_engine_kind_describes_itself_with_one_row) {
  using k = engine::ora_kind;
  // Written out by hand, so a kind added to engine::ora_kind is covered only once it is listed
  // here.
  const k kinds[] = {k::varchar2,      k::nvarchar2, k::char_, k::nchar,     k::number, k::float_,   k::binary_float,
                     k::binary_double, k::long_,     k::date,  k::timestamp, k::raw,    k::long_raw, k::clob,
                     k::nclob,         k::blob,      k::bfile, k::rowid,     k::urowid, k::other};
  for (k kind : kinds) {
    const oracle_type_match row = oracle_type_of_engine_kind(kind);
    ASSERT_TRUE(row) << static_cast<int>(kind);
    EXPECT_TRUE(row.type->engine_describes);
    // Translates back from the row to the kind. One row can serve two kinds: nclob is answered by
    // the CLOB row with `national` set, and national_kind must then turn clob into nclob again.
    EXPECT_EQ(row.national ? engine::national_kind(row.type->engine) : row.type->engine, kind);
  }
  // As Oracle describes them.
  struct {
    // The number alone does not identify a kind: varchar2 and nvarchar2 both describe as 1, number
    // and float_ both as 2. That is why each case gives a name as well.
    k kind;
    std::uint16_t code;
    const char* name;
  } cases[] = {
      {k::varchar2, 1, "VARCHAR2"}, {k::nvarchar2, 1, "NVARCHAR2"},   {k::number, 2, "NUMBER"},
      {k::float_, 2, "FLOAT"},      {k::timestamp, 187, "TIMESTAMP"}, {k::rowid, 104, "ROWID"},
      {k::nclob, 112, "NCLOB"},     {k::urowid, 208, "UROWID"},       {k::other, 108, "NAMED TYPE"},
  };
  for (const auto& c : cases) {
    const oracle_type_match row = oracle_type_of_engine_kind(c.kind);
    EXPECT_EQ(oracle_code_number(row.type->code), c.code) << c.name;
    EXPECT_EQ(row.national ? row.type->national_name : row.type->name, c.name);
  }
}

// A few rows as Oracle numbers and names them, so that a slip in the table
// shows as a wrong number rather than a wrong decoding far away.
TEST(oracle_types, known_numbers_and_names) {
  // Each case is found by number, so for a shared number it describes the first row. UROWID shows
  // that a type can have a row and still be unmapped for the reader.
  struct {
    std::uint16_t code;
    const char* name;
    oracle_reader_type reader;
    ora_column_kind writer;
  } cases[] = {
      {1, "VARCHAR2", ORA_VARCHAR2, ora_column_kind::plain},
      {2, "NUMBER", ORA_NUMBER, ora_column_kind::number},
      {12, "DATE", ORA_DATE, ora_column_kind::date},
      {23, "RAW", ORA_RAW, ora_column_kind::plain},
      {58, "XMLTYPE", ORA_XMLTYPE, ora_column_kind::xml},
      {96, "CHAR", ORA_CHAR, ora_column_kind::plain},
      {100, "BINARY_FLOAT", ORA_FLOAT, ora_column_kind::binary_float},
      {112, "CLOB", ORA_CLOB, ora_column_kind::clob},
      {113, "BLOB", ORA_BLOB, ora_column_kind::blob},
      {181, "TIMESTAMP WITH TIME ZONE", ORA_TIMESTAMP, ora_column_kind::timestamp_tz},
      {182, "INTERVAL YEAR TO MONTH", ORA_INTERVAL_YM, ora_column_kind::interval_ym},
      {231, "TIMESTAMP WITH LOCAL TIME ZONE", ORA_TIMESTAMP, ora_column_kind::timestamp},
      {208, "UROWID", ORA_UNMAPPED, ora_column_kind::plain},
  };
  // The name a message gives a reader type is its first row's.
  EXPECT_EQ(oracle_type_read_as(ORA_NUMBER)->name, "NUMBER");
  // BINARY_FLOAT is read with ORA_FLOAT as well, so this also pins the order of the rows: FLOAT
  // has to come before it.
  EXPECT_EQ(oracle_type_read_as(ORA_FLOAT)->name, "FLOAT");
  EXPECT_EQ(oracle_type_read_as(ORA_TIMESTAMP)->name, "TIMESTAMP");
  EXPECT_EQ(oracle_type_read_as(ORA_NVARCHAR2), nullptr) << "read only as a national form";
  for (const auto& c : cases) {
    const oracle_type* row = oracle_type_of(c.code);
    // An ASSERT, because the checks below dereference the row and a number without one must end
    // the test first.
    ASSERT_NE(row, nullptr) << c.code;
    EXPECT_EQ(row->name, c.name);
    EXPECT_EQ(row->reader, c.reader) << c.name;
    EXPECT_EQ(row->writer, c.writer) << c.name;
  }
}

// The OCI declarations take their numbers from the table: they must still be
// the values Oracle documents.
TEST(oracle_types, oci_type_constants_keep_oracles_values) {
  // Date and interval types appear with two numbers, such as 187 and 180 for TIMESTAMP or 232 and
  // 231 for its local time zone form. Both sets are listed, so that a mix-up between them shows.
  struct {
    ub2 declared;
    ub2 documented;
  } cases[] = {
      {SQLT_CHR, 1},
      {SQLT_NUM, 2},
      {SQLT_INT, 3},
      {SQLT_FLT, 4},
      {SQLT_STR, 5},
      {SQLT_VNU, 6},
      {SQLT_PDN, 7},
      {SQLT_LNG, 8},
      {SQLT_VCS, 9},
      {SQLT_RID, 11},
      {SQLT_DAT, 12},
      {SQLT_VBI, 15},
      {SQLT_BFLOAT, 21},
      {SQLT_BDOUBLE, 22},
      {SQLT_BIN, 23},
      {SQLT_LBI, 24},
      {SQLT_UIN, 68},
      {SQLT_LVC, 94},
      {SQLT_LVB, 95},
      {SQLT_AFC, 96},
      {SQLT_AVC, 97},
      {SQLT_IBFLOAT, 100},
      {SQLT_IBDOUBLE, 101},
      {SQLT_RDD, 104},
      {SQLT_LAB, 105},
      {SQLT_NTY, 108},
      {SQLT_REF, 110},
      {SQLT_CLOB, 112},
      {SQLT_BLOB, 113},
      {SQLT_BFILEE, 114},
      {SQLT_CFILEE, 115},
      {SQLT_RSET, 116},
      {SQLT_DATE, 184},
      {SQLT_TIME, 185},
      {SQLT_TIME_TZ, 186},
      {SQLT_TIMESTAMP, 187},
      {SQLT_TIMESTAMP_TZ, 188},
      {SQLT_INTERVAL_YM, 189},
      {SQLT_INTERVAL_DS, 190},
      {SQLT_TIMESTAMP_LTZ, 232},
      {OCI_TYPECODE_TIMESTAMP_INTERNAL, 180},
      {OCI_TYPECODE_TIMESTAMP_TZ_INTERNAL, 181},
      {OCI_TYPECODE_INTERVAL_YM_INTERNAL, 182},
      {OCI_TYPECODE_INTERVAL_DS_INTERNAL, 183},
      {OCI_TYPECODE_TIMESTAMP_LTZ_INTERNAL, 231},
  };
  // A failure prints only the two numbers, so look up the documented one in the list above to find
  // the constant.
  for (const auto& c : cases) EXPECT_EQ(c.declared, c.documented);
}
