/*
 * Answers the Win32 printer calls from plain files: a printer's description comes from
 * printer.ini, while stored DEVMODEs, the chosen print processor and the driver files are kept in
 * its state folder or the user's own. OpenPrinterW resolves a name, brings the driver folder up to
 * date and hands out a handle to a Printer. Calls on that handle look the object up first and read
 * the files afresh, so a change on disk shows at the next call. Records for the caller are
 * described once to Pack, which measures them and then fills the buffer.
 */
#include "platform/spooler/spooler.h"

#include <atomic>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/folders.h"
#include "platform/files/ini_edit.h"
#include "platform/files/paths.h"
#include "platform/files/printer_data.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/registry/registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/print_processors.h"
#include "platform/strings/wide.h"

namespace ze::spooler {

// platform/spooler/driver_directory.cpp
void InstallDriverFiles(const std::string& driver_folder);

namespace {

constexpr char16_t kDataKey[] = u"PrinterDriverData";
using ze::files::TypedValue;

// The object behind a printer handle. It holds only the name and paths, not settings, so two
// handles to one printer see the same files and need no syncing.
class Printer final : public ze::KernelObject {
 public:
  // The parameters share the members' names and have been moved from by the time driver is built,
  // so this->state is needed to reach the member. It also relies on state being declared before
  // driver, since members are initialised in declaration order.
  Printer(std::u16string name, std::string folder, std::string state)
      : name(std::move(name)), folder(std::move(folder)), state(std::move(state)), driver(this->state + "/driver") {}
  std::u16string name;
  std::string folder;  // printer.ini, the first printer data: never written when it is not `state`
  std::string state;   // <machine root>/printers/<name>: printer data, stored DEVMODEs, the driver folder
  std::string driver;
};

// A name that can stand on the left of an INI line unchanged.
bool StorableName(std::u16string_view s) {
  // Spaces at either end could be trimmed when the line is read back, a leading ';' would make it
  // a comment and a leading '[' a section header.
  if (s.empty() || s.size() > 255 || s.front() == u' ' || s.back() == u' ' || s.front() == u';' || s.front() == u'[')
    return false;
  // Control characters include the line breaks that would split the entry. A '=' would end a value
  // name early and a ']' would end a section name early; one test serves both, as
  // SetPrinterDataExW checks the key and the value name with it.
  for (WCHAR c : s)
    if (c < 0x20 || c == u'=' || c == u']') return false;
  return true;
}

// Null when the handle yields no Printer, which callers report as an invalid handle. The shared
// pointer keeps the object alive for the rest of the call even if another thread closes the handle
// meanwhile.
std::shared_ptr<Printer> PrinterOf(HANDLE h) { return ze::FindHandleAs<Printer>(h); }

// A missing file, key or name gives ERROR_FILE_NOT_FOUND, while an entry whose text does not parse
// as a typed value gives ERROR_INVALID_DATA. The key is the INI section and the name the entry in
// it.
DWORD ReadValue(const Printer& p, std::u16string_view key, std::u16string_view name, TypedValue& v) {
  ze::files::IniFile ini;
  const std::string file = ze::files::PrinterDataFile(p.name);
  if (file.empty() || !ze::files::IniFile::Load(file, ini)) return ERROR_FILE_NOT_FOUND;
  const std::u16string* text = ini.Value(key, name);
  if (!text) return ERROR_FILE_NOT_FOUND;
  return ze::files::ParseTypedValue(*text, v) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

// Stores one value as a single edit of the INI file and returns that edit's error code. Callers
// check key and name with StorableName first, since they become a section and an entry name here.
DWORD WriteValue(const Printer& p, std::u16string_view key, std::u16string_view name, const TypedValue& v) {
  const std::string file = ze::files::PrinterDataFile(p.name);
  if (file.empty()) return ERROR_INVALID_HANDLE;
  return ze::files::EditIniFile(file,
                                {{ze::files::IniEdit::kSet, std::u16string(key), std::u16string(name),
                                  ze::files::StoreTypedValue(v)}},
                                u"\n");
}

// Packs strings after a structure in a caller's buffer.
class Packer {
 public:
  // Strings start at offset `fixed`, right behind the structure or array of structures that will
  // point to them.
  Packer(LPBYTE buffer, DWORD size, size_t fixed) : buffer_(buffer), size_(size), pos_(fixed) {}
  // An empty string takes no room and becomes a null pointer, except in a list, which then
  // consists of its terminators. The position moves on even when nothing is written, and that is
  // how the measuring run finds the total.
  LPWSTR Add(const std::u16string& s, bool list = false) {
    if (s.empty() && !list) return nullptr;
    // A list gets a second terminator. Two one-letter names joined by a zero are 3 characters,
    // plus 2 zeros makes 5, so 10 bytes.
    size_t bytes = (s.size() + 1 + (list ? 1 : 0)) * sizeof(WCHAR);
    LPWSTR at = nullptr;
    if (Fits() && pos_ + bytes <= size_) {
      at = reinterpret_cast<LPWSTR>(buffer_ + pos_);
      std::memcpy(at, s.data(), s.size() * sizeof(WCHAR));
      at[s.size()] = 0;
      if (list) at[s.size() + 1] = 0;
    }
    pos_ += bytes;
    return at;
  }
  // Raw bytes at an 8-byte boundary (a DEVMODE); null for none.
  void* AddBytes(const std::vector<BYTE>& bytes) {
    if (bytes.empty()) return nullptr;
    // Rounds up to the next multiple of 8, counted from the start of the buffer: 138 becomes 144,
    // and 144 stays. Both runs do this alike, so the padding is part of the measured size.
    pos_ = (pos_ + 7) & ~size_t{7};
    void* at = nullptr;
    if (Fits() && pos_ + bytes.size() <= size_) {
      at = buffer_ + pos_;
      std::memcpy(at, bytes.data(), bytes.size());
    }
    pos_ += bytes.size();
    return at;
  }
  DWORD Needed() const { return static_cast<DWORD>(pos_); }
  // False for a measuring packer, which has no buffer, and for any packer before SetTotal, since
  // total_ starts at SIZE_MAX. Writing is all or nothing: if the whole result does not fit, no
  // part of it is written.
  bool Fits() const { return buffer_ && total_ <= size_; }
  void SetTotal(size_t total) { total_ = total; }

 private:
  LPBYTE buffer_;
  DWORD size_;
  size_t pos_;
  size_t total_ = SIZE_MAX;
};

// Runs `fill` once to measure and, when the buffer is big enough, again to
// write.
template <typename Fill>
BOOL Pack(LPBYTE buffer, DWORD size, LPDWORD needed, size_t fixed, Fill fill) {
  // The measuring run has no buffer, so `fill` is told with false not to touch the record. It must
  // add the same items in the same order in both runs, or the offsets of the second would not
  // match the size measured in the first.
  Packer measure(nullptr, 0, fixed);
  fill(measure, false);
  if (needed) *needed = measure.Needed();
  // The needed size has been reported by now, so a caller can ask with a null buffer and size 0,
  // allocate that much and call again.
  if (!buffer || size < measure.Needed()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  // Clears only the fixed part. Members that `fill` leaves alone therefore read as null or 0, such
  // as pSepFile in a level 2 printer record.
  std::memset(buffer, 0, fixed);
  Packer write(buffer, size, fixed);
  write.SetTotal(measure.Needed());
  fill(write, true);
  return TRUE;
}

// The fallback applies only when the entry is absent; an entry that is present but empty gives an
// empty string.
std::u16string IniText(const ze::files::IniFile& ini, const char16_t* section, const char16_t* key,
                       const char16_t* fallback = u"") {
  const std::u16string* v = ini.Value(section, key);
  return v ? *v : std::u16string(fallback);
}

std::string StateFolder(std::u16string_view name) { return ze::files::InstalledPrinterFolder(name); }

bool ReadBytes(const std::string& path, std::vector<BYTE>& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  out.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return true;
}

// A name beside `path` that no other process or thread uses at once.
std::string TemporaryName(const std::string& path) {
  // The process id separates processes and the counter separates threads and repeated calls, as in
  // "devmode.bin.4711.0.tmp". Keeping the name beside `path` also keeps it on the same file
  // system, which rename needs.
  static std::atomic<unsigned> counter{0};
  return path + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
}

// Writes a file whole or not at all.
bool WriteBytes(const std::string& path, const BYTE* data, size_t size) {
  std::string tmp = TemporaryName(path);
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    // The flush pushes buffered bytes out while a failure can still be noticed; otherwise a full
    // disk could go undetected and a cut file be renamed into place.
    if (!f || !f.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)) || !f.flush()) {
      f.close();
      std::remove(tmp.c_str());
      return false;
    }
  }
  // The stream has been closed by the end of the block above. The rename replaces the old file in
  // one step, so a reader sees either the old content or the new.
  if (std::rename(tmp.c_str(), path.c_str()) == 0) return true;
  std::remove(tmp.c_str());
  return false;
}

// The level 9 DEVMODE belongs to the user, so it lies under the local application data folder and
// not in the printer's state folder. An empty result means that there is no such folder;
// StoredDevmode then finds nothing and StoreDevmode fails.
std::string UserDevmodeFile(const std::u16string& name) {
  WCHAR folder[MAX_PATH];
  std::string native;
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, folder)) ||
      !ze::files::ToNativePath(std::u16string_view(folder), native))
    return {};
  ze::files::MakeFolders(native + "/Printers");
  return native + "/Printers/" + ze::Utf16ToUtf8(name) + ".devmode";
}

