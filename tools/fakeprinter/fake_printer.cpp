/*
 * Plays a printer on two loopback sockets: one speaks the port link protocol, the other takes text
 * commands that change how the printer behaves. Each connection gets its own thread. Job bytes
 * from the link are stored, counted and split into lines, and PJL queries among them queue replies
 * that later link reads collect. Script commands change the same state, so one mutex guards it,
 * and a condition variable wakes link requests waiting for a reply or for a stall or silence to
 * end. TakeJobBytes and the PJL helpers after it rely on their caller holding that mutex.
 */
#include "tools/fakeprinter/fake_printer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/spooler/port_link.h"
#include "platform/spooler/monitor.h"

namespace ze::fakeprinter {
namespace {

using ze::portlink::Answer;
using ze::portlink::Request;

// An array, not a pointer, because HandlePjlLine takes its length from sizeof, less the closing
// zero: 9 characters.
constexpr char kUel[] = "\x1b%-12345X";

// The zeroed address asks for port 0, so the system picks a free one and getsockname reads back
// which. On failure the result is -1 and the port is 0.
int Listen(int& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) ::close(fd);
    port = 0;
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

// Changes ASCII letters alone, whatever the locale, so that PJL commands match in either case.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

std::string Hex(const std::vector<BYTE>& b) {
  static const char kHex[] = "0123456789abcdef";
  std::string s;
  for (BYTE x : b) {
    s.push_back(kHex[x >> 4]);
    s.push_back(kHex[x & 15]);
  }
  return s;
}

// Low byte first: 0x0004 and 0x0001 become 04 00 01 00.
std::vector<BYTE> Le16Pair(uint16_t a, uint16_t b) {
  return {static_cast<BYTE>(a), static_cast<BYTE>(a >> 8), static_cast<BYTE>(b), static_cast<BYTE>(b >> 8)};
}

// Any other word returns false and leaves the caller's switch as it was.
bool OnOff(const std::string& word, bool& out) {
  if (word == "on" || word == "true") {
    out = true;
    return true;
  }
  if (word == "off" || word == "false") {
    out = false;
    return true;
  }
  return false;
}

}  // namespace

// A job file is emptied at the start; with no name the job is kept in memory. A listener that
// could not be opened gets no thread, and its port stays 0.
FakePrinter::FakePrinter(std::string job_file) : job_file_(std::move(job_file)) {
  if (!job_file_.empty()) job_out_ = std::fopen(job_file_.c_str(), "wb");
  link_listener_ = Listen(link_port_);
  script_listener_ = Listen(script_port_);
  if (link_listener_ >= 0) link_acceptor_ = std::thread([this] { AcceptLoop(link_listener_, false); });
  if (script_listener_ >= 0) script_acceptor_ = std::thread([this] { AcceptLoop(script_listener_, true); });
}

FakePrinter::~FakePrinter() {
  {
    // Setting the flag under the lock means a waiting request cannot miss it. Shutting the sockets
    // down ends the receives that the connection threads block in.
    std::lock_guard<std::mutex> g(lock_);
    stopping_ = true;
    for (int fd : open_fds_) ::shutdown(fd, SHUT_RDWR);
  }
  changed_.notify_all();
  for (int fd : {link_listener_, script_listener_}) {
    // Shutdown makes a blocked accept return. The descriptor is closed only after the joins, so
    // its number cannot be reused while a loop still accepts on it.
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
  }
  // Connections are added while the accept loops run: those end first.
  if (link_acceptor_.joinable()) link_acceptor_.join();
  if (script_acceptor_.joinable()) script_acceptor_.join();
  // Joined without the lock, because each connection thread needs it to take its descriptor off
  // the list before it ends.
  for (auto& t : connections_) t.join();
  for (int fd : {link_listener_, script_listener_})
    if (fd >= 0) ::close(fd);
  if (job_out_) std::fclose(job_out_);
}

void FakePrinter::AcceptLoop(int listener, bool script) {
  for (;;) {
    int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR) continue;
      return;
    }
    std::lock_guard<std::mutex> g(lock_);
    // A connection accepted after the destructor went through open_fds_ would never be shut down,
    // and its thread would hold up the join.
    if (stopping_) {
      ::close(fd);
      return;
    }
    open_fds_.push_back(fd);
    // Started under the lock that the thread takes at its end, so the descriptor is in the list
    // before the thread can remove it.
    connections_.emplace_back([this, fd, script] {
      if (script)
        ServeScript(fd);
      else
        ServeLink(fd);
      std::lock_guard<std::mutex> g2(lock_);
      // Off the list before it is closed, so the destructor cannot shut down an unrelated
      // descriptor that got the same number.
      open_fds_.erase(std::remove(open_fds_.begin(), open_fds_.end(), fd), open_fds_.end());
      ::close(fd);
    });
  }
}

