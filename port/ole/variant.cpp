/*
 * Clears, copies and converts tagged values. A conversion between different types has text on one
 * side: from_text parses a VT_BSTR source into the member for the target type, and to_text prints
 * a source for a VT_BSTR target. Other pairs, such as VT_I4 to VT_R8, are refused, except that
 * VT_EMPTY is accepted as a target. VariantChangeType builds its answer in a local VARIANT and
 * moves it into dest at the end, so a failed conversion leaves dest alone.
 */
#include "port/ole/variant.h"

#include <charconv>
#include <string>

#include "port/ole/date_text.h"
#include "port/ole/text.h"
#include "port/ole/var_conv.h"
#include "port/ole/var_date.h"

namespace {

constexpr std::uint16_t VARIANT_ALPHABOOL = 0x02;

// The result needs no error check: the longest 64-bit value takes 20 of the 32 characters.
template <class T>
std::string int_text(T v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// Rounding to 15 digits hides binary noise: 0.1 + 0.2 prints as "0.3". The exponent letter is
// raised afterwards, so 1e20 becomes "1E+20".
std::string double_text(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
  std::string s(buf, r.ptr);
  for (char& c : s)
    if (c == 'e') c = 'E';
  return s;
}

std::string ole_date_text(DATE d, bool* ok) {
  SYSTEMTIME st;
  *ok = VariantTimeToSystemTime(d, &st) != 0;
  if (!*ok) return {};
  std::string text;
  // Midnight drops the time, so a whole-day DATE prints as a date alone; 0.25 keeps it, its hour
  // being 6.
  if (st.wHour == 0 && st.wMinute == 0 && st.wSecond == 0) date_text::append_date(text, date_time_of(st));
  else date_text::append_date_time(text, date_time_of(st));
  return text;
}

// Text of a value for VT_BSTR; false when the type has no text form here.
bool to_text(const VARIANT& v, std::uint16_t flags, std::string* out) {
  switch (v.vt) {
    case VT_I1: *out = int_text(static_cast<int>(v.cVal)); return true;
    case VT_UI1: *out = int_text(static_cast<unsigned>(v.bVal)); return true;
    case VT_I2: *out = int_text(v.iVal); return true;
    case VT_UI2: *out = int_text(v.uiVal); return true;
    case VT_I4: *out = int_text(v.lVal); return true;
    case VT_INT: *out = int_text(v.intVal); return true;
    case VT_UI4: *out = int_text(v.ulVal); return true;
    case VT_UINT: *out = int_text(v.uintVal); return true;
    case VT_I8: *out = int_text(v.llVal); return true;
    case VT_UI8: *out = int_text(v.ullVal); return true;
    case VT_R4: *out = double_text(v.fltVal); return true;
    case VT_R8: *out = double_text(v.dblVal); return true;
    case VT_CY: *out = cy_to_string(v.cyVal); return true;
    case VT_DECIMAL: *out = v.decVal.to_string(); return true;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL) *out = v.boolVal ? "True" : "False";
      else *out = v.boolVal ? "-1" : "0";
      return true;
    case VT_DATE: {
      bool ok = false;
      *out = ole_date_text(v.date, &ok);
      return ok;
    }
    default: return false;
  }
}

// A value of type vt from text into `out`.
HRESULT from_text(const std::string& s, VARTYPE vt, VARIANT* out) {
  // Fills only the member for vt; the tag stays VT_EMPTY until VariantChangeType sets it.
  const LCID l = LOCALE_US_ENGLISH;
  switch (vt) {
    case VT_I1: return VarI1FromStr(s, l, 0, &out->cVal);
    case VT_UI1: return VarUI1FromStr(s, l, 0, &out->bVal);
    case VT_I2: return VarI2FromStr(s, l, 0, &out->iVal);
    case VT_UI2: return VarUI2FromStr(s, l, 0, &out->uiVal);
    case VT_I4: return VarI4FromStr(s, l, 0, &out->lVal);
    case VT_INT: return VarI4FromStr(s, l, 0, &out->intVal);
    case VT_UI4: return VarUI4FromStr(s, l, 0, &out->ulVal);
    case VT_UINT: return VarUI4FromStr(s, l, 0, &out->uintVal);
    case VT_I8: return VarI8FromStr(s, l, 0, &out->llVal);
    case VT_UI8: return VarUI8FromStr(s, l, 0, &out->ullVal);
    case VT_R4: return VarR4FromStr(s, l, 0, &out->fltVal);
    case VT_R8: return VarR8FromStr(s, l, 0, &out->dblVal);
    case VT_CY: return VarCyFromStr(std::string_view(s), l, 0, &out->cyVal);
    case VT_DECIMAL: return VarDecFromStr(std::string_view(s), l, 0, &out->decVal);
    case VT_DATE: return VarDateFromStr(std::string_view(s), l, 0, &out->date);
    case VT_BOOL: return VarBoolFromStr(s, l, 0, &out->boolVal);
    default: return DISP_E_TYPEMISMATCH;
  }
}

}  // namespace

void VariantInit(VARIANT* v) {
  // v must already be a constructed VARIANT, because VariantClear swaps its old containers out.
  if (v == nullptr) return;
  VariantClear(v);
}

HRESULT VariantClear(VARIANT* v) {
  if (v == nullptr) return E_INVALIDARG;
  v->vt = VT_EMPTY;
  v->llVal = 0;
  v->decVal = DECIMAL();
  // Swapping hands the old buffer to the temporary, which frees it at the end of the statement;
  // clear() could keep the capacity.
  BSTR().swap(v->bstrVal);
  SAFEARRAY_UI1().swap(v->parray);
  return S_OK;
}

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  if (dest != src) *dest = *src;
  return S_OK;
}

HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, std::uint16_t flags, VARTYPE vt) {
  if (dest == nullptr || src == nullptr) return E_INVALIDARG;
  // Comes first so that types with no text form, such as byte arrays, can still be copied.
  if (src->vt == vt) return VariantCopy(dest, src);
  // src is still read while result is filled, which is what lets dest and src be the same object.
  VARIANT result;
  if (vt == VT_EMPTY) {
    // nothing: an empty value
  } else if (src->vt == VT_BSTR) {
    const HRESULT hr = from_text(ole_utf16_to_utf8(src->bstrVal), vt, &result);
    // Passes the parser's own code on, so a caller can tell overflow from bad text.
    if (FAILED(hr)) return hr;
  } else if (vt == VT_BSTR) {
    std::string text;
    if (!to_text(*src, flags, &text)) return DISP_E_TYPEMISMATCH;
    result.bstrVal = ole_utf8_to_utf16(text);
  } else {
    return DISP_E_TYPEMISMATCH;
  }
  result.vt = vt;
  *dest = std::move(result);
  return S_OK;
}
