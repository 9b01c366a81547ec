// Session services; see shell.h.

#include "platform/system/shell.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <utility>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"
#include "platform/system/user.h"

namespace {

// Guards the settings, answer queues and call records below, which the setters, the dialogs and
// GetUserNameExW share across threads; temp_counter is atomic and needs no lock. The mutex is not
// recursive, so code that holds it must not call a function that takes it.
std::mutex lock;
std::optional<std::u16string> dns_domain;
// Tells "set to none" from "never set": once true, a nullopt in dns_domain means no domain, and
// ZE_DNS_DOMAIN is not consulted.
bool dns_domain_set = false;
std::optional<std::u16string> display_name;
bool display_name_set = false;
std::deque<std::optional<std::u16string>> save_answers;
std::vector<ze::system::SaveFileCall> save_calls;
std::deque<std::optional<std::u16string>> open_answers;
std::vector<ze::system::OpenFileCall> open_calls;
std::atomic<unsigned> temp_counter{0};

// `size` counts the NUL, so "abc" needs 4. A null `out` counts as not fitting, which lets a caller
// ask for the length without a buffer.
bool Fits(const std::u16string& s, LPWSTR out, DWORD size) { return out && s.size() + 1 <= size; }


}  // namespace

UINT GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out) {
  std::string native;
  if (!folder || !out || unique != 0 || !ze::files::ToNativePath(std::u16string_view(folder), native)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Reads at most three characters, so "abcdef" gives "abc" and a three-character prefix needs no
  // NUL.
  std::u16string pre = prefix ? std::u16string(prefix, wcsnlen(prefix, 3)) : std::u16string();
  for (WCHAR c : pre)
    if (c == u'\\' || c == u'/' || c == u'.' || c < 0x20) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  std::u16string base(folder);
  if (!base.empty() && base.back() != u'\\') base += u'\\';
  for (int attempt = 0; attempt < 65535; ++attempt) {
    // The process id spreads processes apart, the counter the calls within one. The mask leaves at
    // most four hex digits, so hex[8] is enough. Process id 0x123 with the counter at 5 gives
    // 0x1235, and with prefix "abc" the name "abc1235.tmp".
    UINT number = ((static_cast<UINT>(getpid()) << 4) + temp_counter++) & 0xFFFF;
    // 0 is the failure answer, so it cannot be a file's number.
    if (number == 0) continue;
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", number);
    std::u16string name = base + pre + ze::Utf8ToUtf16(hex) + u".tmp";
    std::string path;
    // `out` comes without a size, so the caller must provide 260 characters; this limit keeps the
    // name and its NUL within them.
    if (name.size() >= 260 || !ze::files::ToNativePath(std::u16string_view(name), path)) {
      SetLastError(ERROR_BUFFER_OVERFLOW);
      return 0;
    }
    // O_EXCL makes the test for an existing file and the creation one step, so two callers cannot
    // get the same file. EEXIST moves on to the next number; another error ends the search.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ERROR_ACCESS_DENIED);
      return 0;
    }
    ::fchmod(fd, 0600);
    ::close(fd);
    std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
    return number;
  }
  SetLastError(ERROR_FILE_EXISTS);
  return 0;
}

DWORD GetTempPathW(DWORD size, LPWSTR out) {
  std::u16string path = u"C:\\Windows\\Temp\\";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) {
    std::u16string w = ze::files::ToWindowsPath(tmp);
    std::string back;
    // TMPDIR counts only when its Windows form maps back to exactly the same string; otherwise the
    // default above stays.
    if (!w.empty() && ze::files::ToNativePath(std::u16string_view(w), back) && back == std::string(tmp))
      path = w + (w.back() == u'\\' ? u"" : u"\\");
  }
  std::string native;
  if (ze::files::ToNativePath(std::u16string_view(path), native)) {
    std::error_code ec;
    std::filesystem::create_directories(native, ec);
  }
  // The default path has 16 characters: the answer is 16 when it was copied, and 17, with the NUL,
  // when the buffer is null or too small.
  if (!Fits(path, out, size)) return static_cast<DWORD>(path.size() + 1);
  std::memcpy(out, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
  return static_cast<DWORD>(path.size());
}

