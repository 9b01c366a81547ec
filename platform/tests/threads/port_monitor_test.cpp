/*
 * Drives the port monitor's function table against a loopback TCP peer that plays the printer, and
 * once against a plain file. Each test gives a port name a target, opens the port, works it
 * through the table's entries and clears the target at the end. The peer's settings and tallies
 * are shared by the test's thread and the peer's connection threads, so they are touched under its
 * lock. Time-outs are checked on a TestClock, which makes the milliseconds exact.
 */
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/spooler/port_link.h"
#include "platform/spooler/port_monitor.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"
#include "platform/sync/sync.h"

using ze::spooler::PortMonitorTable;
using ze::spooler::SetPortTarget;

namespace {

// A printer end of the link: takes at most `budget` bytes, then stalls;
// answers reads from `reply`; answers control 0x16000C with "MFG:X;".
class LinkPeer {
 public:
  // The port field is left zero so the system picks a free one, and getsockname reads the choice
  // back. The socket is listening before the thread starts, so a client may connect as soon as the
  // constructor returns, even if accept has not been reached.
  LinkPeer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listener_, 4);
    socklen_t len = sizeof a;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters. Shutting the listener down wakes the blocked accept, and joining thread_
  // then ensures that no connection is added while open_ and connections_ are walked. Shutting the
  // open sockets down ends reads that would otherwise wait out their time limit. The lock is
  // released before the joins because ServeConnection takes it on its way out.
  ~LinkPeer() {
    stop_ = true;
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
    {
      std::lock_guard<std::mutex> g(lock);
      for (int fd : open_) ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& t : connections_) t.join();
  }
  std::string Target() const { return "tcp:127.0.0.1:" + std::to_string(port_); }

  std::mutex lock;
  std::string received;
  std::string reply;
  // Counts down over all write requests, on whichever connection they come; SIZE_MAX is in effect
  // no limit, and after a stall it stands at zero.
  size_t budget = SIZE_MAX;
  bool drop_after_next = false;  // close the connection after the next answer
  size_t largest_request = 0;    // payload bytes of the largest write request

 private:
  // Each connection on a thread of its own, as a port keeps one for writes
  // and one for reads.
  void Serve() {
    while (!stop_) {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      std::lock_guard<std::mutex> g(lock);
      // Listed before its thread starts, so that the thread finds the entry when it removes it;
      // the lock is needed because connections that end edit the same list.
      open_.push_back(fd);
      connections_.emplace_back([this, fd] { ServeConnection(fd); });
    }
  }

  void ServeConnection(int fd) {
    {
      ze::portlink::Request r;
      while (ze::portlink::ReceiveRequest(fd, r, 10000)) {
        ze::portlink::Answer a;
        bool drop;
        {
          std::lock_guard<std::mutex> g(lock);
          if (r.op == ze::portlink::kOut) {
            largest_request = std::max(largest_request, r.payload.size());
            // With a budget of 3 and a payload of 6 bytes, take is 3 and the answer is a stall
            // with value 3. A payload that just uses the budget up is still answered with kOk.
            size_t take = std::min(budget, r.payload.size());
            received.append(r.payload.begin(), r.payload.begin() + static_cast<long>(take));
            budget -= take;
            a.value = static_cast<uint32_t>(take);
            a.status = take < r.payload.size() ? ze::portlink::kStall : ze::portlink::kOk;
          } else if (r.op == ze::portlink::kIn) {
            // r.a is the most the reader wants. What does not fit stays in reply for the next
            // read, even one on a new connection, and an empty reply gives an empty payload.
            size_t n = std::min<size_t>(reply.size(), r.a);
            a.payload.assign(reply.begin(), reply.begin() + static_cast<long>(n));
            reply.erase(0, n);
          } else if (r.op == ze::portlink::kControl) {
            if (r.a == 0x16000C) {
              a.payload = {'M', 'F', 'G', ':', 'X', ';'};
            } else {
              a.status = ze::portlink::kError;
              a.value = ERROR_INVALID_FUNCTION;
            }
          }
          // The exchange comes first, so the flag is used up by the next request of any kind; a
          // hello uses it up without a drop. The tests here set it once the side they want to lose
          // is connected.
          drop = std::exchange(drop_after_next, false) && r.op != ze::portlink::kHello;
        }
        // The answer goes out before the connection closes, so the client sees that request
        // succeed and meets the loss on its next one.
        if (!ze::portlink::SendAnswer(fd, a) || drop) break;
      }
    }
    // Removal and close share one hold of the lock; otherwise the destructor could shut down a
    // descriptor number that was already closed and given to something else.
    std::lock_guard<std::mutex> g(lock);
    open_.erase(std::remove(open_.begin(), open_.end(), fd), open_.end());
    ::close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::vector<int> open_;
  std::vector<std::thread> connections_;
};

// Opens a port for the length of a scope. A failed open leaves ok FALSE and the destructor then
// closes nothing, so a refused second opener does not disturb the first.
struct OpenedPort {
  explicit OpenedPort(const char16_t* name) {
    std::u16string n(name);
    ok = PortMonitorTable()->pfnOpenPort(ze::spooler::PortMonitorHandle(), n.data(), &h);
  }
  ~OpenedPort() {
    if (ok) PortMonitorTable()->pfnClosePort(h);
  }
  BOOL Write(const std::string& s, DWORD& written) {
    return PortMonitorTable()->pfnWritePort(h, reinterpret_cast<LPBYTE>(const_cast<char*>(s.data())),
                                            static_cast<DWORD>(s.size()), &written);
  }
  // Both buffers pass through string-pointer parameters although they hold raw bytes; the sizes
  // are byte counts, as the 20 returned for a COMMTIMEOUTS (five DWORDs) below shows.
  BOOL Control(DWORD code, BYTE* out, DWORD out_size, DWORD& returned, const BYTE* in = nullptr, DWORD in_size = 0) {
    return PortMonitorTable()->pfnGetPrinterDataFromPort(h, code, nullptr, reinterpret_cast<LPWSTR>(const_cast<BYTE*>(in)),
                                                         in_size, reinterpret_cast<LPWSTR>(out), out_size, &returned);
  }
  HANDLE h = nullptr;
  BOOL ok = FALSE;
};

}  // namespace

