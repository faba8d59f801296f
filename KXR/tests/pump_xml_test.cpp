// The XML descriptions of Data Pump tables: names and texts, untrusted XML
// (DTDs, external entities, entity expansion, encoding declarations),
// column types the reader cannot describe, precision and scale, and the
// column and key rules of the description.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "KXR/datapump/kexo_parser.h"
#include "KXR/datapump/kexo_parser_handlers.h"
#include "KXR/datapump/kexo_xml_platform.h"
#include "KXR/kexo_file.h"
#include "KXR/kexo_reader.h"
#include "KXR/kexo_reader_th.h"
#include "KXR/values/kexo_oratype.h"
#include "classic_fixture.h"
#include "pump_fixture.h"
#include "testsupport/test_env.h"

using namespace pump_fixture;

namespace {

std::u16string name_of(const std::string& xml) {
  kexo_xml_platform_init();
  kexo_parser parser(false);
  return parser.parse_table_name(xml.c_str(), xml.size() + 1);
}

// A table set up from one TABLE_T description (no rows).
std::unique_ptr<udb_recordset> table_of(kexo_reader&, const std::string& xml, const std::u16string& name) {
  static std::unique_ptr<kexo_file> file;  // kept until the next call, so that the table may use it
  file = classic_fixture::open_bytes(dump().document(xml).bytes());
  file->store_native_type = true;
  return file->get_table(name, 1);
}

std::string doc(const std::string& table_t_body) {
  return "<?xml version=\"1.0\"?><ROWSET><ROW><TABLE_T>" + table_t_body + "</TABLE_T></ROW></ROWSET>";
}

}  // namespace

TEST(pump_xml, names_come_out_whole) {
  EXPECT_EQ(name_of(doc("<SCHEMA_OBJ><OWNER_NAME>S</OWNER_NAME><NAME>A&amp;B&lt;C</NAME></SCHEMA_OBJ>")), u"A&B<C");
  EXPECT_EQ(name_of(doc("<SCHEMA_OBJ><NAME>ONE<![CDATA[TWO]]>THREE</NAME></SCHEMA_OBJ>")), u"ONETWOTHREE");
  // Element names in lower case are understood.
  EXPECT_EQ(name_of("<?xml version=\"1.0\"?><rowset><row><table_t><schema_obj><name>low</name></schema_obj>"
                    "</table_t></row></rowset>"),
            u"low");
  // Unreadable text gives no name.
  EXPECT_EQ(name_of("<?xml version=\"1.0\"?><ROWSET><ROW><TABLE_T><SCHEMA_OBJ><NAME"), u"");
}