std::string GlobalDevmodeFile(const Printer& p) { return p.state + "/devmode.bin"; }

// A stored DEVMODE that still is one (its header gives its size).
std::vector<BYTE> StoredDevmode(const std::string& file) {
  std::vector<BYTE> b;
  if (file.empty() || !ReadBytes(file, b) ||
      DevmodeSize(reinterpret_cast<const DEVMODEW*>(b.data())) != b.size())
    b.clear();
  return b;
}

// A null devmode removes the stored one, and removing one that was never stored counts as success.
// A structure whose header gives no valid size is refused, since the number of bytes to write
// comes from that header.
bool StoreDevmode(const std::string& file, const DEVMODEW* devmode) {
  if (file.empty()) return false;
  if (!devmode) return std::remove(file.c_str()) == 0 || errno == ENOENT;
  DWORD size = DevmodeSize(devmode);
  return size && WriteBytes(file, reinterpret_cast<const BYTE*>(devmode), size);
}

// The bare names of printer.ini's "DependentFiles".
std::vector<std::u16string> DependentFileNames(const ze::files::IniFile& ini) {
  std::vector<std::u16string> names;
  std::u16string list = IniText(ini, u"Driver", u"DependentFiles");
  size_t start = 0;
  // The test is <= so that the last item, which has no ';' behind it, is handled by the same
  // steps. For "a.dll; b.dll" (12 characters) the first item ends at 5 and the next starts at 6;
  // that one ends at 12, start becomes 13 and the loop stops.
  while (start <= list.size()) {
    size_t end = list.find(u';', start);
    if (end == std::u16string::npos) end = list.size();
    std::u16string_view item = std::u16string_view(list).substr(start, end - start);
    while (!item.empty() && item.front() == u' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == u' ') item.remove_suffix(1);
    // These names are later joined to the driver folder's path, so items that are not plain file
    // names are left out.
    if (ze::files::IsSafeFileName(item)) names.emplace_back(item);
    start = end + 1;
  }
  return names;
}

// lstat looks at the link itself, so a link whose target is gone still counts as existing.
// LinkModules depends on that to tell a dangling link from a free name.
bool Exists(const std::string& p) {
  struct stat st;
  return ::lstat(p.c_str(), &st) == 0;
}

// The target of a link, or empty for a file that is none.
std::string LinkTarget(const std::string& p) {
  char buf[4096];
  // readlink adds no terminator, so the string is built from the returned length. It fails on a
  // regular or missing file, which gives the empty result.
  ssize_t n = ::readlink(p.c_str(), buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Compares device and inode after following links, so two different paths to one file match. If
// either cannot be reached the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat x, y;
  return ::stat(a.c_str(), &x) == 0 && ::stat(b.c_str(), &y) == 0 && x.st_dev == y.st_dev && x.st_ino == y.st_ino;
}

// Points the link `at` to `target`, replacing what is there in one step.
bool Link(const std::string& target, const std::string& at) {
  // symlink cannot replace an existing name, so the link is made under a temporary one and renamed
  // over the old. At no moment is the name missing for another process that is loading the module.
  std::string tmp = TemporaryName(at);
  if (::symlink(target.c_str(), tmp.c_str()) != 0) return false;
  if (::rename(tmp.c_str(), at.c_str()) == 0) return true;
  ::unlink(tmp.c_str());
  return false;
}

// Copies a file when its bytes differ from the copy's (printer.ini).
void CopyWhenChanged(const std::string& from, const std::string& to) {
  std::vector<BYTE> a, b;
  // An unreadable source leaves the copy as it is. A missing copy makes the second read fail, so
  // the file is then written.
  if (!ReadBytes(from, a) || (ReadBytes(to, b) && a == b)) return;
  WriteBytes(to, a.data(), a.size());
}

// The modules printer.ini names are links in the driver folder to the
// modules this process loads (beside this build's platform library, or on
// ZE_MODULE_PATH). A link left by a printer installed from another tree
// (to that tree's module of the same name, or to one since removed) is made
// anew, and the host is told which file was stale. A link to a module of
// another name is a deliberate substitute and stays.
void LinkModules(const Printer& p, const std::vector<std::u16string>& names) {
  std::vector<std::pair<std::string, std::string>> stale;  // link, its old target
  for (const std::u16string& name : names) {
    std::string file = ze::Utf16ToUtf8(name);
    std::string present = ze::files::FindNoCase(p.driver, file);
    // A file of the driver's own (copied from the folder given) stays.
    if (Exists(present) && LinkTarget(present).empty()) continue;
    std::string module = ze::module::FileNameFor(name);
    if (module.empty()) continue;
    // Checked a second time under the module's file name, which can differ from the name
    // printer.ini gives.
    std::string at = ze::files::FindNoCase(p.driver, module);
    const std::string current = LinkTarget(at);
    if (Exists(at) && current.empty()) continue;
    // access follows the link, so it fails when the target cannot be found although the link
    // itself is there.
    const bool gone = !current.empty() && ::access(at.c_str(), F_OK) != 0;
    // The last component of the target is compared with the module's name: for "/old/lib/abc.so"
    // the last slash is at 8, which leaves "abc.so". A target without a slash is compared whole.
    const size_t slash = current.rfind('/');
    const bool same_name = ze::EqualsNoCase(std::string_view(current).substr(slash == std::string::npos ? 0 : slash + 1),
                                            std::string_view(module));
    if (!current.empty() && !gone && !same_name) continue;
    std::string found = ze::module::FindModuleFile(name);
    if (found.empty()) {
      if (gone)
        std::fprintf(stderr, "printer %s: %s links to %s, which is gone, and this build has no such module\n",
                     ze::Utf16ToUtf8(p.name).c_str(), at.c_str(), current.c_str());
      continue;
    }
    // Nothing to do when the link already names the module found, or reaches the same file by
    // another path. Without the second test a different spelling of one path would be reported as
    // a stale link.
    if (current == found || (!gone && !current.empty() && SameFile(at, found))) continue;
    // Only a replaced link counts as stale; one made where there was none is the normal first
    // installation and is not reported.
    if (Link(found, at) && !current.empty()) stale.emplace_back(at, current);
  }
  if (stale.empty()) return;
  // The message names the first link and counts the rest, so three stale links read "2 more
  // modules relinked".
  std::string more = stale.size() > 1 ? "; " + std::to_string(stale.size() - 1) + " more modules relinked" : "";
  std::fprintf(stderr, "printer %s was installed from another build: reinstalled (%s linked to %s%s)\n",
               ze::Utf16ToUtf8(p.name).c_str(), stale[0].first.c_str(), stale[0].second.c_str(), more.c_str());
}

// Installs the printer into its machine-root folder, as a spooler adds a
// printer: printer.ini and the driver files of a printer defined elsewhere
// are copied there, the modules printer.ini names linked, and the driver
// recorded in the registry.
void PrepareDriverFolder(const Printer& p, const ze::files::IniFile& ini) {
  // Runs at each OpenPrinterW, so every step here first looks whether its work is done already or
  // can be repeated without harm. The folder has to exist before files are copied and links made
  // in it.
  ze::files::MakeFolders(p.driver);
  const std::string source = p.folder + "/driver";
  // When both folders are the same, the printer was defined in the machine root and its
  // printer.ini is already in place.
  if (p.folder != p.state) CopyWhenChanged(p.folder + "/printer.ini", p.state + "/printer.ini");
  if (source != p.driver) {
    if (DIR* dir = ::opendir(source.c_str())) {
      while (dirent* e = ::readdir(dir)) {
        std::string from = source + "/" + e->d_name, to = p.driver + "/" + e->d_name;
        struct stat a, b;
        // Passes over "." and "..", subfolders and anything else that is not a regular file. stat
        // follows links, so a link to a regular file is copied as a file.
        if (::stat(from.c_str(), &a) != 0 || !S_ISREG(a.st_mode)) continue;
        // A copy newer than its source stays, whatever its size: it is the
        // copy the driver's modules write to (the plug-in INI's records),
        // as they would the installed file.
        const auto& dest = b.st_mtim;
        // Both are references, so the times are read only after lstat has filled in `b` on the
        // next line.
        const auto& src = a.st_mtim;
        if (::lstat(to.c_str(), &b) == 0) {
          // Nanoseconds decide only when the seconds are equal: 100 s 9 ns is newer than 100 s 5
          // ns. A fresh copy carries the time it was written, normally later than its source's, so
          // the next open passes over it.
          const bool newer = dest.tv_sec != src.tv_sec ? dest.tv_sec > src.tv_sec : dest.tv_nsec > src.tv_nsec;
          const bool same = dest.tv_sec == src.tv_sec && dest.tv_nsec == src.tv_nsec;
          if (newer || (same && b.st_size == a.st_size)) continue;
        }
        std::vector<BYTE> bytes;
        // A program among the driver's files stays one.
        if (ReadBytes(from, bytes) && WriteBytes(to, bytes.data(), bytes.size()) && (a.st_mode & S_IXUSR))
          ::chmod(to.c_str(), a.st_mode & 0755);
      }
      ::closedir(dir);
    }
  }
  const std::vector<std::u16string> dependent = DependentFileNames(ini);
  std::vector<std::u16string> names = dependent;
  // Added after the dependent files, and only when they are plain file names. `dependent` itself
  // stays unchanged, because the registry value below lists the dependent files alone.
  for (const char16_t* key : {u"DriverPath", u"ConfigFile", u"DataFile", u"HelpFile"}) {
    std::u16string n = IniText(ini, u"Driver", key);
    if (ze::files::IsSafeFileName(n)) names.push_back(n);
  }
  LinkModules(p, names);

  // The driver's name comes from [Printer], or from [Driver] when that has no DriverName. Without
  // a name, or with an environment that cannot stand as one path component, no driver key is
  // written.
  std::u16string driver = IniText(ini, u"Printer", u"DriverName", IniText(ini, u"Driver", u"Name").c_str());
  std::u16string environment = IniText(ini, u"Driver", u"Environment", u"Windows x64");
  if (!driver.empty() && ze::files::IsSafeFileName(environment)) {
    std::u16string key = u"System\\CurrentControlSet\\Control\\Print\\Environments\\" + environment +
                         u"\\Drivers\\Version-3\\" + driver;
    // Builds a REG_MULTI_SZ: each name ends in a zero and one more zero ends the list, so "a" and
    // "b" become a 0 b 0 0, or 10 bytes.
    std::vector<WCHAR> list;
    for (const std::u16string& n : dependent) {
      list.insert(list.end(), n.begin(), n.end());
      list.push_back(0);
    }
    list.push_back(0);
    HKEY k;
    std::vector<BYTE> old(list.size() * sizeof(WCHAR) + 2);
    DWORD size = static_cast<DWORD>(old.size()), type = 0;
    bool same = false;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) == ERROR_SUCCESS) {
      // Type, length and bytes all have to match. An unchanged value is left alone, so opening a
      // printer again does not write to the registry each time.
      same = RegQueryValueExW(k, u"Dependent Files", nullptr, &type, old.data(), &size) == ERROR_SUCCESS &&
             type == REG_MULTI_SZ && size == list.size() * sizeof(WCHAR) &&
             std::memcmp(old.data(), list.data(), size) == 0;
      RegCloseKey(k);
    }
    if (!same)
      ze::registry::SetValue(HKEY_LOCAL_MACHINE, key, u"Dependent Files", REG_MULTI_SZ, list.data(),
                             static_cast<DWORD>(list.size() * sizeof(WCHAR)));
  }
  const char16_t* spool_key = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
  HKEY k;
  // Only the key's existence is tested. Once it is there, its default spool directory is left as
  // it stands.
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, spool_key, 0, KEY_READ, &k) == ERROR_SUCCESS) {
    RegCloseKey(k);
  } else {
    const char16_t spool[] = u"C:\\Windows\\System32\\spool\\PRINTERS";
    std::string native;
    if (ze::files::ToNativePath(std::u16string_view(spool), native)) ze::files::MakeFolders(native);
    // The size is in bytes and includes the terminator, as REG_SZ data should: 34 characters and a
    // zero make 70.
    ze::registry::SetValue(HKEY_LOCAL_MACHINE, spool_key, u"DefaultSpoolDirectory", REG_SZ, spool, sizeof spool);
  }
  InstallDriverFiles(p.driver);
}

}  // namespace

