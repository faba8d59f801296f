// The reader does what the table of Oracle types says of each row: its
// number maps to the row's reader type and decodes with the row's encoding,
// a classic word reads as the row, and the target's type text is made from
// the row's pattern.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "KXR/values/kexo_oratype.h"
#include "KXR/values/kexo_values.h"
#include "TK/tk_excep.h"

namespace {

std::string row_text(const oracle_type& row) {
  return std::to_string(oracle_code_number(row.code)) + " " + std::string(row.name);
}

// A national form reads as its own kind of text.
kexo_value_encoding expected_encoding(const oracle_type& row, bool national) {
  return national && row.encoding == kexo_value_encoding::text && oracle_national_reader(row.reader) != row.reader
             ? kexo_value_encoding::national_text
             : row.encoding;
}

}  // namespace

TEST(values_type_table, data_pump_numbers_read_as_their_row) {
  for (const auto& row : oracle_type_rows()) {
    const std::uint16_t code = oracle_code_number(row.code);
    if (code == 0 || oracle_type_of(code) != &row) continue;
    SCOPED_TRACE(row_text(row));
    for (bool national : {false, true}) {
      const int oratype = t_orcale_ftd::native2oratype_of_form(code, national);
      EXPECT_EQ(oratype, national ? oracle_national_reader(row.reader) : row.reader);
      if (oratype == ORA_UNMAPPED) continue;
      // As the Data Pump description builds the column.
      VARTYPE vt = t_orcale_ftd::ora2oletype(oratype, 10, 0, 0, 871);
      if (code == ORA_CODE_BINARY_FLOAT) vt = VT_R4;
      EXPECT_EQ(kexo_value_encoding_of(vt, oratype, code), expected_encoding(row, national)) << national;
    }
  }
}

TEST(values_type_table, classic_words_read_as_their_row) {
  for (const auto& row : oracle_type_rows()) {
    if (!row.is_classic_word()) continue;
    for (bool national : {false, true}) {
      const std::string_view name = national ? row.national_name : row.name;
      if (name.empty()) continue;
      SCOPED_TRACE(std::string(name));
      // A size where one is needed; the second word where the name has one.
      const bool sized = row.word_size == oracle_word_one_size;
      const std::string text = std::string(name) + (sized ? "(10)" : "");
      const auto blank = name.find(' ');
      const std::string next = blank == std::string_view::npos ? "" : std::string(name.substr(blank + 1));
      kexo_column_type t;
      ASSERT_TRUE(kexo_classic_type(text, next, &t));
      EXPECT_EQ(t.oratype, national ? oracle_national_reader(row.reader) : row.reader);
      EXPECT_EQ(t.national, national);
      if (row.word_size == oracle_word_number_sizes) continue;
      EXPECT_EQ(t.vartype, row.word_vartype);
      EXPECT_EQ(t.size, sized ? 10 : row.word_size);
      EXPECT_EQ(t.type_code, row.code_tells ? oracle_code_number(row.code) : 0);
      EXPECT_EQ(kexo_value_encoding_of(t.vartype, t.oratype, t.type_code), expected_encoding(row, national));
    }
  }
}

