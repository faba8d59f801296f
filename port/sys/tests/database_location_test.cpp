#include "port/sys/database_location.h"

#include <gtest/gtest.h>

namespace {

using kind = port::database_location::kind;

TEST(database_location, a_local_identifier_names_a_file_and_others_none) {
  const struct {
    std::string id;
    kind what;
    std::string file_or_host;
  } cases[] = {
      {"t.db", kind::file, "t.db"},
      {"/data/t.db", kind::file, "/data/t.db"},
      {"//localhost:1521/t.db", kind::file, "t.db"},
      {"//LocalHost/t.db", kind::file, "t.db"},
      {"//:1521/t.db", kind::file, "t.db"},
      {"//127.0.0.1:1522/t.db", kind::file, "t.db"},
      {"//[::1]:1521/t.db", kind::file, "t.db"},
      {"//::1:1521/t.db", kind::file, "t.db"},
      // The writer's identifier for a destination spelt with two slashes:
      // the name after the port is the path as written, an absolute one.
      {"//localhost:1521///home/me/v.db", kind::file, "//home/me/v.db"},
      {"//home/me/v.db", kind::remote_host, "home"},
      {"//dbserver:1521/orcl", kind::remote_host, "dbserver"},
      {"//localhost:1521/", kind::no_name, ""},
      {"//localhost", kind::no_name, ""},
      {"", kind::no_name, ""},
  };
  for (const auto& c : cases) {
    const port::database_location location = port::locate_database(c.id);
    EXPECT_EQ(location.what, c.what) << c.id;
    EXPECT_EQ(c.what == kind::remote_host ? location.host : location.file, c.file_or_host) << c.id;
  }
}

}  // namespace