namespace {

// The name GetUserNameExW answers in `format`, or none.
std::optional<std::u16string> ExtendedUserName(EXTENDED_NAME_FORMAT format) {
  if (format == NameDisplay) {
    std::lock_guard<std::mutex> hold(lock);
    return display_name_set ? display_name : ze::system::AccountFullName();
  }
  WCHAR user[256];
  DWORD n = 256;
  if (!GetUserNameW(user, &n)) return std::nullopt;
  if (format == NameSamCompatible) {
    WCHAR computer[32];
    DWORD c = 32;
    // The result needs no check for size: a name of at most 15 characters and its NUL fit in 32.
    GetComputerNameW(computer, &c);
    return std::u16string(computer) + u"\\" + user;
  }
  if (format != NameDnsDomain) return std::nullopt;
  std::lock_guard<std::mutex> hold(lock);
  std::optional<std::u16string> domain = dns_domain;
  if (!dns_domain_set)
    if (const char* env = std::getenv("ZE_DNS_DOMAIN"); env && *env) domain = ze::Utf8ToUtf16(env);
  if (!domain || domain->empty()) return std::nullopt;
  return *domain + u"\\" + user;
}

}  // namespace

BOOLEAN GetUserNameExW(EXTENDED_NAME_FORMAT format, LPWSTR out, ULONG* size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::optional<std::u16string> name = ExtendedUserName(format);
  if (!name || name->empty()) {
    SetLastError(ERROR_NONE_MAPPED);
    return FALSE;
  }
  // For "PC\ann", *size becomes 7 when the buffer is too small but 6 on success, without the NUL.
  // GetUserNameW counts the NUL in both cases.
  if (!Fits(*name, out, *size)) {
    *size = static_cast<ULONG>(name->size() + 1);
    SetLastError(ERROR_MORE_DATA);
    return FALSE;
  }
  std::memcpy(out, name->c_str(), (name->size() + 1) * sizeof(WCHAR));
  *size = static_cast<ULONG>(name->size());
  return TRUE;
}

BOOL GetComputerNameW(LPWSTR out, LPDWORD size) {
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || !*host) std::strcpy(host, "localhost");
  std::u16string name;
  // "build-server-0042.lan" becomes "BUILD-SERVER-00". The cast through unsigned char keeps bytes
  // above 0x7F from being sign-extended.
  for (const char* p = host; *p && *p != '.' && name.size() < 15; ++p)
    name.push_back(towupper_c(static_cast<WCHAR>(static_cast<unsigned char>(*p))));
  if (!Fits(name, out, *size)) {
    *size = static_cast<DWORD>(name.size() + 1);
    SetLastError(ERROR_BUFFER_OVERFLOW);
    return FALSE;
  }
  std::memcpy(out, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  *size = static_cast<DWORD>(name.size());
  return TRUE;
}

BOOL ImpersonatePrinterClient(HANDLE) { return TRUE; }
HANDLE RevertToPrinterSelf() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(1)); }