TEST(values_type_table, type_texts_follow_the_row_pattern) {
  struct {
    std::uint16_t code;
    bool national;
    const char* text;
  } cases[] = {
      {1, false, "VARCHAR2(10)"},
      {1, true, "NVARCHAR2(10)"},
      {97, true, "NVARCHAR2(10)"},
      {96, true, "NCHAR(10)"},
      {112, true, "NCLOB"},
      {115, true, "CLOB"},
      {3, false, "NUMBER(5, 2)"},
      {4, false, "FLOAT"},
      {180, false, "TIMESTAMP(2)"},
      {181, false, "TIMESTAMP(2) WITH TIME ZONE"},
      {187, false, "TIMESTAMP"},
      {183, false, "INTERVAL DAY(5) TO SECOND(2)"},
      {182, false, "INTERVAL YEAR(5) TO MONTH"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(native2text_of_form(c.code, 10, c.national, 5, 2), std::u16string(c.text, c.text + std::strlen(c.text)))
        << c.code;
  // Every row with a pattern makes a text; the others are unknown types.
  for (const auto& row : oracle_type_rows()) {
    const std::uint16_t code = oracle_code_number(row.code);
    if (code == 0 || oracle_type_of(code) != &row) continue;
    SCOPED_TRACE(row_text(row));
    if (row.create_text.empty()) {
      EXPECT_THROW(native2text_of_form(code, 10, false, 5, 2), tk_exception);
    } else {
      EXPECT_FALSE(native2text_of_form(code, 10, false, 5, 2).empty());
      EXPECT_FALSE(native2text_of_form(code, 10, true, 5, 2).empty());
    }
  }
}

// Without a telling type number the value type and the reader type choose
// the encoding: bytes by the reader type (LONG's as Data Pump's character
// data), text by the character set's form, dates by their kind; whatever
// else is passed over.
TEST(values_type_table, reader_type_and_value_type_choose_the_encoding) {
  using e = kexo_value_encoding;
  struct {
    int oratype;
    e as_bytes, as_text, as_date;
  } cases[] = {
      {-1, e::skip, e::text, e::skip},
      {ORA_UNMAPPED, e::skip, e::text, e::skip},
      {ORA_NUMBER, e::skip, e::text, e::skip},
      {ORA_CHAR, e::skip, e::text, e::skip},
      {ORA_NCHAR, e::skip, e::national_text, e::skip},
      {ORA_VARCHAR2, e::skip, e::text, e::skip},
      {ORA_NVARCHAR2, e::skip, e::national_text, e::skip},
      {ORA_BLOB, e::blob, e::text, e::blob},
      {ORA_BFILE, e::raw_bytes, e::text, e::raw_bytes},
      {ORA_CLOB, e::skip, e::text, e::skip},
      {ORA_RAW, e::raw_bytes, e::text, e::raw_bytes},
      {ORA_LONG_RAW, e::raw_bytes, e::text, e::raw_bytes},
      {ORA_DATE, e::skip, e::text, e::date},
      {ORA_FLOAT, e::skip, e::text, e::skip},
      {ORA_LONG, e::long_text, e::text, e::long_text},
      {ORA_ROWID, e::skip, e::text, e::skip},
      {ORA_TIMESTAMP, e::skip, e::text, e::timestamp},
      {ORA_KEY, e::skip, e::text, e::skip},
      {ORA_XMLTYPE, e::skip, e::text, e::skip},
      {ORA_OBJECT, e::skip, e::text, e::skip},
      {ORA_NESTED_TABLE, e::raw_bytes, e::text, e::raw_bytes},
      {ORA_VARRAY, e::raw_bytes, e::text, e::raw_bytes},
      {ORA_UNKNOWN_WORD, e::skip, e::text, e::skip},
      {99, e::skip, e::text, e::skip},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(kexo_value_encoding_of(VT_BLOB, c.oratype, 0), c.as_bytes) << c.oratype;
    EXPECT_EQ(kexo_value_encoding_of(VT_BSTR, c.oratype, 0), c.as_text) << c.oratype;
    EXPECT_EQ(kexo_value_encoding_of(VT_DATE, c.oratype, 0), c.as_date) << c.oratype;
    EXPECT_EQ(kexo_value_encoding_of(VT_NULL, c.oratype, 0), e::skip) << c.oratype;
  }
  for (VARTYPE vt : {VT_BLOB, VT_BSTR, VT_DATE, VT_R8}) {
    EXPECT_EQ(kexo_value_encoding_of(vt, ORA_INTERVAL_YM, 0), e::interval_ym);
    EXPECT_EQ(kexo_value_encoding_of(vt, ORA_INTERVAL_DS, 0), e::interval_ds);
  }
}

// A classic word whose row creates the target as another type (a type the
// target may lack, read as one it has) makes the target with the row's
// create text and the word's size, not with the word as the dump spells it.
TEST(values_type_table, classic_target_type_comes_from_the_row) {
  oracle_type read_as_raw = *oracle_type_named("RAW").type;
  read_as_raw.name = "MLSLABEL";
  read_as_raw.word_size = 255;
  EXPECT_FALSE(kexo_target_keeps_word(read_as_raw));
  EXPECT_EQ(kexo_create_text(read_as_raw, 255, false, 0, 0), u"RAW(255)");
  // Words whose create text names their own type keep the dump's spelling,
  // sizes as Oracle wrote them (FLOAT(126), NUMBER(*,0), LONG RAW).
  for (const char* name : {"NUMBER", "FLOAT", "LONG RAW", "RAW", "DATE", "BINARY_FLOAT", "BLOB",
                           "TIMESTAMP WITH TIME ZONE", "INTERVAL DAY TO SECOND"}) {
    const oracle_type_match word = oracle_type_named(name, true);
    ASSERT_TRUE(word) << name;
    EXPECT_TRUE(kexo_target_keeps_word(*word.type)) << name;
  }
}
