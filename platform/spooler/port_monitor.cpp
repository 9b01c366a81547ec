#include "platform/spooler/port_monitor.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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
#include "platform/spooler/port_link.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"
#include "platform/sync/sync.h"

namespace ze::spooler {
namespace {

enum class Kind { kParallel, kUsb, kOther };

// A round trip on the link may take the printer's wait and this much more
// before the link counts as lost.
constexpr int kLinkGuardMs = 30000;
// The printer-class device ID request of a USB or parallel printer device.
constexpr unsigned long DeviceIdIoctl(unsigned len) { return _IOC(_IOC_READ, 'P', 1, len); }

Kind KindOf(std::u16string_view name) {
  auto starts = [&](std::u16string_view p) {
    return name.size() >= p.size() && ze::EqualsNoCase(name.substr(0, p.size()), p);
  };
  if (starts(u"LPT")) return Kind::kParallel;
  if (starts(u"USB") || starts(u"ZR1USB")) return Kind::kUsb;
  return Kind::kOther;
}

bool KindAnswers(Kind kind, DWORD code) {
  switch (kind) {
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
void RunOutWait(DWORD timeout_ms) {
  if (ze::sync::TestClockInstalled()) Sleep(timeout_ms);
}

struct Result {
  BOOL ok = TRUE;
  DWORD error = 0;
  DWORD count = 0;
};

Result Fail(DWORD error, DWORD count = 0) { return {FALSE, error, count}; }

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
  Result Read(BYTE*, DWORD, DWORD) override { return {}; }
  Result Control(DWORD, const BYTE*, DWORD, BYTE*, DWORD, DWORD) override { return Fail(ERROR_NOT_SUPPORTED); }

 private:
  uint64_t sum_ = 0;
};

class TcpLink final : public Link {
 public:
  TcpLink(std::string host, std::string port) : host_(std::move(host)), port_(std::move(port)) {}
  ~TcpLink() override { Drop(); }

  Result Write(const BYTE* data, DWORD size, DWORD timeout_ms) override {
    ze::portlink::Request r;
    r.op = ze::portlink::kOut;
    r.wait_ms = LinkWait(timeout_ms);
    r.payload.assign(data, data + size);
    ze::portlink::Answer a;
    if (!Transact(r, a)) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    DWORD taken = std::min<DWORD>(a.value, size);
    if (a.status == ze::portlink::kOk) return {TRUE, 0, taken};
    if (a.status == ze::portlink::kStall) RunOutWait(timeout_ms);
    return Fail(a.status == ze::portlink::kStall ? ERROR_TIMEOUT : ERROR_IO_DEVICE, taken);
  }

  Result Read(BYTE* data, DWORD size, DWORD timeout_ms) override {
    ze::portlink::Request r;
    r.op = ze::portlink::kIn;
    r.wait_ms = LinkWait(timeout_ms);
    r.a = size;
    ze::portlink::Answer a;
    if (!Transact(r, a)) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (a.status != ze::portlink::kOk) {
      RunOutWait(timeout_ms);
      return Fail(ERROR_DEVICE_NOT_CONNECTED);
    }
    DWORD n = static_cast<DWORD>(std::min<size_t>(a.payload.size(), size));
    if (n) std::memcpy(data, a.payload.data(), n);
    if (n == 0) RunOutWait(timeout_ms);
    return {TRUE, 0, n};
  }

  Result Control(DWORD code, const BYTE* in, DWORD in_size, BYTE* out, DWORD out_size, DWORD timeout_ms) override {
    ze::portlink::Request r;
    r.op = ze::portlink::kControl;
    r.wait_ms = LinkWait(timeout_ms);
    r.a = code;
    r.b = out_size;
    if (in && in_size) r.payload.assign(in, in + in_size);
    ze::portlink::Answer a;
    if (!Transact(r, a)) return Fail(ERROR_DEVICE_NOT_CONNECTED);
    if (a.status == ze::portlink::kNoResponse) {
      RunOutWait(timeout_ms);
      return Fail(ERROR_DEVICE_NOT_CONNECTED);
    }
    if (a.status != ze::portlink::kOk) return Fail(a.value ? a.value : ERROR_GEN_FAILURE);
    if (a.payload.size() > out_size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    if (!a.payload.empty()) std::memcpy(out, a.payload.data(), a.payload.size());
    return {TRUE, 0, static_cast<DWORD>(a.payload.size())};
  }

 private:
  bool Connect() {
    struct addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    struct addrinfo* found = nullptr;
    if (::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &found) != 0) return false;
    for (auto* ai = found; ai && fd_ < 0; ai = ai->ai_next) {
      int fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_CLOEXEC, ai->ai_protocol);
      if (fd < 0) continue;
      if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        fd_ = fd;
      } else {
        ::close(fd);
      }
    }
    ::freeaddrinfo(found);
    if (fd_ < 0) return false;
    ze::portlink::Request hello;
    hello.op = ze::portlink::kHello;
    ze::portlink::Answer a;
    if (!ze::portlink::SendRequest(fd_, hello) || !ze::portlink::ReceiveAnswer(fd_, a, kLinkGuardMs) ||
        a.status != ze::portlink::kOk) {
      Drop();
      return false;
    }
    return true;
  }

