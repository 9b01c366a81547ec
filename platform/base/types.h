/*
 * Maps the Win32 names onto fixed-width types and supplies the macros that split, join and
 * classify their values. Errors come in two families: plain Win32 codes, which are small
 * non-negative numbers, and HRESULTs, whose sign bit marks failure; HRESULT_FROM_WIN32 leads from
 * the first to the second. The assertions at the end stop the build when a size that the rest
 * relies on changes.
 */
#pragma once
// The Windows scalar types, result codes and calling conventions the modules
// are written against. WCHAR is 16-bit (UTF-16 code units) as on Windows;
// LONG and DWORD stay 32-bit on this LP64 system.

#include <cstddef>
#include <cstdint>

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint64_t DWORD64;
typedef uint64_t ULONGLONG;
typedef int64_t LONGLONG;
// Not long, which has 64 bits on LP64.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
// An integer, not bool: a result of 2 is true but does not equal TRUE, so test against zero.
typedef int32_t BOOL;
typedef uint8_t BOOLEAN;
typedef char CHAR;
typedef unsigned char UCHAR;
// A type distinct from wchar_t, so literals need the u prefix, not L.
typedef char16_t WCHAR;
typedef float FLOAT;
typedef double DOUBLE;
typedef void VOID;
typedef size_t SIZE_T;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
// Pointer-wide despite its name: 8 bytes here, where DWORD has 4.
typedef ULONG_PTR DWORD_PTR;
typedef LONG HRESULT;

typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* LPWSTR;
typedef WCHAR* PWSTR;
typedef const WCHAR* LPCWSTR;
typedef const WCHAR* PCWSTR;

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
// A pointer to a struct that is only declared: it converts to HANDLE implicitly, but the way back
// needs a cast.
typedef struct HINSTANCE__* HINSTANCE;
typedef HINSTANCE HMODULE;
typedef HANDLE HGLOBAL;
typedef HANDLE HLOCAL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// All bits set and so not null; a check for null alone lets it through.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)))

// Calling conventions mean nothing on this ABI.
#define WINAPI
#define STDMETHODCALLTYPE
#define STDAPICALLTYPE
#define CALLBACK
#define APIENTRY

// A symbol a module exports by name (everything else stays hidden).
#define ZE_EXPORT __attribute__((visibility("default")))

#define MAKEWORD(lo, hi) (static_cast<WORD>((static_cast<BYTE>(lo)) | (static_cast<WORD>(static_cast<BYTE>(hi)) << 8)))
// The high word is widened to DWORD before the shift, since a WORD promotes to signed int and
// 0x8000 shifted by 16 would not fit one. MAKELONG(1, 0x8000) has the bits 0x80000001, a negative
// LONG.
#define MAKELONG(lo, hi) (static_cast<LONG>((static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
// HIWORD(0x12345678) is 0x1234. The static_cast takes integers only, so a pointer must be cast by
// the caller first.
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define LOBYTE(w) (static_cast<BYTE>(static_cast<DWORD_PTR>(w) & 0xff))
#define HIBYTE(w) (static_cast<BYTE>((static_cast<DWORD_PTR>(w) >> 8) & 0xff))

// Result codes. The values are what callers and peers see.
constexpr HRESULT ze_hr(uint32_t v) { return static_cast<HRESULT>(v); }
#define S_OK ze_hr(0x00000000u)
// A success code although it is not S_OK: SUCCEEDED accepts it, a comparison with S_OK does not.
#define S_FALSE ze_hr(0x00000001u)
#define E_NOTIMPL ze_hr(0x80004001u)
#define E_NOINTERFACE ze_hr(0x80004002u)
#define E_POINTER ze_hr(0x80004003u)
#define E_ABORT ze_hr(0x80004004u)
#define E_FAIL ze_hr(0x80004005u)
#define E_UNEXPECTED ze_hr(0x8000FFFFu)
#define E_PENDING ze_hr(0x8000000Au)
#define E_ACCESSDENIED ze_hr(0x80070005u)
#define E_HANDLE ze_hr(0x80070006u)
#define E_OUTOFMEMORY ze_hr(0x8007000Eu)
#define E_INVALIDARG ze_hr(0x80070057u)
#define CLASS_E_CLASSNOTAVAILABLE ze_hr(0x80040111u)
#define CLASS_E_NOAGGREGATION ze_hr(0x80040110u)
#define REGDB_E_CLASSNOTREG ze_hr(0x80040154u)
#define OLE_E_ADVF ze_hr(0x80040001u)
// A print ticket without conflicts (the print system's success code).
#define S_PT_NO_CONFLICT ze_hr(0x00040001u)
// A print ticket, capabilities document or delta ticket that does not
// follow the print-schema framework.
#define E_PRINTTICKET_FORMAT ze_hr(0x80040003u)
#define E_PRINTCAPABILITIES_FORMAT ze_hr(0x80040004u)
#define E_DELTA_PRINTTICKET_FORMAT ze_hr(0x80040005u)

#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)
// Error 5 becomes 0x80070005, the value of E_ACCESSDENIED. Zero stays S_OK, and a negative value
// passes unchanged as an HRESULT already. The argument is evaluated twice, so it must have no side
// effects.
#define HRESULT_FROM_WIN32(x) \
  (static_cast<HRESULT>(x) <= 0 ? static_cast<HRESULT>(x) \
                                : static_cast<HRESULT>((static_cast<DWORD>(x) & 0x0000FFFFu) | 0x80070000u))

// Win32 error codes the modules report or test for.
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_INVALID_PRINTER_NAME 1801L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_INVALID_LEVEL 124L
#define ERROR_INVALID_ADDRESS 487L
#define ERROR_DISCARDED 157L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_BAD_FORMAT 11L
#define ERROR_HANDLE_EOF 38L
#define ERROR_DISK_FULL 112L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_NAME 123L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_NOT_FOUND 1168L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_NO_UNICODE_TRANSLATION 1113L
#define ERROR_UNKNOWN_PRINTER_DRIVER 1797L
#define ERROR_INVALID_PRINTER_STATE 1906L
#define ERROR_TIMEOUT 1460L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CONTROL_ID_NOT_FOUND 1421L
#define ERROR_CLASS_ALREADY_EXISTS 1410L
#define ERROR_CANCELLED 1223L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
// Distinct from ERROR_TIMEOUT, which is 1460; a test for one misses the other.
#define WAIT_TIMEOUT 258L

// 100-nanosecond intervals since 1601-01-01 (UTC), split as Windows keeps it.
struct FILETIME {
  // Two DWORDs need only 4-byte alignment, so join the halves through ULARGE_INTEGER rather than
  // reading the struct through a ULONGLONG pointer.
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
typedef FILETIME* LPFILETIME;
static_assert(sizeof(FILETIME) == 8);

// LowPart overlays the low half of QuadPart only on a little-endian machine. The high half carries
// the sign: a QuadPart of -1 reads as LowPart 0xFFFFFFFF and HighPart -1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  };
  LONGLONG QuadPart;
};
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  };
  ULONGLONG QuadPart;
};
typedef LARGE_INTEGER* PLARGE_INTEGER;
typedef ULARGE_INTEGER* PULARGE_INTEGER;
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);

// HRESULT is a LONG, so its 4 bytes matter for more than layout: in 64 bits 0x80004005 would be
// positive and FAILED would miss it.
static_assert(sizeof(WCHAR) == 2 && sizeof(LONG) == 4 && sizeof(DWORD) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(HANDLE) == sizeof(void*));