namespace {

ze::system::SaveFileCall CallOf(const OPENFILENAMEW* dialog) {
  ze::system::SaveFileCall call{{}, dialog->nFilterIndex, dialog->Flags, dialog->lpstrDefExt ? dialog->lpstrDefExt : u""};
  // The filter is a run of strings ended by an empty one, so it must close with two NULs:
  // "Text\0*.txt\0\0" is recorded as "Text|*.txt".
  for (LPCWSTR f = dialog->lpstrFilter; f && *f; f += wcslen(f) + 1) {
    if (!call.filter.empty()) call.filter += u'|';
    call.filter += f;
  }
  return call;
}

// The chosen name into the caller's buffer, completed with the default
// extension; FALSE when it does not fit.
BOOL TakeName(OPENFILENAMEW* dialog, std::u16string name) {
  size_t slash = name.find_last_of(u"\\/");
  // The search for a dot starts at the last separator, so a dot in a folder does not pass for an
  // extension: "C:\a.b\out" with "ps" becomes "C:\a.b\out.ps", and nFileOffset is then 7.
  if (dialog->lpstrDefExt && *dialog->lpstrDefExt &&
      name.find(u'.', slash == std::u16string::npos ? 0 : slash) == std::u16string::npos)
    name += u"." + std::u16string(dialog->lpstrDefExt);
  // Tested after the extension is added and before anything is written, so a name that does not
  // fit leaves the caller's structure as it was.
  if (name.size() + 1 > dialog->nMaxFile) return FALSE;
  std::memcpy(dialog->lpstrFile, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
  slash = name.find_last_of(u"\\/");
  dialog->nFileOffset = static_cast<WORD>(slash == std::u16string::npos ? 0 : slash + 1);
  size_t dot = name.rfind(u'.');
  dialog->nFileExtension = static_cast<WORD>(dot == std::u16string::npos ? name.size() : dot + 1);
  return TRUE;
}

}  // namespace

BOOL GetSaveFileNameW(OPENFILENAMEW* dialog) {
  if (!dialog || !dialog->lpstrFile || dialog->nMaxFile == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::u16string> answer;
  {
    std::lock_guard<std::mutex> hold(lock);
    save_calls.push_back(CallOf(dialog));
    if (!save_answers.empty()) {
      answer = std::move(save_answers.front());
      save_answers.pop_front();
    }
  }
  // An empty queue and a queued nullopt both end here, with the last error untouched.
  if (!answer) return FALSE;
  return TakeName(dialog, *answer);
}

BOOL GetOpenFileNameW(OPENFILENAMEW* dialog) {
  if (!dialog || !dialog->lpstrFile || dialog->nMaxFile == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::optional<std::u16string> answer;
  {
    std::lock_guard<std::mutex> hold(lock);
    // The starting name must be saved now, since TakeName later overwrites lpstrFile. wcsnlen
    // keeps the read within nMaxFile characters.
    open_calls.push_back({CallOf(dialog), dialog->lpstrTitle ? dialog->lpstrTitle : u"",
                          dialog->lpstrInitialDir ? dialog->lpstrInitialDir : u"",
                          std::u16string(dialog->lpstrFile, wcsnlen(dialog->lpstrFile, dialog->nMaxFile))});
    if (!open_answers.empty()) {
      answer = std::move(open_answers.front());
      open_answers.pop_front();
    }
  }
  if (!answer) return FALSE;
  // The answer has already left the queue, so a name refused here is not offered to the next
  // dialog.
  if (dialog->Flags & OFN_FILEMUSTEXIST) {
    std::string native;
    if (!ze::files::ToNativePath(std::u16string_view(*answer), native) || ::access(native.c_str(), R_OK) != 0)
      return FALSE;
  }
  return TakeName(dialog, *answer);
}

namespace ze::system {

void SetDnsDomain(std::optional<std::u16string> domain) {
  std::lock_guard<std::mutex> hold(lock);
  dns_domain = std::move(domain);
  dns_domain_set = true;
}

void SetDisplayName(std::optional<std::u16string> name) {
  std::lock_guard<std::mutex> hold(lock);
  display_name = std::move(name);
  display_name_set = true;
}

void ResetDisplayName() {
  std::lock_guard<std::mutex> hold(lock);
  display_name.reset();
  display_name_set = false;
}

void QueueSaveFileAnswer(std::optional<std::u16string> name) {
  std::lock_guard<std::mutex> hold(lock);
  save_answers.push_back(std::move(name));
}

std::vector<SaveFileCall> TakeSaveFileCalls() {
  std::lock_guard<std::mutex> hold(lock);
  // Hands over the records and leaves the list empty, so a call is reported once.
  return std::exchange(save_calls, {});
}

void QueueOpenFileAnswer(std::optional<std::u16string> name) {
  std::lock_guard<std::mutex> hold(lock);
  open_answers.push_back(std::move(name));
}

std::vector<OpenFileCall> TakeOpenFileCalls() {
  std::lock_guard<std::mutex> hold(lock);
  return std::exchange(open_calls, {});
}

}  // namespace ze::system