// Total bytes of a DEVMODE, public part plus the driver's private part, or 0 for a null pointer or
// a public size too small to hold both size fields. The caller must make sure that the first 72
// bytes can be read.
DWORD DevmodeSize(const DEVMODEW* devmode) {
  // dmSize (WORD at 68) and dmDriverExtra (WORD at 70) of the public part.
  constexpr size_t kSizeOffset = 68, kHeaderEnd = 72;
  if (!devmode) return 0;
  const auto* b = reinterpret_cast<const BYTE*>(devmode);
  // Each WORD is put together from its low and high byte: DC 00 gives 220 and 10 02 gives 528, so
  // the result is 748. Two WORDs add up to at most 131070, which a DWORD holds.
  DWORD size = b[kSizeOffset] | (b[kSizeOffset + 1] << 8);
  DWORD extra = b[kSizeOffset + 2] | (b[kSizeOffset + 3] << 8);
  return size < kHeaderEnd ? 0 : size + extra;
}

std::string DriverFolder(HANDLE printer) {
  auto p = PrinterOf(printer);
  return p ? p->driver : std::string();
}

}  // namespace ze::spooler

using ze::spooler::Printer;

namespace {
// Atomic, so it can be switched while other threads open printers. It is read only in
// OpenPrinterW; handles already open are not affected.
std::atomic<bool> g_refuseFullAccess{false};
}  // namespace

