/*
 * Writes an awk answer script and a configuration into a directory, spawns snmpd on them and stops
 * it when the object dies. Set fills the answer file, which the script opens anew on each run, so
 * values can change while the daemon keeps running. Start picks a port, spawns the daemon and
 * polls it with real requests before it reports success. Address, Get and Walk use the port Start
 * chose, so they come after it. pid_ ties the methods together: 0 means there is no child to
 * signal or reap.
 */
#pragma once
// An SNMP agent for the tests: snmpd started as the user on 127.0.0.1 and a
// free high port, with a configuration of ours and a pass script that
// answers from a file the test rewrites at any time. snmpget and snmpwalk
// read the same agent as the oracle.

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/snmp_session.h"

namespace lmtest {

constexpr char kSnmpd[] = "/usr/sbin/snmpd";

// Runs a program (absolute path, no shell) and answers its standard output;
// the SNMP tools read no MIB files.
inline std::string RunProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // posix_spawn wants writable char pointers, so argv points into this copy, which has to outlive
  // the spawn.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  // Both ends close on exec, so the child keeps only the duplicate made as its descriptor 1. A
  // stray write end in the child's hands could delay end of file.
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = 0;
  std::string mibs = "MIBS=", path = "PATH=/usr/bin:/bin";
  std::vector<char*> env = {mibs.data(), path.data(), nullptr};
  int r = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up its write end before reading; otherwise the read loop would never see end
  // of file.
  close(out[1]);
  std::string text;
  if (r == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
    int status = 0;
    // Reaped only after the output is drained, since a child blocked on a full pipe would never
    // exit. The exit status is dropped: a failed tool shows up as empty or partial text.
    waitpid(pid, &status, 0);
  }
  close(out[0]);
  return text;
}

class SnmpAgent {
 public:
  static bool Available() { return access(kSnmpd, X_OK) == 0 && access("/usr/bin/snmpget", X_OK) == 0; }

  // Objects: OID (dotted, no leading dot) to string value.
  using Objects = std::map<std::string, std::string>;

  explicit SnmpAgent(const std::string& dir) : dir_(dir) {
    std::filesystem::create_directories(dir_ + "/persist");
    // The raw string ends right after awk's closing quote and a space, so the answers path
    // streamed behind it becomes awk's input file. cmp compares part by part as numbers: .1.10
    // sorts after .1.9, and a prefix sorts before its extensions. Get-next takes the first line
    // greater than the wanted OID, which is right only because Set writes the lines sorted.
    std::ofstream(dir_ + "/pass.sh") << R"(#!/bin/sh
# snmpd pass protocol: -g OID (get) or -n OID (get-next); answers from a
# file of lines "OID TYPE VALUE", sorted by OID.
exec /usr/bin/awk -v mode="$1" -v want="$2" '
function cmp(a, b,   x, y, n, m, i) {
  n = split(a, x, "."); m = split(b, y, ".")
  for (i = 1; i <= n && i <= m; i++) { if (x[i] + 0 < y[i] + 0) return -1; if (x[i] + 0 > y[i] + 0) return 1 }
  return n < m ? -1 : (n > m ? 1 : 0)
}
{ oid = $1; type = $2; value = $0; sub(/^[^ ]+ [^ ]+ ?/, "", value)
  if ((mode == "-g" && cmp(oid, want) == 0) || (mode == "-n" && cmp(oid, want) > 0)) { print oid; print type; print value; exit } }
' )" << dir_ << "/answers\n";
    chmod((dir_ + "/pass.sh").c_str(), 0700);
    // An empty answers file exists from the start, so the script has something to open before the
    // first Set.
    Set({});
  }
  ~SnmpAgent() { Stop(); }

