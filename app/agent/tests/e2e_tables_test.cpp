// End to end: existing target tables, table lists, truncated dumps and
// profiles.
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ORA/ora_engi.h"
#include "TK/tk_utils.h"
#include "UDB/udb_db.h"
#include "UDB/udb_prof.h"
#include "app/agent/tests/e2e_fixture.h"
#include "app/qto_password.h"
#include "port/sys/seal.h"

namespace {

// Creates a table in the embedded database file before a run.
void create_target_table(const std::string& db, const std::u16string& sql) {
  // Both objects are local, and target, declared later, is destroyed before engine, so neither
  // lives on into the conversion that the caller starts next on the same file.
  ora_engine engine;
  auto target = engine.open_db(u"", u"scott", u"", u"", tk_utf8_to_ucs2(db));
  target->query(sql);
}

// A folder holding a compiled en_US.ISO-8859-1 locale (for LOCPATH), or
// empty when localedef cannot make one.
std::string latin1_locales() {
  // The static initializer runs localedef once per test process and keeps the outcome, a failure
  // included: any nonzero exit status becomes an empty string, which the caller must check.
  static const std::string folder = [] {
    const std::string dir = test_env::make_temp_dir("locales");
    const std::string command = "localedef -i en_US -f ISO-8859-1 " + dir + "/en_US.ISO-8859-1 >/dev/null 2>&1";
    return std::system(command.c_str()) == 0 ? dir : std::string();
  }();
  return folder;
}

}  // namespace

