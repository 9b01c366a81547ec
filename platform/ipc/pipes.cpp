/*
 * Runs a named pipe's server on a listening socket, one accepted connection and a worker thread
 * for calls that must wait. CreateNamedPipeW binds the socket and wraps it in a handle; the other
 * entry points look that handle up and forward to the Pipe behind it. An overlapped call that
 * cannot finish at once goes through Start, whose worker waits without lock_ and then stores its
 * outcome in the OVERLAPPED under it. Result and Cancel collect the worker by joining it, Cancel
 * after waking it through an eventfd. A read needs an accepted client first.
 */
#include "platform/ipc/pipes.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/base/last_error.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"

namespace ze::ipc {
namespace {

// True when `fd` has input, a hang-up or an error to report, so that the recv after it can find
// out which. False on timeout, and also when `wake` is readable even though `fd` is ready: a
// cancel wins over data arriving at the same moment. A `wake` of -1 is left out; a timeout of -1
// waits without limit, 0 only asks.
bool Readable(int fd, int wake, int timeout_ms) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
  int n;
  do n = ::poll(fds, wake >= 0 ? 2 : 1, timeout_ms);
  while (n < 0 && errno == EINTR);
  return n > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !(wake >= 0 && (fds[1].revents & POLLIN));
}

class Pipe final : public ze::files::Channel {
 public:
  Pipe(int listener, std::string path, ino_t inode) : listener_(listener), path_(std::move(path)), inode_(inode) {
    // Non-blocking, so that the draining read in Cancel cannot hang.
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  }
  ~Pipe() override {
    Cancel();
    if (connection_ >= 0) ::close(connection_);
    struct stat st;
    // The name is removed only while it still leads to the socket bound here; a later server's
    // socket under the same path has another inode and must stay.
    if (::lstat(path_.c_str(), &st) == 0 && st.st_ino == inode_) ::unlink(path_.c_str());
    ::close(listener_);
    if (wake_ >= 0) ::close(wake_);
  }

  BOOL Connect(OVERLAPPED* overlapped) {
    std::lock_guard<std::mutex> hold(lock_);
    if (Busy()) return Fail(ERROR_INVALID_PARAMETER);
    // A client already queued on the listener is taken here, so an overlapped call then ends with
    // ERROR_PIPE_CONNECTED and starts no worker.
    if (connection_ >= 0 || TryAccept()) {
      if (!overlapped) return TRUE;
      return Fail(ERROR_PIPE_CONNECTED);
    }
    if (!overlapped) {
      while (!TryAccept()) Readable(listener_, -1, -1);
      return TRUE;
    }
    Start(overlapped, [this](DWORD& error, DWORD&) {
      while (!TryAccept())
        if (!Readable(listener_, wake_, -1)) {
          error = ERROR_OPERATION_ABORTED;
          return;
        }
      error = ERROR_SUCCESS;
    });
    return Fail(ERROR_IO_PENDING);
  }

  BOOL Read(void* buffer, DWORD count, DWORD* read, OVERLAPPED* overlapped) override {
    std::lock_guard<std::mutex> hold(lock_);
    if (Busy()) return Fail(ERROR_INVALID_PARAMETER);
    if (connection_ < 0) return Fail(ERROR_PIPE_LISTENING);
    // An overlapped read whose message is already there completes on the calling thread. With no
    // worker to do it, the OVERLAPPED and its event are filled in right here, so
    // GetOverlappedResult finds the same state either way.
    if (!overlapped || Readable(connection_, -1, 0)) {
      if (!overlapped) Readable(connection_, -1, -1);
      DWORD error = ERROR_SUCCESS, bytes = 0;
      Receive(buffer, count, error, bytes);
      if (read) *read = bytes;
      if (overlapped) {
        overlapped->Internal = error;
        overlapped->InternalHigh = bytes;
        if (overlapped->hEvent) SetEvent(overlapped->hEvent);
      }
      return error == ERROR_SUCCESS ? TRUE : Fail(error);
    }
    // The worker writes through the caller's `buffer` and `overlapped`, so both must stay alive
    // until the read has finished or been cancelled.
    Start(overlapped, [this, buffer, count](DWORD& error, DWORD& bytes) {
      if (!Readable(connection_, wake_, -1)) {
        error = ERROR_OPERATION_ABORTED;
        return;
      }
      Receive(buffer, count, error, bytes);
    });
    return Fail(ERROR_IO_PENDING);
  }

