#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include "platform/module/version.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/module/module_internal.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"

namespace {

std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<std::u16string, std::vector<BYTE>>& Registered() {
  static auto* m = new std::map<std::u16string, std::vector<BYTE>>;
  return *m;
}

std::u16string Upper(std::u16string_view s) {
  std::u16string out(s);
  for (auto& c : out) c = towupper_c(c);
  return out;
}

// The version block of a file: a test's, else the module file's resource.
bool ReadBlock(LPCWSTR file, std::vector<BYTE>& out) {
  {
    std::lock_guard<std::mutex> lock(Lock());
    auto it = Registered().find(Upper(file));
    if (it != Registered().end()) {
      out = it->second;
      return true;
    }
  }
  std::u16string_view path(file);
  size_t cut = path.find_last_of(u"\\/");
  std::string folder;
  if (!ze::files::ToNativePath(cut == std::u16string_view::npos ? std::u16string_view(u".") : path.substr(0, cut + 1),
                               folder)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // The file as named (a module path read back), else the module file a
  // Windows name stands for ("X.DLL" is X.so).
  struct stat st;
  std::string native;
  if (!ze::files::ToNativePath(path, native) || ::stat(native.c_str(), &st) != 0) {
    std::string module = ze::module::FileNameFor(cut == std::u16string_view::npos ? path : path.substr(cut + 1));
    native = module.empty() ? std::string() : ze::files::FindNoCase(folder, module);
  }
  if (native.empty() || ::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // Read as data: the module's own DllMain does not run for this.
  void* was_loaded = dlopen(native.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (was_loaded) dlclose(was_loaded);
  void* h = dlopen(native.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (!h) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return false;
  }
  HMODULE m = static_cast<HMODULE>(h);
  HRSRC r = FindResourceW(m, MAKEINTRESOURCEW(1), RT_VERSION);
  bool ok = r != nullptr;
  if (ok) {
    const BYTE* data = static_cast<const BYTE*>(LockResource(LoadResource(m, r)));
    out.assign(data, data + SizeofResource(m, r));
  }
  if (!was_loaded) ze::module::ForgetResources(m);
  dlclose(h);
  if (!ok) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return ok;
}

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
size_t Align4(size_t n) { return (n + 3) & ~size_t{3}; }

// One node of the tree: [wLength, wValueLength, wType, key, pad, value,
// pad, children].
struct Node {
  const BYTE* start;
  size_t length;
  std::u16string_view key;
  const BYTE* value;
  size_t value_bytes;
  UINT value_length;  // bytes, or characters for a text
  const BYTE* children;
};

bool ParseNode(const BYTE* p, size_t avail, Node& n) {
  if (avail < 6) return false;
  n.start = p;
  n.length = Word(p);
  if (n.length < 6 || n.length > avail) return false;
  const WORD value_length = Word(p + 2), type = Word(p + 4);
  size_t pos = 6;
  const auto* key = reinterpret_cast<const WCHAR*>(p + 6);
  size_t chars = 0;
  while (pos + 2 * chars + 1 < n.length && key[chars]) ++chars;
  if (pos + 2 * chars + 1 >= n.length) return false;
  n.key = std::u16string_view(key, chars);
  pos = Align4(pos + 2 * (chars + 1));
  n.value_bytes = type == 1 ? size_t{value_length} * 2 : value_length;
  n.value_length = value_length;
  if (pos + n.value_bytes > n.length) {
    // A node without a value may end right after its key.
    if (value_length != 0) return false;
    pos = n.length;
  }
  n.value = p + pos;
  n.children = p + std::min(n.length, Align4(pos + n.value_bytes));
  return true;
}

void PutWord(std::vector<BYTE>& b, size_t at, size_t v) {
  b[at] = static_cast<BYTE>(v);
  b[at + 1] = static_cast<BYTE>(v >> 8);
}

// Appends a node; `children` writes its children after the value.
template <typename Children>
void AddNode(std::vector<BYTE>& b, std::u16string_view key, const void* value, size_t value_bytes, bool text,
             Children children) {
  while (b.size() % 4) b.push_back(0);
  size_t start = b.size();
  b.resize(start + 6);
  PutWord(b, start + 2, text ? value_bytes / 2 : value_bytes);
  PutWord(b, start + 4, text ? 1 : 0);
  for (WCHAR c : key) {
    b.push_back(static_cast<BYTE>(c));
    b.push_back(static_cast<BYTE>(c >> 8));
  }
  b.insert(b.end(), {0, 0});
  while (b.size() % 4) b.push_back(0);
  const auto* v = static_cast<const BYTE*>(value);
  if (value_bytes) b.insert(b.end(), v, v + value_bytes);
  children();
  PutWord(b, start, b.size() - start);
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR file, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<BYTE> block;
  if (!file || !ReadBlock(file, block)) return 0;
  return static_cast<DWORD>(block.size());
}

BOOL GetFileVersionInfoW(LPCWSTR file, DWORD, DWORD size, LPVOID data) {
  std::vector<BYTE> block;
  if (!file || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!ReadBlock(file, block)) return FALSE;
  std::memcpy(data, block.data(), std::min<size_t>(size, block.size()));
  if (size < block.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR sub_block, LPVOID* buffer, UINT* length) {
  if (!block || !sub_block || !buffer || !length) return FALSE;
  const auto* p = static_cast<const BYTE*>(block);
  Node node;
  if (!ParseNode(p, Word(p), node) || node.key != u"VS_VERSION_INFO") return FALSE;
  std::u16string_view path(sub_block);
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = path.size();
    std::u16string_view part = path.substr(start, end - start);
    start = end + 1;
    if (part.empty()) continue;
    const BYTE* child = node.children;
    const BYTE* stop = node.start + node.length;
    bool found = false;
    while (child < stop) {
      child = node.start + Align4(static_cast<size_t>(child - node.start));
      Node c;
      if (child >= stop || !ParseNode(child, static_cast<size_t>(stop - child), c)) break;
      if (ze::EqualsNoCase(c.key, part)) {
        node = c;
        found = true;
        break;
      }
      child += c.length;
    }
    if (!found) return FALSE;
  }
  if (node.value_length == 0) return FALSE;
  *buffer = const_cast<BYTE*>(node.value);
  *length = node.value_length;
  return TRUE;
}

namespace ze::module {

std::vector<BYTE> BuildVersionResource(const VS_FIXEDFILEINFO& fixed,
                                       const std::vector<std::pair<WORD, WORD>>& translations,
                                       const std::vector<std::pair<std::u16string, std::u16string>>& strings) {
  std::vector<BYTE> b;
  AddNode(b, u"VS_VERSION_INFO", &fixed, sizeof fixed, false, [&] {
    if (!translations.empty() && !strings.empty()) {
      char16_t table[9];
      const char16_t* hex = u"0123456789ABCDEF";
      const DWORD id = (static_cast<DWORD>(translations[0].first) << 16) | translations[0].second;
      for (int i = 0; i < 8; ++i) table[i] = hex[(id >> (28 - 4 * i)) & 15];
      table[8] = 0;
      AddNode(b, u"StringFileInfo", nullptr, 0, true, [&] {
        AddNode(b, table, nullptr, 0, true, [&] {
          for (const auto& [name, text] : strings) {
            std::u16string v = text + u'\0';
            AddNode(b, name, v.data(), v.size() * 2, true, [] {});
          }
        });
      });
    }
    if (!translations.empty()) {
      std::vector<WORD> pairs;
      for (const auto& [language, code_page] : translations) {
        pairs.push_back(language);
        pairs.push_back(code_page);
      }
      AddNode(b, u"VarFileInfo", nullptr, 0, true,
              [&] { AddNode(b, u"Translation", pairs.data(), pairs.size() * 2, false, [] {}); });
    }
  });
  return b;
}

void SetFileVersionInfoForTests(std::u16string_view windows_path, std::vector<BYTE> block) {
  std::lock_guard<std::mutex> lock(Lock());
  if (block.empty())
    Registered().erase(Upper(windows_path));
  else
    Registered()[Upper(windows_path)] = std::move(block);
}

}  // namespace ze::module