TEST(PortMonitor, WritesReportWhatThePrinterTookAndStallsTimeOutOnTheClock) {
  ze::sync::TestClock clock(0);
  LinkPeer peer;
  ASSERT_TRUE(SetPortTarget(u"USB901", peer.Target()));
  OpenedPort port(u"usb901");  // names compare without case
  ASSERT_TRUE(port.ok);
  // Empties the log so that the open is not among the four calls counted below: two writes, the
  // time-out change and the last write.
  ze::spooler::TakePortCalls();
  DWORD written = 0;
  EXPECT_TRUE(port.Write("@PJL\r\n", written));
  EXPECT_EQ(written, 6u);
  {
    std::lock_guard<std::mutex> g(peer.lock);
    peer.budget = 3;
  }
  EXPECT_FALSE(port.Write("abcdef", written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(written, 3u);
  EXPECT_EQ(GetTickCount64(), 5000u);  // the default write time-out ran out
  // The last two fields rule writes. The two bytes of "gh" get 2000 + 2 * 10 = 2020 ms, which
  // takes the clock from 5000 to 7020.
  COMMTIMEOUTS t = {500, 0, 500, 10, 2000};
  EXPECT_TRUE(PortMonitorTable()->pfnSetPortTimeOuts(port.h, &t, 0));
  EXPECT_FALSE(port.Write("gh", written));
  EXPECT_EQ(GetTickCount64(), 7020u);  // 2000 + 10 per byte
  {
    std::lock_guard<std::mutex> g(peer.lock);
    EXPECT_EQ(peer.received, "@PJL\r\nabc");
  }
  auto calls = ze::spooler::TakePortCalls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[1].entry, "WritePort");
  EXPECT_EQ(calls[1].size, 6u);
  EXPECT_EQ(calls[1].count, 3u);
  EXPECT_EQ(calls[2].entry, "SetPortTimeOuts");
  EXPECT_EQ(calls[2].timeouts.WriteTotalTimeoutConstant, 2000u);
  SetPortTarget(u"USB901", "");
}

TEST(PortMonitor, ReadsTimeOutEmptyAndALostLinkIsMadeAgain) {
  ze::sync::TestClock clock(0);
  LinkPeer peer;
  ASSERT_TRUE(SetPortTarget(u"USB902", peer.Target()));
  OpenedPort port(u"USB902");
  ASSERT_TRUE(port.ok);
  BYTE buffer[16];
  DWORD read = 99;
  EXPECT_TRUE(PortMonitorTable()->pfnReadPort(port.h, buffer, sizeof buffer, &read));
  EXPECT_EQ(read, 0u);
  EXPECT_EQ(GetTickCount64(), 500u);
  {
    std::lock_guard<std::mutex> g(peer.lock);
    peer.reply = "@PJL INFO STATUS\r\n\f";
    peer.drop_after_next = true;
  }
  EXPECT_TRUE(PortMonitorTable()->pfnReadPort(port.h, buffer, 5, &read));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "@PJL ");
  EXPECT_EQ(GetTickCount64(), 500u);  // data came: no waiting
  // The printer dropped the read side after that answer: the next read
  // finds it gone, the one after connects again; the write side never
  // noticed.
  DWORD written = 0;
  EXPECT_TRUE(port.Write("x", written));
  EXPECT_FALSE(PortMonitorTable()->pfnReadPort(port.h, buffer, 5, &read));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  // Of the 19 reply bytes the first read took 5; the other 14 wait in the peer, not in the lost
  // connection, and fit the 16-byte buffer.
  EXPECT_TRUE(PortMonitorTable()->pfnReadPort(port.h, buffer, sizeof buffer, &read));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), read), "INFO STATUS\r\n\f");
  {
    std::lock_guard<std::mutex> g(peer.lock);
    peer.drop_after_next = true;
  }
  // This write gets its answer before the drop. The next one finds the link gone and its byte
  // never reaches the peer, which is why received ends as "xyz" with a single z.
  EXPECT_TRUE(port.Write("y", written));
  EXPECT_FALSE(port.Write("z", written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DEVICE_NOT_CONNECTED));
  EXPECT_TRUE(port.Write("z", written));
  // Declared after peer and port, so it is released before ~LinkPeer asks for the same lock.
  std::lock_guard<std::mutex> g(peer.lock);
  EXPECT_EQ(peer.received, "xyz");
  SetPortTarget(u"USB902", "");
}