  BOOL Write(const void*, DWORD, DWORD*, OVERLAPPED*) override { return Fail(ERROR_ACCESS_DENIED); }

  BOOL Result(OVERLAPPED* overlapped, DWORD* bytes, BOOL wait) {
    std::unique_lock<std::mutex> hold(lock_);
    // For an OVERLAPPED without a worker of its own, such as a read completed at once, the stored
    // result is simply read back.
    if (pending_ == overlapped && worker_.joinable()) {
      if (!wait && !done_) return Fail(ERROR_IO_INCOMPLETE);
      // The thread is moved out and lock_ released before the join, because the worker's last step
      // takes lock_; joining while holding it would deadlock.
      std::thread worker = std::move(worker_);
      hold.unlock();
      worker.join();
      hold.lock();
      pending_ = nullptr;
    }
    if (bytes) *bytes = static_cast<DWORD>(overlapped->InternalHigh);
    const DWORD error = static_cast<DWORD>(overlapped->Internal);
    return error == ERROR_SUCCESS ? TRUE : Fail(error);
  }

  // Ends what is pending; its OVERLAPPED then holds ERROR_OPERATION_ABORTED.
  void Cancel() {
    std::unique_lock<std::mutex> hold(lock_);
    if (!worker_.joinable()) return;
    const uint64_t one = 1;
    (void)!::write(wake_, &one, sizeof one);
    std::thread worker = std::move(worker_);
    hold.unlock();
    worker.join();
    hold.lock();
    // The eventfd stays readable until read. Left undrained, it would abort the next overlapped
    // call as soon as that began to wait. A worker that had finished before the wake-up keeps its
    // own result.
    uint64_t drained;
    (void)!::read(wake_, &drained, sizeof drained);
    pending_ = nullptr;
  }

  void Disconnect() {
    // The worker may be polling or reading connection_, so it has to end before the descriptor is
    // closed. The listener stays open, and Connect can then take the next client.
    Cancel();
    std::lock_guard<std::mutex> hold(lock_);
    if (connection_ >= 0) ::close(connection_);
    connection_ = -1;
  }

 private:
  static BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
  }

  // A finished worker stays joinable until it is collected, hence the test of done_ too. Called
  // with lock_ held.
  bool Busy() const { return worker_.joinable() && !done_; }

  // Takes one waiting client of this user; others are closed unheard.
  bool TryAccept() {
    // Loops because a refused client may stand in the queue ahead of an acceptable one.
    for (;;) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (fd < 0) return false;
      ucred peer{};
      socklen_t size = sizeof peer;
      // A client gone before it said anything (another server's probe of
      // whether the name is served) is no client.
      char first;
      // Peeking leaves the client's first message in place for Read.
      const bool left = ::recv(fd, &first, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
      if (!left && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid()) {
        connection_ = fd;
        return true;
      }
      ::close(fd);
    }
  }

  void Receive(void* buffer, DWORD count, DWORD& error, DWORD& bytes) {
    ssize_t n;
    // MSG_TRUNC makes recv return the message's full length even when the buffer is shorter: 600
    // bytes into a buffer of 512 give n = 600, so `bytes` is 512 and the error ERROR_MORE_DATA.
    // Callers wait with Readable first, since on this non-blocking socket an empty queue would
    // also come out as ERROR_BROKEN_PIPE.
    do n = ::recv(connection_, buffer, count, MSG_TRUNC);
    while (n < 0 && errno == EINTR);
    if (n <= 0) {
      error = ERROR_BROKEN_PIPE;
      return;
    }
    bytes = std::min<DWORD>(count, static_cast<DWORD>(n));
    error = static_cast<size_t>(n) > count ? ERROR_MORE_DATA : ERROR_SUCCESS;
  }

