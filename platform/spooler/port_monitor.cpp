/*
 * Runs the port monitor's entry points over three kinds of link: a sink, a file or device, and a
 * printer on TCP. SetPortTarget maps a port name to a link; OpenPort looks the name up, claims the
 * port across processes and puts a Port behind a handle. Each later call finds the Port by its
 * handle, takes the lock of the side it uses, runs the transfer on the link and leaves through
 * Finish, which records the call and sets the last error. Targets and recorded calls share one
 * process-wide State, whose lock is not held during a transfer.
 */
#include "platform/spooler/port_monitor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/files/pipe_names.h"
#include "platform/spooler/port_link.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"
#include "platform/sync/sync.h"

namespace ze::spooler {
namespace {

// Taken from the port's name alone, not from its target; it decides which device-control codes the
// port answers.
enum class Kind { kParallel, kUsb, kOther };

// A round trip on the link may take the printer's wait and this much more
// before the link counts as lost.
constexpr int kLinkGuardMs = 30000;
// The printer-class device ID request of a USB or parallel printer device.
constexpr unsigned long DeviceIdIoctl(unsigned len) { return _IOC(_IOC_READ, 'P', 1, len); }

// Only the prefix counts, in either case: "LPT1:" is parallel, "usb001" is USB and "COM1:" is
// other.
Kind KindOf(std::u16string_view name) {
  auto starts = [&](std::u16string_view p) {
    return name.size() >= p.size() && ze::EqualsNoCase(name.substr(0, p.size()), p);
  };
  if (starts(u"LPT")) return Kind::kParallel;
  if (starts(u"USB") || starts(u"ZR1USB")) return Kind::kUsb;
  return Kind::kOther;
}

// A code refused here never reaches the link; GetPrinterDataFromPort answers it with
// ERROR_INVALID_FUNCTION. Ports of kind kOther refuse every code.
bool KindAnswers(Kind kind, DWORD code) {
  switch (kind) {
    // The upper 16 bits of a control code are its device type: 0x0016000C shifted by 16 gives
    // 0x16, so every parallel code passes. The two serial time-out codes have type 0x1B and must
    // be named one by one.
    case Kind::kParallel: return (code >> 16) == 0x16 || code == IOCTL_SERIAL_GET_TIMEOUTS || code == IOCTL_SERIAL_SET_TIMEOUTS;
    case Kind::kUsb:
      return code == IOCTL_PAR_QUERY_DEVICE_ID || code == IOCTL_USBPRINT_SOFT_RESET ||
             code == IOCTL_USBPRINT_VENDOR_SET_COMMAND;
    default: return false;
  }
}

// The port's time-out wait: on a simulated clock the link answers at once
// and the clock runs the wait here.
DWORD LinkWait(DWORD timeout_ms) { return ze::sync::TestClockInstalled() ? 0 : timeout_ms; }
// Does nothing on the real clock, where the printer has already held the request for the time-out.
// Waiting here as well would double it.
void RunOutWait(DWORD timeout_ms) {
  if (ze::sync::TestClockInstalled()) Sleep(timeout_ms);
}

// The defaults mean success with no bytes, so a plain {} is a valid answer, as for a read that ran
// out its time.
struct Result {
  BOOL ok = TRUE;
  DWORD error = 0;
  DWORD count = 0;
};

// The count matters on failure too: a write that timed out still tells how many bytes went out
// before.
Result Fail(DWORD error, DWORD count = 0) { return {FALSE, error, count}; }

// What a port's target must do. A time-out in Write is a failure with the partial count, while a
// Read that finds nothing in time succeeds with 0 bytes. The links that wait do no locking of
// their own; the entry points hold the port's write lock around Write and its read lock around
// Read and Control.
class Link {
 public:
  virtual ~Link() = default;
  virtual Result Write(const BYTE* data, DWORD size, DWORD timeout_ms) = 0;
  virtual Result Read(BYTE* data, DWORD size, DWORD timeout_ms) = 0;
  virtual Result Control(DWORD code, const BYTE* in, DWORD in_size, BYTE* out, DWORD out_size, DWORD timeout_ms) = 0;
};

class NullLink final : public Link {
 public:
  // Every byte is read, as a device consumes it, so a writer's rate means
  // something; the sum keeps the reading from being dropped.
  Result Write(const BYTE* data, DWORD size, DWORD) override {
    uint64_t sum = sum_;
    for (DWORD i = 0; i < size; ++i) sum += data[i];
    sum_ = sum;
    return {TRUE, 0, size};
  }
  // Answers at once with no bytes and does not run the time-out, so a caller that polls this port
  // gets no pause from it.
  Result Read(BYTE*, DWORD, DWORD) override { return {}; }
  Result Control(DWORD, const BYTE*, DWORD, BYTE*, DWORD, DWORD) override { return Fail(ERROR_NOT_SUPPORTED); }

