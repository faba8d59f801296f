#include "test/dumpgen/presets_fixed.h"

#include "test/dumpgen/charsets.h"
#include "test/dumpgen/classic_statements.h"
#include "test/dumpgen/preset_build.h"

namespace dumpgen {

namespace {

table_def dept() {
    table_def t;
    t.name = "DEPT";
    t.columns = {not_null(col("DEPTNO", col_kind::number, 0, 2, 0)), col("DNAME", col_kind::varchar2, 14),
                 col("LOC", col_kind::varchar2, 13)};
    t.primary_key = key_def{"PK_DEPT", {"DEPTNO"}};
    t.rows = 4;
    t.make_row = fixed_rows({{"10", "ACCOUNTING", "NEW YORK"},
                             {"20", "RESEARCH", "DALLAS"},
                             {"30", "SALES", "CHICAGO"},
                             {"40", "OPERATIONS", "BOSTON"}});
    return t;
}

std::vector<column_def> emp_columns() {
    return {not_null(col("EMPNO", col_kind::number, 0, 4, 0)),
            col("ENAME", col_kind::varchar2, 10),
            col("JOB", col_kind::varchar2, 9),
            col("MGR", col_kind::number, 0, 4, 0),
            col("HIREDATE", col_kind::date),
            col("SAL", col_kind::number, 0, 7, 2),
            col("COMM", col_kind::number, 0, 7, 2),
            col("DEPTNO", col_kind::number, 0, 2, 0)};
}

table_def emp() {
    table_def t;
    t.name = "EMP";
    t.columns = emp_columns();
    t.primary_key = key_def{"PK_EMP", {"EMPNO"}};
    t.foreign_keys = {{"FK_DEPTNO", {"DEPTNO"}, "DEPT", {"DEPTNO"}}};
    t.rows = 14;
    t.make_row = fixed_rows({
        {"7369", "SMITH", "CLERK", "7902", "1980-12-17 00:00:00", "800", "\\N", "20"},
        {"7499", "ALLEN", "SALESMAN", "7698", "1981-02-20 00:00:00", "1600", "300", "30"},
        {"7521", "WARD", "SALESMAN", "7698", "1981-02-22 00:00:00", "1250", "500", "30"},
        {"7566", "JONES", "MANAGER", "7839", "1981-04-02 00:00:00", "2975", "\\N", "20"},
        {"7654", "MARTIN", "SALESMAN", "7698", "1981-09-28 00:00:00", "1250", "1400", "30"},
        {"7698", "BLAKE", "MANAGER", "7839", "1981-05-01 00:00:00", "2850", "\\N", "30"},
        {"7782", "CLARK", "MANAGER", "7839", "1981-06-09 00:00:00", "2450", "\\N", "10"},
        {"7788", "SCOTT", "ANALYST", "7566", "1987-04-19 00:00:00", "3000", "\\N", "20"},
        {"7839", "KING", "PRESIDENT", "\\N", "1981-11-17 00:00:00", "5000", "\\N", "10"},
        {"7844", "TURNER", "SALESMAN", "7698", "1981-09-08 00:00:00", "1500", "0", "30"},
        {"7876", "ADAMS", "CLERK", "7788", "1987-05-23 00:00:00", "1100", "\\N", "20"},
        {"7900", "JAMES", "CLERK", "7698", "1981-12-03 00:00:00", "950", "\\N", "30"},
        {"7902", "FORD", "ANALYST", "7566", "1981-12-03 00:00:00", "3000", "\\N", "20"},
        {"7934", "MILLER", "CLERK", "7782", "1982-01-23 00:00:00", "1300", "\\N", "10"},
    });
    return t;
}

table_def salgrade() {
    table_def t;
    t.name = "SALGRADE";
    t.columns = {col("GRADE", col_kind::number), col("LOSAL", col_kind::number), col("HISAL", col_kind::number)};
    t.rows = 5;
    t.make_row = fixed_rows({{"1", "700", "1200"},
                             {"2", "1201", "1400"},
                             {"3", "1401", "2000"},
                             {"4", "2001", "3000"},
                             {"5", "3001", "9999"}});
    return t;
}

table_def bonus() {
    table_def t;
    t.name = "BONUS";
    t.columns = {col("ENAME", col_kind::varchar2, 10), col("JOB", col_kind::varchar2, 9), col("SAL", col_kind::number),
                 col("COMM", col_kind::number)};
    t.rows = 0;
    t.make_row = fixed_rows({});
    return t;
}

table_def orders(const std::string& owner, const std::string& tablespace, const std::string& first_item) {
    table_def t;
    t.owner = owner;
    t.tablespace = tablespace;
    t.name = "ORDERS";
    t.columns = {not_null(col("ORDER_ID", col_kind::number, 0, 8, 0)), col("ITEM", col_kind::varchar2, 20),
                 col("R&D", col_kind::varchar2, 10)};
    t.rows = 2;
    t.make_row = fixed_rows({{"1", first_item, "lab"}, {"2", "shared item", "\\N"}});
    return t;
}

// A value holding lines in the dump's own form, for a table IMPORTANT that
// only the target holds: a reader that took values for lines would create,
// replace or drop it.
const std::string ddl_in_a_value =
    "see below\nTABLE \"IMPORTANT\"\nCREATE TABLE \"IMPORTANT\" (\"K\" NUMBER)  PCTFREE 10 TABLESPACE \"USERS\"\n"
    "DROP TABLE \"IMPORTANT\" CASCADE CONSTRAINTS\n";

// The same for a Data Pump reader: a table description of IMPORTANT and a
// data description followed by a row marker ("<").
const std::string description_in_a_value =
    "<?xml version=\"1.0\"?><ROWSET><ROW><TABLE_T><SCHEMA_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>IMPORTANT</NAME>"
    "</SCHEMA_OBJ><COL_LIST><COL_LIST_ITEM><COL_NUM>1</COL_NUM><NAME>K</NAME><TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>"
    "</COL_LIST_ITEM></COL_LIST></TABLE_T></ROW></ROWSET>\n"
    "<?xml version=\"1.0\"?><ROWSET><ROW><STRMTABLE_T><SCHEMA_OBJ><OWNER_NAME>SCOTT</OWNER_NAME><NAME>IMPORTANT</NAME>"
    "</SCHEMA_OBJ><COL_LIST><COL_LIST_ITEM><COL_NUM>1</COL_NUM><NAME>K</NAME><TYPE_NUM>2</TYPE_NUM><LENGTH>22</LENGTH>"
    "</COL_LIST_ITEM></COL_LIST></STRMTABLE_T></ROW></ROWSET><end>";

// ORDERS of one schema in tablespace USERS; its third row's NOTE holds the
// lines and the descriptions above.
table_def noted_orders(const std::string& owner, const std::string& item) {
    table_def t;
    t.owner = owner;
    t.tablespace = "USERS";
    t.name = "ORDERS";
    t.columns = {not_null(col("ORDER_ID", col_kind::number, 0, 8, 0)), col("ITEM", col_kind::varchar2, 20),
                 col("NOTE", col_kind::varchar2, 1000)};
    t.rows = 3;
    t.make_row =
        fixed_rows({{"1", item, "plain"}, {"2", item, "second"}, {"3", item, ddl_in_a_value + description_in_a_value}});
    return t;
}

table_def regions(const std::string& owner) {
    table_def t;
    t.owner = owner;
    t.name = "REGIONS";
    t.columns = {not_null(col("REGION_ID", col_kind::number, 0, 4, 0)), col("REGION_NAME", col_kind::varchar2, 25)};
    t.rows = 2;
    t.make_row = fixed_rows({{"1", "Europe"}, {"2", "Americas"}});
    return t;
}

table_def keyed_emp() {
    table_def t = emp();
    t.columns.push_back(col("NOTE", col_kind::varchar2, 20));
    for (auto& c : t.columns) {
        // JOB and HIREDATE in the CREATE TABLE line, as exp writes most
        // defaults; the others in MODIFY DEFAULT records.
        if (c.name == "JOB") c.default_text = "'CLERK' ", c.inline_default = true;
        if (c.name == "HIREDATE") c.default_text = "SYSDATE", c.inline_default = true;
        if (c.name == "COMM") c.default_text = "0";
        if (c.name == "NOTE") c.default_text = "'it''s'";
    }
    t.unique_keys = {{"UK_EMP_ENAME", {"ENAME"}}};
    t.indexes = {{"I_EMP_JOB_SAL", false, {"JOB", "SAL"}},
                 {"I_EMP_HIRE_DESC", false, {"HIREDATE DESC"}},
                 {"I_EMP_MGR", false, {"MGR"}}};
    t.foreign_keys.push_back({"FK_EMP_MGR", {"MGR"}, "EMP", {"EMPNO"}});
    row_maker base = t.make_row;
    t.make_row = [base](uint64_t i, row_values& out) {
        base(i, out);
        out.push_back(i % 3 == 0 ? cell() : cell("note " + std::to_string(i)));
    };
    return t;
}

// As a real version 12 table: a column whose name holds the word DEFAULT,
// whose default Oracle keeps with the blank it was given ('N' ), and a BLOB
// that must not be NULL.
table_def product_images() {
    table_def t;
    t.name = "PRODUCT_IMAGES";
    t.columns = {not_null(col("ID", col_kind::number, 0, 6, 0)), col("DEFAULT_VIEW_FLAG", col_kind::char_, 1),
                 not_null(col("IMAGE", col_kind::blob))};
    t.columns[1].default_text = "'N' ";
    t.primary_key = key_def{"PK_PRODUCT_IMAGES", {"ID"}};
    t.rows = 2;
    t.make_row = fixed_rows({{"1", "Y", "89504e47"}, {"2", "N", "ffd8ffe0"}});
    return t;
}

// Two unique indexes over the same columns in different orders (as a real
// dump holds them), a plain index, a CHECK constraint and a foreign key.
table_def group_members() {
    table_def t;
    t.name = "GROUP_MEMBERS";
    t.columns = {not_null(col("GROUP_ID", col_kind::number, 0, 6, 0)),
                 not_null(col("USER_ID", col_kind::number, 0, 6, 0)), col("ROLE", col_kind::varchar2, 10)};
    t.indexes = {{"GROUP_MEMBERS_I1", true, {"GROUP_ID", "USER_ID"}},
                 {"GROUP_MEMBERS_I2", true, {"USER_ID", "GROUP_ID"}},
                 {"GROUP_MEMBERS_ROLE_IX", false, {"ROLE"}}};
    t.checks = {{"GROUP_MEMBERS_ROLE_CK", {"ROLE"}, "ROLE IN ('OWNER', 'MEMBER')"}};
    // A foreign key on a second table, so that a dump's keys are more than one table's.
    t.foreign_keys = {{"FK_GROUP_MEMBERS_USER", {"USER_ID"}, "EMP", {"EMPNO"}}};
    t.rows = 3;
    t.make_row = fixed_rows({{"1", "7", "OWNER"}, {"1", "8", "MEMBER"}, {"2", "7", "\\N"}});
    return t;
}

}  // namespace

dump_def sample_preset(const preset_request&) {
    dump_def d;
    d.tables = {dept(), emp(), bonus(), salgrade()};
    return d;
}

dump_def statements_preset(const preset_request& r) {
    dump_def d = sample_preset(r);
    d.statements = {
        line_statement("CREATE SEQUENCE \"EMP_SEQ\" MINVALUE 1 MAXVALUE 999999999 INCREMENT BY 1 START WITH 8000 "
                       "CACHE 20 NOORDER NOCYCLE"),
        line_statement("GRANT SELECT ON \"EMP\" TO \"PUBLIC\""),
        line_statement("DROP SEQUENCE \"OLD_SEQ\""),
        line_statement("ALTER SESSION SET CURRENT_SCHEMA= \"SCOTT\"", false),
        line_statement("grant select on dept to public", false),
        line_statement("CREATE OR REPLACE SYNONYM \"E\" FOR \"EMP\""),
        // Oracle writes a view's query over its own lines, as it was typed.
        view_statement("CREATE FORCE VIEW \"DEPT_SALES\" (\"DEPTNO\",\"DNAME\") AS ",
                       "SELECT DEPTNO, DNAME\n\n\nFROM DEPT WHERE LOC = 'CHICAGO'\nUNION\nSELECT DEPTNO, DNAME\n"
                       "  FROM DEPT WHERE LOC = 'DALLAS'"),
        format92trig_statement({"TRIGGER \"EMP_BI\" BEFORE INSERT ON \"EMP\" FOR EACH ROW\n",
                                "BEGIN\n  :NEW.EMPNO := NVL(:NEW.EMPNO, 0);\nEND;\n"}),
        format71_statement(
            {"CREATE PROCEDURE \"RAISE_SAL\" (P NUMBER) AS\nBEGIN\n", "  UPDATE EMP SET SAL = SAL * P;\nEND;\n/"}),
        format71trig_statement({"TRIGGER \"EMP_AU\" AFTER UPDATE ON \"EMP\"\n", "BEGIN\n  NULL;\nEND;\n"},
                               "ALTER TRIGGER \"EMP_AU\" ENABLE"),
    };
    return d;
}

// MEASURES: a BINARY_DOUBLE beyond NUMBER's range between ordinary values,
// for a target whose column of that name is a NUMBER.
dump_def beyond_number_preset(const preset_request&) {
    table_def t;
    t.name = "MEASURES";
    t.columns = {not_null(col("ID", col_kind::number, 0, 4, 0)), col("BD", col_kind::binary_double),
                 col("NOTE", col_kind::varchar2, 10)};
    t.rows = 3;
    t.make_row = fixed_rows({{"1", "1.5e200", "first"}, {"2", "2.5", "second"}, {"3", "-1.5e200", "third"}});
    dump_def d;
    d.tables = {t};
    return d;
}

// SALGRADE alone, with statements for it and statements that would change
// the sample's other tables and a view STAFF, which the dump does not hold:
// a target that holds them must keep them as they are.
dump_def foreign_statements_preset(const preset_request&) {
    dump_def d;
    d.tables = {salgrade()};
    // In FORMAT71 pieces, as an export writes program units, so that a
    // reader collects each whole (a line of its own that starts with ALTER
    // TABLE or CREATE INDEX is read as a key of a dump table).
    auto whole = [](const std::string& text) { return format71_statement({text}); };
    d.statements = {
        whole("ALTER TABLE \"DEPT\" ADD CONSTRAINT \"DEPT_DNAME_UK\" UNIQUE (\"DNAME\")"),
        whole("CREATE INDEX \"BONUS_ENAME\" ON \"BONUS\" (\"ENAME\")"),
        whole("CREATE OR REPLACE VIEW \"STAFF\" (\"ENAME\") AS SELECT ENAME FROM BONUS"),
        whole("COMMENT ON TABLE \"EMP\" IS 'overwritten'"),
        whole("COMMENT ON COLUMN scott.emp.sal IS 'overwritten'"),
        line_statement("CREATE SEQUENCE \"EMP_SEQ\" START WITH 1"),
        whole("CREATE OR REPLACE TRIGGER EMP__TRIGGER BEFORE INSERT ON EMP FOR EACH ROW WHEN (new.COMM IS NULL) "
              "BEGIN select EMP_SEQ.nextval into :new.COMM from dual; END;"),
        whole("COMMENT ON TABLE \"SALGRADE\" IS 'Grades'"),
        whole("ALTER TABLE \"SALGRADE\" ADD CONSTRAINT \"SALGRADE_UK\" UNIQUE (\"GRADE\")"),
        whole("CREATE INDEX \"SALGRADE_HISAL\" ON \"SALGRADE\" (\"HISAL\")"),
        whole("CREATE OR REPLACE VIEW \"GRADES\" (\"GRADE\") AS SELECT GRADE FROM SALGRADE"),
    };
    return d;
}

// The sample with statements that would change or remove what the dump did
// not create (a table IMPORTANT that only the target holds), in the forms a
// reader collects, between two harmless ones.
dump_def destructive_preset(const preset_request& r) {
    dump_def d = sample_preset(r);
    d.statements = {
        line_statement("CREATE SEQUENCE \"EMP_SEQ\" START WITH 8000"),
        line_statement("DELETE FROM \"IMPORTANT\""),
        line_statement("UPDATE \"IMPORTANT\" SET \"V\" = 0"),
        line_statement("DROP TABLE \"IMPORTANT\" CASCADE CONSTRAINTS"),
        line_statement("ALTER TABLE \"IMPORTANT\" DROP COLUMN \"V\""),
        line_statement("GRANT SELECT ON \"EMP\" TO \"PUBLIC\"; DELETE FROM \"IMPORTANT\""),
        view_statement("CREATE VIEW \"EMP_NAMES\" (\"ENAME\") AS ", "SELECT ENAME FROM EMP"),
    };
    return d;
}

// A table whose name is not ASCII, where the character set can hold it.
table_def cafe() {
    table_def t;
    t.name = "CAFÉ";
    t.columns = {not_null(col("NOMBRE", col_kind::varchar2, 20)), col("PREÇO", col_kind::number, 0, 6, 2)};
    t.columns[0].default_text = "'crème brûlée d''été'";
    t.columns[0].inline_default = true;
    t.primary_key = key_def{"PK_CAFÉ", {"NOMBRE"}};
    t.rows = 2;
    t.make_row = fixed_rows({{"crème", "2.5"}, {"café noir", "\\N"}});
    return t;
}

// A name of `length` characters: `stem` followed by digits.
std::string long_name(const std::string& stem, size_t length) {
    std::string name = stem;
    for (size_t i = 0; name.size() < length; ++i) name += char('0' + i % 10);
    return name.substr(0, length);
}

table_def two_column_table(const std::string& name, const std::string& first, const std::string& second,
                           std::vector<std::vector<std::string>> rows) {
    table_def t;
    t.name = name;
    t.columns = {not_null(col(first, col_kind::number, 0, 4, 0)), col(second, col_kind::varchar2, 20)};
    t.rows = rows.size();
    t.make_row = fixed_rows(std::move(rows));
    return t;
}

// A full export of two schemas whose tables ORDERS both lie in tablespace
// USERS (every user's default tablespace), each schema behind its CONNECT
// line; row data of both holds lines in the dump's own form.
dump_def schemas_preset(const preset_request&) {
    dump_def d;
    d.tables = {dept(), noted_orders("SCOTT", "first owner's"), noted_orders("HR", "second owner's"), regions("HR")};
    return d;
}

dump_def keys_preset(const preset_request& r) {
    dump_def d;
    d.tables = {dept(), keyed_emp(), orders("SCOTT", "USERS", "first owner's"),
                orders("HR", "ARCHIVE", "second owner's")};
    table_def c = cafe();
    // Its name, columns and default are in the session's set, its values in the database's.
    if (can_encode(ddl_charset(r.sets), c.name + "PREÇO crème brûlée") && can_encode(*r.sets.db, "crème café noir"))
        d.tables.push_back(c);
    if (r.datapump || r.classic_major >= 8) d.tables.push_back(product_images());
    d.tables.push_back(group_members());
    return d;
}

}  // namespace dumpgen

