// Bug reports by mail: the internal-error dialog's "Send bug".
//
// tk_send_bug hands a mailto: URL (the support recipient, subject "Bug
// report on " + tail, the text) to the desktop's mail program through
// xdg-open, never through a shell; the result is traced, not reported.
// The support recipient is the setting `support_address` of
// [Software\Morrowgate\Tessaly]. Any thread may call these.
#pragma once

#include <string>

// The setting's value, or the default address.
std::string tk_support_address();
// The URL tk_send_bug opens.
std::string tk_bug_mail_url(const std::string& subject_tail, const std::string& text);
void tk_send_bug(const std::string& subject_tail, const std::string& text);