 private:
  uint64_t sum_ = 0;
};

// Two connections to the printer: the job's bytes go out on one, reads and
// device controls on the other, so a read that waits out its time-out never
// holds up the data, as the two sides of a bidirectional port stand apart.
class TcpLink final : public Link {
 public:
  TcpLink(std::string host, std::string port) : host_(std::move(host)), port_(std::move(port)) {}
  ~TcpLink() override {
    Drop(out_);
    Drop(in_);
  }

  // A write of any size goes as requests of at most the link's payload; the
  // port's time-out covers the whole write.
  Result Write(const BYTE* data, DWORD size, DWORD timeout_ms) override {
    const ULONGLONG start = GetTickCount64();
    DWORD done = 0;
    while (done < size) {
      ULONGLONG spent = GetTickCount64() - start;
      // What is left of the whole write's time-out: with 5000 ms allowed and 1200 spent, this
      // piece may wait 3800. Once the time is used up it is 0, which asks the printer to answer at
      // once instead of ending the loop here.
      DWORD left = spent >= timeout_ms ? 0 : static_cast<DWORD>(timeout_ms - spent);
      ze::portlink::Request r;
      r.op = ze::portlink::kOut;
      r.wait_ms = LinkWait(left);
      // A write of 2.5 MiB goes as pieces of 1048576, 1048576 and 524288 bytes, each with its own
      // answer.
      DWORD piece = std::min<DWORD>(size - done, ze::portlink::kMaxPayload);
      ze::portlink::Answer a;
      if (!Transact(out_, r, a, data + done, piece)) return Fail(ERROR_DEVICE_NOT_CONNECTED, done);
      // Clamped because the count comes from the printer; a larger one would push done past size
      // and the next piece past the caller's buffer.
      DWORD taken = std::min<DWORD>(a.value, piece);
      done += taken;
      // The bytes taken before the stall are already in done, so the caller can go on from there
      // after ERROR_TIMEOUT.
      if (a.status == ze::portlink::kStall) {
        RunOutWait(left);
        return Fail(ERROR_TIMEOUT, done);
      }
      if (a.status != ze::portlink::kOk) return Fail(ERROR_IO_DEVICE, done);
      if (taken < piece) break;  // the printer took part of it and said so
    }
    return {TRUE, 0, done};
  }

  Result Read(BYTE* data, DWORD size, DWORD timeout_ms) override {
    ze::portlink::Request r;
    r.op = ze::portlink::kIn;
    r.wait_ms = LinkWait(timeout_ms);
    r.a = std::min<DWORD>(size, ze::portlink::kMaxPayload);
    ze::portlink::Answer a;
    if (!Transact(in_, r, a)) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    // Any status but kOk counts as a device that does not answer. The connection itself stays
    // open, since the round trip was complete.
    if (a.status != ze::portlink::kOk) {
      RunOutWait(timeout_ms);
      return Fail(ERROR_DEVICE_NOT_CONNECTED);
    }
    DWORD n = static_cast<DWORD>(std::min<size_t>(a.payload.size(), size));
    if (n) std::memcpy(data, a.payload.data(), n);
    // An empty answer means the time-out passed without data, which is a success with count 0. The
    // simulated clock must still be moved on by that time.
    if (n == 0) RunOutWait(timeout_ms);
    return {TRUE, 0, n};
  }

