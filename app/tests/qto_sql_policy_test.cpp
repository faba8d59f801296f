// Which statements of a dump the run sends: an allow-list of the kinds an
// export writes for its objects, read past comments, blanks, letter case
// and quoted names.
#include <gtest/gtest.h>

#include "app/qto_sql_policy.h"

namespace {

TEST(qto_sql_policy, only_statements_that_re_create_exported_objects_are_run) {
  const struct {
    const char* statement;
    bool allowed;
  } cases[] = {
      // What exports write.
      {"CREATE SEQUENCE \"S\" START WITH 1", true},
      {"CREATE VIEW \"V\" (\"A\") AS \nSELECT A FROM T", true},
      {"CREATE FORCE VIEW \"V\" AS SELECT 1 FROM DUAL", true},
      {"CREATE OR REPLACE FORCE EDITIONABLE VIEW \"V\" AS SELECT 1 FROM DUAL", true},
      {"CREATE OR REPLACE SYNONYM \"E\" FOR \"EMP\"", true},
      {"CREATE PUBLIC SYNONYM \"E\" FOR \"SCOTT\".\"EMP\"", true},
      {"CREATE TRIGGER \"T\" BEFORE INSERT ON \"EMP\" FOR EACH ROW\nBEGIN\n  DELETE FROM LOG;\nEND;", true},
      {"CREATE procedure insert_into_members\n(\n)\nis\nbegin\nend;", true},
      {"CREATE OR REPLACE PACKAGE BODY \"P\" AS\nEND;", true},
      {"CREATE TYPE \"T\" AS OBJECT (A NUMBER);", true},
      {"CREATE UNIQUE INDEX \"I\" ON \"T\" (\"A\")", true},
      {"CREATE MATERIALIZED VIEW \"M\" AS SELECT 1 FROM DUAL", true},
      {"GRANT SELECT ON \"EMP\" TO \"PUBLIC\"", true},
      {"grant select, update on emp to scott", true},
      {"COMMENT ON TABLE \"EMP\" IS 'Staff; all of them'", true},
      {"ALTER TABLE \"SCOTT\".\"EMP\" ENABLE CONSTRAINT \"FK\"", true},
      {"ALTER TRIGGER \"T\" ENABLE", true},
      {"ALTER PACKAGE \"P\" COMPILE BODY", true},
      {"/* kept */ CREATE SEQUENCE S", true},
      // What changes or removes data or objects, in any form.
      {"DELETE FROM \"IMPORTANT\"", false},
      {"delete from important", false},
      {"  -- a comment\n  DeLeTe FROM \"IMPORTANT\"", false},
      {"/* CREATE VIEW */ DELETE FROM \"IMPORTANT\"", false},
      {"UPDATE \"IMPORTANT\" SET \"V\" = 0", false},
      {"INSERT INTO \"IMPORTANT\" VALUES (1)", false},
      {"MERGE INTO \"IMPORTANT\" USING T ON (1=1) WHEN MATCHED THEN DELETE", false},
      {"TRUNCATE TABLE \"IMPORTANT\"", false},
      {"DROP TABLE \"IMPORTANT\" CASCADE CONSTRAINTS", false},
      {"DROP SEQUENCE \"OLD_SEQ\"", false},
      {"ALTER TABLE \"IMPORTANT\" DROP COLUMN \"V\"", false},
      {"ALTER TABLE \"IMPORTANT\" ADD (\"W\" NUMBER) DROP COLUMN \"V\"", false},
      {"alter table important drop constraint pk", false},
      {"ALTER TABLE \"IMPORTANT\" TRUNCATE PARTITION P1", false},
      {"ALTER TABLE \"IMPORTANT\" MODIFY (\"V\" NUMBER)", false},
      {"ALTER TABLE \"IMPORTANT\" RENAME TO \"GONE\"", false},
      {"ALTER TABLE \"IMPORTANT\" SET UNUSED COLUMN \"V\"", false},
      {"ALTER SESSION SET CURRENT_SCHEMA = \"OTHER\"", false},
      {"ALTER USER SCOTT IDENTIFIED BY X", false},
      {"ALTER SEQUENCE \"S\" INCREMENT BY 1", false},
      {"BEGIN DELETE FROM IMPORTANT; END;", false},
      {"DECLARE X NUMBER; BEGIN NULL; END;", false},
      {"SELECT * FROM EMP FOR UPDATE", false},
      {"GRANT DBA TO SCOTT", false},
      {"GRANT SELECT ON \"EMP\" TO \"PUBLIC\"; DELETE FROM \"IMPORTANT\"", false},
      {"CREATE VIEW V AS SELECT 1 FROM DUAL; DROP TABLE IMPORTANT", false},
      {"COMMENT ON TABLE T IS 'x'; DELETE FROM IMPORTANT", false},
      {"CREATE TABLE \"T\" (\"A\" NUMBER)", false},
      {"CREATE USER \"X\" IDENTIFIED BY \"Y\"", false},
      {"CREATE OR DELETE VIEW V AS SELECT 1 FROM DUAL", false},
      {"", false},
      {"  /* only a comment */ ", false},
  };
  for (const auto& c : cases) {
    const qto_statement_verdict verdict = qto_judge_statement(c.statement);
    EXPECT_EQ(verdict.allowed, c.allowed) << c.statement << "\n" << verdict.reason;
    EXPECT_EQ(verdict.reason.empty(), c.allowed) << c.statement;
  }
}

// The run creates no foreign keys: a statement that adds one is left out
// with that reason, in each form an export or a user writes it; a key
// named FOREIGN, or a quoted word, is not one.
TEST(qto_sql_policy, a_foreign_key_is_left_out_as_the_run_creates_none) {
  for (const char* statement :
       {"ALTER TABLE \"EMP\" ADD  CONSTRAINT \"FK\" FOREIGN KEY (\"D\") REFERENCES \"DEPT\" (\"D\") ENABLE NOVALIDATE",
        "ALTER TABLE \"MEMBERS\" ADD FOREIGN KEY (\"G\") REFERENCES \"GROUPS\" (\"ID\") ENABLE",
        "alter table emp add (constraint fk foreign key (d) references dept)",
        "ALTER TABLE EMP ADD (D2 NUMBER REFERENCES DEPT)"}) {
    const qto_statement_verdict verdict = qto_judge_statement(statement);
    EXPECT_FALSE(verdict.allowed) << statement;
    EXPECT_EQ(verdict.reason, "the run creates no foreign keys in the target") << statement;
    EXPECT_TRUE(verdict.by_design) << statement;
  }
  EXPECT_TRUE(qto_judge_statement("ALTER TABLE \"EMP\" ADD CONSTRAINT \"FOREIGN\" UNIQUE (\"REFERENCES\")").allowed);
}

TEST(qto_sql_policy, a_quoted_name_or_a_literal_is_never_a_word_of_the_statement) {
  // DROP inside a quoted name or a literal is data, not structure.
  EXPECT_TRUE(qto_judge_statement("ALTER TABLE \"DROP\" ADD CONSTRAINT \"C\" CHECK (\"V\" <> 'DROP')").allowed);
  EXPECT_TRUE(qto_judge_statement("COMMENT ON COLUMN \"T\".\"A\" IS 'it''s; DELETE FROM X'").allowed);
  EXPECT_TRUE(qto_judge_statement("CREATE VIEW \"A;B\" AS SELECT 1 FROM DUAL").allowed);
  // An unterminated quote cannot hide a second statement after it.
  EXPECT_FALSE(qto_judge_statement("DELETE FROM \"IMPORTANT").allowed);
}

TEST(qto_sql_policy, the_reason_names_what_the_statement_would_do) {
  EXPECT_EQ(qto_judge_statement("delete from t").reason,
            "DELETE changes or removes data or objects; it is never run from a dump");
  EXPECT_EQ(qto_judge_statement("ALTER TABLE T DROP COLUMN C").reason,
            "ALTER statements that change or remove objects are never run from a dump");
  EXPECT_EQ(qto_judge_statement("GRANT DBA TO SCOTT").reason, "only grants on objects are run from a dump");
}

TEST(qto_sql_policy, the_first_line_skips_blank_lines_and_is_cut_whole_characters) {
  EXPECT_EQ(qto_first_line("\n  \n  CREATE TRIGGER \"T\"  \nBEGIN\nEND;"), "CREATE TRIGGER \"T\"");
  EXPECT_EQ(qto_first_line(""), "");
  EXPECT_EQ(qto_first_line("ab\xC3\xA9"
                           "cd",
                           3),
            "ab...");
  EXPECT_EQ(qto_first_line("abcdef", 4), "abcd...");
}

}  // namespace