TEST(pump_xml, untrusted_xml) {
  const std::string secret_path = test_env::make_temp_dir("xml") + "/secret.txt";
  std::ofstream(secret_path) << "SECRET";
  // An external entity and an external DTD are never loaded.
  std::string external = "<?xml version=\"1.0\"?><!DOCTYPE ROWSET SYSTEM \"file://" + secret_path +
                         "\" [<!ENTITY x SYSTEM \"file://" + secret_path +
                         "\">]><ROWSET><ROW><TABLE_T><SCHEMA_OBJ><NAME>T&x;</NAME></SCHEMA_OBJ></TABLE_T></ROW>"
                         "</ROWSET>";
  EXPECT_EQ(name_of(external).find(u"SECRET"), std::u16string::npos);
  // Nested entities that would expand a billion times stop early.
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE ROWSET [<!ENTITY a \"aaaaaaaaaa\">";
  std::string prev = "a";
  for (char e = 'b'; e <= 'j'; ++e) {
    laughs += std::string("<!ENTITY ") + e + " \"";
    for (int i = 0; i < 10; ++i) laughs += "&" + prev + ";";
    laughs += "\">";
    prev = std::string(1, e);
  }
  laughs += "]><ROWSET><ROW><TABLE_T><SCHEMA_OBJ><NAME>&j;</NAME></SCHEMA_OBJ></TABLE_T></ROW></ROWSET>";
  EXPECT_LT(name_of(laughs).size(), 100000u);
  // The text is UTF-8 whatever its declaration says.
  EXPECT_EQ(name_of("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><ROWSET><ROW><TABLE_T><SCHEMA_OBJ>"
                    "<NAME>CAF\xC3\x89</NAME></SCHEMA_OBJ></TABLE_T></ROW></ROWSET>"),
            u"CAF\u00C9");
}

namespace {

// The discovery pass over `xml`: the name, and why it stopped (or "").
std::pair<std::u16string, std::string> discovery_of(const std::string& xml) {
  kexo_xml_platform_init();
  kexo_parser parser(false);
  std::u16string name = parser.parse_table_name(xml.c_str(), xml.size() + 1);
  return {name, parser.failure() ? parser.failure()->message : ""};
}

std::string repeated(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

}  // namespace

// An entity of a megabyte referenced 999 times (under the library's limit
// of 1000 expansions) took 112 s and 4 GB to parse. What the entities can
// expand to is now bounded before any of it is expanded; an entity of a
// sensible size still reads.
TEST(pump_xml, entities_that_would_expand_to_megabytes_stop_the_parse_at_their_declaration) {
  const std::string megabyte(1 << 20, 'x');
  const std::string dtd = "<?xml version=\"1.0\"?><!DOCTYPE ROWSET [<!ENTITY e \"" + megabyte + "\">]>";
  const std::string name = "<ROW><TABLE_T><SCHEMA_OBJ><NAME>T</NAME></SCHEMA_OBJ></TABLE_T></ROW>";
  struct entity_case {
    const char* what;
    std::string xml;
    bool reads;
  } cases[] = {
      {"999 references in an attribute", dtd + "<ROWSET a=\"" + repeated("&e;", 999) + "\">" + name + "</ROWSET>",
       false},
      {"999 references in text", dtd + "<ROWSET>" + repeated("<C>&e;</C>", 999) + name + "</ROWSET>", false},
      {"17 references, just past 16 MB", dtd + "<ROWSET a=\"" + repeated("&e;", 17) + "\">" + name + "</ROWSET>",
       false},
      {"a reference through a second entity, declared after the first",
       "<?xml version=\"1.0\"?><!DOCTYPE ROWSET [<!ENTITY many \"" + repeated("&e;", 20) + "\"><!ENTITY e \"" +
           megabyte + "\">]><ROWSET a=\"&many;\">" + name + "</ROWSET>",
       false},
      {"2 references, within the limit", dtd + "<ROWSET a=\"" + repeated("&e;", 2) + "\">" + name + "</ROWSET>", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [found, why] = discovery_of(c.xml);
    if (c.reads) {
      EXPECT_EQ(found, u"T") << why;
    } else {
      EXPECT_EQ(found, u"");
      EXPECT_NE(why.find("entities that would expand to more than 16 MB of text"), std::string::npos) << why;
    }
  }
  // A small entity in a name is read as ever.
  EXPECT_EQ(discovery_of("<?xml version=\"1.0\"?><!DOCTYPE ROWSET [<!ENTITY co \"ACME\">]><ROWSET><ROW><TABLE_T>"
                         "<SCHEMA_OBJ><NAME>&co;_T</NAME></SCHEMA_OBJ></TABLE_T></ROW></ROWSET>")
                .first,
            u"ACME_T");
  // Nor can many declarations or many copies of a default attribute value
  // make up for it.
  std::string declarations = "<?xml version=\"1.0\"?><!DOCTYPE ROWSET [";
  for (int i = 0; i < 300; ++i) declarations += "<!ENTITY e" + std::to_string(i) + " \"v\">";
  EXPECT_NE(
      discovery_of(declarations + "]><ROWSET>" + name + "</ROWSET>").second.find("declares more than 256 entities"),
      std::string::npos);
  const std::string defaults = "<?xml version=\"1.0\"?><!DOCTYPE ROWSET [<!ATTLIST X a CDATA \"" +
                               std::string(1 << 19, 'y') + "\">]><ROWSET>" + repeated("<X/>", 40) + name + "</ROWSET>";
  const auto [named, stopped] = discovery_of(defaults);
  EXPECT_EQ(named, u"");
  EXPECT_NE(stopped.find("expands to more than 16 MB of text beyond its own"), std::string::npos) << stopped;
}

// In a dump: the description is reported where it lies, the tables around
// it are read, and the scan takes no longer than reading the bytes.
TEST(pump_xml, a_description_whose_entities_would_expand_to_a_gigabyte_is_reported_and_the_others_read) {
  kexo_reader reader;
  report_recorder recorder;
  const std::string good = table_xml("SCOTT", "GOOD", {{"ID", 2, 22}});
  const std::string hostile = table_xml("SCOTT", "HOSTILE", {{"ID", 2, 22}});
  // The scan takes a text for a description when <ROWSET><ROW> follows
  // closely: a comment in the DTD is enough.
  const std::string dtd = "<?xml version=\"1.0\"?><!DOCTYPE ROWSET [<!--<ROWSET><ROW>--><!ENTITY e \"" +
                          std::string(1 << 20, 'x') + "\">]>";
  const std::string body = hostile.substr(hostile.find("<ROWSET>"));
  dump d;
  d.document(dtd + "<ROWSET a=\"" + repeated("&e;", 999) + "\">" + body.substr(8)).document(good);
  auto file = classic_fixture::open_bytes(d.bytes());
  EXPECT_EQ(file->get_tables(), std::vector<std::u16string>{u"GOOD"});
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(recorder.reports[0].find("The XML description at byte offset 64 cannot be read: its XML declares entities "
                                     "that would expand to more than 16 MB of text"),
            std::string::npos)
      << recorder.reports[0];
  auto t = file->get_table(u"GOOD", 1);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->schema.size(), 1u);
}

// A column the reader cannot decode used to refuse its whole table: it is
// now left out with one report, and the table keeps its other columns.
TEST(pump_xml, a_type_the_reader_cannot_decode_leaves_out_that_column_only) {
  kexo_reader reader;
  pump_fixture::report_recorder recorder;
  struct type_case {
    const char* what;
    int type_num;
    const char* named;
  } cases[] = {
      {"UROWID", 208, "UROWID"}, {"a nested table", 122, "nested table"}, {"an unknown type", 250, "type 250"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    recorder.reports.clear();
    dump d;
    d.document(table_xml("S", "BAD", {{"ID", 2, 22}, {"X", c.type_num, 8}, {"Y", 2, 22}}));
    auto file = classic_fixture::open_bytes(d.bytes());
    file->store_native_type = true;
    auto t = file->get_table(u"BAD", 1);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->schema.size(), 2u);
    EXPECT_EQ(t->schema[1]->name, u"Y");
    EXPECT_EQ(static_cast<const t_orcale_ftd&>(*t->schema[1]).hidden_before, 1);
    ASSERT_EQ(recorder.reports.size(), 1u);
    EXPECT_NE(recorder.reports[0].find("\"X\""), std::string::npos) << recorder.reports[0];
    EXPECT_NE(recorder.reports[0].find("\"BAD\""), std::string::npos) << recorder.reports[0];
    EXPECT_NE(recorder.reports[0].find(c.named), std::string::npos) << recorder.reports[0];
  }
}

TEST(pump_xml, precision_and_scale_as_oracle_allows) {
  kexo_reader reader;
  auto t = table_of(
      reader, table_xml("S", "T", {{"NEG", 2, 22, 10, -2}, {"ABOVE", 2, 22, 2, 5}, {"PLAIN", 2, 22, 9, 2}}), u"T");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->schema.size(), 3u);
  EXPECT_EQ(t->schema[0]->native_type, u"NUMBER(10, -2)");
  EXPECT_EQ(t->schema[1]->native_type, u"NUMBER(2, 5)");
  EXPECT_EQ(t->schema[1]->vartype, VT_DECIMAL);
  EXPECT_EQ(t->schema[2]->native_type, u"NUMBER(9, 2)");
  EXPECT_EQ(t->schema[2]->precision, 9);
  EXPECT_EQ(t->schema[2]->scale, 2);
  EXPECT_EQ(t->schema[0]->scale, -2);
  EXPECT_EQ(t->schema[1]->precision, 2);
  EXPECT_EQ(t->schema[1]->scale, 5);
}

TEST(pump_xml, column_rules) {
  kexo_reader reader;
  const std::string body =
      "<SCHEMA_OBJ><OWNER_NAME>S</OWNER_NAME><NAME>T</NAME></SCHEMA_OBJ><COL_LIST>"
      // Ordered by position, not by document order; NOT_NULL for any number but 0.
      "<COL_LIST_ITEM><COL_NUM>2</COL_NUM><NAME>SECOND</NAME><TYPE_NUM>1</TYPE_NUM><LENGTH>5</LENGTH>"
      "<NOT_NULL> 1</NOT_NULL></COL_LIST_ITEM>"
      "<COL_LIST_ITEM><COL_NUM>1</COL_NUM><NAME>FIRST</NAME><TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>"
      "<NOT_NULL>1</NOT_NULL></COL_LIST_ITEM>"
      // An XMLTYPE column and its hidden column of the same number: both XMLTYPE.
      "<COL_LIST_ITEM><COL_NUM>3</COL_NUM><SEGCOL_NUM>3</SEGCOL_NUM><NAME>DOC</NAME><TYPE_NUM>58</TYPE_NUM>"
      "<CHARSETID>873</CHARSETID></COL_LIST_ITEM>"
      "<COL_LIST_ITEM><COL_NUM>3</COL_NUM><SEGCOL_NUM>4</SEGCOL_NUM><NAME>SYS_NC0004$</NAME><TYPE_NUM>112</TYPE_NUM>"
      "<CHARSETID>873</CHARSETID></COL_LIST_ITEM>"
      "</COL_LIST>"
      "<CON1_LIST><CON1_LIST_ITEM><NAME>PK_T</NAME><CONTYPE>2</CONTYPE><COL_LIST><COL_LIST_ITEM><COL><NAME> FIRST "
      "</NAME>"
      "<COL_NUM>1</COL_NUM></COL></COL_LIST_ITEM></COL_LIST></CON1_LIST_ITEM>"
      "<CON1_LIST_ITEM><NAME>UK_T</NAME><CONTYPE>3</CONTYPE><COL_LIST><COL_LIST_ITEM><COL><NAME>SECOND</NAME>"
      "<COL_NUM>2</COL_NUM></COL></COL_LIST_ITEM></COL_LIST></CON1_LIST_ITEM>"
      // A NOT NULL (7) and a CHECK constraint (1) name columns too: no key.
      "<CON1_LIST_ITEM><NAME>NN_T</NAME><CONTYPE>7</CONTYPE><COL_LIST><COL_LIST_ITEM><COL><NAME>SECOND</NAME>"
      "<COL_NUM>2</COL_NUM></COL></COL_LIST_ITEM></COL_LIST></CON1_LIST_ITEM>"
      "<CON1_LIST_ITEM><NAME>CK_T</NAME><CONTYPE>1</CONTYPE><COL_LIST><COL_LIST_ITEM><COL><NAME>SECOND</NAME>"
      "<COL_NUM>2</COL_NUM></COL></COL_LIST_ITEM></COL_LIST><CONDITION>SECOND &lt;&gt; 'x'</CONDITION>"
      "</CON1_LIST_ITEM></CON1_LIST>";
  auto t = table_of(reader, doc(body), u"T");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->schema.size(), 4u);
  EXPECT_EQ(t->schema[0]->name, u"FIRST");
  EXPECT_TRUE(t->schema[0]->b_not_null);
  EXPECT_EQ(t->schema[1]->name, u"SECOND");
  EXPECT_TRUE(t->schema[1]->b_not_null);
  EXPECT_EQ(static_cast<const t_orcale_ftd&>(*t->schema[2]).oratype, ORA_XMLTYPE);
  EXPECT_EQ(static_cast<const t_orcale_ftd&>(*t->schema[3]).oratype, ORA_XMLTYPE);
  ASSERT_EQ(t->indexes.size(), 2u);
  EXPECT_TRUE(t->indexes[0].primary);
  EXPECT_EQ(t->indexes[0].columns, std::vector<std::u16string>{u"FIRST"});
  EXPECT_TRUE(t->indexes[1].unique);
}