TEST(PortMonitor, AWriteOfAnySizeArrivesWholeInLinkSizedRequests) {
  LinkPeer peer;
  ASSERT_TRUE(SetPortTarget(u"USB905", peer.Target()));
  OpenedPort port(u"USB905");
  ASSERT_TRUE(port.ok);
  std::string expected;
  for (size_t size : {size_t{1} << 20, (size_t{1} << 20) + 1, size_t{8} << 20}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
    DWORD written = 0;
    EXPECT_TRUE(port.Write(data, written));
    EXPECT_EQ(written, size);
    expected += data;
  }
  {
    std::lock_guard<std::mutex> g(peer.lock);
    EXPECT_TRUE(peer.received == expected) << peer.received.size() << " bytes of " << expected.size();
    // Equality says two things: no request was over the limit, and at least one filled it.
    EXPECT_EQ(peer.largest_request, size_t{ze::portlink::kMaxPayload});
    // A printer that stops taking bytes part-way: the call says how many
    // it kept, across the requests that went before.
    peer.received.clear();
    peer.budget = (3u << 20) + 5;
  }
  ze::sync::TestClock clock(0);
  std::string big(5u << 20, 'b');
  DWORD written = 0;
  EXPECT_FALSE(port.Write(big, written));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
  EXPECT_EQ(written, (3u << 20) + 5);
  EXPECT_EQ(GetTickCount64(), 5000u) << "one time-out for the whole write";
  std::lock_guard<std::mutex> g(peer.lock);
  EXPECT_EQ(peer.received.size(), (3u << 20) + 5);
  SetPortTarget(u"USB905", "");
}

TEST(PortMonitor, AReadWaitingOutItsTimeOutHoldsUpNoWrite) {
  ze::sync::TestClock clock(0);
  LinkPeer peer;
  ASSERT_TRUE(SetPortTarget(u"USB906", peer.Target()));
  OpenedPort port(u"USB906");
  ASSERT_TRUE(port.ok);
  DWORD written = 0;
  ASSERT_TRUE(port.Write("hello", written));  // both sides connected before the clock matters
  HANDLE reader = CreateThread(
      nullptr, 0,
      [](LPVOID h) -> DWORD {
        BYTE buffer[16];
        DWORD read = 0;
        PortMonitorTable()->pfnReadPort(static_cast<HANDLE>(h), buffer, sizeof buffer, &read);
        return read;
      },
      port.h, 0, nullptr);
  ASSERT_NE(reader, nullptr);
  Sleep(100);  // the read waits for its 500 ms now
  ULONGLONG before = GetTickCount64();
  EXPECT_TRUE(port.Write("during the read", written));
  EXPECT_EQ(GetTickCount64(), before) << "the write did not wait for the read side";
  // The reader still uses the port's handle, so it must end before the port goes out of scope.
  EXPECT_EQ(WaitForSingleObject(reader, INFINITE), WAIT_OBJECT_0);
  // The read started at 0 and ran out at 500; the sleep fell within that wait and added nothing to
  // it.
  EXPECT_EQ(GetTickCount64(), 500u);
  CloseHandle(reader);
  std::lock_guard<std::mutex> g(peer.lock);
  EXPECT_EQ(peer.received, "helloduring the read");
  SetPortTarget(u"USB906", "");
}

TEST(PortMonitor, APortHasOneOpenerAtATime) {
  LinkPeer peer;
  ASSERT_TRUE(SetPortTarget(u"USB907", peer.Target()));
  {
    OpenedPort first(u"USB907");
    ASSERT_TRUE(first.ok);
    OpenedPort second(u"usb907");
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  }
  OpenedPort again(u"USB907");
  EXPECT_TRUE(again.ok);
  SetPortTarget(u"USB907", "");
}

