// VARIANT: a tagged OLE Automation value, our stand-in for Windows' VARIANT.
//
// `vt` is the value-type number (ole_types.h); the member that matches it
// holds the value: integers and floats in their fields, `boolVal` for
// VT_BOOL (-1 true, 0 false), `cyVal`, `decVal`, `date`, `bstrVal` for
// VT_BSTR and `parray` for VT_ARRAY|VT_UI1 (8209). A VARIANT owns its text
// and bytes (std containers), so copying copies them (VariantCopy) and
// clearing frees them (VariantClear). VT_I8/VT_UI8 use llVal/ullVal.
// A plain value: any thread may use its own values.
#pragma once

#include <cstdint>

#include "port/ole/decimal.h"
#include "port/ole/ole_types.h"

struct VARIANT {
  VARTYPE vt = VT_EMPTY;
  union {
    std::int8_t cVal;
    std::uint8_t bVal;
    std::int16_t iVal;
    std::uint16_t uiVal;
    std::int32_t lVal;
    std::uint32_t ulVal;
    std::int32_t intVal;
    std::uint32_t uintVal;
    std::int64_t llVal;
    std::uint64_t ullVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    std::int32_t scode;
    CY cyVal;
    DATE date;
  };
  DECIMAL decVal;
  BSTR bstrVal;
  SAFEARRAY_UI1 parray;

  VARIANT() : llVal(0) {}
};

// Clears to VT_EMPTY and frees text and bytes.
void VariantInit(VARIANT* v);
HRESULT VariantClear(VARIANT* v);
// dest = a copy of src (dest's old content freed first).
HRESULT VariantCopy(VARIANT* dest, const VARIANT* src);

// Converts src to value type `vt` into dest (dest may be src). Supported:
// the same type (a copy); anything to VT_EMPTY; VT_BSTR to every integer
// type, VT_R4, VT_R8, VT_BOOL, VT_CY, VT_DECIMAL and VT_DATE (the text rules
// of var_conv.h / var_date.h, locale 1033); every numeric type, VT_BOOL,
// VT_CY, VT_DECIMAL and VT_DATE to VT_BSTR: integers in decimal, R4/R8 with
// 15 significant digits ("1.5", "1E+20"), CY and DECIMAL as VarBstrFromCy /
// VarBstrFromDec, VT_BOOL "-1"/"0" ("True"/"False" with flag
// VARIANT_ALPHABOOL 0x02), VT_DATE "YYYY-MM-DD[ HH:MM:SS]". Anything else is
// DISP_E_TYPEMISMATCH; an out-of-range value DISP_E_OVERFLOW; bad text
// DISP_E_TYPEMISMATCH. On failure dest is unchanged.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, std::uint16_t flags, VARTYPE vt);
