// A target file that cannot grow any more: the writer's append fails with an
// error the run recognises as the end of the target (not one row's fault),
// and the rows appended before it stay.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <csignal>

#include "ORA/ora_excep.h"
#include "ORA/tests/writer_fixture.h"
#include "TK/tk_utils.h"

namespace writer_test {
namespace {

// Limits the size of every file this process writes, for one scope.
class file_size_limit {
 public:
  // Only the soft limit is lowered; the hard limit stays as saved, since a process without
  // privileges could not raise it again in the destructor. SIGXFSZ is ignored first because its
  // default action ends the process, whereas ignored it leaves the write to fail with EFBIG.
  explicit file_size_limit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~file_size_limit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previous_handler_);
  }
  file_size_limit(const file_size_limit&) = delete;
  file_size_limit& operator=(const file_size_limit&) = delete;

 private:
  rlimit saved_{};
  void (*previous_handler_)(int) = nullptr;
};

// A file that cannot be examined counts as 0 bytes.
long file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// Counts through a connection of its own and gives -1 when the open, the prepare or the step
// fails, a value no count of appended rows can equal.
long rows_in(const std::string& path) {
  sqlite3* db = nullptr;
  long rows = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM \"T\"", -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
      rows = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
  return rows;
}

class writer_exhausted_target_test : public WriterEngineTest {};

TEST_F(writer_exhausted_target_test, a_full_file_ends_the_table_with_an_error_the_run_stops_on) {
  udb_schema schema(0);
  schema.push_back(column(u"ID", VT_I4, 0, true));
  schema.push_back(column(u"TXT", VT_BSTR, 2000));
  std::unique_ptr<udb_recordset> table = db().create_table(u"T", schema, udb_indexes());
  // 2000 rows of 1900 characters are about 3.8 million characters, far above the 256 KB the file
  // may still grow, so the loop reaches the limit long before its last id.
  const std::u16string text(1900, u'x');
  long appended = 0;
  bool exhausted = false;
  std::string message;
  {
    // The limit counts from the file's size once the table exists, so creating the table is not
    // hindered, and its scope ends before the table is released and the rows are counted.
    file_size_limit limit(static_cast<rlim_t>(file_size(path) + 256 * 1024));
    for (int id = 1; id <= 2000 && !exhausted; ++id) {
      auto row = record({{u"ID", ole_variant(id)}, {u"TXT", ole_variant(text)}});
      try {
        table->append_record(*row);
        ++appended;
      } catch (const tk_exception& e) {
        exhausted = is_target_exhausted(e);
        message = e.what();
        if (!exhausted) ADD_FAILURE() << "row " << id << ": " << message;
        break;
      }
    }
  }
  ASSERT_TRUE(exhausted) << "the limited file took " << appended << " rows";
  EXPECT_GT(appended, 0);
  EXPECT_NE(message.find("SQLite"), std::string::npos) << "the engine's own words are kept: " << message;
  table.reset();
  disconnect();
  EXPECT_EQ(rows_in(path), appended) << "the rows before the end stay";
}

}  // namespace
}  // namespace writer_test
