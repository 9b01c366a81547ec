/*
 * Keeps a per-thread apartment count and a process-wide class table, and adds task memory, the
 * current file time and GUID text conversion. Registrations enter the table through AddClass;
 * CoGetClassObject and CoCreateInstance look them up with FindClass and call the factory or create
 * function only after the lock is released. That order matters, because such code may itself
 * register or revoke classes and g_classes_lock is not recursive. The apartment count is not
 * consulted by the class calls.
 */
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/com.h"

namespace {

struct Apartment {
  int count = 0;
  // Only the COINIT_APARTMENTTHREADED bit; it has no meaning while count is 0.
  DWORD model = 0;
};
thread_local Apartment t_apartment;

// One registration. Exactly one of factory and create is set, since both registering functions
// refuse null, and CoCreateInstance picks its route by that.
struct ClassEntry {
  DWORD cookie;
  CLSID clsid;
  IUnknown* factory;  // owned reference, or null for a create function
  ZeCreateInstanceFn create;
};

std::mutex g_classes_lock;
// Built on first use, so a registration made from another file's static initialiser already finds
// a constructed table.
std::vector<ClassEntry>& Classes() {
  static std::vector<ClassEntry> classes;
  return classes;
}
// Guarded by g_classes_lock. Starting at 1 leaves 0 free as the failure answer of
// ZeRegisterClassFunction.
DWORD g_next_cookie = 1;

// Adapts a create function to IClassFactory for CoGetClassObject callers.
class FunctionFactory final : public ze::ComObject<IClassFactory> {
 public:
  explicit FunctionFactory(ZeCreateInstanceFn create) : create_(create) {}
  HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return create_(riid, ppv);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

 private:
  ~FunctionFactory() = default;
  ZeCreateInstanceFn create_;
};

// Finds the newest registration of a class; the answer carries a reference
// (factory) or the create function.
bool FindClass(REFCLSID clsid, ComPtr<IUnknown>& factory, ZeCreateInstanceFn& create) {
  std::lock_guard<std::mutex> lock(g_classes_lock);
  auto& classes = Classes();
  // Walked from the back, so a later registration hides an earlier one of the same class until it
  // is revoked.
  for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
    if (IsEqualCLSID(it->clsid, clsid)) {
      factory = ComPtr<IUnknown>(it->factory);
      create = it->create;
      return true;
    }
  }
  return false;
}

DWORD AddClass(REFCLSID clsid, IUnknown* factory, ZeCreateInstanceFn create) {
  std::lock_guard<std::mutex> lock(g_classes_lock);
  DWORD cookie = g_next_cookie++;
  Classes().push_back({cookie, clsid, factory, create});
  return cookie;
}

int HexValue(WCHAR c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// Reads `digits` hex digits from text[pos...].
bool ReadHex(LPCWSTR text, int pos, int digits, uint64_t& out) {
  // Each digit shifts the earlier ones up by four bits: "1F" gives 0x1, then 0x1F. After a failure
  // out holds only the digits read so far.
  out = 0;
  for (int i = 0; i < digits; ++i) {
    int v = HexValue(text[pos + i]);
    if (v < 0) return false;
    out = (out << 4) | static_cast<uint64_t>(v);
  }
  return true;
}

}  // namespace

// The other COINIT flags are ignored. While the count is above 0 the model is fixed, and a refused
// call adds nothing to the count, so it must not be paired with CoUninitialize. Once the count is
// back to 0, the thread may choose the other model and gets S_OK again.
HRESULT CoInitializeEx(LPVOID, DWORD coinit) {
  DWORD model = coinit & COINIT_APARTMENTTHREADED;
  Apartment& a = t_apartment;
  if (a.count > 0 && a.model != model) return RPC_E_CHANGED_MODE;
  a.model = model;
  return a.count++ == 0 ? S_OK : S_FALSE;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  // A surplus call is ignored, so the count cannot go negative and spoil the next S_OK answer.
  if (t_apartment.count > 0) --t_apartment.count;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* factory, DWORD, DWORD, LPDWORD cookie) {
  if (!factory || !cookie) return E_INVALIDARG;
  // This reference belongs to the table entry and is given back by CoRevokeClassObject.
  factory->AddRef();
  *cookie = AddClass(clsid, factory, nullptr);
  return S_OK;
}

DWORD ZeRegisterClassFunction(REFCLSID clsid, ZeCreateInstanceFn create) {
  if (!create) return 0;
  return AddClass(clsid, nullptr, create);
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* factory = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_classes_lock);
    auto& classes = Classes();
    auto it = classes.begin();
    while (it != classes.end() && it->cookie != cookie) ++it;
    if (it == classes.end()) return E_INVALIDARG;
    // The entry's reference passes to this local before the erase. It stays null for a create
    // function, which has nothing to release.
    factory = it->factory;
    classes.erase(it);
  }
  if (factory) factory->Release();  // outside the lock: it may run arbitrary code
  return S_OK;
}