namespace dumpgen {

// Where names are written in an East Asian set: a table whose name, column
// names and default are in it (a column named with a syllable only code
// page 949 holds, where the set has it).
std::optional<table_def> east_asian_table(const preset_request& r) {
    const oracle_charset& names = ddl_charset(r.sets);
    if (is_unicode(names) || !can_encode(names, "顧客名前") || !can_encode(*r.sets.db, "山田")) return std::nullopt;
    table_def t = two_column_table("顧客", "ID", "名前", {{"1", "山田"}, {"2", "\\N"}});
    for (const char* text : {"'없음'", "'～なし'", "'なし'"})
        if (can_encode(names, text)) {
            t.columns[1].default_text = text;
            break;
        }
    if (can_encode(names, "똠가") && can_encode(*r.sets.db, "똠가～")) {
        t.columns.push_back(col("똠가", col_kind::varchar2, 10));
        t.make_row = fixed_rows({{"1", "山田", "똠가"}, {"2", "\\N", "～"}});
    }
    return t;
}

dump_def names_preset(const preset_request& r) {
    dump_def d;
    d.tables.push_back(two_column_table("EMP", "EMPNO", "ENAME", {{"1", "upper one"}, {"2", "upper two"}}));
    d.tables.push_back(two_column_table("emp", "empno", "ename", {{"11", "lower one"}}));
    table_def odd;
    odd.name = "ODD_COLUMNS";
    odd.columns = {not_null(col("ID", col_kind::number, 0, 4, 0)),
                   col("Id", col_kind::varchar2, 10),
                   col("R&D", col_kind::varchar2, 10),
                   col("O'NEIL", col_kind::varchar2, 10),
                   col("2ND", col_kind::varchar2, 10),
                   col(long_name("COLUMN_", 31), col_kind::varchar2, 10)};
    odd.rows = 2;
    odd.make_row =
        fixed_rows({{"1", "mixed", "lab", "quote", "second", "long"}, {"2", "\\N", "\\N", "\\N", "\\N", "\\N"}});
    d.tables.push_back(odd);
    d.tables.push_back(two_column_table(long_name("T_THIRTY_", 30), "ID", "TXT", {{"30", "thirty"}}));
    d.tables.push_back(two_column_table(long_name("T_FORTY_", 40), "ID", "TXT", {{"40", "forty"}}));
    d.tables.push_back(two_column_table(long_name("T_FORTY_", 39) + "X", "ID", "TXT", {{"41", "forty too"}}));
    d.tables.push_back(two_column_table(long_name("T_LONGEST_", 128), "ID", "TXT", {{"128", "longest"}}));
    d.tables.push_back(two_column_table("O'BRIEN", "ID", "TXT", {{"7", "quoted"}}));
    std::string accented = "NIÑO";
    if (can_encode(ddl_charset(r.sets), accented + "ÅRSTID") && can_encode(*r.sets.db, "vår"))
        d.tables.push_back(two_column_table(accented, "ID", "ÅRSTID", {{"5", "vår"}}));
    if (auto customers = east_asian_table(r)) d.tables.push_back(*customers);
    return d;
}

}  // namespace dumpgen