TEST(pump_xml, a_key_column_missing_from_the_table_keeps_its_columns) {
  kexo_reader reader;
  const std::string keys =
      "<CON1_LIST><CON1_LIST_ITEM><NAME>PK_T</NAME><CONTYPE>2</CONTYPE><COL_LIST><COL_LIST_ITEM><COL>"
      "<NAME>NOPE</NAME><COL_NUM>9</COL_NUM></COL></COL_LIST_ITEM></COL_LIST></CON1_LIST_ITEM></CON1_LIST>";
  auto t = table_of(reader, table_xml("S", "T", {{"ID", 2, 22}}, keys), u"T");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->schema.size(), 1u);
  EXPECT_TRUE(t->indexes.empty());
}

namespace {

std::string column_item(int number, const std::string& name, const std::string& details) {
  const std::string n = std::to_string(number);
  return "<COL_LIST_ITEM><COL_NUM>" + n + "</COL_NUM><SEGCOL_NUM>" + n + "</SEGCOL_NUM><NAME>" + name + "</NAME>" +
         details + "</COL_LIST_ITEM>";
}

std::string table_body(const std::vector<std::string>& items) {
  std::string body = "<SCHEMA_OBJ><OWNER_NAME>S</OWNER_NAME><NAME>T</NAME></SCHEMA_OBJ><COL_LIST>";
  for (const auto& item : items) body += item;
  return body + "</COL_LIST>";
}

}  // namespace