void ze::spooler::RefuseFullAccess(bool refuse) { g_refuseFullAccess = refuse; }

// The handle is written only after the driver folder has been prepared, and stays null on failure.
// Null defaults ask for no particular access, so they are never refused on that ground.
BOOL OpenPrinterW(LPWSTR name, HANDLE* printer, LPPRINTER_DEFAULTSW defaults) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  // PRINTER_ALL_ACCESS (0x000F000C): the administer right with the standard ones.
  if (g_refuseFullAccess && defaults && (defaults->DesiredAccess & 0x000F0004u) == 0x000F0004u) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // A null name is treated like an unknown one. Opening the print server itself, which Windows
  // does for a null name, is therefore not offered.
  std::string folder = name ? ze::spooler::PrinterFolder(name) : std::string();
  if (folder.empty()) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  auto p = std::make_shared<Printer>(name, folder, ze::spooler::StateFolder(name));
  ze::files::IniFile ini;
  // The result is not checked: a printer whose printer.ini cannot be loaded still opens, and
  // GetPrinterDriverW is the call that reports the unknown driver.
  ze::files::IniFile::Load(folder + "/printer.ini", ini);
  ze::spooler::PrepareDriverFolder(*p, ini);
  *printer = ze::AddHandle(p);
  return TRUE;
}