  Result Control(DWORD code, const BYTE* in, DWORD in_size, BYTE* out, DWORD out_size, DWORD timeout_ms) override {
    // Unlike a write, a control's input is one unit and is not split, so input above the link's
    // payload limit is refused before anything is sent.
    if (in_size > ze::portlink::kMaxPayload) return Fail(ERROR_INVALID_PARAMETER);
    ze::portlink::Request r;
    r.op = ze::portlink::kControl;
    r.wait_ms = LinkWait(timeout_ms);
    r.a = code;
    r.b = std::min<DWORD>(out_size, ze::portlink::kMaxPayload);
    if (in && in_size) r.payload.assign(in, in + in_size);
    ze::portlink::Answer a;
    if (!Transact(in_, r, a)) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (a.status == ze::portlink::kNoResponse) {
      RunOutWait(timeout_ms);
      return Fail(ERROR_DEVICE_NOT_CONNECTED);
    }
    // The printer's own error code is handed on; a value of 0 becomes ERROR_GEN_FAILURE, so that a
    // failure never carries the code for success.
    if (a.status != ze::portlink::kOk) return Fail(a.value ? a.value : ERROR_GEN_FAILURE);
    // Nothing is copied when the answer does not fit, so the caller's buffer is not left with part
    // of it.
    if (a.payload.size() > out_size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (!a.payload.empty()) std::memcpy(out, a.payload.data(), a.payload.size());
    return {TRUE, 0, static_cast<DWORD>(a.payload.size())};
  }

 private:
  // An fd of -1 means not connected. Transact connects on first use and again after a Drop.
  struct Connection {
    int fd = -1;
  };

  // Tries the resolved addresses in turn until one accepts, then says hello. The connection counts
  // as made only when the printer answers kOk; otherwise it is dropped again and fd is back at -1.
  bool Connect(Connection& c) {
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found) != 0) return false;
    for (auto* ai = found; ai && c.fd < 0; ai = ai->ai_next) {
      int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
        // Without this a small frame could be held back until earlier data is acknowledged, which
        // slows an exchange of short requests and answers.
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        c.fd = fd;
      } else {
        ::close(fd);
      }
    }
    ::freeaddrinfo(found);
    if (c.fd < 0) return false;
    ze::portlink::Request hello;
    hello.op = ze::portlink::kHello;
    ze::portlink::Answer a;
    if (!ze::portlink::SendRequest(c.fd, hello) || !ze::portlink::ReceiveAnswer(c.fd, a, kLinkGuardMs) ||
        a.status != ze::portlink::kOk) {
      Drop(c);
      return false;
    }
    return true;
  }

  // One round trip; the payload is `r`'s own unless given.
  bool Transact(Connection& c, const ze::portlink::Request& r, ze::portlink::Answer& a, const BYTE* payload = nullptr,
                size_t size = 0) {
    if (c.fd < 0 && !Connect(c)) return false;
    // The wait is capped at 24 hours before the cast, so the sum is at most 86430000 ms and fits
    // an int. The guard on top lets a printer that uses its full wait still answer in time.
    int guard = static_cast<int>(std::min<DWORD>(r.wait_ms, 24u * 3600 * 1000)) + kLinkGuardMs;
    bool sent = payload ? ze::portlink::SendRequest(c.fd, r, payload, size) : ze::portlink::SendRequest(c.fd, r);
    if (sent && ze::portlink::ReceiveAnswer(c.fd, a, guard)) return true;
    // After a failed round trip the stream may hold half a frame or a late answer, which the next
    // request would take for its own. The request is not sent again, because the printer may
    // already have acted on it.
    Drop(c);
    return false;
  }

  static void Drop(Connection& c) {
    if (c.fd >= 0) ::close(c.fd);
    c.fd = -1;
  }

  std::string host_, port_;
  Connection out_;  // under the port's write lock
  Connection in_;   // under its read lock
};