  template <typename Op>
  void Start(OVERLAPPED* overlapped, Op op) {
    // Called with lock_ held and Busy() false, so a worker still joinable here has passed its
    // locked last step and the join cannot deadlock.
    if (worker_.joinable()) worker_.join();
    pending_ = overlapped;
    done_ = false;
    overlapped->Internal = ERROR_IO_PENDING;
    overlapped->InternalHigh = 0;
    if (overlapped->hEvent) ResetEvent(overlapped->hEvent);
    worker_ = std::thread([this, overlapped, op] {
      DWORD error = ERROR_SUCCESS, bytes = 0;
      op(error, bytes);
      std::lock_guard<std::mutex> hold(lock_);
      overlapped->Internal = error;
      overlapped->InternalHigh = bytes;
      done_ = true;
      // Signalled after the result is stored, so whoever the event wakes finds it complete.
      if (overlapped->hEvent) SetEvent(overlapped->hEvent);
    });
  }

  std::mutex lock_;
  int listener_;
  int connection_ = -1;
  int wake_ = -1;
  std::string path_;
  ino_t inode_;
  std::thread worker_;
  // The OVERLAPPED last handed to a worker; Result compares against it to know whether that worker
  // is the one to wait for.
  OVERLAPPED* pending_ = nullptr;
  bool done_ = false;
};

// A socket at `path` that nobody serves any more.
bool Stale(const std::string& path, const sockaddr_un& address) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // Connecting to a socket file whose listener is gone fails with ECONNREFUSED. The probe is
  // non-blocking, so a live server with a full queue gives EAGAIN instead and is not taken for a
  // dead one.
  int probe = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  const bool refused = ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
                       errno == ECONNREFUSED;
  ::close(probe);
  return refused;
}

}  // namespace
}  // namespace ze::ipc

HANDLE CreateNamedPipeW(LPCWSTR name, DWORD open_mode, DWORD pipe_mode, DWORD, DWORD, DWORD, DWORD,
                        LPSECURITY_ATTRIBUTES) {
  if (!name || (open_mode & PIPE_ACCESS_DUPLEX) == 0 || !(pipe_mode & PIPE_TYPE_MESSAGE) || (pipe_mode & PIPE_NOWAIT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string path;
  sockaddr_un address;
  const int fd = ze::files::NewPipeSocket(name, path, address);
  if (fd < 0) return INVALID_HANDLE_VALUE;
  int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  if (bound != 0 && errno == EADDRINUSE && ze::ipc::Stale(path, address)) {
    ::unlink(path.c_str());
    bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
  struct stat st;
  // The inode read here is what the Pipe's destructor later compares before it removes the name.
  if (bound != 0 || ::listen(fd, 1) != 0 || ::lstat(path.c_str(), &st) != 0) {
    // Saved first, as close may overwrite errno.
    const int e = errno;
    ::close(fd);
    SetLastError(e == EADDRINUSE ? ERROR_PIPE_BUSY : ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(ERROR_SUCCESS);
  return ze::AddHandle(std::make_shared<ze::ipc::Pipe>(fd, path, st.st_ino));
}

BOOL ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped) {
  auto p = ze::FindHandleAs<ze::ipc::Pipe>(pipe);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return p->Connect(overlapped);
}

BOOL DisconnectNamedPipe(HANDLE pipe) {
  auto p = ze::FindHandleAs<ze::ipc::Pipe>(pipe);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  p->Disconnect();
  return TRUE;
}

BOOL GetOverlappedResult(HANDLE handle, LPOVERLAPPED overlapped, LPDWORD bytes, BOOL wait) {
  auto p = ze::FindHandleAs<ze::ipc::Pipe>(handle);
  if (!p || !overlapped) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return p->Result(overlapped, bytes, wait);
}

BOOL CancelIo(HANDLE handle) {
  auto p = ze::FindHandleAs<ze::ipc::Pipe>(handle);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  p->Cancel();
  return TRUE;
}