BOOL ClosePrinter(HANDLE printer) {
  // Checks that the handle is a printer's before closing it, as CloseHandle serves other kinds of
  // object too.
  if (!ze::spooler::PrinterOf(printer)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return CloseHandle(printer);
}

BOOL GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level == 8 || level == 9) {
    // Read once before Pack, so both of its runs see the same bytes even if another process
    // replaces the file in between. With nothing stored the call succeeds and pDevMode is null.
    std::vector<BYTE> devmode = ze::spooler::StoredDevmode(level == 8 ? ze::spooler::GlobalDevmodeFile(*p)
                                                                      : ze::spooler::UserDevmodeFile(p->name));
    // The level 9 record has the same layout as level 8, a single DEVMODE pointer, so one branch
    // serves both.
    return ze::spooler::Pack(buffer, size, needed, sizeof(PRINTER_INFO_8W), [&](ze::spooler::Packer& k, bool write) {
      void* at = k.AddBytes(devmode);
      if (write) reinterpret_cast<PRINTER_INFO_8W*>(buffer)->pDevMode = static_cast<DEVMODEW*>(at);
    });
  }
  if (level != 2 && level != 5) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  ze::files::IniFile ini;
  ze::files::IniFile::Load(p->folder + "/printer.ini", ini);
  if (level == 5) {
    // Time-outs in milliseconds, from [Printer] of printer.ini.
    std::u16string ini_path = ze::files::ToWindowsPath(p->folder + "/printer.ini");
    return ze::spooler::Pack(buffer, size, needed, sizeof(PRINTER_INFO_5W), [&](ze::spooler::Packer& k, bool write) {
      auto* info = reinterpret_cast<PRINTER_INFO_5W*>(buffer);
      LPWSTR name = k.Add(p->name);
      LPWSTR port = k.Add(ze::spooler::IniText(ini, u"Printer", u"PortName"));
      // In the measuring run buffer may be null, so `info` must not be used before this point.
      if (!write) return;
      info->pPrinterName = name;
      info->pPortName = port;
      info->Attributes = GetPrivateProfileIntW(u"Printer", u"Attributes", 0, ini_path.c_str());
      info->DeviceNotSelectedTimeout = GetPrivateProfileIntW(u"Printer", u"DeviceNotSelectedTimeout", 0, ini_path.c_str());
      info->TransmissionRetryTimeout = GetPrivateProfileIntW(u"Printer", u"TransmissionRetryTimeout", 0, ini_path.c_str());
    });
  }
  std::vector<BYTE> devmode = ze::spooler::StoredDevmode(ze::spooler::GlobalDevmodeFile(*p));
  ze::files::IniFile settings;
  ze::files::IniFile::Load(p->state + "/settings.ini", settings);
  return ze::spooler::Pack(buffer, size, needed, sizeof(PRINTER_INFO_2W), [&](ze::spooler::Packer& k, bool write) {
    using ze::spooler::IniText;
    // The same fallback as in PrepareDriverFolder, so the name reported here matches the registry
    // key written there.
    std::u16string driver = IniText(ini, u"Printer", u"DriverName", IniText(ini, u"Driver", u"Name").c_str());
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer);
    LPWSTR server = k.Add(IniText(ini, u"Printer", u"ServerName"));
    LPWSTR name = k.Add(p->name);
    LPWSTR share = k.Add(IniText(ini, u"Printer", u"ShareName"));
    LPWSTR port = k.Add(IniText(ini, u"Printer", u"PortName"));
    LPWSTR drv = k.Add(driver);
    LPWSTR comment = k.Add(IniText(ini, u"Printer", u"Comment"));
    LPWSTR location = k.Add(IniText(ini, u"Printer", u"Location"));
    // A processor set through SetPrinterW wins over the one in printer.ini, and "winprint" is used
    // when neither file names one.
    LPWSTR processor = k.Add(settings.Value(u"Printer", u"PrintProcessor")
                                 ? *settings.Value(u"Printer", u"PrintProcessor")
                                 : IniText(ini, u"Printer", u"PrintProcessor", u"winprint"));
    LPWSTR datatype = k.Add(IniText(ini, u"Printer", u"Datatype", u"RAW"));
    void* dm = k.AddBytes(devmode);
    if (!write) return;
    info->pServerName = server;
    info->pPrinterName = name;
    info->pShareName = share;
    info->pPortName = port;
    info->pDriverName = drv;
    info->pComment = comment;
    info->pLocation = location;
    info->pPrintProcessor = processor;
    info->pDatatype = datatype;
    info->pDevMode = static_cast<DEVMODEW*>(dm);
    info->Attributes = GetPrivateProfileIntW(u"Printer", u"Attributes", 0,
                                             ze::files::ToWindowsPath(p->folder + "/printer.ini").c_str());
  });
}