// Owns a non-blocking descriptor. A device that is not ready gives EAGAIN, and WaitFor then spends
// the port's time-out.
class FileLink final : public Link {
 public:
  explicit FileLink(int fd) : fd_(fd) {}
  ~FileLink() override { ::close(fd_); }

  Result Write(const BYTE* data, DWORD size, DWORD timeout_ms) override {
    DWORD done = 0;
    ULONGLONG start = GetTickCount64();
    while (done < size) {
      ssize_t k = ::write(fd_, data + done, size - done);
      if (k > 0) {
        done += static_cast<DWORD>(k);
        continue;
      }
      if (k < 0 && errno == EINTR) continue;
      if (k < 0 && errno != EAGAIN) return Fail(ERROR_IO_DEVICE, done);
      // The time-out runs from the start of the write, not from the last progress, so a slow
      // device cannot stretch it piece by piece.
      if (!WaitFor(POLLOUT, timeout_ms, start)) return Fail(ERROR_TIMEOUT, done);
    }
    return {TRUE, 0, done};
  }

  Result Read(BYTE* data, DWORD size, DWORD timeout_ms) override {
    ULONGLONG start = GetTickCount64();
    for (;;) {
      ssize_t k = ::read(fd_, data, size);
      if (k >= 0) return {TRUE, 0, static_cast<DWORD>(k)};
      if (errno == EINTR) continue;
      if (errno != EAGAIN) return Fail(ERROR_DEVICE_NOT_CONNECTED);
      // Nothing came in time: success with 0 bytes, the same answer as a read at the end of a
      // file.
      if (!WaitFor(POLLIN, timeout_ms, start)) return {};
    }
  }

  Result Control(DWORD code, const BYTE*, DWORD, BYTE* out, DWORD out_size, DWORD) override {
    if (code != IOCTL_PAR_QUERY_DEVICE_ID) return Fail(ERROR_NOT_SUPPORTED);
    struct stat st;
    // Only a character device can have an ID to give; a plain file or a pipe as target answers
    // ERROR_NOT_SUPPORTED without the ioctl.
    if (::fstat(fd_, &st) != 0 || !S_ISCHR(st.st_mode)) return Fail(ERROR_NOT_SUPPORTED);
    // The device answers the 1284 ID behind its two-byte big-endian length.
    BYTE id[1026] = {};
    if (::ioctl(fd_, DeviceIdIoctl(sizeof id), id) < 0) return Fail(ERROR_NOT_SUPPORTED);
    // The length counts its own two bytes: 0x01 0x02 gives 258, so 256 bytes of text follow from
    // id + 2. Clamping to the buffer keeps a wrong length from reading past it, and a length of 0
    // or 1 gives an empty ID.
    size_t length = std::min<size_t>((static_cast<size_t>(id[0]) << 8) | id[1], sizeof id);
    length = length >= 2 ? length - 2 : 0;
    if (length > out_size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, id + 2, length);
    return {TRUE, 0, static_cast<DWORD>(length)};
  }

 private:
  // Waits for the descriptor until the time-out since `start` has passed.
  bool WaitFor(short events, DWORD timeout_ms, ULONGLONG start) {
    // On a simulated clock a real poll would block while that clock stands still. So the
    // descriptor is asked once without waiting, and if it is not ready the rest of the time-out is
    // slept off and reported as passed.
    if (ze::sync::TestClockInstalled()) {
      struct pollfd p = {fd_, events, 0};
      if (::poll(&p, 1, 0) > 0) return true;
      ULONGLONG spent = GetTickCount64() - start;
      if (spent >= timeout_ms) return false;
      Sleep(static_cast<DWORD>(timeout_ms - spent));
      return false;
    }
    ULONGLONG spent = GetTickCount64() - start;
    if (spent >= timeout_ms) return false;
    struct pollfd p = {fd_, events, 0};
    // Capped at 24 hours so the value fits poll's int; without the cap a very long time-out could
    // turn negative, which poll takes as no limit.
    return ::poll(&p, 1, static_cast<int>(std::min<ULONGLONG>(timeout_ms - spent, 24u * 3600 * 1000))) > 0;
  }