  // Starts snmpd for the objects under each prefix; false with a reason.
  bool Start(const std::vector<std::string>& prefixes, std::string& why) {
    // The port is only known to have been free a moment ago. If snmpd can't take it or stays
    // silent, the next round tries a new port, up to five times. With an agent already running the
    // loop is skipped and the result is true.
    for (int attempt = 0; attempt < 5 && pid_ == 0; ++attempt) {
      port_ = FreeUdpPort();
      std::ofstream conf(dir_ + "/snmpd.conf");
      conf << "rocommunity public 127.0.0.1\n";
      for (const std::string& p : prefixes) conf << "pass ." << p << " " << dir_ << "/pass.sh\n";
      conf.close();
      // -f keeps snmpd in the foreground, so the spawned pid is the daemon's own and can be
      // signalled and reaped.
      std::vector<std::string> args = {kSnmpd, "-f", "-C", "-c", dir_ + "/snmpd.conf", "-Lf", dir_ + "/snmpd.log",
                                       "udp:127.0.0.1:" + std::to_string(port_)};
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      std::string persist = "SNMP_PERSISTENT_DIR=" + dir_ + "/persist", mibs = "MIBS=", path = "PATH=/usr/bin:/bin";
      std::vector<char*> env = {persist.data(), mibs.data(), path.data(), nullptr};
      pid_t pid = 0;
      // What snmpd says before its log is open goes to a file too.
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      posix_spawn_file_actions_addopen(&actions, 1, (dir_ + "/snmpd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
      int spawned = posix_spawn(&pid, kSnmpd, &actions, nullptr, argv.data(), env.data());
      posix_spawn_file_actions_destroy(&actions);
      if (spawned != 0) {
        why = "snmpd does not start";
        return false;
      }
      pid_ = pid;
      if (!WaitReady()) {
        // Does nothing when WaitReady has already reaped the child and cleared pid_.
        Stop();
        continue;
      }
    }
    if (pid_ == 0) why = "snmpd does not answer on its port";
    return pid_ != 0;
  }

  void Stop() {
    if (pid_ == 0) return;
    // A child stopped by Pause would leave SIGTERM pending and the waitpid below would hang, so it
    // is continued first.
    kill(pid_, SIGCONT);
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = 0;
  }
  // Needs a running agent: with pid 0, kill addresses the caller's own process group.
  void Pause() { kill(pid_, SIGSTOP); }
  void Resume() { kill(pid_, SIGCONT); }

  // Replaces every answer at once (the file is renamed into place).
  void Set(const Objects& objects) {
    // Sorting by numeric parts gives the order the script's get-next relies on; sorted as text, 10
    // would come before 9.
    std::vector<std::pair<std::vector<uint32_t>, std::string>> lines;
    for (const auto& [oid, value] : objects) {
      std::vector<uint32_t> parts;
      ze::net::ParseOid(oid, parts);
      lines.push_back({parts, "." + oid + " string " + value});
    }
    std::sort(lines.begin(), lines.end());
    std::ofstream out(dir_ + "/answers.new");
    for (auto& l : lines) out << l.second << "\n";
    out.close();
    // Both names lie in one directory, so the rename swaps the file in one step and a script run
    // reads either the old answers or the new ones. The stream is closed first so that the lines
    // are on file.
    std::filesystem::rename(dir_ + "/answers.new", dir_ + "/answers");
  }

  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }

  // The oracle: the value snmpget reads, and the values of a walk in order.
  std::string Get(const std::string& oid) const {
    std::string v = RunProgram({"/usr/bin/snmpget", "-v1", "-c", "public", "-Oqv", "-On", Address(), oid});
    return Unquote(v);
  }
  std::vector<std::string> Walk(const std::string& oid) const {
    std::string text = RunProgram({"/usr/bin/snmpwalk", "-v1", "-c", "public", "-Oqv", "-On", Address(), oid});
    std::vector<std::string> values;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      // Empty lines are skipped, but an empty quoted value still counts, as the quotes go only
      // afterwards.
      if (end > at) values.push_back(Unquote(text.substr(at, end - at)));
      at = end + 1;
    }
    return values;
  }

 private:
  static std::string Unquote(std::string v) {
    while (!v.empty() && (v.back() == '\n' || v.back() == '\r')) v.pop_back();
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  }

  static int FreeUdpPort() {
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose; getsockname then reads the choice back.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
  }

  // Polls the port with gets until the agent answers (10 s at most).
  bool WaitReady() {
    auto session = ze::net::SnmpSession::Open(Address(), "public", 100, 0);
    if (!session) return false;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::mutex m;
      std::condition_variable cv;
      bool done = false, answered = false;
      // The callback captures this round's locals by reference, so the round must not end before
      // it has run. It notifies while holding the lock, so the waiter can't destroy the condition
      // variable under it. A null reply means no answer, and the loop asks again.
      if (!session->Send(ze::net::kSnmpGet, {"1.3.6.1.2.1.1.3.0"}, [&](const ze::net::SnmpReply* r) {
            std::lock_guard<std::mutex> l(m);
            done = true;
            answered = r != nullptr;
            cv.notify_all();
          }))
        return false;
      std::unique_lock<std::mutex> l(m);
      cv.wait(l, [&] { return done; });
      if (answered) return true;
      int status = 0;
      // A daemon that has exited is reaped here and pid_ cleared, so Stop won't wait for it a
      // second time.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = 0;
        return false;
      }
    }
    return false;
  }

  std::string dir_;
  pid_t pid_ = 0;
  int port_ = 0;
};

}  // namespace lmtest
