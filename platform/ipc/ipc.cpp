/*
 * Serves the Windows calls for shared memory and mutexes with files in /dev/shm. A name is turned
 * into a path, a new object is built under a private name and linked to that path, and when the
 * path is taken the existing object is opened instead. Each open object file carries a shared
 * flock for as long as a handle or view uses it, and the last one out removes the name. A mutex is
 * a robust pthread mutex mapped from such a file, or from the heap when it has no name. Because a
 * name can vanish between two steps, creators go round a short retry loop.
 */
#include "platform/ipc/ipc.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/files/pipe_names.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"
#include "platform/sync/sync.h"
#include "platform/ipc/security.h"
#include "platform/system/process.h"

namespace ze::ipc {
namespace {

constexpr char kShmFolder[] = "/dev/shm";
// InitMutex writes this after everything else, and NewMutexHandle refuses a file that does not
// begin with it.
constexpr uint32_t kMutexMagic = 0x5854554Du;  // "MUTX"

// For a named mutex this is the content of the shared file, so processes that open the same name
// must agree on its layout.
struct MutexObject {
  uint32_t magic;
  uint32_t count;  // times the owner took it; both fields change only under the mutex
  pthread_mutex_t mutex;
  uint32_t owner;  // thread id of this system's owner, 0 when none
};
// Ties the pthread mutex's position to kMutexOffset; changing the fields in front of it breaks the
// build here rather than the layout at run time.
static_assert(offsetof(MutexObject, mutex) == kMutexOffset);

// Objects of two machine roots never meet, as two machines' would not.
std::string RootTag() { return ze::files::MachineRootTag(); }

// A machine root's objects are its owner's: every user of the root names
// them alike.
uid_t NamespaceOwner() {
  // When the root cannot be examined, the current effective user stands in as the owner.
  struct stat st;
  return ::stat(ze::files::MachineRoot().c_str(), &st) == 0 ? st.st_uid : ::geteuid();
}

// One open object file: its descriptor holds the shared lock that keeps the
// object (and its name) alive. The last holder to go removes the name.
class Segment {
 public:
  // Takes over the descriptor. For a named object the caller must already hold the shared lock on
  // it; an empty path marks an object without a name, for which nothing is unlinked.
  Segment(int fd, std::string path, size_t size, bool writable = true)
      : fd_(fd), path_(std::move(path)), size_(size), writable_(writable) {}
  // Tries to turn the shared lock into an exclusive one without waiting, which works only when no
  // other open of the file holds a lock. Closing the descriptor then drops whatever lock is left.
  ~Segment() {
    if (!path_.empty() && ::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      struct stat mine, named;
      // The path may by now name a newer object, so it is removed only when inode and device show
      // that it is still this file.
      if (::fstat(fd_, &mine) == 0 && ::stat(path_.c_str(), &named) == 0 && mine.st_ino == named.st_ino &&
          mine.st_dev == named.st_dev)
        ::unlink(path_.c_str());
    }
    ::close(fd_);
  }
  int fd() const { return fd_; }
  size_t size() const { return size_; }
  bool writable() const { return writable_; }