// The type texts the target is made with, as the dictionary declares the
// columns: lengths in characters where they are given so, and NUMBER(*,0).
TEST(pump_xml, type_texts_as_declared) {
  kexo_reader reader;
  struct type_case {
    const char* details;
    const char16_t* native;
    int size;
  } cases[] = {
      // Byte semantics: the length in bytes, as the dictionary holds it.
      {"<PROPERTY>0</PROPERTY><TYPE_NUM>1</TYPE_NUM><LENGTH>20</LENGTH><CHARSETID>873</CHARSETID>"
       "<CHARSETFORM>1</CHARSETFORM><CHARLENGTH>20</CHARLENGTH>",
       u"VARCHAR2(20)", 20},
      // Character semantics, marked in the column's property flags.
      {"<PROPERTY>8388608</PROPERTY><TYPE_NUM>1</TYPE_NUM><LENGTH>40</LENGTH><CHARSETID>873</CHARSETID>"
       "<CHARSETFORM>1</CHARSETFORM><CHARLENGTH>10</CHARLENGTH>",
       u"VARCHAR2(10 CHAR)", 10},
      // The flag among others, in a single-byte character set.
      {"<PROPERTY>545259520</PROPERTY><TYPE_NUM>96</TYPE_NUM><LENGTH>3</LENGTH><CHARSETID>178</CHARSETID>"
       "<CHARSETFORM>1</CHARSETFORM><CHARLENGTH>3</CHARLENGTH>",
       u"CHAR(3 CHAR)", 3},
      // A CHAR in bytes: its length in bytes, as a VARCHAR2's (the target
      // makes an NVARCHAR2 of it, which pads nothing).
      {"<PROPERTY>0</PROPERTY><TYPE_NUM>96</TYPE_NUM><LENGTH>3</LENGTH><CHARSETID>873</CHARSETID>"
       "<CHARSETFORM>1</CHARSETFORM><CHARLENGTH>3</CHARLENGTH>",
       u"CHAR(3)", 3},
      // No flags given: a character length other than the byte length
      // can only be one in characters.
      {"<TYPE_NUM>96</TYPE_NUM><LENGTH>8</LENGTH><CHARSETID>852</CHARSETID><CHARLENGTH>4</CHARLENGTH>", u"CHAR(4 CHAR)",
       4},
      // National types count characters, whatever their byte length.
      {"<PROPERTY>0</PROPERTY><TYPE_NUM>1</TYPE_NUM><LENGTH>20</LENGTH><CHARSETID>2000</CHARSETID>"
       "<CHARSETFORM>2</CHARSETFORM><CHARLENGTH>10</CHARLENGTH>",
       u"NVARCHAR2(10)", 10},
      {"<TYPE_NUM>96</TYPE_NUM><LENGTH>6</LENGTH><CHARSETID>2000</CHARSETID><CHARSETFORM>2</CHARSETFORM>", u"NCHAR(3)",
       3},
      // A scale without a precision: NUMBER(*,0), also INTEGER.
      {"<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH><SCALE>0</SCALE>", u"NUMBER(*,0)", 22},
      {"<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH><SCALE>2</SCALE>", u"NUMBER(*,2)", 22},
      // A precision without a scale: FLOAT, its precision in binary digits.
      {"<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH><PRECISION_NUM>126</PRECISION_NUM>", u"FLOAT", 22},
      {"<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH><PRECISION_NUM>10</PRECISION_NUM>", u"FLOAT(10)", 22},
      // Neither: a plain NUMBER; both: as given.
      {"<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>", u"NUMBER", 22},
      {"<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH><PRECISION_NUM>4</PRECISION_NUM><SCALE>0</SCALE>", u"NUMBER(4, 0)",
       22},
  };
  for (const type_case& c : cases) {
    SCOPED_TRACE(c.details);
    auto t = table_of(reader, doc(table_body({column_item(1, "C", c.details)})), u"T");
    ASSERT_TRUE(t);
    ASSERT_EQ(t->schema.size(), 1u);
    EXPECT_EQ(t->schema[0]->native_type, c.native);
    EXPECT_EQ(t->schema[0]->size, c.size);
    // A FLOAT's values are no whole numbers, whatever its precision.
    if (std::u16string(c.native).starts_with(u"FLOAT")) {
      EXPECT_EQ(t->schema[0]->vartype, VT_R8);
    }
  }
}