  bool Transact(const ze::portlink::Request& r, ze::portlink::Answer& a) {
    if (fd_ < 0 && !Connect()) return false;
    int guard = static_cast<int>(std::min<DWORD>(r.wait_ms, 24u * 3600 * 1000)) + kLinkGuardMs;
    if (ze::portlink::SendRequest(fd_, r) && ze::portlink::ReceiveAnswer(fd_, a, guard)) return true;
    Drop();
    return false;
  }

  void Drop() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  std::string host_, port_;
  int fd_ = -1;
};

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
      if (!WaitFor(POLLIN, timeout_ms, start)) return {};
    }
  }

  Result Control(DWORD code, const BYTE*, DWORD, BYTE* out, DWORD out_size, DWORD) override {
    if (code != IOCTL_PAR_QUERY_DEVICE_ID) return Fail(ERROR_NOT_SUPPORTED);
    struct stat st;
    if (::fstat(fd_, &st) != 0 || !S_ISCHR(st.st_mode)) return Fail(ERROR_NOT_SUPPORTED);
    // The device answers the 1284 ID behind its two-byte big-endian length.
    BYTE id[1026] = {};
    if (::ioctl(fd_, DeviceIdIoctl(sizeof id), id) < 0) return Fail(ERROR_NOT_SUPPORTED);
    size_t length = std::min<size_t>((static_cast<size_t>(id[0]) << 8) | id[1], sizeof id);
    length = length >= 2 ? length - 2 : 0;
    if (length > out_size) return Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(out, id + 2, length);
    return {TRUE, 0, static_cast<DWORD>(length)};
  }

 private:
  // Waits for the descriptor until the time-out since `start` has passed.
  bool WaitFor(short events, DWORD timeout_ms, ULONGLONG start) {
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
    return ::poll(&p, 1, static_cast<int>(std::min<ULONGLONG>(timeout_ms - spent, 24u * 3600 * 1000))) > 0;
  }

  int fd_;
};

struct Target {
  std::u16string port;
  std::string spec;
};

class Port final : public ze::KernelObject {
 public:
  Port(std::u16string name, std::unique_ptr<Link> link) : name(std::move(name)), kind(KindOf(this->name)), link(std::move(link)) {
    InitializeCriticalSection(&lock);
  }
  ~Port() override { DeleteCriticalSection(&lock); }

  DWORD ReadTimeout(DWORD size) const {
    return Total(timeouts.ReadTotalTimeoutConstant, timeouts.ReadTotalTimeoutMultiplier, size);
  }
  DWORD WriteTimeout(DWORD size) const {
    return Total(timeouts.WriteTotalTimeoutConstant, timeouts.WriteTotalTimeoutMultiplier, size);
  }

  std::u16string name;
  Kind kind;
  std::unique_ptr<Link> link;
  COMMTIMEOUTS timeouts = {500, 0, 500, 0, 5000};
  // Held across a transfer, so a port waiting out its time-out keeps others off.
  CRITICAL_SECTION lock;

 private:
  static DWORD Total(DWORD constant, DWORD multiplier, DWORD size) {
    ULONGLONG t = constant + static_cast<ULONGLONG>(multiplier) * size;
    return static_cast<DWORD>(std::min<ULONGLONG>(t, 24ull * 3600 * 1000));
  }
};

struct State {
  std::mutex lock;
  std::vector<Target> targets;
  std::deque<PortCall> calls;
};

State& St() {
  static auto* s = new State;
  return *s;
}

constexpr size_t kMaxCalls = 100000;

void Record(PortCall call) {
  std::lock_guard<std::mutex> lock(St().lock);
  if (St().calls.size() >= kMaxCalls) St().calls.pop_front();
  St().calls.push_back(std::move(call));
}

// Records the call and hands its result over as the entry points do.
BOOL Finish(PortCall call, const Result& r, LPDWORD count) {
  call.result = r.ok;
  call.count = r.count;
  call.error = r.ok ? 0 : r.error;
  if (count) *count = r.count;
  Record(std::move(call));
  if (!r.ok) SetLastError(r.error);
  return r.ok;
}

std::shared_ptr<Port> PortOf(HANDLE h) { return ze::FindHandleAs<Port>(h); }