 private:
  int fd_;
  std::string path_;
  size_t size_;
  bool writable_;
};

// What a creator asks of an object it finds existing: it takes it only
// when its modes let in nobody the creator's own access list leaves out.
struct Asked {
  mode_t mode;
  gid_t group;  // -1: the creator's own
};

// Opens the published object at `path`, still linked: the caller's own or
// the namespace owner's, with no mode bits beyond reading and writing and
// its owner's own two, and for a creator (`asked`) open to nobody beyond
// what it asks; the system decides whether its modes let the caller in.
// ERROR_FILE_NOT_FOUND when there is none.
std::shared_ptr<Segment> OpenExisting(const std::string& path, bool writable, DWORD& error,
                                      const Asked* asked = nullptr) {
  // Another round is needed only when the file was unlinked before the lock was taken; other
  // failures return at once.
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = ::open(path.c_str(), (writable ? O_RDWR : O_RDONLY) | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
      error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
      return nullptr;
    }
    struct stat st;
    bool beyond_asked = false;
    if (asked && ::fstat(fd, &st) == 0) {
      // A group of -1 means the file would be created with the process's effective group, so that
      // is the group to compare with.
      gid_t group = asked->group == static_cast<gid_t>(-1) ? ::getegid() : asked->group;
      // With 0600 asked and 0660 found, 0660 & ~0600 leaves 0060 and the object is refused. The
      // group itself matters only when the file gives its group some access.
      beyond_asked = (st.st_mode & 0666 & ~asked->mode) != 0 || ((st.st_mode & 0060) && st.st_gid != group);
    }
    // The checks read the open descriptor, not the path, so they describe the very file that will
    // be used even if the name changes meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (st.st_uid != ::geteuid() && st.st_uid != NamespaceOwner()) ||
        (st.st_mode & 07777 & ~0666) != 0 || (st.st_mode & 0600) != 0600 || beyond_asked) {
      ::close(fd);
      error = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    // Waits out a last holder that has the exclusive lock while it removes the name; the link
    // count below then shows 0 and the next round looks the name up afresh. A signal only restarts
    // the wait.
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    // The last holder may have removed the name between our open and lock.
    if (::fstat(fd, &st) == 0 && st.st_nlink > 0)
      return std::make_shared<Segment>(fd, path, static_cast<size_t>(st.st_size), writable);
    ::close(fd);
  }
  // Running out of rounds is reported like a missing object, which the creators take as a reason
  // to try creating it again.
  error = ERROR_FILE_NOT_FOUND;
  return nullptr;
}

// Builds a new object under a private name, lets `init` fill it, and
// publishes it at `path`. Null with `exists` set when another object took
// the name first.
template <typename Init>
std::shared_ptr<Segment> CreateNew(const std::string& path, size_t size, mode_t mode, gid_t group, Init init,
                                   bool& exists, DWORD& error) {
  // Process id and counter together keep the private names of concurrent creations apart, as in
  // "/ze.1000.new.4242.0".
  static std::atomic<unsigned> counter{0};
  exists = false;
  std::string tmp_name = "/ze." + std::to_string(::geteuid()) + ".new." + std::to_string(::getpid()) + "." +
                         std::to_string(counter++);
  // Only the owner can open the file until group and mode are set below; O_EXCL refuses a leftover
  // file of the same name.
  int fd = ::shm_open(tmp_name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  std::string tmp = kShmFolder + tmp_name;
  // The access list's group first: a group the user may not give the file
  // to refuses the object.
  if (group != static_cast<gid_t>(-1) && ::fchown(fd, static_cast<uid_t>(-1), group) != 0) {
    ::close(fd);
    ::shm_unlink(tmp_name.c_str());
    error = ERROR_ACCESS_DENIED;
    return nullptr;
  }
  // The order matters. fchmod sets the exact mode regardless of the umask, the file gets its size
  // before init maps it, and the shared lock is taken before the name appears. Without that lock,
  // another process could open the object, close it again as its seeming last holder and remove
  // the name.
  bool ok = ::fchmod(fd, mode) == 0 && (size == 0 || ::ftruncate(fd, static_cast<off_t>(size)) == 0) && init(fd) &&
            ::flock(fd, LOCK_SH) == 0;
  // link fails when the path already exists, so one of several racing creators wins, nothing is
  // overwritten, and others see the object only once it is complete.
  int linked = ok ? ::link(tmp.c_str(), path.c_str()) : -1;
  // Kept because the unlink that follows can change errno.
  int link_errno = errno;
  ::unlink(tmp.c_str());
  if (linked == 0) return std::make_shared<Segment>(fd, path, size);
  ::close(fd);
  // Without ok no link was tried, and the saved errno belongs to some other call.
  exists = ok && link_errno == EEXIST;
  // Also set when the name was taken, so callers have to look at exists before they use the error.
  error = ok ? ERROR_ACCESS_DENIED : ERROR_NOT_ENOUGH_MEMORY;
  return nullptr;
}

// What a file mapping handle refers to. Views share the same segment, so closing the handle does
// not end them.
class Mapping final : public ze::KernelObject {
 public:
  explicit Mapping(std::shared_ptr<Segment> s) : segment(std::move(s)) {}
  std::shared_ptr<Segment> segment;
};

// Holds what unmapping needs, plus a reference that keeps the object and its name alive after the
// mapping handle is closed.
struct View {
  size_t length;
  std::shared_ptr<Segment> segment;
};

// Allocated once and not destroyed, so views can still be unmapped while static objects are being
// torn down at exit.
std::mutex& ViewLock() {
  static auto* m = new std::mutex;
  return *m;
}
// Keyed by the address mmap returned; use it only while holding ViewLock.
std::map<const void*, View>& Views() {
  static auto* v = new std::map<const void*, View>;
  return *v;
}

// Process-shared lets several processes lock it, robust reports an owner that died instead of
// blocking for ever, and recursive lets the owner take it again. A named mutex goes through here
// before its file is published.
bool InitMutex(void* at) {
  auto* m = static_cast<MutexObject*>(at);
  pthread_mutexattr_t attr;
  if (pthread_mutexattr_init(&attr) != 0) return false;
  bool ok = pthread_mutexattr_setpshared(&attr, PTHREAD_PROCESS_SHARED) == 0 &&
            pthread_mutexattr_setrobust(&attr, PTHREAD_MUTEX_ROBUST) == 0 &&
            pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0 && pthread_mutex_init(&m->mutex, &attr) == 0;
  pthread_mutexattr_destroy(&attr);
  if (ok) {
    m->count = 0;
    m->owner = 0;
    m->magic = kMutexMagic;
  }
  return ok;
}

// Wraps a MutexObject that is either mapped from a segment or, without a name, owned on the heap;
// mapped_ decides how it is given back. The segment is released after the destructor body, thus
// after the unmapping.
class Mutex final : public ze::KernelObject, public ze::sync::ForeignWaitable {
 public:
  Mutex(std::shared_ptr<Segment> s, MutexObject* m, bool mapped) : segment_(std::move(s)), m_(m), mapped_(mapped) {}
  ~Mutex() override {
    if (mapped_)
      ::munmap(m_, sizeof(MutexObject));
    else
      delete m_;
  }

  DWORD Wait(DWORD ms) override {
    int r;
    if (ms == 0) {
      r = pthread_mutex_trylock(&m_->mutex);
    } else if (ms == INFINITE) {
      r = pthread_mutex_lock(&m_->mutex);
    } else {
      // The wall clock, as pthread_mutex_timedlock wants it (the sanitizers
      // know that call, not its clock-choosing sibling).
      struct timespec until;
      clock_gettime(CLOCK_REALTIME, &until);
      until.tv_sec += static_cast<time_t>(ms / 1000);
      until.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
      // Carries into the seconds, since timedlock rejects a nanosecond part of a full second or
      // more. A wait of 2750 ms begun at .400000000 gives 2 s and 1150000000 ns, which becomes 3 s
      // and .150000000.
      if (until.tv_nsec >= 1000000000L) {
        until.tv_sec += 1;
        until.tv_nsec -= 1000000000L;
      }
      r = pthread_mutex_timedlock(&m_->mutex, &until);
    }
    switch (r) {
      case 0: Own(false); return WAIT_OBJECT_0;
      case EOWNERDEAD:
        // The owner died holding it: ours now, and usable again.
        pthread_mutex_consistent(&m_->mutex);
        Own(true);
        return WAIT_ABANDONED;
      case EBUSY:
      case ETIMEDOUT: return WAIT_TIMEOUT;
      default: SetLastError(ERROR_INVALID_HANDLE); return WAIT_FAILED;
    }
  }

  // Only the owning thread may give it back; that is known here, not asked
  // of the mutex, which must never be unlocked by another thread.
  bool Release() {
    if (m_->owner != GetCurrentThreadId() || m_->count == 0) return false;
    // Both fields are updated before the unlock, because afterwards another thread may already be
    // writing them. Each release undoes one Wait, so this count falls in step with the recursive
    // mutex's own.
    if (--m_->count == 0) m_->owner = 0;
    return pthread_mutex_unlock(&m_->mutex) == 0;
  }

 private:
  // Runs with the mutex held. A repeated take by the owner adds one; a first take starts at 1.
  // After an abandoned owner the old count is dropped: if it died holding the mutex three times,
  // the new owner still needs a single release.
  void Own(bool abandoned) {
    DWORD me = GetCurrentThreadId();
    if (!abandoned && m_->owner == me) {
      ++m_->count;
    } else {
      m_->owner = me;
      m_->count = 1;
    }
  }

  std::shared_ptr<Segment> segment_;
  MutexObject* m_;
  bool mapped_;
};

// Null when the handle does not refer to a mapping.
std::shared_ptr<Segment> MappingFor(HANDLE h) {
  auto m = ze::FindHandleAs<Mapping>(h);
  return m ? m->segment : nullptr;
}

// Null and empty both come out empty here, so the wide entry points test the original pointer to
// pass null on as null.
std::string NarrowName(LPCWSTR name) { return name ? ze::Utf16ToUtf8(name) : std::string(); }

// The caller must have checked that the file is large enough, as reading the magic from an empty
// file would raise SIGBUS. Sets the last error itself on failure.
HANDLE NewMutexHandle(std::shared_ptr<Segment> segment) {
  void* at = ::mmap(nullptr, sizeof(MutexObject), PROT_READ | PROT_WRITE, MAP_SHARED, segment->fd(), 0);
  if (at == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  if (static_cast<MutexObject*>(at)->magic != kMutexMagic) {
    ::munmap(at, sizeof(MutexObject));
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return ze::AddHandle(std::make_shared<Mutex>(std::move(segment), static_cast<MutexObject*>(at), true));
}

}  // namespace

// "Session\\<digits>\\" in front: the session's id, and the name after it.
std::optional<DWORD> SessionPrefix(std::string_view& name) {
  // Changes name only on success: "Session\2\Foo" returns 2 and leaves "Foo". Anything malformed,
  // such as "Session\2" without the second backslash, stays an ordinary name.
  constexpr std::string_view kSession = "Session\\";
  if (name.substr(0, kSession.size()) != kSession) return std::nullopt;
  std::string_view rest = name.substr(kSession.size());
  size_t digits = 0;
  uint64_t id = 0;
  // Ten digits are enough for 4294967295 and cannot overflow the 64-bit value. An eleventh digit
  // then stands where the backslash must be, and the prefix is rejected.
  while (digits < rest.size() && digits < 10 && rest[digits] >= '0' && rest[digits] <= '9')
    id = id * 10 + static_cast<uint64_t>(rest[digits++] - '0');
  if (digits == 0 || digits >= rest.size() || rest[digits] != '\\' || id > 0xFFFFFFFFu) return std::nullopt;
  name = rest.substr(digits + 1);
  return static_cast<DWORD>(id);
}

std::string ObjectPath(std::string_view windows_name, ObjectKind kind) {
  // One user, one namespace for this process's own session: "Global\",
  // "Local\", none and "Session\<own id>\" name the same object; another
  // session's names stand apart.
  std::string space;
  if (std::optional<DWORD> session = SessionPrefix(windows_name)) {
    // From a process in session 1, "Session\2\Foo" gets ".s2" in its file name.
    if (*session != ze::system::ProcessSessionId()) space = ".s" + std::to_string(*session);
  } else {
    for (std::string_view prefix : {"Global\\", "Local\\"}) {
      // Strips one prefix at most, so "Global\Local\Foo" keeps "Local\Foo" as its name.
      if (windows_name.substr(0, prefix.size()) == prefix) {
        windows_name.remove_prefix(prefix.size());
        break;
      }
    }
  }
  // An empty path tells the callers that the name cannot be used: nothing is left after the
  // prefix, or the file name below is too long.
  if (windows_name.empty()) return {};
  // The kind is part of the file name, so a mapping and a mutex of the same name are separate
  // files.
  std::string name = "ze." + std::to_string(NamespaceOwner()) + "." + RootTag() + space +
                     (kind == ObjectKind::kMapping ? ".map." : ".mutex.") + ze::files::EscapeObjectName(windows_name);
  // Linux limits a file name to 255 bytes. The test comes after escaping, which is what decides
  // the real length.
  if (name.size() > 255) return {};
  return std::string(kShmFolder) + "/" + name;
}

}  // namespace ze::ipc

using ze::ipc::ObjectKind;
using ze::ipc::ObjectPath;

HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD size_high,
                          DWORD size_low, LPCSTR name) {
  // The size comes in two halves: high 1 and low 0 make 4 GiB. Only memory without a backing file
  // is offered, so a real file handle is refused below.
  uint64_t size = (static_cast<uint64_t>(size_high) << 32) | size_low;
  if (file != INVALID_HANDLE_VALUE || size == 0 || (protect != PAGE_READWRITE && protect != PAGE_READONLY)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  // ftruncate already supplies zeroed bytes, so a new mapping needs no further filling.
  auto zero_fill = [](int) { return true; };
  if (!name || !*name) {
    // A private object: created and published nowhere.
    int fd = ::memfd_create("ze-mapping", MFD_CLOEXEC);
    if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
      if (fd >= 0) ::close(fd);
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    SetLastError(ERROR_SUCCESS);
    return ze::AddHandle(std::make_shared<ze::ipc::Mapping>(std::make_shared<ze::ipc::Segment>(fd, "", size)));
  }
  std::string path = ObjectPath(name, ObjectKind::kMapping);
  if (path.empty()) {
    SetLastError(ERROR_FILENAME_EXCED_RANGE);
    return nullptr;
  }
  // Owner-only access and no particular group are the starting values; a group left at -1 makes
  // CreateNew skip the change of group.
  mode_t mode = 0600;
  gid_t group = static_cast<gid_t>(-1);
  if (!ze::ipc::AccessFor(attributes, ObjectKind::kMapping, mode, group, error)) {
    SetLastError(error);
    return nullptr;
  }
  // Goes round again only when the name was taken at creation but gone at opening.
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool exists = false;
    auto segment = ze::ipc::CreateNew(path, size, mode, group, zero_fill, exists, error);
    if (segment) {
      SetLastError(ERROR_SUCCESS);
      return ze::AddHandle(std::make_shared<ze::ipc::Mapping>(std::move(segment)));
    }
    if (!exists) break;
    const ze::ipc::Asked asked{mode, group};
    segment = ze::ipc::OpenExisting(path, true, error, &asked);
    if (segment) {
      // The existing object keeps its own size and contents; the size asked for here is not
      // applied to it.
      HANDLE h = ze::AddHandle(std::make_shared<ze::ipc::Mapping>(std::move(segment)));
      // Set after the handle is made, so that nothing in between can overwrite what tells the
      // caller the object is not new.
      SetLastError(ERROR_ALREADY_EXISTS);
      return h;
    }
    if (error != ERROR_FILE_NOT_FOUND) break;  // refused; a vanished one is made again
  }
  SetLastError(error);
  return nullptr;
}

HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES attributes, DWORD protect, DWORD size_high,
                          DWORD size_low, LPCWSTR name) {
  std::string narrow = ze::ipc::NarrowName(name);
  return CreateFileMappingA(file, attributes, protect, size_high, size_low, name ? narrow.c_str() : nullptr);
}

HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
  std::string path = name ? ObjectPath(name, ObjectKind::kMapping) : std::string();
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  // Only the write bit of the access counts. Without it the file is opened read-only, and
  // MapViewOfFile later refuses a writable view of it.
  auto segment = ze::ipc::OpenExisting(path, (access & FILE_MAP_WRITE) != 0, error);
  if (!segment) {
    SetLastError(error);
    return nullptr;
  }
  return ze::AddHandle(std::make_shared<ze::ipc::Mapping>(std::move(segment)));
}

HANDLE OpenFileMappingW(DWORD access, BOOL inherit, LPCWSTR name) {
  std::string narrow = ze::ipc::NarrowName(name);
  return OpenFileMappingA(access, inherit, name ? narrow.c_str() : nullptr);
}

LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T size) {
  auto segment = ze::ipc::MappingFor(mapping);
  if (!segment) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  uint64_t offset = (static_cast<uint64_t>(offset_high) << 32) | offset_low;
  // mmap accepts only page-aligned offsets. Requiring the offset to lie below the size also keeps
  // the subtractions below from wrapping.
  if (offset % static_cast<uint64_t>(::sysconf(_SC_PAGESIZE)) != 0 || offset >= segment->size()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Size 0 maps the rest: offset 8192 in an object of 10000 bytes gives 1808.
  size_t length = size ? size : segment->size() - offset;
  if (length > segment->size() - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // mmap would refuse this too, but the failure would then be reported as a lack of memory.
  if ((access & FILE_MAP_WRITE) && !segment->writable()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  int prot = (access & FILE_MAP_WRITE) ? PROT_READ | PROT_WRITE : PROT_READ;
  void* at = ::mmap(nullptr, length, prot, MAP_SHARED, segment->fd(), static_cast<off_t>(offset));
  if (at == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(ze::ipc::ViewLock());
  ze::ipc::Views()[at] = {length, std::move(segment)};
  return at;
}

BOOL UnmapViewOfFile(LPCVOID view) {
  // Declared outside the locked block so that the segment, whose release may remove the file, is
  // let go only after the lock is free and the view is unmapped.
  ze::ipc::View v;
  {
    std::lock_guard<std::mutex> lock(ze::ipc::ViewLock());
    // Only the exact address MapViewOfFile returned is found, not one inside the view.
    auto it = ze::ipc::Views().find(view);
    if (it == ze::ipc::Views().end()) {
      SetLastError(ERROR_INVALID_ADDRESS);
      return FALSE;
    }
    v = std::move(it->second);
    // The entry goes before the munmap. Once unmapped, the address may be handed to another
    // thread's new view, whose entry would then be the one erased.
    ze::ipc::Views().erase(it);
  }
  ::munmap(const_cast<void*>(view), v.length);
  return TRUE;
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCSTR name) {
  HANDLE h = nullptr;
  bool existed = false;
  if (!name || !*name) {
    auto* m = new ze::ipc::MutexObject;
    if (!ze::ipc::InitMutex(m)) {
      delete m;
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    // No segment and no mapping: the Mutex deletes the heap object itself.
    h = ze::AddHandle(std::make_shared<ze::ipc::Mutex>(nullptr, m, false));
  } else {
    std::string path = ObjectPath(name, ObjectKind::kMutex);
    if (path.empty()) {
      SetLastError(ERROR_FILENAME_EXCED_RANGE);
      return nullptr;
    }
    // Works through a temporary mapping of the still private file; the initialised state stays in
    // the file after the unmapping.
    auto init = [](int fd) {
      void* at = ::mmap(nullptr, sizeof(ze::ipc::MutexObject), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
      if (at == MAP_FAILED) return false;
      bool ok = ze::ipc::InitMutex(at);
      ::munmap(at, sizeof(ze::ipc::MutexObject));
      return ok;
    };
    DWORD error = ERROR_SUCCESS;
    mode_t mode = 0600;
    gid_t group = static_cast<gid_t>(-1);
    if (!ze::ipc::AccessFor(attributes, ObjectKind::kMutex, mode, group, error)) {
      SetLastError(error);
      return nullptr;
    }
    for (int attempt = 0; attempt < 8 && !h; ++attempt) {
      bool exists = false;
      auto segment = ze::ipc::CreateNew(path, sizeof(ze::ipc::MutexObject), mode, group, init, exists, error);
      if (!segment && exists) {
        const ze::ipc::Asked asked{mode, group};
        segment = ze::ipc::OpenExisting(path, true, error, &asked);
        existed = segment != nullptr;
        // The other holder went away between the two calls, so the name is free to be created
        // again.
        if (!segment && error == ERROR_FILE_NOT_FOUND) continue;
      }
      if (!segment) break;
      if (segment->size() < sizeof(ze::ipc::MutexObject)) {
        error = ERROR_INVALID_HANDLE;
        break;
      }
      h = ze::ipc::NewMutexHandle(std::move(segment));
      // NewMutexHandle has already set the last error.
      if (!h) return nullptr;
    }
    if (!h) {
      SetLastError(error);
      return nullptr;
    }
  }
  // A mutex that already existed is not taken, whatever initial_owner says; the caller learns this
  // from ERROR_ALREADY_EXISTS. Going through Wait also records the owner and count that Release
  // checks.
  if (initial_owner && !existed) ze::FindHandleAs<ze::ipc::Mutex>(h)->Wait(INFINITE);
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return h;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES attributes, BOOL initial_owner, LPCWSTR name) {
  std::string narrow = ze::ipc::NarrowName(name);
  return CreateMutexA(attributes, initial_owner, name ? narrow.c_str() : nullptr);
}

HANDLE OpenMutexA(DWORD, BOOL, LPCSTR name) {
  std::string path = name ? ObjectPath(name, ObjectKind::kMutex) : std::string();
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  DWORD error = ERROR_SUCCESS;
  // Opened for writing because locking a mutex changes its memory.
  auto segment = ze::ipc::OpenExisting(path, true, error);
  if (!segment || segment->size() < sizeof(ze::ipc::MutexObject)) {
    SetLastError(segment ? ERROR_INVALID_HANDLE : error);
    return nullptr;
  }
  return ze::ipc::NewMutexHandle(std::move(segment));
}

HANDLE OpenMutexW(DWORD access, BOOL inherit, LPCWSTR name) {
  std::string narrow = ze::ipc::NarrowName(name);
  return OpenMutexA(access, inherit, name ? narrow.c_str() : nullptr);
}

BOOL ReleaseMutex(HANDLE mutex) {
  auto m = ze::FindHandleAs<ze::ipc::Mutex>(mutex);
  if (!m) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Refused when the calling thread is not the recorded owner, which leaves the mutex as it was.
  if (!m->Release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}

namespace ze::ipc {

NamedMutexLock::NamedMutexLock(LPCWSTR name, DWORD wait_ms) : mutex_(CreateMutexW(nullptr, FALSE, name)) {
  if (!mutex_) return;
  const DWORD w = WaitForSingleObject(mutex_, wait_ms);
  // An abandoned mutex counts as held, since the wait has made this thread its owner and it must
  // be released like any other.
  held_ = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
}

NamedMutexLock::~NamedMutexLock() {
  // Must run on the thread that constructed the lock, because Release compares thread ids. The
  // release comes first, as it needs the handle still open.
  if (held_) ReleaseMutex(mutex_);
  if (mutex_) CloseHandle(mutex_);
}

}  // namespace ze::ipc