void FakePrinter::ServeLink(int fd) {
  Request r;
  bool greeted = false;
  while (ze::portlink::ReceiveRequest(fd, r, 24 * 3600 * 1000)) {
    Answer a;
    bool drop = false;
    {
      std::unique_lock<std::mutex> g(lock_);
      // Waits at most the request's own wait_ms and gives up the lock meanwhile, so a script
      // command can change the state waited for.
      auto wait = [&](auto ready) {
        changed_.wait_for(g, std::chrono::milliseconds(r.wait_ms), [&] { return stopping_ || ready(); });
      };
      // The first request must be a hello; anything else ends the connection without an answer.
      if (!greeted && r.op != ze::portlink::kHello) return;
      switch (r.op) {
        case ze::portlink::kHello:
          if (refuse_) return;
          greeted = true;
          break;
        case ze::portlink::kOut: {
          if (refuse_) return;
          wait([&] { return !stall_ || refuse_; });
          // The limit counts all bytes since the start. With disconnect-at 1000 and 900 received,
          // a write of 300 takes 100, answers 100 with kOk, and then the connection drops.
          uint64_t room = disconnect_at_ - received_;
          size_t take = stall_ ? 0 : static_cast<size_t>(std::min<uint64_t>(room, r.payload.size()));
          TakeJobBytes(reinterpret_cast<const char*>(r.payload.data()), take);
          a.value = static_cast<uint32_t>(take);
          a.status = take < r.payload.size() && stall_ ? ze::portlink::kStall : ze::portlink::kOk;
          if (received_ >= disconnect_at_) {
            refuse_ = true;
            drop = true;
          }
          break;
        }
        case ze::portlink::kIn: {
          if (refuse_) return;  // a printer that went away answers nothing on either side
          // A wait that runs out with nothing pending still answers, with an empty payload.
          wait([&] { return !silent_ && (flood_ || !pending_.empty()); });
          if (silent_) {
            a.status = ze::portlink::kNoResponse;
            break;
          }
          // Flooding fills the whole request with x and leaves the pending replies for later.
          // Otherwise split caps each read: 25 pending bytes with split 10 leave as 10, 10 and 5.
          size_t n = flood_ ? r.a : std::min<size_t>(pending_.size(), r.a);
          if (split_ && !flood_) n = std::min(n, split_);
          if (flood_) {
            a.payload.assign(n, 'x');
          } else {
            a.payload.assign(pending_.begin(), pending_.begin() + static_cast<long>(n));
            pending_.erase(0, n);
          }
          break;
        }
        case ze::portlink::kControl: {
          if (refuse_) return;
          // Recorded before the silence check, so a request that gets no response is listed too.
          // Code 0x2a with payload 01 ff reads "CONTROL 2a 01ff".
          requests_.push_back("CONTROL " + [&] {
            char code[16];
            std::snprintf(code, sizeof code, "%x", r.a);
            return std::string(code);
          }() + (r.payload.empty() ? "" : " " + Hex(r.payload)));
          if (silent_) {
            wait([&] { return !silent_; });
            if (silent_) {
              a.status = ze::portlink::kNoResponse;
              break;
            }
          }
          switch (r.a) {
            case IOCTL_PAR_QUERY_DEVICE_ID: a.payload.assign(device_id_.begin(), device_id_.end()); break;
            case IOCTL_PAR_QUERY_INFORMATION: a.payload = {port_status_}; break;
            case IOCTL_IEEE1284_GET_MODE: a.payload = Le16Pair(read_mode_, write_mode_); break;
            case IOCTL_PAR_GET_DEFAULT_MODES: a.payload = Le16Pair(0x0004, 0x0001); break;
            case IOCTL_PAR_GET_DEVICE_CAPS: a.payload = {static_cast<BYTE>(caps_), static_cast<BYTE>(caps_ >> 8)}; break;
            case IOCTL_IEEE1284_NEGOTIATE:
              if (r.payload.size() < 4) {
                a.status = ze::portlink::kError;
                a.value = ERROR_INVALID_PARAMETER;
                break;
              }
              // Whatever pair is asked for is accepted and kept, so a later
              // IOCTL_IEEE1284_GET_MODE reads it back.
              read_mode_ = static_cast<uint16_t>(r.payload[0] | (r.payload[1] << 8));
              write_mode_ = static_cast<uint16_t>(r.payload[2] | (r.payload[3] << 8));
              a.payload = Le16Pair(read_mode_, write_mode_);
              break;
            case IOCTL_USBPRINT_SOFT_RESET: pending_.clear(); break;
            case IOCTL_USBPRINT_VENDOR_SET_COMMAND:
              if (r.payload.size() == 4 && r.payload[0] == 1) pending_.clear();
              break;
            default: a.status = ze::portlink::kError; a.value = ERROR_INVALID_FUNCTION;
          }
          // A longer answer is cut, not refused: with r.b at 10, a device id of 40 characters goes
          // out as its first 10.
          if (a.payload.size() > r.b) a.payload.resize(r.b);
          break;
        }
        default: return;
      }
    }
    // The answer goes out before a drop, so the host learns how many bytes were taken.
    if (!ze::portlink::SendAnswer(fd, a) || drop) return;
  }
}