PortCall NewCall(const char* entry, std::u16string port) {
  PortCall call;
  call.entry = entry;
  call.port = std::move(port);
  return call;
}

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
    int fd = ::open(spec.c_str() + 5, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
      error = errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
      return nullptr;
    }
    return std::make_unique<FileLink>(fd);
  }
  size_t colon = spec.rfind(':');
  return std::make_unique<TcpLink>(spec.substr(4, colon - 4), spec.substr(colon + 1));
}

BOOL WINAPI OpenPort(HANDLE, LPWSTR name, PHANDLE handle) {
  PortCall call = NewCall("OpenPort", name ? name : u"");
  if (!name || !handle) return Finish(call, Fail(ERROR_INVALID_PARAMETER), nullptr);
  std::string spec;
  {
    std::lock_guard<std::mutex> lock(St().lock);
    for (auto& t : St().targets)
      if (ze::EqualsNoCase(t.port, name)) spec = t.spec;
  }
  if (spec.empty()) return Finish(call, Fail(ERROR_FILE_NOT_FOUND), nullptr);
  DWORD error = 0;
  auto link = MakeLink(spec, error);
  if (!link) return Finish(call, Fail(error), nullptr);
  *handle = ze::AddHandle(std::make_shared<Port>(name, std::move(link)));
  return Finish(call, {}, nullptr);
}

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
  if (size == 0) return Finish(call, {}, written);
  EnterCriticalSection(&port->lock);
  Result r = port->link->Write(buffer, size, port->WriteTimeout(size));
  LeaveCriticalSection(&port->lock);
  return Finish(call, r, written);
}

BOOL WINAPI ReadPort(HANDLE handle, LPBYTE buffer, DWORD size, LPDWORD read) {
  auto port = PortOf(handle);
  PortCall call = NewCall("ReadPort", port ? port->name : u"");
  call.size = size;
  if (!port || !read || !buffer || size == 0) return Finish(call, Fail(port ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), read);
  EnterCriticalSection(&port->lock);
  Result r = port->link->Read(buffer, size, port->ReadTimeout(size));
  LeaveCriticalSection(&port->lock);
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
  if (in && in_size) call.input.assign(in, in + in_size);
  if (!port || (in_size && !in) || (out_size && !out)) return Finish(call, Fail(port ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), returned);
  if (code == 0) return Finish(call, Fail(ERROR_NOT_SUPPORTED), returned);  // no values of its own
  if (!KindAnswers(port->kind, code)) return Finish(call, Fail(ERROR_INVALID_FUNCTION), returned);
  EnterCriticalSection(&port->lock);
  Result r;
  if (code == IOCTL_SERIAL_GET_TIMEOUTS) {
    if (out_size < sizeof(COMMTIMEOUTS)) {
      r = Fail(ERROR_INSUFFICIENT_BUFFER);
    } else {
      std::memcpy(out, &port->timeouts, sizeof(COMMTIMEOUTS));
      r.count = sizeof(COMMTIMEOUTS);
    }
  } else if (code == IOCTL_SERIAL_SET_TIMEOUTS) {
    if (in_size < sizeof(COMMTIMEOUTS)) {
      r = Fail(ERROR_INVALID_PARAMETER);
    } else {
      std::memcpy(&port->timeouts, in, sizeof(COMMTIMEOUTS));
      call.timeouts = port->timeouts;
    }
  } else {
    r = port->link->Control(code, in, in_size, out, out_size, port->ReadTimeout(0));
  }
  LeaveCriticalSection(&port->lock);
  return Finish(call, r, returned);
}

BOOL WINAPI SetPortTimeOuts(HANDLE handle, LPCOMMTIMEOUTS timeouts, DWORD) {
  auto port = PortOf(handle);
  PortCall call = NewCall("SetPortTimeOuts", port ? port->name : u"");
  if (!port || !timeouts) return Finish(call, Fail(port ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE), nullptr);
  EnterCriticalSection(&port->lock);
  port->timeouts = *timeouts;
  LeaveCriticalSection(&port->lock);
  call.timeouts = *timeouts;
  return Finish(call, {}, nullptr);
}

}  // namespace

bool SetPortTarget(std::u16string_view port, std::string_view target) {
  if (port.empty() || (!target.empty() && !ParseTarget(target))) return false;
  std::lock_guard<std::mutex> lock(St().lock);
  auto& t = St().targets;
  t.erase(std::remove_if(t.begin(), t.end(), [&](const Target& x) { return ze::EqualsNoCase(x.port, port); }), t.end());
  if (!target.empty()) t.push_back({std::u16string(port), std::string(target)});
  return true;
}

MONITOR2* PortMonitorTable() {
  static MONITOR2 table = [] {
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
  static char anchor;
  return &anchor;
}

std::vector<PortCall> TakePortCalls() {
  std::lock_guard<std::mutex> lock(St().lock);
  std::vector<PortCall> out(St().calls.begin(), St().calls.end());
  St().calls.clear();
  return out;
}

}  // namespace ze::spooler