TEST(PortMonitor, EachKindAnswersItsOwnDeviceControls) {
  LinkPeer peer;
  struct Case {
    const char16_t* port;
    DWORD code;
    BOOL ok;
    DWORD error;
  } cases[] = {
      {u"USB903", IOCTL_PAR_QUERY_DEVICE_ID, TRUE, 0},
      {u"LPT9:", IOCTL_PAR_QUERY_DEVICE_ID, TRUE, 0},
      {u"ZR1USB903", IOCTL_PAR_QUERY_DEVICE_ID, TRUE, 0},
      {u"IP_10.0.0.9", IOCTL_PAR_QUERY_DEVICE_ID, FALSE, ERROR_INVALID_FUNCTION},
      {u"USB903", IOCTL_IEEE1284_GET_MODE, FALSE, ERROR_INVALID_FUNCTION},
      {u"LPT9:", IOCTL_USBPRINT_SOFT_RESET, FALSE, ERROR_INVALID_FUNCTION},
      {u"USB903", IOCTL_SERIAL_GET_TIMEOUTS, FALSE, ERROR_INVALID_FUNCTION},
      {u"LPT9:", IOCTL_IEEE1284_GET_MODE, FALSE, ERROR_INVALID_FUNCTION},  // the printer's own answer
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ze::Utf16ToUtf8(c.port) + " " + std::to_string(c.code));
    ASSERT_TRUE(SetPortTarget(c.port, peer.Target()));
    // Closed at the end of each turn, so names that come up again in the table do not find
    // themselves busy.
    OpenedPort port(c.port);
    ASSERT_TRUE(port.ok);
    BYTE out[64];
    DWORD returned = 0;
    EXPECT_EQ(port.Control(c.code, out, sizeof out, returned), c.ok);
    if (c.ok) {
      EXPECT_EQ(std::string(reinterpret_cast<char*>(out), returned), "MFG:X;");
    } else {
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(c.error));
    }
    SetPortTarget(c.port, "");
  }
  // A parallel port keeps its serial time-outs itself.
  ASSERT_TRUE(SetPortTarget(u"LPT9:", peer.Target()));
  OpenedPort lpt(u"LPT9:");
  COMMTIMEOUTS t = {200, 1, 250, 2, 3000};
  DWORD returned = 0;
  EXPECT_TRUE(lpt.Control(IOCTL_SERIAL_SET_TIMEOUTS, nullptr, 0, returned, reinterpret_cast<BYTE*>(&t), sizeof t));
  COMMTIMEOUTS back{};
  EXPECT_TRUE(lpt.Control(IOCTL_SERIAL_GET_TIMEOUTS, reinterpret_cast<BYTE*>(&back), sizeof back, returned));
  EXPECT_EQ(returned, 20u);
  EXPECT_EQ(std::memcmp(&back, &t, sizeof t), 0);
  SetPortTarget(u"LPT9:", "");
}

TEST(PortMonitor, TargetsAndOpenFailures) {
  // A refused target is not stored: the open below still finds none.
  EXPECT_FALSE(SetPortTarget(u"USB904", "tcp:nohostport"));
  EXPECT_FALSE(SetPortTarget(u"USB904", "lpd:x"));
  HANDLE h = nullptr;
  std::u16string name = u"USB904";
  EXPECT_FALSE(PortMonitorTable()->pfnOpenPort(nullptr, name.data(), &h));  // no target
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  // The path is not checked until the port is opened, so setting it succeeds and the open fails.
  ASSERT_TRUE(SetPortTarget(u"USB904", "file:/nonexistent/lp0"));
  EXPECT_FALSE(PortMonitorTable()->pfnOpenPort(nullptr, name.data(), &h));
  // A plain file takes the bytes; reads find nothing; it has no device ID.
  std::string path = "/tmp/ze_port_file_" + std::to_string(::getpid());
  { std::ofstream(path, std::ios::trunc); }
  ASSERT_TRUE(SetPortTarget(u"USB904", "file:" + path));
  {
    OpenedPort port(u"USB904");
    ASSERT_TRUE(port.ok);
    DWORD written = 0, returned = 0;
    EXPECT_TRUE(port.Write("job bytes", written));
    EXPECT_EQ(written, 9u);
    BYTE out[8];
    EXPECT_FALSE(port.Control(IOCTL_PAR_QUERY_DEVICE_ID, out, sizeof out, returned));
  }
  std::ifstream f(path);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "job bytes");
  ::unlink(path.c_str());
  SetPortTarget(u"USB904", "");
}
