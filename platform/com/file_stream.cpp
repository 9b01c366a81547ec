// An IStream over a file, read and written at its own position with
// pread/pwrite so that clones could share one descriptor.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/com/com.h"
#include "platform/com/stream.h"
#include "platform/com/stream_base.h"
#include "platform/strings/wide.h"

namespace {

// Ticks of 100 nanoseconds since 1601: tv_sec 0 with tv_nsec 500 gives 116444736000000000 + 5.
// Anything below 100 nanoseconds is cut off.
FILETIME ToFileTime(const struct timespec& ts) {
  constexpr uint64_t kEpochDelta = 11644473600ull;
  uint64_t ticks = (static_cast<uint64_t>(ts.tv_sec) + kEpochDelta) * 10000000ull +
                   static_cast<uint64_t>(ts.tv_nsec) / 100u;
  return FILETIME{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

HRESULT FromErrno(int e) {
  switch (e) {
    case ENOENT: case ENOTDIR: return STG_E_FILENOTFOUND;
    case EACCES: case EPERM: case EROFS: case EISDIR: return STG_E_ACCESSDENIED;
    case ENOSPC: case EFBIG: case EDQUOT: return STG_E_MEDIUMFULL;
    case ENOMEM: return E_OUTOFMEMORY;
    default: return E_FAIL;
  }
}

// Owns fd_ from construction on and closes it in the destructor. mode_ keeps the STGM flags given
// at opening; its low two bits are the access mode that Read, Write and SetSize check before they
// touch the file. The position pos_ is inherited, and the descriptor's own offset is not used.
class FileStream final : public ze::StreamBase {
 public:
  FileStream(int fd, DWORD mode, std::string path) : fd_(fd), mode_(mode), path_(std::move(path)) {}

  HRESULT Read(void* buffer, ULONG count, ULONG* read) override {
    if (read) *read = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    if ((mode_ & 3) == STGM_WRITE) return STG_E_ACCESSDENIED;
    ULONG done = 0;
    // pread may deliver less than asked, so this repeats until count is reached or the file ends.
    // With 10 bytes left and 16 asked for, the first pass gives 10, the second 0, and the answer
    // is S_OK with *read at 10.
    while (done < count) {
      ssize_t n = ::pread(fd_, static_cast<BYTE*>(buffer) + done, count - done, static_cast<off_t>(pos_));
      if (n < 0) {
        // Interrupted by a signal before anything was transferred; the same range is tried again.
        if (errno == EINTR) continue;
        // Bytes from earlier passes are still reported, and pos_ already stands behind them.
        if (read) *read = done;
        return STG_E_READFAULT;
      }
      if (n == 0) break;
      done += static_cast<ULONG>(n);
      pos_ += static_cast<ULONGLONG>(n);
    }
    if (read) *read = done;
    return S_OK;
  }

  HRESULT Write(const void* buffer, ULONG count, ULONG* written) override {
    if (written) *written = 0;
    if (!buffer && count) return STG_E_INVALIDPOINTER;
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    ULONG done = 0;
    // A short pwrite is continued from where it stopped. On an error the caller learns how much
    // was written, and pos_ matches that amount.
    while (done < count) {
      ssize_t n = ::pwrite(fd_, static_cast<const BYTE*>(buffer) + done, count - done, static_cast<off_t>(pos_));
      if (n < 0) {
        if (errno == EINTR) continue;
        if (written) *written = done;
        return errno == ENOSPC ? STG_E_MEDIUMFULL : STG_E_WRITEFAULT;
      }
      done += static_cast<ULONG>(n);
      pos_ += static_cast<ULONGLONG>(n);
    }
    if (written) *written = done;
    return S_OK;
  }

  HRESULT SetSize(ULARGE_INTEGER size) override {
    if ((mode_ & 3) == STGM_READ) return STG_E_ACCESSDENIED;
    // off_t is signed, so a larger value would turn negative in the cast below.
    if (size.QuadPart > static_cast<ULONGLONG>(INT64_MAX)) return STG_E_INVALIDFUNCTION;
    // pos_ is not moved. After shrinking it may lie beyond the end, where Read delivers 0 bytes.
    if (::ftruncate(fd_, static_cast<off_t>(size.QuadPart)) != 0) return FromErrno(errno);
    return S_OK;
  }

  // fsync answers EINVAL for a descriptor that does not support syncing, which is no write
  // failure.
  HRESULT Commit(DWORD) override { return ::fsync(fd_) == 0 || errno == EINVAL ? S_OK : STG_E_WRITEFAULT; }

  HRESULT Stat(STATSTG* stat, DWORD flags) override {
    if (!stat) return STG_E_INVALIDPOINTER;
    // Cleared first, so pwcsName is null when the caller asked for no name or a step below fails.
    std::memset(stat, 0, sizeof *stat);
    struct stat st;
    if (::fstat(fd_, &st) != 0) return FromErrno(errno);
    if (!(flags & STATFLAG_NONAME)) {
      // Only the last path component is reported: "/tmp/a.txt" gives "a.txt".
      size_t slash = path_.find_last_of('/');
      std::u16string name = ze::Utf8ToUtf16(slash == std::string::npos ? path_ : path_.substr(slash + 1));
      // Task memory, because the caller frees the name with CoTaskMemFree. The extra character is
      // the NUL that c_str() supplies.
      auto* text = static_cast<LPOLESTR>(CoTaskMemAlloc((name.size() + 1) * sizeof(OLECHAR)));
      if (!text) return E_OUTOFMEMORY;
      std::memcpy(text, name.c_str(), (name.size() + 1) * sizeof(OLECHAR));
      stat->pwcsName = text;
    }
    stat->type = STGTY_STREAM;
    stat->cbSize.QuadPart = static_cast<ULONGLONG>(st.st_size);
    stat->mtime = ToFileTime(st.st_mtim);
    stat->ctime = ToFileTime(st.st_ctim);
    stat->atime = ToFileTime(st.st_atim);
    stat->grfMode = mode_;
    return S_OK;
  }

 protected:
  // Asked of the file each time rather than cached, so changes made through other descriptors
  // count. Answers 0 when fstat fails.
  ULONGLONG Size() override {
    struct stat st;
    return ::fstat(fd_, &st) == 0 ? static_cast<ULONGLONG>(st.st_size) : 0;
  }

 private:
  ~FileStream() override { ::close(fd_); }
  int fd_;
  DWORD mode_;
  std::string path_;
};

}  // namespace

// Checks the arguments before opening, so a refused mode neither creates nor truncates anything.
// Without STGM_CREATE a missing file ends as STG_E_FILENOTFOUND; with it, an existing file is
// emptied.
HRESULT ZeCreateStreamOnNativeFile(const char* path, DWORD mode, IStream** stream) {
  if (!stream) return E_POINTER;
  *stream = nullptr;
  if (!path) return E_INVALIDARG;
  int flags = O_CLOEXEC;
  switch (mode & 3) {
    case STGM_READ: flags |= O_RDONLY; break;
    case STGM_WRITE: flags |= O_WRONLY; break;
    case STGM_READWRITE: flags |= O_RDWR; break;
    default: return STG_E_INVALIDPARAMETER;
  }
  if (mode & STGM_CREATE) {
    // Truncating needs write access, so creating for reading only is refused.
    if ((mode & 3) == STGM_READ) return STG_E_INVALIDPARAMETER;
    flags |= O_CREAT | O_TRUNC;
  }
  int fd = ::open(path, flags, 0666);
  if (fd < 0) return FromErrno(errno);
  struct stat st;
  // Opening a directory for reading succeeds, and a pipe cannot be read at a position, so only
  // regular files go on.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return STG_E_ACCESSDENIED;
  }
  auto* s = new (std::nothrow) FileStream(fd, mode, path);
  // The stream owns the descriptor only once it exists; until then it has to be closed here.
  if (!s) {
    ::close(fd);
    return E_OUTOFMEMORY;
  }
  *stream = s;
  return S_OK;
}
