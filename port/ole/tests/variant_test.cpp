// VARIANT copy, clear and VariantChangeType.
#include <gtest/gtest.h>

#include <string>

#include "port/ole/oleauto.h"

namespace {

// Builds a text VARIANT; vt has to be set along with bstrVal, since vt tells which member counts.
VARIANT bstr(const char16_t* s) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = s;
  return v;
}

// A null back means that there is no text to compare: the conversion fails, or the target is
// VT_EMPTY.
struct change_case {
  const char16_t* text;
  VARTYPE vt;
  HRESULT hr;
  const char16_t* back;  // the result changed back to VT_BSTR
};

TEST(variant_change_type, from_text_table) {
  // The way back shows what each type keeps: 123.450 loses its last zero, 1e20 returns as 1E+20,
  // true returns as -1, and a date at midnight returns without a time.
  const change_case cases[] = {
      {u"12", VT_I2, S_OK, u"12"},
      {u"70000", VT_I2, DISP_E_OVERFLOW, nullptr},
      {u"-1", VT_UI4, DISP_E_OVERFLOW, nullptr},
      {u"4294967295", VT_UINT, S_OK, u"4294967295"},
      {u"-2147483648", VT_INT, S_OK, u"-2147483648"},
      {u"2147483648", VT_INT, DISP_E_OVERFLOW, nullptr},
      {u"9223372036854775807", VT_I8, S_OK, u"9223372036854775807"},
      {u"1.5", VT_R8, S_OK, u"1.5"},
      {u"1e20", VT_R8, S_OK, u"1E+20"},
      {u"1.5", VT_R4, S_OK, u"1.5"},
      {u"1.5", VT_CY, S_OK, u"1.5"},
      {u"123.450", VT_DECIMAL, S_OK, u"123.45"},
      {u"1e126", VT_DECIMAL, DISP_E_OVERFLOW, nullptr},
      {u"true", VT_BOOL, S_OK, u"-1"},
      {u"2005-12-31 10:20:30", VT_DATE, S_OK, u"2005-12-31 10:20:30"},
      {u"31-DEC-2005", VT_DATE, S_OK, u"2005-12-31"},
      {u"abc", VT_I4, DISP_E_TYPEMISMATCH, nullptr},
      {u"abc", VT_NULL, DISP_E_TYPEMISMATCH, nullptr},
      {u"abc", VT_ERROR, DISP_E_TYPEMISMATCH, nullptr},
      {u"abc", VT_DISPATCH, DISP_E_TYPEMISMATCH, nullptr},
      {u"abc", VT_ARRAY_UI1, DISP_E_TYPEMISMATCH, nullptr},
      {u"abc", VT_BSTR, S_OK, u"abc"},
      {u"abc", VT_EMPTY, S_OK, nullptr},
  };
  for (const auto& c : cases) {
    const VARIANT src = bstr(c.text);
    // The destination starts with a text of its own, so a failed change can be seen to leave both
    // its type and its value alone.
    VARIANT dest = bstr(u"unchanged");
    const std::string label = ole_utf16_to_utf8(c.text) + " as " + std::to_string(c.vt);
    EXPECT_EQ(VariantChangeType(&dest, &src, 0, c.vt), c.hr) << label;
    if (FAILED(c.hr)) {
      EXPECT_EQ(dest.vt, VT_BSTR) << label;
      EXPECT_EQ(dest.bstrVal, u"unchanged") << label;
      continue;
    }
    EXPECT_EQ(dest.vt, c.vt) << label;
    if (c.back == nullptr) continue;
    VARIANT text;
    ASSERT_EQ(VariantChangeType(&text, &dest, 0, VT_BSTR), S_OK) << label;
    EXPECT_EQ(text.bstrVal, c.back) << label;
  }
}

TEST(variant_change_type, in_place_and_to_text) {
  VARIANT v = bstr(u"42");
  // Source and destination are the same object here, so the text has to be read before it is
  // replaced. Afterwards the old text must be gone as well.
  ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I4), S_OK);
  EXPECT_EQ(v.vt, VT_I4);
  EXPECT_EQ(v.lVal, 42);
  EXPECT_TRUE(v.bstrVal.empty());
  VARIANT b;
  b.vt = VT_BOOL;
  b.boolVal = VARIANT_TRUE;
  VARIANT t;
  // With flags 0x02 a true value is written as True; with flags 0 the table above gets -1.
  ASSERT_EQ(VariantChangeType(&t, &b, 0x02, VT_BSTR), S_OK);
  EXPECT_EQ(t.bstrVal, u"True");
  VARIANT i;
  i.vt = VT_I4;
  i.lVal = 5;
  EXPECT_EQ(VariantChangeType(&t, &i, 0, VT_R8), DISP_E_TYPEMISMATCH);  // not a pair this layer converts
  VARIANT bytes;
  bytes.vt = VT_ARRAY_UI1;
  EXPECT_EQ(VariantChangeType(&t, &bytes, 0, VT_BSTR), DISP_E_TYPEMISMATCH);
}

TEST(variant, copy_and_clear) {
  VARIANT a;
  a.vt = VT_ARRAY_UI1;
  a.parray = {1, 2, 3};
  VARIANT b;
  ASSERT_EQ(VariantCopy(&b, &a), S_OK);
  // Writing to the copy must not reach the original, so the bytes have to be duplicated and not
  // shared.
  b.parray[0] = 9;
  EXPECT_EQ(a.parray[0], 1);
  ASSERT_EQ(VariantClear(&a), S_OK);
  EXPECT_EQ(a.vt, VT_EMPTY);
  EXPECT_TRUE(a.parray.empty());
  EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
}

TEST(text, utf8_and_utf16) {
  EXPECT_EQ(ole_utf8_to_utf16("a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"), u"a\u00e4\u20ac\U0001F600");
  EXPECT_EQ(ole_utf16_to_utf8(u"a\u00e4\u20ac\U0001F600"), "a\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80");
  // A byte that cannot start a character costs one U+FFFD, and the text after it survives. The
  // lead byte without its second byte below gives one as well.
  EXPECT_EQ(ole_utf8_to_utf16("x\xFFy"), u"x\uFFFDy");
  EXPECT_EQ(ole_utf8_to_utf16("\xC3"), u"\uFFFD");
  EXPECT_EQ(ole_utf8_to_utf16("\xE0\x80\x80"), u"\uFFFD\uFFFD\uFFFD");  // overlong
  // A high surrogate with no low one after it; the expected three bytes are U+FFFD in UTF-8.
  const std::u16string lone(1, char16_t(0xD800));
  EXPECT_EQ(ole_utf16_to_utf8(lone), "\xEF\xBF\xBD");
}

}  // namespace
