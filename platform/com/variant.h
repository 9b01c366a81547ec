#pragma once
// VARIANT with the types the modules exchange: integers, booleans, BSTRs,
// interface pointers and by-reference values. Same 24-byte layout as on
// 64-bit Windows.

#include <cstddef>

#include "platform/base/types.h"
#include "platform/com/bstr.h"
#include "platform/com/unknown.h"

typedef USHORT VARTYPE;
typedef SHORT VARIANT_BOOL;
typedef LONG SCODE;
#define VARIANT_TRUE (static_cast<VARIANT_BOOL>(-1))
#define VARIANT_FALSE (static_cast<VARIANT_BOOL>(0))

#define DISP_E_BADVARTYPE ze_hr(0x80020008u)
#define DISP_E_TYPEMISMATCH ze_hr(0x80020005u)
#define DISP_E_OVERFLOW ze_hr(0x8002000Au)

enum VARENUM : VARTYPE {
  VT_EMPTY = 0,
  VT_NULL = 1,
  VT_I2 = 2,
  VT_I4 = 3,
  VT_R4 = 4,
  VT_R8 = 5,
  VT_BSTR = 8,
  VT_ERROR = 10,
  VT_BOOL = 11,
  VT_VARIANT = 12,
  VT_UNKNOWN = 13,
  VT_I1 = 16,
  VT_UI1 = 17,
  VT_UI2 = 18,
  VT_UI4 = 19,
  VT_I8 = 20,
  VT_UI8 = 21,
  VT_INT = 22,
  VT_UINT = 23,
  VT_BYREF = 0x4000,
  VT_TYPEMASK = 0x0FFF,
};

struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    LONGLONG llVal;
    LONG lVal;
    BYTE bVal;
    SHORT iVal;
    FLOAT fltVal;
    DOUBLE dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    CHAR cVal;
    USHORT uiVal;
    ULONG ulVal;
    ULONGLONG ullVal;
    INT intVal;
    UINT uintVal;
    PVOID byref;
    LONG* plVal;
    ULONG* pulVal;
    VARIANT_BOOL* pboolVal;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    VARIANT* pvarVal;
    struct {
      PVOID pvRecord;
      PVOID pRecInfo;
    } record_;
  };
};
typedef VARIANT VARIANTARG;
static_assert(sizeof(VARIANT) == 24);
static_assert(offsetof(VARIANT, vt) == 0 && offsetof(VARIANT, llVal) == 8);

#define V_VT(v) ((v)->vt)
#define V_I4(v) ((v)->lVal)
#define V_UI4(v) ((v)->ulVal)
#define V_BOOL(v) ((v)->boolVal)
#define V_BSTR(v) ((v)->bstrVal)
#define V_UNKNOWN(v) ((v)->punkVal)
#define V_BYREF(v) ((v)->byref)

void VariantInit(VARIANTARG* v);
// Frees what the variant owns (a BSTR, an interface reference; never what a
// VT_BYREF points at) and leaves it VT_EMPTY. DISP_E_BADVARTYPE for a type
// this layer does not know, leaving the variant untouched.
HRESULT VariantClear(VARIANTARG* v);
// Clears dest, then makes it an independent copy of src: BSTRs duplicated,
// interfaces AddRef'd, by-reference values copied as the pointer.
HRESULT VariantCopy(VARIANTARG* dest, const VARIANTARG* src);

// One owning VARIANT.
struct ZeVariant : VARIANT {
  ZeVariant() { VariantInit(this); }
  ZeVariant(const ZeVariant&) = delete;
  ZeVariant& operator=(const ZeVariant&) = delete;
  ~ZeVariant() { VariantClear(this); }
};