  int fd_;
};

// The spec has passed ParseTarget before it is stored, so MakeLink can split it without checking
// again.
struct Target {
  std::u16string port;
  std::string spec;
};

// One opener at a time across processes: a port, like the device behind
// it, is held from OpenPort to ClosePort by an exclusive lock on a file of
// the machine root's spool folder named after it.
class PortClaim {
 public:
  static std::unique_ptr<PortClaim> Take(std::u16string_view name, DWORD& error) {
    // The lock file's name must not depend on how the caller wrote the port, or "lpt1:" and
    // "LPT1:" would be two separate claims.
    std::u16string upper(name);
    for (char16_t& c : upper)
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    std::string folder = ze::files::MachineRoot() + "/spool/ports";
    std::string file = ze::files::EscapeObjectName(ze::Utf16ToUtf8(upper)) + ".lock";
    if (file.size() > 255 || !ze::files::MakeFolders(folder)) {
      error = ERROR_INVALID_NAME;
      return nullptr;
    }
    // Close-on-exec keeps a started program from inheriting the descriptor and holding the port
    // after it is closed here.
    int fd = ::open((folder + "/" + file).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
      error = ERROR_ACCESS_DENIED;
      return nullptr;
    }
    int r;
    // The lock belongs to this open of the file, so a second OpenPort in the same process is
    // refused too, not only one in another process. LOCK_NB makes that an immediate ERROR_BUSY
    // instead of a wait.
    while ((r = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (r != 0) {
      ::close(fd);
      error = ERROR_BUSY;
      return nullptr;
    }
    return std::unique_ptr<PortClaim>(new PortClaim(fd));
  }
  // Closing the descriptor gives up the lock. The file itself stays in the folder for the next
  // opener.
  ~PortClaim() { ::close(fd_); }

 private:
  explicit PortClaim(int fd) : fd_(fd) {}
  int fd_;
};

// An open port as its handle refers to it. Calls hold it by shared_ptr, so a ClosePort during a
// transfer only takes the handle away; the link, the locks and the claim go when the last call is
// done.
class Port final : public ze::KernelObject {
 public:
  Port(std::u16string name, std::unique_ptr<Link> link, std::unique_ptr<PortClaim> claim)
      : name(std::move(name)), kind(KindOf(this->name)), link(std::move(link)), claim_(std::move(claim)) {
    InitializeCriticalSection(&write_lock);
    InitializeCriticalSection(&read_lock);
  }
  ~Port() override {
    DeleteCriticalSection(&write_lock);
    DeleteCriticalSection(&read_lock);
  }

  DWORD ReadTimeout(DWORD size) {
    COMMTIMEOUTS t = Timeouts();
    return Total(t.ReadTotalTimeoutConstant, t.ReadTotalTimeoutMultiplier, size);
  }
  DWORD WriteTimeout(DWORD size) {
    COMMTIMEOUTS t = Timeouts();
    return Total(t.WriteTotalTimeoutConstant, t.WriteTotalTimeoutMultiplier, size);
  }
  // Returned as a copy under its own mutex, so time-outs can be read or changed while a transfer
  // holds one of the port's two locks.
  COMMTIMEOUTS Timeouts() {
    std::lock_guard<std::mutex> g(settings_);
    return timeouts_;
  }
  void SetTimeouts(const COMMTIMEOUTS& t) {
    std::lock_guard<std::mutex> g(settings_);
    timeouts_ = t;
  }

  std::u16string name;
  Kind kind;
  std::unique_ptr<Link> link;
  // The two sides of the port: each held across its own transfers, so a
  // port waiting out a time-out keeps other calls of that side off.
  CRITICAL_SECTION write_lock;  // writes
  CRITICAL_SECTION read_lock;   // reads and device controls

 private:
  static DWORD Total(DWORD constant, DWORD multiplier, DWORD size) {
    // Computed in 64 bits because the product can exceed a DWORD. With constant 500, multiplier 2
    // and 1000 bytes the result is 2500 ms; anything above 24 hours is cut to that.
    ULONGLONG t = constant + static_cast<ULONGLONG>(multiplier) * size;
    return static_cast<DWORD>(std::min<ULONGLONG>(t, 24ull * 3600 * 1000));
  }

  std::unique_ptr<PortClaim> claim_;
  std::mutex settings_;
  // In field order: reads get 500 ms and writes 5000 ms whatever their size, as both multipliers
  // are 0. The first field, the read interval, is kept and reported back but takes no part in the
  // totals.
  COMMTIMEOUTS timeouts_ = {500, 0, 500, 0, 5000};
};

struct State {
  std::mutex lock;
  std::vector<Target> targets;
  std::deque<PortCall> calls;
};

// Created on first use and never destroyed, so a call made while the process shuts down still
// finds its lock and lists.
State& St() {
  static auto* s = new State;
  return *s;
}

constexpr size_t kMaxCalls = 100000;

void Record(PortCall call) {
  std::lock_guard<std::mutex> lock(St().lock);
  // At the limit the oldest call gives way, so a long run that nobody collects keeps its latest
  // 100000 calls.
  if (St().calls.size() >= kMaxCalls) St().calls.pop_front();
  St().calls.push_back(std::move(call));
}

// Records the call and hands its result over as the entry points do.
BOOL Finish(PortCall call, const Result& r, LPDWORD count) {
  // Shared exit of the entry points. The count is stored even on failure, and the last error is
  // set only then; a success leaves it as it was.
  call.end_tick = GetTickCount64();
  call.result = r.ok;
  call.count = r.count;
  call.error = r.ok ? 0 : r.error;
  if (count) *count = r.count;
  Record(std::move(call));
  if (!r.ok) SetLastError(r.error);
  return r.ok;
}

std::shared_ptr<Port> PortOf(HANDLE h) { return ze::FindHandleAs<Port>(h); }

// The start tick is taken before the port's lock is entered, so a recorded duration includes time
// spent waiting for another transfer.
PortCall NewCall(const char* entry, std::u16string port) {
  PortCall call;
  call.entry = entry;
  call.port = std::move(port);
  call.start_tick = GetTickCount64();
  return call;
}

// Checks the form only, not whether the file or host exists. In "tcp:host:9100" the last colon is
// at 8, past the prefix and with text behind it; "tcp::9100" has it at 4 and fails for want of a
// host.
bool ParseTarget(std::string_view spec) {
  if (spec == "null") return true;
  if (spec.substr(0, 5) == "file:") return spec.size() > 5;
  if (spec.substr(0, 4) != "tcp:") return false;
  size_t colon = spec.rfind(':');
  return colon > 4 && colon + 1 < spec.size();
}

std::unique_ptr<Link> MakeLink(const std::string& spec, DWORD& error) {
  if (spec == "null") return std::make_unique<NullLink>();
  if (spec.substr(0, 5) == "file:") {
    // There is no O_CREAT, so the file must exist. O_NONBLOCK is what lets FileLink keep
    // time-outs, and O_NOCTTY stops a terminal device from becoming the process's controlling
    // terminal.
    int fd = ::open(spec.c_str() + 5, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
      return nullptr;
    }
    return std::make_unique<FileLink>(fd);
  }
  size_t colon = spec.rfind(':');
  // Does not connect yet: opening a TCP port succeeds with the printer away, and the first
  // transfer reports ERROR_DEVICE_NOT_CONNECTED.
  return std::make_unique<TcpLink>(spec.substr(4, colon - 4), spec.substr(colon + 1));
}

BOOL WINAPI OpenPort(HANDLE, LPWSTR name, PHANDLE handle) {
  PortCall call = NewCall("OpenPort", name ? name : u"");
  if (!name || !handle) return Finish(call, Fail(ERROR_INVALID_PARAMETER), nullptr);
  std::string spec;
  {
    // The spec is copied out so that the lock is free before the claim and the open, which may
    // take a while. At most one target matches, since SetPortTarget replaces by name.
    std::lock_guard<std::mutex> lock(St().lock);
    for (auto& t : St().targets)
      if (ze::EqualsNoCase(t.port, name)) spec = t.spec;
  }
  if (spec.empty()) return Finish(call, Fail(ERROR_FILE_NOT_FOUND), nullptr);
  DWORD error = 0;
  // Claimed before the link is made, so a device held by another opener is not even opened. If the
  // link then fails, the claim is released on return.
  auto claim = PortClaim::Take(name, error);
  if (!claim) return Finish(call, Fail(error), nullptr);
  auto link = MakeLink(spec, error);
  if (!link) return Finish(call, Fail(error), nullptr);
  *handle = ze::AddHandle(std::make_shared<Port>(name, std::move(link), std::move(claim)));
  return Finish(call, {}, nullptr);
}

// Documents have no meaning for the link: this and EndDocPort only check the handle and record the
// call.
BOOL WINAPI StartDocPort(HANDLE handle, LPWSTR, DWORD, DWORD, LPBYTE) {
  auto port = PortOf(handle);
  PortCall call = NewCall("StartDocPort", port ? port->name : u"");
  return Finish(call, port ? Result{} : Fail(ERROR_INVALID_HANDLE), nullptr);
}

BOOL WINAPI EndDocPort(HANDLE handle) {
  auto port = PortOf(handle);
  PortCall call = NewCall("EndDocPort", port ? port->name : u"");
  return Finish(call, port ? Result{} : Fail(ERROR_INVALID_HANDLE), nullptr);
}

BOOL WINAPI WritePort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD written) {
  auto port = PortOf(handle);
  PortCall call = NewCall("WritePort", port ? port->name : u"");
  call.size = size;
  if (!port || !written || (size && !buffer)) return Finish(call, Fail(port ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), written);
  // An empty write succeeds without waiting for the lock or touching the link, whereas ReadPort
  // refuses a size of 0.
  if (size == 0) return Finish(call, {}, written);
  EnterCriticalSection(&port->write_lock);
  // The time-out is worked out after the lock is taken, so time spent waiting for another write
  // does not use it up.
  Result r = port->link->Write(buffer, size, port->WriteTimeout(size));
  LeaveCriticalSection(&port->write_lock);
  return Finish(call, r, written);
}

BOOL WINAPI ReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read) {
  auto port = PortOf(handle);
  PortCall call = NewCall("ReadPort", port ? port->name : u"");
  call.size = size;
  if (!port || !read || !buffer || size == 0) return Finish(call, Fail(port ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), read);
  EnterCriticalSection(&port->read_lock);
  Result r = port->link->Read(buffer, size, port->ReadTimeout(size));
  LeaveCriticalSection(&port->read_lock);
  return Finish(call, r, read);
}

