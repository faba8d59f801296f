#include "port/sys/seal.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace {

TEST(seal, round_trips_without_the_text_in_the_clear) {
  const std::string sealed = port::seal("tiger");
  EXPECT_TRUE(port::is_sealed(sealed));
  EXPECT_EQ(sealed.find("tiger"), std::string::npos);
  EXPECT_NE(port::seal("tiger"), sealed);  // a new nonce each time
  EXPECT_EQ(port::unseal(sealed), "tiger");
  EXPECT_EQ(port::unseal(port::seal("")), "");
  struct stat st {};
  ASSERT_EQ(::stat(port::secret_key_path().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(seal, plain_values_pass_through) { EXPECT_EQ(port::unseal("tiger"), "tiger"); }

TEST(seal, damaged_or_foreign_values_are_errors_not_passwords) {
  const std::string sealed = port::seal("tiger");
  std::string damaged = sealed;
  damaged[damaged.size() - 3] = damaged[damaged.size() - 3] == 'A' ? 'B' : 'A';
  for (const std::string& bad :
       {damaged, std::string(port::sealed_prefix) + "!!notbase64", std::string(port::sealed_prefix) + "AAAA"})
    EXPECT_THROW(port::unseal(bad), port::seal_error) << bad;

  // Another account's key: replace ours and try the old value.
  const std::string key = port::secret_key_path();
  std::filesystem::rename(key, key + ".saved");
  port::seal("x");  // makes a new key
  try {
    port::unseal(sealed);
    ADD_FAILURE() << "opened with a foreign key";
  } catch (const port::seal_error& e) {
    EXPECT_NE(std::string(e.what()).find("cannot be read on this account"), std::string::npos);
  }
  std::filesystem::rename(key + ".saved", key);
  EXPECT_EQ(port::unseal(sealed), "tiger");
}

}  // namespace