// ID and Id are two columns in Oracle: both keep their names, and a key
// names the one it was declared on.
TEST(pump_xml, columns_whose_names_differ_only_in_case_keep_their_names) {
  kexo_reader reader;
  const std::string number = "<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>";
  std::string body =
      table_body({column_item(1, "ID", number), column_item(2, "Id", number), column_item(3, "id", number)});
  body +=
      "<CON1_LIST><CON1_LIST_ITEM><NAME>PK_T</NAME><CONTYPE>2</CONTYPE><COL_LIST><COL_LIST_ITEM><COL>"
      "<NAME>Id</NAME><COL_NUM>2</COL_NUM></COL></COL_LIST_ITEM></COL_LIST></CON1_LIST_ITEM></CON1_LIST>";
  auto t = table_of(reader, doc(body), u"T");
  ASSERT_TRUE(t);
  std::vector<std::u16string> names;
  for (const auto& f : t->schema) names.push_back(f->name);
  EXPECT_EQ(names, (std::vector<std::u16string>{u"ID", u"Id", u"id"}));
  ASSERT_EQ(t->indexes.size(), 1u);
  EXPECT_EQ(t->indexes[0].columns, (std::vector<std::u16string>{u"Id"}));
}

// A name given twice (a damaged description: Oracle never writes one) is
// made unique, and the user is told.
TEST(pump_xml, a_column_named_twice_is_renamed_and_reported) {
  kexo_reader reader;
  pump_fixture::report_recorder recorder;
  const std::string number = "<TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>";
  auto t = table_of(reader, doc(table_body({column_item(1, "ID", number), column_item(2, "ID", number)})), u"T");
  ASSERT_TRUE(t);
  ASSERT_EQ(t->schema.size(), 2u);
  EXPECT_EQ(t->schema[1]->name, u"ID_");
  ASSERT_EQ(recorder.reports.size(), 1u);
  EXPECT_NE(recorder.reports[0].find("\"ID\" is named twice"), std::string::npos) << recorder.reports[0];
  EXPECT_NE(recorder.reports[0].find("\"ID_\""), std::string::npos) << recorder.reports[0];
}

// A character-set id is read whole or not at all: a damaged "8O3" is no
// id, where reading its leading digits made it set 8.
TEST(pump_xml, a_character_set_id_is_read_whole) {
  const std::vector<std::pair<std::u16string, std::optional<int>>> cases = {
      {u"873", 873},         {u" 2000 ", 2000},        {u"0", 0},
      {u"65535", 65535},     {u"8O3", std::nullopt},   {u"", std::nullopt},
      {u"-1", std::nullopt}, {u"65536", std::nullopt}, {u"87 3", std::nullopt}};
  for (const auto& [text, id] : cases) EXPECT_EQ(kexo_text_to_id(text), id) << port::utf16_to_utf8(text);
}
