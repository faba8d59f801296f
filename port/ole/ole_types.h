// Basic OLE Automation types for Tessaly on Linux: value-type numbers
// (VARTYPE), result codes (HRESULT), SYSTEMTIME, CY, DATE and BSTR.
//
// These stand in for the Windows types of the same names. They are plain values: no handles, no allocator, no locks;
// any thread may use its own values. The numbers of VARTYPE and HRESULT are the Windows ones, so that logs and tables
// read the same.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using VARTYPE = std::uint16_t;
using HRESULT = std::int32_t;
using LCID = std::uint32_t;
using ULONG = std::uint32_t;
using VARIANT_BOOL = std::int16_t;

// Value-type numbers (wtypes.h).
enum : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_CY = 6,
  VT_DATE = 7,
  VT_BSTR = 8,
  VT_DISPATCH = 9,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_DECIMAL = 14,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_SAFEARRAY = 27,
  VT_BLOB = 65,
  VT_STREAM = 66,
  VT_STORAGE = 67,
  VT_STREAMED_OBJECT = 68,
  VT_STORED_OBJECT = 69,
  VT_BLOB_OBJECT = 70,
  VT_ARRAY = 0x2000,
};

inline constexpr VARTYPE VT_ARRAY_UI1 = VT_ARRAY | VT_UI1;  // 8209: a byte array
static_assert(VT_ARRAY_UI1 == 8209);

inline constexpr VARIANT_BOOL VARIANT_TRUE = -1;
inline constexpr VARIANT_BOOL VARIANT_FALSE = 0;

// Result codes (winerror.h).
inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
inline constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
inline constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
inline constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);

inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }

// Locale numbers. Only US English (1033) and the neutral 0 are accepted by
// the conversions here: text forms always use '.' whatever LC_NUMERIC says.
inline constexpr LCID LOCALE_US_ENGLISH = 1033;
inline constexpr LCID LOCALE_NEUTRAL = 0;
inline constexpr ULONG LOCALE_NOUSEROVERRIDE = 0x80000000u;

// A calendar time, every field unsigned 16-bit, as Windows has it. The day
// of week is carried but not used.
struct SYSTEMTIME {
  std::uint16_t wYear = 0;
  std::uint16_t wMonth = 0;
  std::uint16_t wDayOfWeek = 0;
  std::uint16_t wDay = 0;
  std::uint16_t wHour = 0;
  std::uint16_t wMinute = 0;
  std::uint16_t wSecond = 0;
  std::uint16_t wMilliseconds = 0;
  friend bool operator==(const SYSTEMTIME&, const SYSTEMTIME&) = default;
};

// A SYSTEMTIME from its calendar fields (the day of the week left 0).
inline SYSTEMTIME make_systemtime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                                  int milliseconds = 0) {
  SYSTEMTIME t;
  t.wYear = static_cast<std::uint16_t>(year);
  t.wMonth = static_cast<std::uint16_t>(month);
  t.wDay = static_cast<std::uint16_t>(day);
  t.wHour = static_cast<std::uint16_t>(hour);
  t.wMinute = static_cast<std::uint16_t>(minute);
  t.wSecond = static_cast<std::uint16_t>(second);
  t.wMilliseconds = static_cast<std::uint16_t>(milliseconds);
  return t;
}

// Currency: a signed 64-bit count of 1/10000 units (the value × 10^4).
struct CY {
  std::int64_t int64 = 0;
  friend bool operator==(const CY&, const CY&) = default;
  friend auto operator<=>(const CY&, const CY&) = default;
};
inline constexpr std::int64_t CY_SCALE = 10000;

// An OLE date: days since 1899-12-30 00:00, the fraction giving the time of
// day. Before that day the integer part counts days back and the fraction is
// still the time of day taken positively: -1.25 is 1899-12-29 06:00.
using DATE = double;

// BSTR: wide text as UTF-16 code units (the project's one wide text type).
using BSTR = std::u16string;

// A one-dimensional SAFEARRAY of bytes with lower bound 0.
using SAFEARRAY_UI1 = std::vector<std::uint8_t>;