void FakePrinter::ServeScript(int fd) {
  std::string buffer;
  char chunk[4096];
  for (;;) {
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return;
    buffer.append(chunk, static_cast<size_t>(n));
    size_t nl;
    // One receive may hold several commands or part of one; the unfinished rest stays in the
    // buffer for the next.
    while ((nl = buffer.find('\n')) != std::string::npos) {
      std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      bool quit = false;
      std::string answer = Execute(line, quit) + "\n";
      if (::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) return;
      // Only once the answer is out: the program ends at the quit and takes
      // its connections down with it.
      if (quit) SetQuit();
    }
  }
}

std::string FakePrinter::Command(const std::string& line) {
  bool quit = false;
  std::string answer = Execute(line, quit);
  // Execute has let go of the lock by now; SetQuit takes it again and would deadlock if called
  // from inside.
  if (quit) SetQuit();
  return answer;
}

void FakePrinter::SetQuit() {
  std::lock_guard<std::mutex> g(lock_);
  quit_ = true;
}

std::string FakePrinter::Execute(const std::string& line, bool& quit) {
  std::istringstream in(line);
  std::string verb, rest;
  in >> verb;
  // The rest of the line keeps its inner spaces, so "display Ready to print" stores all three
  // words.
  std::getline(in >> std::ws, rest);
  std::istringstream args(rest);
  std::lock_guard<std::mutex> g(lock_);
  bool flag = false;
  // Wakes the waiting link requests, which test their conditions again once Execute releases the
  // lock.
  auto done = [&] {
    changed_.notify_all();
    return std::string("OK");
  };
  if (verb == "deviceid") {
    device_id_ = rest;
    return done();
  }
  if (verb == "status") {
    uint32_t c = 0;
    if (!(args >> c)) return "ERR status needs a code";
    // "status 10 20 30 40" sets the code to 10, the second code to 20 and the details to 30 and
    // 40. "status 10" alone clears the second code and the details.
    code_ = c;
    code2_ = 0;
    details_.clear();
    if (args >> c) code2_ = c;
    while (args >> c) details_.push_back(c);
    StateChanged();
    return done();
  }
  if (verb == "online" && OnOff(rest, flag)) {
    online_ = flag;
    StateChanged();
    return done();
  }
  if (verb == "display") {
    display_ = rest;
    return done();
  }
  // Kept in the same order as the names below, since the index pairs them.
  bool* switches[] = {&silent_, &stall_, &noff_, &flood_};
  const char* names[] = {"silent", "stall", "noff", "flood"};
  for (size_t i = 0; i < 4; ++i) {
    if (verb == names[i]) {
      if (!OnOff(rest, *switches[i])) return "ERR on or off";
      return done();
    }
  }
  if (verb == "disconnect-at") {
    uint64_t n = 0;
    if (!(args >> n)) return "ERR a byte count";
    disconnect_at_ = n;
    return done();
  }
  if (verb == "reconnect") {
    refuse_ = false;
    // Without lifting the limit, the next write would reach it again and drop the connection.
    disconnect_at_ = UINT64_MAX;
    return done();
  }
  if (verb == "split") {
    if (!(args >> split_)) return "ERR a byte count";
    return done();
  }
  if (verb == "dcs") {
    dcs_ = rest;
    return done();
  }
  if (verb == "memory") {
    if (!(args >> memory_installed_ >> memory_available_)) return "ERR two numbers";
    return done();
  }
  if (verb == "modes") {
    // Read into locals first, so a line with a bad mask changes nothing.
    unsigned caps = 0, r = 0, w = 0;
    if (!(args >> std::hex >> caps >> r >> w)) return "ERR three hex masks";
    caps_ = static_cast<uint16_t>(caps);
    read_mode_ = static_cast<uint16_t>(r);
    write_mode_ = static_cast<uint16_t>(w);
    return done();
  }
  if (verb == "portstatus") {
    // A stream reading into a uint8_t would take one character instead of a number.
    unsigned b = 0;
    if (!(args >> std::hex >> b)) return "ERR a hex byte";
    port_status_ = static_cast<uint8_t>(b);
    return done();
  }
  if (verb == "received") return std::to_string(received_);
  if (verb == "requests") {
    std::string all;
    for (auto& r : requests_) all += (all.empty() ? "" : ";") + r;
    return all;
  }
  if (verb == "quit") {
    quit = true;
    return done();
  }
  return "ERR unknown command";
}