TEST_F(agent_e2e, merge_matches_columns_by_name_whatever_their_order) {
  for (const std::string format : {"--format=classic", "--format=datapump"}) {
    // substr(9) drops "--format=", giving mergeclassic.db and mergedatapump.db. Each format thus
    // gets its own file, and creating the table cannot collide with the previous pass.
    const std::string db = dir + "/merge" + format.substr(9) + ".db";
    // The columns stand in the reverse of the order queried below. Were the row 1, 700, 1200
    // stored by position, 1 would land in HISAL and 1200 in GRADE.
    create_target_table(db, u"CREATE TABLE \"SALGRADE\" (\"HISAL\" NUMBER, \"LOSAL\" NUMBER, \"GRADE\" NUMBER)");
    const auto r = convert(dump({"--preset=sample", format}), db, {"--mode=1"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Converting table SALGRADE (added to the existing table; 5 rows stored)\n"), std::string::npos)
        << r.out;
    EXPECT_EQ(e2e::query(db, "select GRADE, LOSAL, HISAL from SALGRADE order by rowid limit 1"),
              (std::vector<std::vector<std::string>>{{"1", "700", "1200"}}));
  }
}

TEST_F(agent_e2e, table_lists_in_utf8_with_a_byte_order_mark_and_in_the_locales_code_page) {
  const std::string source = dump({"--preset=keys"});
  // Every case names the same two tables. É is C3 89 in UTF-8 but the single byte C9 in
  // ISO-8859-1, so the last list reads correctly only through the locale. In bom_c_locale the
  // locale says nothing of UTF-8, which leaves the mark alone to tell the encoding.
  struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> env;
  } cases[] = {
      {"bom",
       "\xEF\xBB\xBF"
       "CAF\xC3\x89\nDEPT\n",
       {"LC_ALL=C.UTF-8"}},
      {"bom_c_locale",
       "\xEF\xBB\xBF"
       "CAF\xC3\x89\nDEPT\n",
       {"LC_ALL=C"}},
      {"utf8_locale", "CAF\xC3\x89\nDEPT\n", {"LC_ALL=C.UTF-8"}},
      {"latin1_locale",
       "CAF\xC9\nDEPT\n",
       {"LC_ALL=en_US.ISO-8859-1", "LOCPATH=" + latin1_locales(),
        // glibc keeps the LOCPATH list it loaded the locale from.
        "ASAN_OPTIONS=detect_leaks=0"}},
  };
  for (const auto& c : cases) {
    // A bare "LOCPATH=" means latin1_locales() returned an empty string. The size test comes first
    // because the other cases have one entry only. ADD_FAILURE fails the test without ending it,
    // so any remaining cases still run.
    if (c.env.size() > 1 && c.env[1] == "LOCPATH=") {
      ADD_FAILURE() << "no ISO-8859-1 locale could be compiled (localedef)";
      continue;
    }
    const std::string list = dir + "/" + c.name + ".txt", db = dir + "/" + c.name + ".db";
    e2e::write_file(list, c.bytes);
    const auto r = convert(source, db, {"--tab_file=" + list}, c.env);
    EXPECT_EQ(r.status, 0) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    // The whole list is compared, so a name decoded wrongly fails here, as does a table that was
    // not listed. The expected name is UTF-8 whatever the list's encoding was.
    EXPECT_EQ(e2e::tables_of(db), (std::vector<std::string>{"CAF\xC3\x89", "DEPT"})) << c.name << r.out;
  }
}

TEST_F(agent_e2e, a_profile_alone_configures_the_run_and_the_connection_options_beside_it_win) {
  const std::string source = dump({"--preset=sample"});
  const std::string db = dir + "/profile.db", profile = dir + "/p.qrto";
  // Sealed by the test process itself, so the agent, run under the same account, can open it with
  // the same key.
  const std::string sealed = tk_ucs2_to_utf8(qto_seal_password(u"tiger"));
  const std::string generic =
      "[Generic settings]\r\nsrc=" + source + "\r\ndest=" + db + "\r\nmode=0\r\nconvert sql=0\r\n\r\n";
  e2e::write_file(profile, generic + "[Oracle settings]\r\nuser=scott\r\npassword=" + sealed +
                               "\r\n\r\n[Selected Tables]\r\nDEPT\r\n");
  const auto r = e2e::run("qrtoagent", {"--profile=" + profile});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(e2e::tables_of(db), (std::vector<std::string>{"DEPT"}));
  // A host given on the line is used: the engine serves no remote host.
  const auto remote = e2e::run("qrtoagent", {"--profile=" + profile, "--host=db.example.com"});
  EXPECT_EQ(remote.status, 255);
  EXPECT_NE(remote.err.find("12541"), std::string::npos) << remote.err;
  // A profile without a user takes the line's, in either order.
  const std::string no_user = dir + "/no_user.qrto", db2 = dir + "/user.db";
  e2e::write_file(no_user, "[Generic settings]\r\nsrc=" + source + "\r\ndest=" + db2 + "\r\n");
  // Both passes write into the same db2, so the second one meets the tables of the first. EMP must
  // still count 14 rows then, not 28.
  for (const auto& line : {std::vector<std::string>{"--profile=" + no_user, "--user=scott"},
                           std::vector<std::string>{"--user=scott", "--profile=" + no_user}}) {
    const auto given = e2e::run("qrtoagent", line);
    EXPECT_EQ(given.status, 0) << given.err;
    EXPECT_EQ(e2e::row_count(db2, "EMP"), 14);
  }
}

TEST_F(agent_e2e, a_profile_whose_password_was_sealed_on_another_account_is_refused) {
  const std::string source = dump({"--preset=sample"});
  const std::string db = dir + "/foreign.db", profile = dir + "/foreign.qrto";
  // Sealed under another key: this account's key cannot open it.
  const std::string key = port::secret_key_path();
  // Only the side effect matters, and the result is dropped: without a key file the rename below
  // would have nothing to move.
  port::seal("make sure a key exists");
  ASSERT_EQ(std::rename(key.c_str(), (key + ".own").c_str()), 0);
  const std::string foreign = port::seal("tiger");
  // rename replaces the key made in between, so the account's own key is back before the agent
  // runs and for whatever uses it later.
  ASSERT_EQ(std::rename((key + ".own").c_str(), key.c_str()), 0);
  e2e::write_file(profile, "[Generic settings]\r\nsrc=" + source + "\r\ndest=" + db +
                               "\r\n\r\n[Oracle settings]\r\nuser=scott\r\npassword=" + foreign + "\r\n");
  const auto r = e2e::run("qrtoagent", {"--profile=" + profile});
  EXPECT_EQ(r.status, 255);
  // The whole error text is compared, so no further message may appear beside the refusal.
  EXPECT_EQ(r.err, std::string("Error:\n") + qto_foreign_password_message + "\n");
  EXPECT_EQ((r.out + r.err).find(foreign), std::string::npos);
  // The refusal has to come before the destination is created, not merely before rows are stored.
  EXPECT_FALSE(std::filesystem::exists(db));
}
