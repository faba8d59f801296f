#include "port/sys/database_location.h"

namespace port {

namespace {

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

bool is_local_host(std::string_view host) {
  return host.empty() || ascii_iequals(host, "localhost") || host == "127.0.0.1" || host == "::1" || host == "[::1]";
}

// Splits "host[:port]" (an IPv6 host in brackets, or ::1 alone).
std::string_view host_of(std::string_view address) {
  if (!address.empty() && address.front() == '[') return address.substr(0, address.find(']') + 1);
  if (address.rfind("::1", 0) == 0) return "::1";
  return address.substr(0, address.find(':'));
}

}  // namespace

database_location locate_database(std::string_view id) {
  database_location location;
  if (id.rfind("//", 0) != 0) {
    if (!id.empty()) location = {database_location::kind::file, std::string(id), {}};
    return location;
  }
  const std::string_view rest = id.substr(2);
  const std::size_t slash = rest.find('/');
  const std::string_view host = host_of(rest.substr(0, slash));
  if (!is_local_host(host)) return {database_location::kind::remote_host, {}, std::string(host)};
  if (slash == std::string_view::npos || slash + 1 == rest.size()) return location;
  return {database_location::kind::file, std::string(rest.substr(slash + 1)), {}};
}

}  // namespace port