BOOL WINAPI ClosePort(HANDLE handle) {
  auto port = PortOf(handle);
  PortCall call = NewCall("ClosePort", port ? port->name : u"");
  if (!port) return Finish(call, Fail(ERROR_INVALID_HANDLE), nullptr);
  ze::RemoveHandle(handle);
  return Finish(call, {}, nullptr);
}

BOOL WINAPI GetPrinterDataFromPort(HANDLE handle, DWORD code, LPWSTR value_name, LPWSTR in_buffer, DWORD in_size,
                                   LPWSTR out_buffer, DWORD out_size, LPDWORD returned) {
  auto port = PortOf(handle);
  PortCall call = NewCall("GetPrinterDataFromPort", port ? port->name : u"");
  call.code = code;
  call.size = out_size;
  auto* in = reinterpret_cast<const BYTE*>(in_buffer);
  auto* out = reinterpret_cast<BYTE*>(out_buffer);
  // Copied before the checks, so a refused control is recorded with its input as well. Both sizes
  // are in bytes although the buffers are typed as wide text.
  if (in && in_size) call.input.assign(in, in + in_size);
  if (!port || (in_size && !in) || (out_size && !out)) return Finish(call, Fail(port ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), returned);
  if (code == 0) return Finish(call, Fail(ERROR_NOT_SUPPORTED), returned);  // no values of its own
  if (!KindAnswers(port->kind, code)) return Finish(call, Fail(ERROR_INVALID_FUNCTION), returned);
  Result r;
  // The two time-out codes are answered from the port's settings without its read lock, so they do
  // not wait behind a long read.
  if (code == IOCTL_SERIAL_GET_TIMEOUTS) {
    if (out_size < sizeof(COMMTIMEOUTS)) {
      r = Fail(ERROR_INSUFFICIENT_BUFFER);
    } else {
      COMMTIMEOUTS t = port->Timeouts();
      std::memcpy(out, &t, sizeof t);
      r.count = sizeof t;
    }
  } else if (code == IOCTL_SERIAL_SET_TIMEOUTS) {
    if (in_size < sizeof(COMMTIMEOUTS)) {
      r = Fail(ERROR_INVALID_PARAMETER);
    } else {
      std::memcpy(&call.timeouts, in, sizeof(COMMTIMEOUTS));
      port->SetTimeouts(call.timeouts);
    }
  } else {
    EnterCriticalSection(&port->read_lock);
    // A control has no transfer size to multiply, so only the constant part of the read time-out
    // applies.
    r = port->link->Control(code, in, in_size, out, out_size, port->ReadTimeout(0));
    LeaveCriticalSection(&port->read_lock);
  }
  return Finish(call, r, returned);
}

