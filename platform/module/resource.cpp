// Resources from the table a module exports as `ze_resources`.

#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/module/module.h"
#include "platform/module/module_internal.h"
#include "platform/module/resource.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

// The module's own table: dlsym also searches a module's dependencies, and
// a table found there belongs to someone else.
const ZeResourceTable* TableOf(HMODULE module) {
  // A table of another version counts as no table, because its layout can't be relied on.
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

// "#123" and MAKEINTRESOURCE(123) give the same key, so either spelling finds the same entry. A
// lone "#" is a text name; "#12x" and "#70000" are refused, as is null.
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
      // Checking n before each multiplication keeps it from wrapping: the largest value that
      // passes, 65535, grows to at most 655359, which the check after the loop or the next round
      // refuses.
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

// One resource in one language. An HRSRC is a pointer to one of these, and data points either into
// the module's own image or into a string block owned by ModuleResources.
struct Entry {
  UINT type;
  Key name;
  WORD language;
  const void* data;
  DWORD size;
};

// A number never equals a text; texts compare without regard to case.
bool SameName(const Key& a, const Key& b) {
  return a.is_number == b.is_number && (a.is_number ? a.number == b.number : ze::EqualsNoCase(a.text, b.text));
}

// Named entries before numbered ones, as in a resource directory.
bool NameBefore(const Key& a, const Key& b) {
  if (a.is_number != b.is_number) return !a.is_number;
  return a.is_number ? a.number < b.number : ze::CompareNoCase(a.text, b.text) < 0;
}

// One module's resources in directory order, string blocks made from its
// strings once.
struct ModuleResources {
  // Must not change once Build has returned: HRSRC handles point at its elements, and a
  // reallocation would leave them dangling.
  std::vector<Entry> entries;
  std::vector<std::unique_ptr<std::vector<BYTE>>> blocks;
};

// Copies the data resources as entries, packs the loose strings into blocks of 16, then sorts
// everything so that lookups and enumerations can rely on the order.
std::unique_ptr<ModuleResources> Build(const ZeResourceTable& table) {
  auto r = std::make_unique<ModuleResources>();
  for (DWORD i = 0; i < table.data_count; ++i) {
    const ZeDataResource& d = table.data[i];
    Entry e{d.type, {}, d.language, d.data, d.size};
    if (d.name) {
      ParseKey(d.name, e.name);
    } else {
      e.name.is_number = true;
      e.name.number = d.id;
    }
    r->entries.push_back(std::move(e));
  }
  // block (id / 16 + 1, language) -> the 16 texts
  std::map<std::pair<UINT, WORD>, std::vector<std::u16string>> blocks;
  for (DWORD i = 0; i < table.string_count; ++i) {
    const ZeStringResource& s = table.strings[i];
    if (!s.text || s.id > 0xFFFF) continue;
    // String 100 goes to block 100 / 16 + 1 = 7, slot 100 % 16 = 4. FindString does the same
    // arithmetic, so the two must change together.
    auto& texts = blocks[{s.id / 16 + 1, s.language}];
    texts.resize(16);
    // When an id occurs twice in one language, the first text that isn't empty wins.
    if (texts[s.id % 16].empty()) texts[s.id % 16] = s.text;
  }
  for (auto& [key, texts] : blocks) {
    auto bytes = std::make_unique<std::vector<BYTE>>();
    for (const std::u16string& t : texts) {
      // Each slot is a 16-bit count, low byte first, followed by that many UTF-16 units without a
      // terminator. Unused slots still write a zero count, since readers reach a slot by stepping
      // over the ones before it.
      size_t n = std::min<size_t>(t.size(), 0xFFFF);
      bytes->push_back(static_cast<BYTE>(n));
      bytes->push_back(static_cast<BYTE>(n >> 8));
      for (size_t c = 0; c < n; ++c) {
        bytes->push_back(static_cast<BYTE>(t[c]));
        bytes->push_back(static_cast<BYTE>(t[c] >> 8));
      }
    }
    // The entry keeps a pointer into the heap buffer of bytes. Moving the unique_ptr into blocks
    // below leaves that buffer where it is.
    Entry e{RT_STRING_ID, {}, key.second, bytes->data(), static_cast<DWORD>(bytes->size())};
    e.name.is_number = true;
    e.name.number = key.first;
    r->entries.push_back(std::move(e));
    r->blocks.push_back(std::move(bytes));
  }
  // Sorting by type, then name, then language puts equal types and equal names side by side, which
  // the enumerations need to report each once. Being stable, it keeps duplicates in table order,
  // so the first one listed is found.
  std::stable_sort(r->entries.begin(), r->entries.end(), [](const Entry& a, const Entry& b) {
    if (a.type != b.type) return a.type < b.type;
    if (!SameName(a.name, b.name)) return NameBefore(a.name, b.name);
    return a.language < b.language;
  });
  return r;
}

// Guards Cache(). Allocated once and never deleted, so it can still be used while static objects
// are being destroyed.
std::mutex& CacheLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<const ZeResourceTable*, std::unique_ptr<ModuleResources>>& Cache() {
  static auto* c = new std::map<const ZeResourceTable*, std::unique_ptr<ModuleResources>>;
  return *c;
}

// The module's resources, or null when it has no table. They live until the
// module's last FreeLibrary.
const ModuleResources* ResourcesOf(HMODULE module) {
  const ZeResourceTable* table = TableOf(module);
  if (!table) return nullptr;
  std::lock_guard<std::mutex> lock(CacheLock());
  // Built at the first query, under the lock, so two threads can't both build it. The map holds a
  // pointer, so the result stays in place when other modules are added.
  auto& slot = Cache()[table];
  if (!slot) slot = Build(*table);
  return slot.get();
}

// Every language of one type and name, in order.
std::vector<const Entry*> Languages(const ModuleResources& r, UINT type, const Key& name) {
  std::vector<const Entry*> out;
  for (const Entry& e : r.entries)
    if (e.type == type && SameName(e.name, name)) out.push_back(&e);
  return out;
}

// The language rule of FindResourceW (see resource.h).
const Entry* Choose(const std::vector<const Entry*>& langs) {
  if (langs.empty()) return nullptr;
  // Tries the thread's language, then another variant of its primary language, then the user
  // default, neutral and 1033, and last the lowest language present. With thread language 1031 and
  // entries 1033 and 2055, 2055 wins, because 1031 and 2055 share primary language 7.
  const WORD thread = LANGIDFROMLCID(GetThreadLocale());
  for (const Entry* e : langs)
    if (e->language == thread) return e;
  for (const Entry* e : langs)
    if (e->language && PRIMARYLANGID(e->language) == PRIMARYLANGID(thread)) return e;
  for (WORD want : {GetUserDefaultLangID(), WORD{0}, WORD{1033}})
    for (const Entry* e : langs)
      if (e->language == want) return e;
  return langs.front();
}

// A null language applies the rule of Choose; a given one must match exactly, with no fallback.
// Text types match nothing, since entries carry numeric types only.
HRSRC Find(HMODULE module, const Key& name, const Key& type, const WORD* language) {
  const ModuleResources* r = ResourcesOf(module);
  if (!r || !type.is_number) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  bool type_seen = std::any_of(r->entries.begin(), r->entries.end(), [&](const Entry& e) { return e.type == type.number; });
  std::vector<const Entry*> langs = Languages(*r, type.number, name);
  const Entry* hit = nullptr;
  if (!language) {
    hit = Choose(langs);
  } else {
    for (const Entry* e : langs)
      if (e->language == *language) hit = hit ? hit : e;
  }
  if (hit) return reinterpret_cast<HRSRC>(const_cast<Entry*>(hit));
  // The error tells how far the search came: no entry of the type, no entry of that name, or the
  // name only in other languages.
  SetLastError(!type_seen ? ERROR_RESOURCE_TYPE_NOT_FOUND
               : langs.empty() ? ERROR_RESOURCE_NAME_NOT_FOUND
                               : ERROR_RESOURCE_LANG_NOT_FOUND);
  return nullptr;
}

// The text of string `id` in the language FindResourceW would take, as a
// view of the block (not terminated); null when there is none.
const WCHAR* FindString(HMODULE module, UINT id, int& length) {
  length = 0;
  if (id > 0xFFFF) return nullptr;
  Key block, type;
  block.is_number = type.is_number = true;
  block.number = id / 16 + 1;
  type.number = RT_STRING_ID;
  auto* e = reinterpret_cast<const Entry*>(Find(module, block, type, nullptr));
  if (!e) return nullptr;
  const BYTE* p = static_cast<const BYTE*>(e->data);
  const BYTE* end = p + e->size;
  // Steps over the slots before the wanted one. For id 100 it reads block 7, skips four slots and
  // stops at the fifth. Both the count and its text are checked against the end of the block
  // before use.
  for (UINT i = 0; i <= id % 16; ++i) {
    if (end - p < 2) return nullptr;
    size_t n = p[0] | (p[1] << 8);
    if (static_cast<size_t>(end - p - 2) < n * 2) return nullptr;
    if (i == id % 16) {
      // A zero count marks an unused slot, so it is reported as a missing name.
      if (n == 0) break;
      length = static_cast<int>(n);
      return reinterpret_cast<const WCHAR*>(p + 2);
    }
    p += 2 + n * 2;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

// The text is copied into keep so that a callback gets a writable, terminated string. The pointer
// lasts only as long as keep does.
LPWSTR AsResourceName(const Key& k, std::u16string& keep) {
  if (k.is_number) return const_cast<LPWSTR>(MAKEINTRESOURCEW(k.number));
  keep = k.text;
  return keep.data();
}

}  // namespace

namespace ze::module {

// Has to run while the module is still mapped, because TableOf asks dlsym for the table;
// FreeLibrary calls it before dlclose. Dropping the entry also keeps a module later mapped at the
// same address from inheriting it. HRSRC handles and string block pointers of the module end here.
void ForgetResources(HMODULE module) {
  const ZeResourceTable* table = TableOf(module);
  if (!table) return;
  std::lock_guard<std::mutex> lock(CacheLock());
  Cache().erase(table);
}

// Searches only modules whose resources have been queried, since the cache is filled on demand.
// The pointer must be the exact start of the data, as LoadResource returns it.
bool ResourceSizeAt(const void* data, size_t& size) {
  if (!data) return false;
  std::lock_guard<std::mutex> lock(CacheLock());
  for (const auto& [table, resources] : Cache())
    for (const Entry& e : resources->entries)
      if (e.data == data) {
        size = e.size;
        return true;
      }
  return false;
}

bool ResourceIdAt(const void* data, UINT& id) {
  if (!data) return false;
  std::lock_guard<std::mutex> lock(CacheLock());
  for (const auto& [table, resources] : Cache())
    for (const Entry& e : resources->entries)
      if (e.data == data && e.name.is_number) {
        id = e.name.number;
        return true;
      }
  return false;
}

namespace {

std::mutex& MissingLock() {
  static auto* m = new std::mutex;
  return *m;
}
bool g_record_missing = false;
std::vector<MissingResource>& Missing() {
  static auto* v = new std::vector<MissingResource>;
  return *v;
}

// Does nothing unless recording is on. The module is noted by file name without its folder, and a
// text type is noted as 0.
void NoteMissing(HMODULE module, WORD type, const Key& name) {
  std::lock_guard<std::mutex> lock(MissingLock());
  if (!g_record_missing) return;
  WCHAR path[260] = {};
  GetModuleFileNameW(module, path, 260);
  std::string file = ze::Utf16ToUtf8(path);
  file = file.substr(file.find_last_of("/\\\\") + 1);
  Missing().push_back({file, type, name.is_number ? std::to_string(name.number) : ze::Utf16ToUtf8(name.text)});
}

}  // namespace

void RecordMissingResources(bool on) {
  std::lock_guard<std::mutex> lock(MissingLock());
  g_record_missing = on;
  // Clears in both directions: notes not taken before recording is switched off are lost.
  Missing().clear();
}

std::vector<MissingResource> TakeMissingResources() {
  std::lock_guard<std::mutex> lock(MissingLock());
  // Hands over the notes and leaves an empty list; recording stays as it was.
  return std::exchange(Missing(), {});
}

}  // namespace ze::module

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  Key n, t;
  if (!ParseKey(name, n) || !ParseKey(type, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HRSRC found = Find(module, n, t, nullptr);
  if (!found) ze::module::NoteMissing(module, t.is_number ? static_cast<WORD>(t.number) : 0, n);
  return found;
}

// Takes the type before the name, the reverse of FindResourceW.
HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  Key n, t;
  if (!ParseKey(name, n) || !ParseKey(type, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HRSRC found = Find(module, n, t, &language);
  if (!found) ze::module::NoteMissing(module, t.is_number ? static_cast<WORD>(t.number) : 0, n);
  return found;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type) {
  auto widen = [](LPCSTR p, std::u16string& keep) -> LPCWSTR {
    // Numeric ids travel in the pointer value itself and must not be read as text. "#n" strings
    // are widened like others and parsed by FindResourceW.
    if (!p || IS_INTRESOURCE(p)) return reinterpret_cast<LPCWSTR>(p);
    keep = ze::CodePageToUtf16(CP_ACP, p);
    return keep.c_str();
  };
  std::u16string n, t;
  return FindResourceW(module, widen(name, n), widen(type, t));
}

BOOL EnumResourceTypesW(HMODULE module, ENUMRESTYPEPROCW proc, LONG_PTR param) {
  const ModuleResources* r = ResourcesOf(module);
  if (!proc || !r || r->entries.empty()) {
    SetLastError(proc ? ERROR_RESOURCE_DATA_NOT_FOUND : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (size_t i = 0; i < r->entries.size(); ++i) {
    // Entries are sorted by type, so comparing with the previous one reports each type once.
    if (i > 0 && r->entries[i].type == r->entries[i - 1].type) continue;
    if (!proc(module, const_cast<LPWSTR>(MAKEINTRESOURCEW(r->entries[i].type)), param)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}

BOOL EnumResourceNamesW(HMODULE module, LPCWSTR type, ENUMRESNAMEPROCW proc, LONG_PTR param) {
  Key t;
  const ModuleResources* r = ResourcesOf(module);
  if (!proc || !ParseKey(type, t) || !t.is_number) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const Entry* last = nullptr;
  bool any = false;
  for (size_t i = 0; r && i < r->entries.size(); ++i) {
    const Entry& e = r->entries[i];
    // Languages of one name are adjacent, so remembering the last name is enough to report it
    // once.
    if (e.type != t.number || (last && SameName(last->name, e.name))) continue;
    last = &e;
    any = true;
    std::u16string keep;
    if (!proc(module, type, AsResourceName(e.name, keep), param)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  if (!any) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return any ? TRUE : FALSE;
}

BOOL EnumResourceLanguagesW(HMODULE module, LPCWSTR type, LPCWSTR name, ENUMRESLANGPROCW proc, LONG_PTR param) {
  Key t, n;
  const ModuleResources* r = ResourcesOf(module);
  if (!proc || !ParseKey(type, t) || !ParseKey(name, n) || !t.is_number) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::vector<const Entry*> langs = r ? Languages(*r, t.number, n) : std::vector<const Entry*>();
  if (langs.empty()) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return FALSE;
  }
  for (const Entry* e : langs) {
    if (!proc(module, type, name, e->language, param)) {
      SetLastError(ERROR_RESOURCE_ENUM_USER_STOP);
      return FALSE;
    }
  }
  return TRUE;
}

HGLOBAL LoadResource(HMODULE, HRSRC resource) {
  if (!resource) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The HGLOBAL is the data pointer itself, which is why LockResource returns it unchanged and
  // FreeResource has nothing to release.
  return const_cast<void*>(reinterpret_cast<const Entry*>(resource)->data);
}

LPVOID LockResource(HGLOBAL loaded) { return loaded; }

DWORD SizeofResource(HMODULE, HRSRC resource) {
  return resource ? reinterpret_cast<const Entry*>(resource)->size : 0;
}

BOOL FreeResource(HGLOBAL) { return FALSE; }

// Copies at most size - 1 characters and terminates them: a text of 9 with size 5 gives 4
// characters and a NUL. Returns the count without the NUL, or 0 when there is no text.
int LoadStringW(HINSTANCE module, UINT id, LPWSTR out, int size) {
  if (!out || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int len = 0;
  const WCHAR* text = FindString(module, id, len);
  // An empty entry of a block holds no string either.
  if (!text || len == 0) {
    if (size > 0) out[0] = 0;
    // Id 0 is how tables say "no text": asking for it finds nothing by design.
    Key name;
    name.is_number = true;
    name.number = id;
    if (id != 0) ze::module::NoteMissing(module, 6 /* RT_STRING */, name);
    return 0;
  }
  // With size 0, out receives a pointer to the text inside the block instead of a copy. That text
  // has no terminator, so the caller must use the returned length, and it goes away with the
  // module's resources.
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
  int len = 0;
  const WCHAR* text = FindString(module, id, len);
  // An empty entry of a block holds no string either.
  if (!text || len == 0) {
    out[0] = 0;
    return 0;
  }
  std::string ansi = ze::Utf16ToCodePage(CP_ACP, std::u16string_view(text, static_cast<size_t>(len)));
  // Here size counts bytes of the converted text, not characters. One byte is kept for the NUL.
  size_t n = ansi.size() < static_cast<size_t>(size - 1) ? ansi.size() : static_cast<size_t>(size - 1);
  std::memcpy(out, ansi.data(), n);
  out[n] = 0;
  return static_cast<int>(n);
}
