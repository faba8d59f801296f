#include "port/sys/mail.h"

#include <gtest/gtest.h>

namespace {

TEST(mail_url, escapes_everything_that_could_add_headers_or_recipients) {
  EXPECT_EQ(port::mailto_url("help@example.org", "Bug report on x", "a&cc=evil@x.org\r\n?%\xC3\xA9"),
            "mailto:help@example.org?subject=Bug%20report%20on%20x"
            "&body=a%26cc%3Devil%40x.org%0D%0A%3F%25%C3%A9");
  EXPECT_EQ(port::mailto_url("a?b@x", "", ""), "mailto:a%3Fb@x?subject=&body=");
  EXPECT_EQ(port::percent_escape("AZaz09-._~ ;'\"$(`)"), "AZaz09-._~%20%3B%27%22%24%28%60%29");
}

}  // namespace
