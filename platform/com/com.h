#pragma once
// COM run time: apartments, the in-process class table behind CoCreateInstance,
// class factories and task memory.

#include "platform/base/types.h"
#include "platform/com/interlocked.h"
#include "platform/com/unknown.h"

#define RPC_E_CHANGED_MODE ze_hr(0x80010106u)
#define CO_E_NOTINITIALIZED ze_hr(0x800401F0u)
#define CO_E_CLASSSTRING ze_hr(0x800401F3u)

enum COINIT : DWORD {
  COINIT_MULTITHREADED = 0x0,
  COINIT_APARTMENTTHREADED = 0x2,
  COINIT_DISABLE_OLE1DDE = 0x4,
  COINIT_SPEED_OVER_MEMORY = 0x8,
};

enum CLSCTX : DWORD {
  CLSCTX_INPROC_SERVER = 0x1,
  CLSCTX_INPROC_HANDLER = 0x2,
  CLSCTX_LOCAL_SERVER = 0x4,
  CLSCTX_REMOTE_SERVER = 0x10,
};
#define CLSCTX_INPROC (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER)
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)

enum REGCLS : DWORD {
  REGCLS_SINGLEUSE = 0,
  REGCLS_MULTIPLEUSE = 1,
  REGCLS_MULTI_SEPARATE = 2,
};

struct IClassFactory : IUnknown {
  ZE_INTERFACE_IID(0x00000001, 0x0000, 0x0000, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46);
  virtual HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** ppv) = 0;
  virtual HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) = 0;
};

// Apartments are counted per thread. The first call on a thread answers S_OK,
// later ones S_FALSE, a call with the other threading model RPC_E_CHANGED_MODE.
HRESULT CoInitializeEx(LPVOID reserved, DWORD coinit);
HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();

// The class table stands in for the registry's in-process servers: a class
// is found when someone in the process registered it.
HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD clsctx, DWORD flags,
                              LPDWORD cookie);
HRESULT CoRevokeClassObject(DWORD cookie);
HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsctx, LPVOID server_info, REFIID riid, LPVOID* ppv);
// REGDB_E_CLASSNOTREG for a class nobody registered; CLASS_E_NOAGGREGATION
// when an outer object is given.
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD clsctx, REFIID riid, LPVOID* ppv);

// A class made by a plain function instead of a factory object. The function
// answers the requested interface of a new object. Returns a cookie for
// CoRevokeClassObject.
typedef HRESULT (*ZeCreateInstanceFn)(REFIID riid, void** ppv);
DWORD ZeRegisterClassFunction(REFCLSID clsid, ZeCreateInstanceFn create);

// Task memory: what one party allocates and another frees (Stat names,
// strings handed out by interfaces).
LPVOID CoTaskMemAlloc(SIZE_T size);
LPVOID CoTaskMemRealloc(LPVOID p, SIZE_T size);
void CoTaskMemFree(LPVOID p);

// The current time as a FILETIME.
HRESULT CoFileTimeNow(FILETIME* now);
void GetSystemTimeAsFileTime(LPFILETIME now);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces required) into a GUID.
HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid);
HRESULT IIDFromString(LPCWSTR text, IID* iid);
// The braced form; answers the characters written including the NUL, or 0
// when the buffer holds fewer than 39.
int StringFromGUID2(REFGUID guid, LPWSTR out, int size);
