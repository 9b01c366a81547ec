#include "platform/files/printer_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/files/paths.h"
#include "platform/files/printer_data.h"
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

bool ReadAll(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

// Replaces a file whole, through a name of this process's own, so that
// processes installing one printer at once never mix their bytes.
bool WriteAll(const std::string& path, const std::string& bytes) {
  static std::atomic<unsigned> counter{0};
  std::string tmp = path + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  bool ok = done == bytes.size();
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// What the installed data were copied from: the size and a digest of the
// bytes (times are too coarse to tell two quick rewrites apart), or "none"
// when the folder given has no data.ini.
std::string SourceStamp(bool present, const std::string& bytes) {
  if (!present) return "none";
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
  return std::to_string(bytes.size()) + " " + std::to_string(h);
}

std::mutex& InstallLock() {
  static auto* m = new std::mutex;
  return *m;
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


std::string InstalledPrinterFolder(std::u16string_view name) {
  if (!IsSafeFileName(name)) return {};
  // A registered printer is installed under the name as it was registered,
  // however it is opened.
  std::u16string spelling(name);
  {
    Folders& r = Registered();
    std::lock_guard<std::mutex> lock(r.lock);
    for (const auto& f : r.folders)
      if (ze::EqualsNoCase(f.first, name)) spelling = f.first;
  }
  return FindNoCase(MachineRoot() + "/printers", ze::Utf16ToUtf8(spelling));
}

std::string PrinterDataFile(std::u16string_view name) {
  const std::string folder = PrinterFolder(name);
  if (folder.empty()) return {};
  const std::string installed = InstalledPrinterFolder(name);
  const std::string store = installed + "/data.ini";
  if (folder == installed) return store;
  const std::string source = folder + "/data.ini", stamp_file = installed + "/data.source";
  std::lock_guard<std::mutex> lock(InstallLock());
  std::string bytes;
  const std::string stamp = SourceStamp(ReadAll(source, bytes), bytes);
  std::string recorded;
  struct stat st;
  if (::stat(store.c_str(), &st) == 0 && ReadAll(stamp_file, recorded) && recorded == stamp) return store;
  if (!MakeFolders(installed)) return store;
  // The data first, then what they came from: a process stopped between the
  // two copies them again next time.
  if (WriteAll(store, bytes)) WriteAll(stamp_file, stamp);
  return store;
}

}  // namespace ze::files
