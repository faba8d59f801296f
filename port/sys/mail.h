// Handing a mail to the desktop's mail program.
//
// mailto_url builds "mailto:<address>?subject=...&body=..." with every byte
// outside the unreserved set percent-escaped, so no text can add a header or
// a recipient. open_url hands the URL to xdg-open with posix_spawnp as one
// argument, never through a shell, and does not wait for the mail program.
// Free of shared state; any thread may call these.
#pragma once

#include <string>
#include <string_view>

namespace port {

std::string percent_escape(std::string_view text);
std::string mailto_url(const std::string& address, const std::string& subject, const std::string& body);

// Starts "xdg-open <url>"; false when it could not be started.
bool open_url(const std::string& url);

}  // namespace port
