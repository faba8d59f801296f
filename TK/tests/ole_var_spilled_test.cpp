// A value kept in a temporary file: copies share the file, every accessor
// that does not read the file itself still sees the whole value, and
// refilling the slot drops the file.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "TK/ole_var.h"
#include "port/sys/spill_file.h"

namespace {

std::shared_ptr<const port::spill_file> spill_of(const std::string& bytes) {
  auto file = std::make_shared<port::spill_file>();
  file->append(bytes.data(), bytes.size());
  return file;
}

TEST(ole_variant_spilled, bytes_are_whole_through_every_accessor_and_copies_share_the_file) {
  const std::string bytes("\x00\x01\xFF\x7F", 4);
  auto file = spill_of(bytes);
  ole_variant v;
  v.set_spilled(VT_ARRAY_UI1, file);
  EXPECT_EQ(v.vt(), VT_ARRAY_UI1);
  EXPECT_EQ(v.spilled(), file);
  const ole_variant copy = v;
  EXPECT_EQ(copy.spilled(), file);
  EXPECT_EQ(copy.get_byte_array(), std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  const unsigned char* data = nullptr;
  EXPECT_EQ(v.get_bytes(&data), 4u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 4), bytes);
  EXPECT_EQ(v.to_string(), "0x0001FF7F");
  EXPECT_TRUE(v == ole_variant(std::vector<std::uint8_t>(bytes.begin(), bytes.end())));
  ole_variant moved = std::move(v);
  EXPECT_EQ(moved.spilled(), file);
  EXPECT_EQ(moved.get_byte_array().size(), 4u);
  moved.set_empty();
  EXPECT_EQ(moved.spilled(), nullptr);
  EXPECT_TRUE(moved.is_empty());
}

TEST(ole_variant_spilled, text_is_kept_as_utf8_and_read_as_utf16) {
  ole_variant v;
  v.set_spilled(VT_BSTR, spill_of("a\xC3\xA9\xF0\x9F\x98\x80"));
  EXPECT_EQ(v.get_bstr(), u"a\u00E9\U0001F600");
  EXPECT_EQ(v.to_wstring(), u"a\u00E9\U0001F600");
  EXPECT_EQ(v.compare(ole_variant(u"a")), std::partial_ordering::greater);
  v.set_text() = std::u16string(u"x");  // moved in: GCC 12 misreads a copy of a literal here (-Wrestrict)
  EXPECT_EQ(v.spilled(), nullptr);
  EXPECT_EQ(v.get_bstr(), u"x");
}

// Every way of giving the slot a new value drops the file, so that no
// writer sends the old value in place of the new one.
TEST(ole_variant_spilled, a_new_value_replaces_the_file) {
  const std::vector<std::uint8_t> fresh{9, 8};
  const std::function<void(ole_variant&)> replacements[] = {
      [&](ole_variant& v) { v = fresh; },
      [&](ole_variant& v) { v.attach_binary(fresh); },
      [&](ole_variant& v) { v.allocate_safe_array(2); },
      [](ole_variant& v) { v = std::string("new"); },
      [](ole_variant& v) { v.attach_wstring(u"new"); },
      [](ole_variant& v) { v = ole_variant(1); },
      [](ole_variant& v) { v.clear(); },
  };
  for (std::size_t i = 0; i < std::size(replacements); ++i) {
    for (VARTYPE vt : {VARTYPE{VT_ARRAY_UI1}, VARTYPE{VT_BSTR}}) {
      ole_variant v;
      v.set_spilled(vt, spill_of("old"));
      replacements[i](v);
      EXPECT_EQ(v.spilled(), nullptr) << "replacement " << i << " of vt " << vt;
    }
  }
}

TEST(ole_variant_spilled, only_bytes_or_text_with_a_file_can_be_spilled) {
  ole_variant v;
  EXPECT_THROW(v.set_spilled(VT_I4, spill_of("x")), tk_exception);
  EXPECT_THROW(v.set_spilled(VT_BSTR, nullptr), tk_exception);
}

}  // namespace
