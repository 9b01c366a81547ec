#include "platform/files/paths.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <type_traits>
#include <vector>

#include "platform/strings/wide.h"

namespace ze::files {
namespace {

std::mutex& RootLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::string& RootOverride() {
  static auto* s = new std::string;
  return *s;
}

std::string RootFromEnvironment() {
  if (const char* r = std::getenv("ZE_MACHINE_ROOT"); r && *r) return r;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/coraltype";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/coraltype";
}

bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

std::vector<std::u16string_view> Split(std::u16string_view p) {
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= p.size(); ++i) {
    if (i == p.size() || p[i] == u'\\' || p[i] == u'/') {
      if (i > start) parts.push_back(p.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

template <typename C>
bool SafeName(std::basic_string_view<C> name) {
  if (name.empty() || name.size() > 255) return false;
  if (name.size() <= 2 && name.find_first_not_of(static_cast<C>('.')) == std::basic_string_view<C>::npos)
    return false;
  for (C c : name) {
    auto u = static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(c));
    if (u < 0x20 || u == '\\' || u == '/' || u == ':' || u == '*' || u == '?' || u == '"' || u == '<' ||
        u == '>' || u == '|')
      return false;
  }
  return true;
}

}  // namespace

std::string MachineRoot() {
  std::string root;
  {
    std::lock_guard<std::mutex> lock(RootLock());
    root = RootOverride().empty() ? RootFromEnvironment() : RootOverride();
  }
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  MakeFolders(root);
  return root;
}

void SetMachineRoot(const char* native) {
  std::lock_guard<std::mutex> lock(RootLock());
  RootOverride() = native ? native : "";
}

bool MakeFolders(const std::string& native) {
  if (native.empty()) return false;
  for (size_t i = 1; i <= native.size(); ++i) {
    if (i == native.size() || native[i] == '/') {
      std::string part = native.substr(0, i);
      if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
  }
  struct stat st;
  return ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FindNoCase(const std::string& folder, std::string_view name) {
  std::string exact = folder + "/" + std::string(name);
  if (Exists(exact)) return exact;
  DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
  if (!dir) return exact;
  std::string found;
  while (dirent* e = ::readdir(dir)) {
    if (ze::EqualsNoCase(std::string_view(e->d_name), name)) {
      found = folder + "/" + e->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found.empty() ? exact : found;
}

bool ToNativePath(std::u16string_view p, std::string& native) {
  native.clear();
  if (p.size() >= 4 && (p.substr(0, 4) == u"\\\\?\\" || p.substr(0, 4) == u"//?/")) p.remove_prefix(4);
  if (p.empty()) return false;
  bool unc = p.size() >= 2 && (p[0] == u'\\' || p[0] == u'/') && (p[1] == u'\\' || p[1] == u'/');
  if (unc) return false;

  std::string base;
  bool drive = p.size() >= 2 && p[1] == u':' && ((p[0] >= u'a' && p[0] <= u'z') || (p[0] >= u'A' && p[0] <= u'Z'));
  if (drive) {
    // "C:x" (relative to a drive's current folder) has no meaning here.
    if (p.size() > 2 && p[2] != u'\\' && p[2] != u'/') return false;
    base = MachineRoot() + "/drives/" + static_cast<char>(towlower_c(p[0]));
    p.remove_prefix(2);
  } else if (p[0] == u'\\' || p[0] == u'/') {
    base = "";
  } else {
    base = ".";
  }

  std::vector<std::string> parts;
  for (std::u16string_view part : Split(p)) {
    if (part == u".") continue;
    if (part == u"..") {
      // Climbing stays inside a drive; elsewhere it is resolved lexically.
      if (parts.empty()) {
        if (drive || base.empty()) return false;
        parts.push_back("..");
      } else if (parts.back() == "..") {
        parts.push_back("..");
      } else {
        parts.pop_back();
      }
      continue;
    }
    std::string text = ze::Utf16ToUtf8(part);
    if (text.find('\0') != std::string::npos) return false;
    parts.push_back(std::move(text));
  }

  std::string out = base;
  for (const std::string& part : parts) {
    if (part == "..")
      out += "/..";
    else
      out = FindNoCase(out, part);
  }
  if (out.empty()) out = "/";
  native = out;
  return true;
}

bool ToNativePath(std::string_view p, std::string& native) {
  return ToNativePath(ze::CodePageToUtf16(CP_ACP, p), native);
}

std::u16string ToWindowsPath(std::string_view native) {
  std::string drives = MachineRoot() + "/drives/";
  if (native.size() >= drives.size() + 1 && native.substr(0, drives.size()) == drives &&
      (native.size() == drives.size() + 1 || native[drives.size() + 1] == '/')) {
    std::u16string out;
    out.push_back(towupper_c(static_cast<WCHAR>(native[drives.size()])));
    out += u":";
    std::u16string rest = ze::Utf8ToUtf16(native.substr(drives.size() + 1));
    for (auto& c : rest)
      if (c == u'/') c = u'\\';
    return rest.empty() ? out + u"\\" : out + rest;
  }
  std::u16string out = ze::Utf8ToUtf16(native);
  for (auto& c : out)
    if (c == u'/') c = u'\\';
  return out;
}

bool IsSafeFileName(std::u16string_view name) { return SafeName(name); }
bool IsSafeFileName(std::string_view name) { return SafeName(name); }

}  // namespace ze::files