namespace {

// What a statement acts on decides whether it may run in a target that
// holds objects the run did not create: the object it makes, and the
// existing one it alters, indexes, comments on, grants on or hangs a
// trigger on, named as the database names it.
TEST(qto_sql_policy, the_objects_a_statement_acts_on_are_named_as_the_database_names_them) {
  const struct {
    const char* statement;
    const char* creates;
    bool replaces;
    const char* changes;
    bool whole_schema;
  } cases[] = {
      {"CREATE SEQUENCE \"S\" START WITH 1", "S", false, "", false},
      {"create sequence scott.s_1", "S_1", false, "", false},
      {"CREATE OR REPLACE FORCE EDITIONABLE VIEW \"Mixed\" AS SELECT 1 FROM DUAL", "Mixed", true, "", false},
      {"CREATE OR REPLACE PUBLIC SYNONYM \"E\" FOR \"EMP\"", "E", true, "", true},
      {"CREATE PUBLIC SYNONYM \"E\" FOR \"EMP\"", "E", false, "", false},
      {"CREATE OR REPLACE PACKAGE BODY \"SCOTT\".\"P\" AS\nEND;", "P", true, "", false},
      {"CREATE UNIQUE INDEX \"I\" ON \"SCOTT\".\"BONUS\" (\"A\")", "I", false, "BONUS", false},
      {"create index i on bonus (a)", "I", false, "BONUS", false},
      {"CREATE OR REPLACE TRIGGER \"T\" BEFORE INSERT OR UPDATE OF \"SAL\" ON \"EMP\" FOR EACH ROW\nBEGIN\n"
       "  NULL;\nEND;",
       "T", true, "EMP", false},
      {"CREATE TRIGGER t INSTEAD OF INSERT ON v BEGIN NULL; END;", "T", false, "V", false},
      {"CREATE TRIGGER \"T\" AFTER LOGON ON DATABASE BEGIN NULL; END;", "T", false, "", true},
      {"CREATE TRIGGER \"T\" BEFORE DROP ON SCHEMA BEGIN NULL; END;", "T", false, "", true},
      {"ALTER TABLE \"DEPT\" ADD CONSTRAINT \"U\" UNIQUE (\"DNAME\")", "", false, "DEPT", false},
      {"alter table scott.dept enable constraint u", "", false, "DEPT", false},
      {"ALTER TRIGGER \"T\" ENABLE", "", false, "T", false},
      {"ALTER PACKAGE BODY \"P\" COMPILE", "", false, "P", false},
      {"ALTER MATERIALIZED VIEW \"M\" COMPILE", "", false, "M", false},
      {"COMMENT ON TABLE \"EMP\" IS 'Staff'", "", false, "EMP", false},
      {"COMMENT ON COLUMN \"SCOTT\".\"EMP\".\"SAL\" IS 'Pay'", "", false, "EMP", false},
      {"comment on column emp.sal is 'Pay'", "", false, "EMP", false},
      {"COMMENT ON MATERIALIZED VIEW \"M\" IS 'x'", "", false, "M", false},
      {"GRANT SELECT, UPDATE ON \"Emp\" TO \"PUBLIC\"", "", false, "Emp", false},
      {"GRANT READ ON DIRECTORY \"D\" TO \"PUBLIC\"", "", false, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    const qto_statement_objects o = qto_objects_of_statement(c.statement);
    EXPECT_EQ(o.creates, c.creates);
    EXPECT_EQ(o.replaces, c.replaces);
    EXPECT_EQ(o.changes, c.changes);
    EXPECT_EQ(o.whole_schema, c.whole_schema);
  }
}

}  // namespace

namespace {

// A schema before an object is noted: the run acts only in the target's own.
TEST(qto_sql_policy, the_schemas_a_statement_names_are_noted) {
  const struct {
    const char* statement;
    std::vector<std::string> schemas;
  } cases[] = {
      {"ALTER TABLE \"OTHER\".\"EMP\" ADD CONSTRAINT \"U\" UNIQUE (\"A\")", {"OTHER"}},
      {"COMMENT ON COLUMN scott.emp.sal IS 'x'", {"SCOTT"}},
      {"COMMENT ON COLUMN emp.sal IS 'x'", {}},
      {"COMMENT ON TABLE hr.emp IS 'x'", {"HR"}},
      {"CREATE INDEX i ON hr.bonus (a)", {"HR"}},
      {"CREATE INDEX scott.i ON bonus (a)", {"SCOTT"}},
      {"CREATE OR REPLACE VIEW \"Other\".\"V\" AS SELECT 1 FROM DUAL", {"Other"}},
      {"GRANT SELECT ON emp TO hr", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.statement);
    EXPECT_EQ(qto_objects_of_statement(c.statement).schemas, c.schemas);
  }
}

}  // namespace