HRESULT CoGetClassObject(REFCLSID clsid, DWORD, LPVOID, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  ComPtr<IUnknown> factory;
  ZeCreateInstanceFn create = nullptr;
  if (!FindClass(clsid, factory, create)) return REGDB_E_CLASSNOTREG;
  if (factory) return factory->QueryInterface(riid, ppv);
  // Entries with a create function get a new adapter on each call, so two callers asking for the
  // same class hold different factory objects.
  ComPtr<IClassFactory> adapter(new (std::nothrow) FunctionFactory(create), false);
  if (!adapter) return E_OUTOFMEMORY;
  return adapter->QueryInterface(riid, ppv);
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD, REFIID riid, LPVOID* ppv) {
  if (!ppv) return E_POINTER;
  *ppv = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  ComPtr<IUnknown> factory;
  ZeCreateInstanceFn create = nullptr;
  if (!FindClass(clsid, factory, create)) return REGDB_E_CLASSNOTREG;
  // A create function is called directly; no adapter is needed for a single object.
  if (create) return create(riid, ppv);
  ComPtr<IClassFactory> cf;
  // The table holds factories as plain IUnknown, so one that does not offer IClassFactory is found
  // out here rather than at registration.
  HRESULT hr = factory.As(cf);
  if (FAILED(hr)) return hr;
  return cf->CreateInstance(nullptr, riid, ppv);
}

// Zero bytes are raised to one, so that null can only mean that memory is short.
LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

// A size of 0 keeps a one-byte block instead of leaving it to realloc whether p is freed. A null p
// allocates, as with realloc.
LPVOID CoTaskMemRealloc(LPVOID p, SIZE_T size) { return std::realloc(p, size ? size : 1); }

void CoTaskMemFree(LPVOID p) { std::free(p); }

void GetSystemTimeAsFileTime(LPFILETIME now) {
  // Seconds between 1601-01-01 and 1970-01-01.
  constexpr uint64_t kEpochDelta = 11644473600ull;
  auto since_1970 = std::chrono::system_clock::now().time_since_epoch();
  // Counts 100-nanosecond ticks since 1601. The start of 1970 is 11644473600 * 10000000 =
  // 116444736000000000; the nanoseconds since then, divided by 100, are added to it. The sum is
  // then split into two 32-bit halves.
  uint64_t ticks = static_cast<uint64_t>(
                       std::chrono::duration_cast<std::chrono::nanoseconds>(since_1970).count()) /
                       100u +
                   kEpochDelta * 10000000ull;
  now->dwLowDateTime = static_cast<DWORD>(ticks);
  now->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

HRESULT CoFileTimeNow(FILETIME* now) {
  if (!now) return E_INVALIDARG;
  GetSystemTimeAsFileTime(now);
  return S_OK;
}

HRESULT CLSIDFromString(LPCWSTR text, CLSID* clsid) {
  if (!text || !clsid) return E_INVALIDARG;
  // {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}
  for (int i = 0; i < 38; ++i)
    if (text[i] == 0) return CO_E_CLASSSTRING;
  // The loop above has shown that indexes 0 to 37 hold no NUL, so the fixed positions, and
  // text[38] as the terminator, can be read without running past a shorter string.
  if (text[0] != u'{' || text[9] != u'-' || text[14] != u'-' || text[19] != u'-' ||
      text[24] != u'-' || text[37] != u'}' || text[38] != 0)
    return CO_E_CLASSSTRING;
  uint64_t v;
  // Filled locally, so *clsid stays untouched when a later digit turns out to be wrong.
  GUID g{};
  if (!ReadHex(text, 1, 8, v)) return CO_E_CLASSSTRING;
  g.Data1 = static_cast<DWORD>(v);
  if (!ReadHex(text, 10, 4, v)) return CO_E_CLASSSTRING;
  g.Data2 = static_cast<WORD>(v);
  if (!ReadHex(text, 15, 4, v)) return CO_E_CLASSSTRING;
  g.Data3 = static_cast<WORD>(v);
  // Start of each digit pair of Data4. The step from 22 to 25 skips the dash at 24.
  static constexpr int kBytePos[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePos[i], 2, v)) return CO_E_CLASSSTRING;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *clsid = g;
  return S_OK;
}

// Same parser, but malformed text is reported as E_INVALIDARG here.
HRESULT IIDFromString(LPCWSTR text, IID* iid) {
  HRESULT hr = CLSIDFromString(text, iid);
  return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}

int StringFromGUID2(REFGUID guid, LPWSTR out, int size) {
  // 32 digits, 4 dashes and 2 braces make 38 characters, and the NUL makes 39.
  if (!out || size < 39) return 0;
  static const char kHex[] = "0123456789ABCDEF";
  int pos = 0;
  auto put_hex = [&](uint64_t v, int digits) {
    // Highest digit first: 0x1A2B with 4 digits is shifted by 12, 8, 4 and 0 and gives "1A2B".
    for (int i = digits - 1; i >= 0; --i) out[pos++] = static_cast<WCHAR>(kHex[(v >> (i * 4)) & 0xF]);
  };
  out[pos++] = u'{';
  put_hex(guid.Data1, 8);
  out[pos++] = u'-';
  put_hex(guid.Data2, 4);
  out[pos++] = u'-';
  put_hex(guid.Data3, 4);
  out[pos++] = u'-';
  put_hex(guid.Data4[0], 2);
  put_hex(guid.Data4[1], 2);
  out[pos++] = u'-';
  for (int i = 2; i < 8; ++i) put_hex(guid.Data4[i], 2);
  out[pos++] = u'}';
  out[pos++] = 0;
  return pos;
}