namespace dumpgen {

namespace {

// Keys as exp writes them when their indexes are not exported on lines of
// their own: a primary key and a unique key Oracle named itself (ADD  UNIQUE,
// two blanks), and a named unique key of two columns. NICK and CODE count
// their lengths in characters; NICK's values fill them in a multi-byte set.
table_def instructor(const preset_request& r) {
    table_def t;
    t.name = "INSTRUCTOR";
    t.columns = {not_null(col("INS_ID", col_kind::number, 0, 8, 0)),
                 col("INS_EMAIL", col_kind::varchar2, 40),
                 col("FIRST_NAME", col_kind::varchar2, 20),
                 col("LAST_NAME", col_kind::varchar2, 20),
                 col("NICK", col_kind::varchar2, 6),
                 col("CODE", col_kind::char_, 3)};
    t.columns[4].char_semantics = true;
    t.columns[5].char_semantics = true;
    t.primary_key = key_def{"SYS_C0011021", {"INS_ID"}, true, false};
    t.unique_keys = {{"SYS_C0011022", {"INS_EMAIL"}, true, false},
                     {"INS_NAME_UK", {"FIRST_NAME", "LAST_NAME"}, false, false}};
    const std::string nick = can_encode(*r.sets.db, "ÅsaÖla") ? "ÅsaÖla" : "AsaOla";
    t.rows = 3;
    t.make_row = fixed_rows({{"1", "ada@example.org", "Ada", "Lovelace", nick, "A1"},
                             {"2", "alan@example.org", "Alan", "Turing", "\\N", "B22"},
                             {"3", "\\N", "Ada", "Byron", "bee", "C"}});
    return t;
}

// Oracle's HR sample table, index-organized: its primary key stands in the
// CREATE TABLE line, and COUNTRY_ID's NOT NULL has a name of its own.
table_def countries() {
    table_def t;
    t.name = "COUNTRIES";
    t.columns = {not_null(col("COUNTRY_ID", col_kind::char_, 2)), col("COUNTRY_NAME", col_kind::varchar2, 40),
                 col("REGION_ID", col_kind::number)};
    t.columns[0].not_null_name = "COUNTRY_ID_NN";
    t.index_organized = true;
    t.primary_key = key_def{"COUNTRY_C_ID_PK", {"COUNTRY_ID"}};
    t.rows = 3;
    t.make_row = fixed_rows({{"AR", "Argentina", "2"}, {"AU", "Australia", "3"}, {"BE", "Belgium", "1"}});
    return t;
}

// OUTLN's OL$: a global temporary table, never with rows, and its unique
// index.
table_def outline_table() {
    table_def t;
    t.owner = "OUTLN";
    t.name = "OL$";
    t.tablespace = "SYSTEM";
    t.columns = {col("OL_NAME", col_kind::varchar2, 30), col("CATEGORY", col_kind::varchar2, 30),
                 col("HINTCOUNT", col_kind::number)};
    t.temporary_on_commit = "PRESERVE ROWS";
    t.indexes = {{"OL$NAME", true, {"OL_NAME"}}};
    return t;
}

// A table whose keys are declared disabled and whose rows break them, as a
// real export holds them: two bookings share a seat under the disabled
// unique key, two share an id under the disabled primary key.
table_def bookings() {
    table_def t;
    t.name = "BOOKINGS";
    t.columns = {col("BOOKING_ID", col_kind::number, 0, 8, 0), col("SEAT", col_kind::varchar2, 4),
                 col("GUEST", col_kind::varchar2, 20)};
    t.primary_key = key_def{"BOOKINGS_PK", {"BOOKING_ID"}};
    t.primary_key->enabled = false;
    t.unique_keys = {{"BOOKINGS_SEAT_UK", {"SEAT"}}};
    t.unique_keys[0].enabled = false;
    t.rows = 3;
    t.make_row = fixed_rows({{"1", "A1", "Ada"}, {"2", "A1", "Alan"}, {"2", "B2", "Grace"}});
    return t;
}

}  // namespace

dump_def structure_preset(const preset_request& r) {
    dump_def d;
    d.tables = {instructor(r), countries(), outline_table(), bookings()};
    return d;
}

}  // namespace dumpgen
