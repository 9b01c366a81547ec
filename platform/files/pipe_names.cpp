#include "platform/files/pipe_names.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace ze::files {
namespace {

constexpr size_t kExaminedChars = 1024;
constexpr size_t kSocketPathMax = sizeof(sockaddr_un{}.sun_path) - 1;

std::string Hex(uint64_t v, int digits) {
  static const char kHex[] = "0123456789abcdef";
  std::string s(static_cast<size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kHex[v & 15];
  return s;
}

std::string RunFolder() { return "/tmp/ze." + std::to_string(::geteuid()) + "." + MachineRootTag(); }

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char16_t x = a[i] >= u'A' && a[i] <= u'Z' ? a[i] + 32 : a[i];
    if (x != b[i]) return false;
  }
  return true;
}

// The part after "\\<server>\pipe\", or empty.
std::u16string_view PipePart(std::u16string_view name) {
  if (name.substr(0, 2) != u"\\\\") return {};
  size_t server_end = name.find(u'\\', 2);
  if (server_end == std::u16string_view::npos || server_end == 2) return {};
  std::u16string_view rest = name.substr(server_end + 1);
  if (rest.size() < 6 || !EqualsNoCase(rest.substr(0, 4), u"pipe") || rest[4] != u'\\') return {};
  return rest.substr(5);
}

class PipeClient final : public Channel {
 public:
  explicit PipeClient(int fd) : fd_(fd) {}
  ~PipeClient() override { ::close(fd_); }

  BOOL Read(void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped) override {
    if (overlapped) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    ssize_t n;
    do n = ::recv(fd_, buffer, count, MSG_TRUNC);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      SetLastError(ERROR_BROKEN_PIPE);
      return FALSE;
    }
    if (read) *read = std::min<DWORD>(count, static_cast<DWORD>(n));
    if (static_cast<size_t>(n) > count) {
      SetLastError(ERROR_MORE_DATA);
      return FALSE;
    }
    return TRUE;
  }

  BOOL Write(const void* buffer, DWORD count, DWORD* written, OVERLAPPED* overlapped) override {
    if (overlapped) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    ssize_t n;
    do n = ::send(fd_, buffer, count, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    if (n < 0) {
      SetLastError(errno == EPIPE || errno == ECONNRESET ? ERROR_NO_DATA : ERROR_ACCESS_DENIED);
      return FALSE;
    }
    if (written) *written = static_cast<DWORD>(n);
    return TRUE;
  }

 private:
  int fd_;
};

}  // namespace

std::string MachineRootTag() {
  uint32_t h = 2166136261u;
  for (unsigned char c : MachineRoot()) h = (h ^ c) * 16777619u;
  return Hex(h, 8);
}

std::string EscapeObjectName(std::string_view name) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
                 c == '.';
    if (plain) {
      escaped.push_back(static_cast<char>(c));
    } else {
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 15]);
    }
  }
  return escaped;
}

int NewPipeSocket(std::u16string_view windows_name, std::string& path, sockaddr_un& address) {
  path = PipeSocketPath(windows_name);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!EnsureRunFolder()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return -1;
  }
  int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return -1;
  }
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return fd;
}

bool IsPipeName(std::u16string_view windows_name) { return !PipePart(windows_name).empty(); }

std::string PipeSocketPath(std::u16string_view windows_name) {
  std::u16string_view pipe = PipePart(windows_name);
  if (pipe.empty()) return {};
  pipe = pipe.substr(0, kExaminedChars);
  std::string escaped = EscapeObjectName(ze::Utf16ToUtf8(std::u16string(pipe)));
  std::string folder = RunFolder() + "/p.";
  if (folder.size() + escaped.size() > kSocketPathMax) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : escaped) h = (h ^ c) * 1099511628211ull;
    const std::string tail = "~" + Hex(h, 16);
    escaped.resize(kSocketPathMax - folder.size() - tail.size());
    escaped += tail;
  }
  return folder + escaped;
}

bool EnsureRunFolder() {
  const std::string folder = RunFolder();
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
         (st.st_mode & 07777) == 0700;
}

HANDLE OpenPipeClient(std::u16string_view windows_name) {
  // Not blocking while it connects: a server with no room left says so at
  // once rather than holding the caller.
  std::string path;
  sockaddr_un address;
  const int fd = NewPipeSocket(windows_name, path, address);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const int e = errno;
    ::close(fd);
    SetLastError(e == EAGAIN ? ERROR_PIPE_BUSY : e == ENOENT || e == ECONNREFUSED ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  // The server must be this user's own.
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
    ::close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  return ze::AddHandle(std::make_shared<PipeClient>(fd));
}

}  // namespace ze::files