std::string FakePrinter::Received() const {
  std::lock_guard<std::mutex> g(lock_);
  if (job_file_.empty()) return memory_job_;
  // Reads the file through a stream of its own, which works because TakeJobBytes flushes each
  // write.
  std::ifstream f(job_file_, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::vector<std::string> FakePrinter::Requests() const {
  std::lock_guard<std::mutex> g(lock_);
  return requests_;
}

bool FakePrinter::QuitRequested() const {
  std::lock_guard<std::mutex> g(lock_);
  return quit_;
}

void FakePrinter::TakeJobBytes(const char* data, size_t n) {
  if (n == 0) return;
  if (job_file_.empty()) {
    memory_job_.append(data, n);
  } else if (job_out_) {
    // Flushed at once: the file is read while the printer still serves.
    std::fwrite(data, 1, n, job_out_);
    std::fflush(job_out_);
  }
  received_ += n;
  ScanPjl(data, n);
}

// A line may be spread over several writes: line_ keeps the beginning until its newline comes.
void FakePrinter::ScanPjl(const char* data, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (data[i] == '\n') {
      HandlePjlLine(std::move(line_));
      line_.clear();
    } else if (line_.size() < 512) {
      // Longer lines are job data: no command is that long.
      line_.push_back(data[i]);
    }
  }
}

void FakePrinter::HandlePjlLine(std::string line) {
  size_t uel;
  while ((uel = line.find(kUel)) != std::string::npos) line.erase(0, uel + sizeof kUel - 1);
  // The newline is already gone; a carriage return left before it would defeat the exact matches
  // below.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  std::string u = Upper(line);
  if (u.rfind("@PJL ", 0) != 0) return;
  if (u == "@PJL USTATUS DEVICE=ON" || u == "@PJL USTATUS DEVICE=OFF") {
    // ON ends in N and OFF in F, so the last letter decides.
    ustatus_device_ = u.back() == 'N';
  } else if (u == "@PJL USTATUS ZEPDEVICE=ON" || u == "@PJL USTATUS ZEPDEVICE=OFF") {
    ustatus_zep_ = u.back() == 'N';
  } else if (u == "@PJL INFO STATUS") {
    Queue(StatusBlock("@PJL INFO STATUS"));
  } else if (u == "@PJL INFO ZEPSTATUS") {
    Queue(StatusBlock("@PJL INFO ZEPSTATUS"));
  } else if (u == "@PJL DINQUIRE ZEPXFERADJUSTDCS") {
    Queue("@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n" + dcs_ + "\r\n");
  } else if (u == "@PJL INFO CONFIG") {
    Queue("@PJL INFO CONFIG\r\nIN TRAYS [1 ENUMERATED]\r\n\tINTRAY1 MP\r\nMEMORY=" + std::to_string(memory_installed_) +
          "\r\n");
  } else if (u == "@PJL INFO MEMORY") {
    Queue("@PJL INFO MEMORY\r\nTOTAL=" + std::to_string(memory_available_) + "\r\nLARGEST=" +
          std::to_string(memory_available_) + "\r\n");
  }
}

std::string FakePrinter::StatusBlock(const char* header) const {
  std::string b = std::string(header) + "\r\nCODE=" + std::to_string(code_) + "\r\nDISPLAY=\"" + display_ + "\"\r\n";
  // A second code of 0 counts as none and its line is left out.
  if (code2_) b += "CODE2=" + std::to_string(code2_) + "\r\n";
  b += std::string("ONLINE=") + (online_ ? "TRUE" : "FALSE") + "\r\n";
  for (uint32_t d : details_) b += std::to_string(d) + "\r\n";
  return b;
}

// Unasked reports go out only for the USTATUS kinds the host has turned on; with both on, one
// change queues two blocks.
void FakePrinter::StateChanged() {
  if (ustatus_device_) Queue(StatusBlock("@PJL USTATUS DEVICE"));
  if (ustatus_zep_) Queue(StatusBlock("@PJL USTATUS ZEPDEVICE"));
}

void FakePrinter::Queue(std::string reply) {
  // Replies made during silence are lost, not delayed: turning silence off does not bring them
  // back.
  if (silent_) return;
  // The form feed marks where a reply ends, since replies queue back to back and one read may
  // return several. The noff switch leaves it out.
  if (!noff_) reply.push_back('\f');
  pending_ += reply;
  changed_.notify_all();
}

}  // namespace ze::fakeprinter
