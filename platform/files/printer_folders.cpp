#include "platform/files/printer_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace ze::files {
namespace {

struct Folders {
  std::mutex lock;
  std::vector<std::pair<std::u16string, std::string>> folders;
};

Folders& Registered() {
  static auto* r = new Folders;
  return *r;
}

bool IsFolder(const std::string& p) {
  struct stat st;
  return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

bool RegisterPrinterFolder(std::u16string_view name, const std::string& native_folder) {
  if (!IsSafeFileName(name) || native_folder.empty()) return false;
  Folders& r = Registered();
  std::lock_guard<std::mutex> lock(r.lock);
  for (auto& f : r.folders) {
    if (ze::EqualsNoCase(f.first, name)) {
      f.second = native_folder;
      return true;
    }
  }
  r.folders.emplace_back(std::u16string(name), native_folder);
  return true;
}

std::string PrinterFolder(std::u16string_view name) {
  if (!IsSafeFileName(name)) return {};
  {
    Folders& r = Registered();
    std::lock_guard<std::mutex> lock(r.lock);
    for (auto& f : r.folders)
      if (ze::EqualsNoCase(f.first, name)) return IsFolder(f.second) ? f.second : std::string();
  }
  std::string folder = FindNoCase(MachineRoot() + "/printers", ze::Utf16ToUtf8(name));
  return IsFolder(folder) ? folder : std::string();
}

std::vector<std::u16string> PrinterNames() {
  std::vector<std::u16string> names;
  auto add = [&](std::u16string name) {
    for (const auto& n : names)
      if (ze::EqualsNoCase(n, name)) return;
    names.push_back(std::move(name));
  };
  {
    Folders& r = Registered();
    std::lock_guard<std::mutex> lock(r.lock);
    for (const auto& f : r.folders)
      if (IsFolder(f.second)) add(f.first);
  }
  const std::string root = MachineRoot() + "/printers";
  if (DIR* dir = ::opendir(root.c_str())) {
    std::vector<std::string> found;
    while (const dirent* e = ::readdir(dir)) {
      const std::string entry = e->d_name;
      if (entry != "." && entry != ".." && IsFolder(root + "/" + entry)) found.push_back(entry);
    }
    ::closedir(dir);
    // readdir's order is the file system's; a sorted list keeps answers stable.
    std::sort(found.begin(), found.end());
    for (const auto& entry : found) {
      std::u16string name = ze::Utf8ToUtf16(entry);
      if (IsSafeFileName(name)) add(std::move(name));
    }
  }
  return names;
}

}  // namespace ze::files