// Changes go to the state folder or the user's folder and not to printer.ini. Of a level 2 record
// only the DEVMODE and the print processor are used; its other members are ignored.
BOOL SetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Level 0 carries a control command instead of a record.
  if (level == 0) return ze::spooler::SetPrinterControl(printer, level, buffer, command);
  if (level == 7) {
    if (command != 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return ze::spooler::SetPrinterPublish(printer, reinterpret_cast<const PRINTER_INFO_7W*>(buffer));
  }
  if (level != 2 && level != 8 && level != 9) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  if (command != 0 || !buffer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DEVMODEW* devmode = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer)->pDevMode
                                 : reinterpret_cast<PRINTER_INFO_8W*>(buffer)->pDevMode;
  // Level 2 also sets the print processor, kept beside the stored DEVMODEs.
  if (LPCWSTR processor = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buffer)->pPrintProcessor : nullptr) {
    // Checked before anything is stored, so a processor that is not installed leaves the settings
    // as they were.
    if (!ze::spooler::IsPrintProcessorInstalled(processor)) {
      SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
      return FALSE;
    }
    ze::files::MakeFolders(p->state);
    if (ze::files::EditIniFile(p->state + "/settings.ini",
                               {{ze::files::IniEdit::kSet, u"Printer", u"PrintProcessor", processor}},
                               u"\n") != ERROR_SUCCESS) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
  }
  // At level 2 a null DEVMODE means "leave it as it is". At levels 8 and 9 a null goes on to
  // StoreDevmode, which removes the stored one.
  if (level == 2 && !devmode) return TRUE;
  if (devmode && ze::spooler::DevmodeSize(devmode) == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string file = level == 9 ? ze::spooler::UserDevmodeFile(p->name) : ze::spooler::GlobalDevmodeFile(*p);
  // UserDevmodeFile makes its own folder, so only the state folder needs making here.
  if (level != 9) ze::files::MakeFolders(p->state);
  if (!ze::spooler::StoreDevmode(file, devmode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

// Loads the driver's configuration module and lets its DrvDocumentPropertySheets do the work,
// without showing any sheets. Returns the module's answer, or -1 when the driver, the module or
// the entry point cannot be had.
LONG DocumentPropertiesW(void*, HANDLE printer, LPWSTR device, DEVMODEW* out, DEVMODEW* in, DWORD mode) {
  DWORD needed = 0;
  // This first call fails on purpose and only yields the size. If needed stays 0 it failed for
  // another reason, and the error it set is left for the caller.
  GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
  std::vector<BYTE> info(needed ? needed : 1);
  if (!needed || !GetPrinterDriverW(printer, nullptr, 2, info.data(), needed, &needed)) return -1;
  const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
  if (!driver->pConfigFile) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return -1;
  }
  HMODULE ui = LoadLibraryW(driver->pConfigFile);
  if (!ui) return -1;
  typedef LONG(WINAPI * SheetsEntry)(void* sheet_info, LONG_PTR lparam);
  auto sheets = reinterpret_cast<SheetsEntry>(GetProcAddress(ui, "DrvDocumentPropertySheets"));
  LONG result = -1;
  if (sheets) {
    DOCUMENTPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    header.hPrinter = printer;
    header.pszPrinterName = device;
    // The mode decides which buffers count: a pointer passed without its DM_ flag is hidden from
    // the module.
    header.pdmIn = (mode & DM_IN_BUFFER) ? in : nullptr;
    header.pdmOut = (mode & DM_OUT_BUFFER) ? out : nullptr;
    header.fMode = mode;
    if (header.pdmOut) {
      // As on Windows, the output buffer holds the size a query (mode 0)
      // answers; the module is told that size, not what the buffer holds.
      DOCUMENTPROPERTYHEADER query = header;
      query.pdmIn = query.pdmOut = nullptr;
      query.cbOut = 0;
      query.fMode = 0;
      const LONG size = sheets(nullptr, reinterpret_cast<LONG_PTR>(&query));
      // A module may answer with the size itself or put it in cbOut. A return of 1 with cbOut 748
      // gives 748, a return of 748 with cbOut 0 gives the same, and a return of 0 or less gives 0.
      header.cbOut = size > 0 ? (query.cbOut ? query.cbOut : static_cast<DWORD>(size)) : 0;
    }
    result = sheets(nullptr, reinterpret_cast<LONG_PTR>(&header));
    // A size query has to return the size, so cbOut is preferred here too when the module filled
    // it in.
    if (mode == 0 && result > 0) result = static_cast<LONG>(header.cbOut ? header.cbOut : result);
  } else {
    SetLastError(ERROR_PROC_NOT_FOUND);
  }
  // The module's reason for a refusal outlives its unloading.
  const DWORD error = GetLastError();
  FreeLibrary(ui);
  SetLastError(error);
  return result;
}

// The environment argument has no name because it is not used; the answer describes the driver in
// printer.ini whatever environment is asked for.
BOOL GetPrinterDriverW(HANDLE printer, LPWSTR, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (level < 1 || level > 3) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  ze::files::IniFile ini;
  // A printer.ini without a [Driver] section is treated like a missing one.
  if (!ze::files::IniFile::Load(p->folder + "/printer.ini", ini) || !ini.Find(u"Driver")) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  if (level == 1) {
    return ze::spooler::Pack(buffer, size, needed, sizeof(DRIVER_INFO_1W), [&](ze::spooler::Packer& k, bool write) {
      LPWSTR name = k.Add(ze::spooler::IniText(ini, u"Driver", u"Name"));
      if (write) reinterpret_cast<DRIVER_INFO_1W*>(buffer)->pName = name;
    });
  }
  std::u16string driver_folder = ze::files::ToWindowsPath(p->driver) + u"\\";
  // A driver file is a bare name inside driver/; anything else is dropped.
  auto file = [&](const char16_t* key) {
    std::u16string name = ze::spooler::IniText(ini, u"Driver", key);
    return ze::files::IsSafeFileName(name) ? driver_folder + name : std::u16string();
  };
  std::u16string deps;
  for (const std::u16string& item : ze::spooler::DependentFileNames(ini)) {
    // Full paths are joined with single zeros, with none in front of the first. The two closing
    // zeros are added by Packer::Add in list mode.
    if (!deps.empty()) deps.push_back(0);
    deps += driver_folder;
    deps += item;
  }
  size_t fixed = level == 3 ? sizeof(DRIVER_INFO_3W) : sizeof(DRIVER_INFO_2W);
  return ze::spooler::Pack(buffer, size, needed, fixed, [&](ze::spooler::Packer& k, bool write) {
    using ze::spooler::IniText;
    // DRIVER_INFO_2W has the same first six members as DRIVER_INFO_3W, so one pointer type serves
    // both levels. The members behind them lie outside a level 2 record and are touched only at
    // level 3.
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer);
    LPWSTR name = k.Add(IniText(ini, u"Driver", u"Name"));
    LPWSTR env = k.Add(IniText(ini, u"Driver", u"Environment", u"Windows x64"));
    LPWSTR path = k.Add(file(u"DriverPath"));
    LPWSTR data = k.Add(file(u"DataFile"));
    LPWSTR config = k.Add(file(u"ConfigFile"));
    LPWSTR help = nullptr, dep = nullptr, monitor = nullptr, datatype = nullptr;
    if (level == 3) {
      help = k.Add(file(u"HelpFile"));
      dep = k.Add(deps, true);
      monitor = k.Add(IniText(ini, u"Driver", u"MonitorName"));
      datatype = k.Add(IniText(ini, u"Driver", u"DefaultDataType"));
    }
    if (!write) return;
    // Matches the "Version-3" part of the registry key that PrepareDriverFolder writes.
    info->cVersion = 3;
    info->pName = name;
    info->pEnvironment = env;
    info->pDriverPath = path;
    info->pDataFile = data;
    info->pConfigFile = config;
    if (level == 3) {
      info->pHelpFile = help;
      info->pDependentFiles = dep;
      info->pMonitorName = monitor;
      info->pDefaultDataType = datatype;
    }
  });
}

DWORD GetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, LPDWORD type, LPBYTE data, DWORD size,
                        LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) return ERROR_INVALID_HANDLE;
  // Has to come before ReadValue, which takes string views, and a view cannot be made from a null
  // pointer.
  if (!key || !name) return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  DWORD e = ze::spooler::ReadValue(*p, key, name, v);
  if (e != ERROR_SUCCESS) return e;
  return ze::files::HandOutTypedValue(v, type, data, size, needed);
}

