/*
 * Builds a bug report as a mailto: URL and has the desktop open it. tk_send_bug takes the URL from
 * tk_bug_mail_url, which asks tk_support_address for the recipient on each call.
 */
#include "TK/tk_mail.h"

#include "TK/tk_log.h"
#include "port/sys/mail.h"
#include "port/sys/settings_file.h"

namespace {

const char* const settings_section = "Software\\Morrowgate\\Tessaly";
const char* const default_support_address = "support@morrowgate.example";

}  // namespace

std::string tk_support_address() {
  try {
    // A setting that is present but empty falls through to the default too, as does a
    // settings_error once traced.
    if (auto address = port::settings_get(settings_section, "support_address"))
      if (!address->empty()) return *address;
  } catch (const port::settings_error& e) {
    tk_trace(2, "tk_support_address: {}", e.what());
  }
  return default_support_address;
}

std::string tk_bug_mail_url(const std::string& subject_tail, const std::string& text) {
  return port::mailto_url(tk_support_address(), "Bug report on " + subject_tail, text);
}

void tk_send_bug(const std::string& subject_tail, const std::string& text) {
  tk_trace(1, "tk_send_bug({}|{})", subject_tail, text);
  const bool started = port::open_url(tk_bug_mail_url(subject_tail, text));
  tk_trace(1, "xdg-open {}", started ? "started" : "could not be started");
}
