// Where a connect identifier points when the embedded engine answers it.
//
// The identifier is the database name alone, or //host[:port]/name. With a
// local host (none, localhost, 127.0.0.1, ::1) the name is the path of the
// database file; any other host is a server the engine does not serve. The
// engine opens what this finds, and the front ends' same-file checks ask it
// too, so both read one identifier one way. Free of state; any thread.
#pragma once

#include <string>
#include <string_view>

namespace port {

struct database_location {
  enum class kind { file, remote_host, no_name };
  kind what = kind::no_name;
  std::string file;  // kind::file: the path as written in the identifier
  std::string host;  // kind::remote_host: the host named
};

database_location locate_database(std::string_view connect_identifier);

}  // namespace port