DWORD GetPrinterDataW(HANDLE printer, LPWSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  return GetPrinterDataExW(printer, ze::spooler::kDataKey, name, type, data, size, needed);
}

DWORD GetPrinterDataA(HANDLE printer, LPSTR name, LPDWORD type, LPBYTE data, DWORD size, LPDWORD needed) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) return ERROR_INVALID_HANDLE;
  if (!name) return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  DWORD e = ze::spooler::ReadValue(*p, ze::spooler::kDataKey, ze::CodePageToUtf16(CP_ACP, name), v);
  if (e != ERROR_SUCCESS) return e;
  // Only the text types are converted, other data is handed out byte for byte. The conversion
  // comes before HandOutTypedValue so that the size it works with is that of the narrow text.
  if (v.type == REG_SZ || v.type == REG_MULTI_SZ || v.type == REG_EXPAND_SZ) {
    std::u16string text;
    // Joins bytes in pairs, low byte first, and ignores an odd last one. 41 00 42 00 00 00 gives
    // 'A', 'B' and the zero, so terminators inside the data go along as characters.
    for (size_t i = 0; i + 1 < v.bytes.size(); i += 2) text.push_back(static_cast<WCHAR>(v.bytes[i] | (v.bytes[i + 1] << 8)));
    std::string narrow = ze::Utf16ToCodePage(CP_ACP, text);
    v.bytes.assign(narrow.begin(), narrow.end());
  }
  return ze::files::HandOutTypedValue(v, type, data, size, needed);
}