BOOL WINAPI SetPortTimeOuts(HANDLE handle, LPCOMMTIMEOUTS timeouts, DWORD) {
  auto port = PortOf(handle);
  PortCall call = NewCall("SetPortTimeOuts", port ? port->name : u"");
  if (!port || !timeouts) return Finish(call, Fail(port ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), nullptr);
  port->SetTimeouts(*timeouts);
  call.timeouts = *timeouts;
  return Finish(call, {}, nullptr);
}

}  // namespace

bool SetPortTarget(std::u16string_view port, std::string_view target) {
  // Checked before the old entry is erased, so a malformed target leaves the mapping as it was. An
  // empty target is valid and removes the port.
  if (port.empty() || (!target.empty() && !ParseTarget(target))) return false;
  std::lock_guard<std::mutex> lock(St().lock);
  auto& t = St().targets;
  // Affects later opens only; a port already open keeps the link it was made with.
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Target& x) { return ze::EqualsNoCase(x.port, port); }), t.end());
  if (!target.empty()) t.push_back({std::u16string(port), std::string(target)});
  return true;
}

MONITOR2* PortMonitorTable() {
  static MONITOR2 table = [] {
    // Entries not set here stay null, pfnOpenPortEx and pfnShutdown among them, so a caller must
    // test those before use.
    MONITOR2 m{};
    m.cbSize = sizeof(MONITOR2);
    m.pfnOpenPort = OpenPort;
    m.pfnStartDocPort = StartDocPort;
    m.pfnWritePort = WritePort;
    m.pfnReadPort = ReadPort;
    m.pfnEndDocPort = EndDocPort;
    m.pfnClosePort = ClosePort;
    m.pfnGetPrinterDataFromPort = GetPrinterDataFromPort;
    m.pfnSetPortTimeOuts = SetPortTimeOuts;
    return m;
  }();
  return &table;
}

HANDLE PortMonitorHandle() {
  // Only the address matters, as a handle that is not null and stays the same; OpenPort ignores
  // the monitor handle it is given.
  static char anchor;
  return &anchor;
}

std::vector<PortCall> TakePortCalls() {
  // Copying and clearing happen under one lock, so a call recorded meanwhile is neither lost nor
  // returned twice.
  std::lock_guard<std::mutex> lock(St().lock);
  std::vector<PortCall> out(St().calls.begin(), St().calls.end());
  St().calls.clear();
  return out;
}

}  // namespace ze::spooler
