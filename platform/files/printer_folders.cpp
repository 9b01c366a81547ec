#include "platform/files/printer_folders.h"

#include <sys/stat.h>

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

}  // namespace ze::files