DWORD SetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR name, DWORD type, LPBYTE data, DWORD size) {
  auto p = ze::spooler::PrinterOf(printer);
  if (!p) return ERROR_INVALID_HANDLE;
  // The null tests come first, as StorableName takes a view of the text. Data may be null only
  // when size is 0, which stores an empty value.
  if (!key || !name || !ze::spooler::StorableName(key) || !ze::spooler::StorableName(name) || (size && !data))
    return ERROR_INVALID_PARAMETER;
  if (type == REG_DWORD && size != 4) return ERROR_INVALID_PARAMETER;
  ze::files::TypedValue v;
  v.type = type;
  if (size) v.bytes.assign(data, data + size);
  return ze::spooler::WriteValue(*p, key, name, v);
}

DWORD SetPrinterDataW(HANDLE printer, LPWSTR name, DWORD type, LPBYTE data, DWORD size) {
  return SetPrinterDataExW(printer, ze::spooler::kDataKey, name, type, data, size);
}

namespace {

// One printer's level-2 information in its own buffer, or empty.
std::vector<BYTE> PrinterInfo2(const std::u16string& name) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &h, nullptr)) return {};
  std::vector<BYTE> info;
  DWORD needed = 0;
  GetPrinterW(h, 2, nullptr, 0, &needed);
  info.resize(needed);
  // A failed size query leaves needed at 0, which the first test catches. A printer whose data
  // grew between the two calls fails the second one and gives an empty result as well.
  if (needed < sizeof(PRINTER_INFO_2W) || !GetPrinterW(h, 2, info.data(), needed, &needed)) info.clear();
  ClosePrinter(h);
  return info;
}

std::u16string Text(LPCWSTR s) { return s ? std::u16string(s) : std::u16string(); }

}  // namespace

BOOL EnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                   LPDWORD returned) {
  // Set to 0 up front, so it is right on each failure and for an empty list; the real count is
  // stored only when the records were written.
  if (returned) *returned = 0;
  if (name && *name) {
    SetLastError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (level != 2) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::vector<std::vector<BYTE>> infos;
  for (const std::u16string& printer : ze::files::PrinterNames()) {
    std::vector<BYTE> info = PrinterInfo2(printer);
    // A printer that cannot be opened or read is left out, and the rest are still listed.
    if (info.empty()) continue;
    const auto* i = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
    const bool connection = i->pServerName && *i->pServerName;
    // A printer with a server name is a connection, any other is local, and only the matching flag
    // lists it. Moving a vector keeps its heap block, so the pointers inside the record stay
    // valid, also when `infos` grows.
    if (flags & (connection ? PRINTER_ENUM_CONNECTIONS : PRINTER_ENUM_LOCAL)) infos.push_back(std::move(info));
  }
  if (infos.empty()) {
    if (needed) *needed = 0;
    return TRUE;
  }
  // All records lie side by side at the front, with the strings of all printers behind them. With
  // 136 bytes a record, as on a 64-bit build, the strings of two printers start at 272.
  const size_t fixed = infos.size() * sizeof(PRINTER_INFO_2W);
  const BOOL ok = ze::spooler::Pack(buffer, size, needed, fixed, [&](ze::spooler::Packer& k, bool write) {
    for (size_t n = 0; n < infos.size(); ++n) {
      const auto& from = *reinterpret_cast<const PRINTER_INFO_2W*>(infos[n].data());
      // The copy brings over the plain numbers such as Attributes. Its pointers still lead into
      // `infos`, which is gone after the return, so each one is replaced by a pointer into the
      // caller's buffer, or by null.
      PRINTER_INFO_2W to = from;
      to.pServerName = k.Add(Text(from.pServerName));
      to.pPrinterName = k.Add(Text(from.pPrinterName));
      to.pShareName = k.Add(Text(from.pShareName));
      to.pPortName = k.Add(Text(from.pPortName));
      to.pDriverName = k.Add(Text(from.pDriverName));
      to.pComment = k.Add(Text(from.pComment));
      to.pLocation = k.Add(Text(from.pLocation));
      to.pSepFile = k.Add(Text(from.pSepFile));
      to.pPrintProcessor = k.Add(Text(from.pPrintProcessor));
      to.pDatatype = k.Add(Text(from.pDatatype));
      to.pParameters = k.Add(Text(from.pParameters));
      std::vector<BYTE> devmode;
      if (from.pDevMode) {
        const auto* dm = reinterpret_cast<const BYTE*>(from.pDevMode);
        devmode.assign(dm, dm + ze::spooler::DevmodeSize(from.pDevMode));
      }
      to.pDevMode = static_cast<DEVMODEW*>(k.AddBytes(devmode));
      to.pSecurityDescriptor = nullptr;
      // In the measuring run the pointers are null and buffer may be too, so the record is
      // dropped.
      if (write) std::memcpy(buffer + n * sizeof(PRINTER_INFO_2W), &to, sizeof to);
    }
  });
  if (ok && returned) *returned = static_cast<DWORD>(infos.size());
  return ok;
}
