// Resources from the table a module exports as `ze_resources`.

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>

#include "platform/base/last_error.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"

namespace {

// The module's own table: dlsym also searches a module's dependencies, and
// a table found there belongs to someone else.
const ZeResourceTable* TableOf(HMODULE module) {
  if (!module) return nullptr;
  void* sym = dlsym(module, ZE_RESOURCE_TABLE_SYMBOL);
  if (!sym) return nullptr;
  link_map* owner = nullptr;
  link_map* mine = nullptr;
  Dl_info info;
  if (dladdr1(sym, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0 ||
      dlinfo(module, RTLD_DI_LINKMAP, &mine) != 0 || owner != mine)
    return nullptr;
  auto* table = static_cast<const ZeResourceTable*>(sym);
  return table->version == kZeResourceTableVersion ? table : nullptr;
}

// A resource name or type: a number (MAKEINTRESOURCE or "#n") or a text.
struct Key {
  bool is_number = false;
  UINT number = 0;
  std::u16string text;
};

bool ParseKey(const WCHAR* p, Key& key) {
  if (!p) return false;
  if (IS_INTRESOURCE(p)) {
    key.is_number = true;
    key.number = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(p));
    return true;
  }
  std::u16string_view s(p);
  if (s.size() > 1 && s[0] == u'#') {
    UINT n = 0;
    for (size_t i = 1; i < s.size(); ++i) {
      if (s[i] < u'0' || s[i] > u'9' || n > 0xFFFF) return false;
      n = n * 10 + (s[i] - u'0');
    }
    if (n > 0xFFFF) return false;
    key.is_number = true;
    key.number = n;
    return true;
  }
  key.text = s;
  return true;
}

HRSRC Find(HMODULE module, const Key& name, const Key& type) {
  const ZeResourceTable* table = TableOf(module);
  if (!table || !type.is_number) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  bool type_seen = false;
  for (DWORD i = 0; i < table->data_count; ++i) {
    const ZeDataResource& r = table->data[i];
    if (r.type != type.number) continue;
    type_seen = true;
    bool match = name.is_number ? (!r.name && r.id == name.number)
                                : (r.name && ze::EqualsNoCase(std::u16string_view(r.name), name.text));
    if (match) return reinterpret_cast<HRSRC>(const_cast<ZeDataResource*>(&r));
  }
  SetLastError(type_seen ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
  return nullptr;
}

const char16_t* FindString(HMODULE module, UINT id) {
  const ZeResourceTable* table = TableOf(module);
  if (table)
    for (DWORD i = 0; i < table->string_count; ++i)
      if (table->strings[i].id == id && table->strings[i].text) return table->strings[i].text;
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  Key n, t;
  if (!ParseKey(name, n) || !ParseKey(type, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Find(module, n, t);
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  auto widen = [](LPCSTR p, std::u16string& keep) -> LPCWSTR {
    if (!p || IS_INTRESOURCE(p)) return reinterpret_cast<LPCWSTR>(p);
    keep = ze::Utf8ToUtf16(p);
    return keep.c_str();
  };
  std::u16string n, t;
  return FindResourceW(module, widen(name, n), widen(type, t));
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return const_cast<void*>(reinterpret_cast<const ZeDataResource*>(resource)->data);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const ZeDataResource*>(resource)->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int size) {
  if (!out || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = FindString(module, id);
  if (!text) {
    if (size > 0) out[0] = 0;
    return 0;
  }
  int len = static_cast<int>(wcslen(text));
  if (size == 0) {
    *reinterpret_cast<const WCHAR**>(out) = text;
    return len;
  }
  int n = len < size - 1 ? len : size - 1;
  std::memcpy(out, text, static_cast<size_t>(n) * sizeof(WCHAR));
  out[n] = 0;
  return n;
}

int LoadStringA(HINSTANCE module, UINT id, LPSTR out, int size) {
  if (!out || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char16_t* text = FindString(module, id);
  if (!text) {
    out[0] = 0;
    return 0;
  }
  std::string utf8 = ze::Utf16ToUtf8(text);
  size_t n = utf8.size() < static_cast<size_t>(size - 1) ? utf8.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, utf8.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}
