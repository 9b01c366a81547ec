// A 200 MB job through each language monitor (loaded by name) over the port
// stand-in's link to the fake printer, a separate process on loopback,
// against a plain copy of the same bytes through the same link in the same
// 4 KiB blocks (lmhost's and the spooler's): ZRDMN075 and ZRXMN075 with the
// status poll on (StatusRequest 1, a read of the printer every 1.1 s that
// waits out its 500 ms time-out), zelmon64 with a PJL header. Five runs,
// the four kinds interleaved in each; prints the median wall time and this
// process's CPU time of each kind and their ratios to the plain copy.
// Then once more through ZRDMN075 while a second port of the same monitor
// talks to a printer that has fallen silent (its status thread in its
// no-answer cycles under the monitor lock), and 16 MB while the printer
// hands its replies out a byte at a time without their form feed.

#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/registry/monitor_registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/port_monitor.h"
#include "platform/sync/sync.h"

extern char** environ;

namespace {

constexpr size_t kJobBytes = 200u * 1000 * 1000;
constexpr DWORD kBlock = 4096;
constexpr int kRuns = 5;
using Clock = std::chrono::steady_clock;

double CpuSeconds() {
  struct rusage u {};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The fake printer as its own process; its job bytes go to /dev/null.
class Printer {
 public:
  explicit Printer(const std::string& program) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {program, "--job", "/dev/null"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    bool spawned = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (!spawned) {
      close(out[0]);
      pid_ = 0;
      return;
    }
    std::string text;
    char c;
    while (std::count(text.begin(), text.end(), '\n') < 2 && read(out[0], &c, 1) == 1) text.push_back(c);
    close(out[0]);
    if (std::sscanf(text.c_str(), "link %d\nscript %d", &link_, &script_) != 2) link_ = 0;
  }
  ~Printer() {
    if (pid_) {
      Command("quit");
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return pid_ && link_; }
  std::string Target() const { return "tcp:127.0.0.1:" + std::to_string(link_); }
  std::string Command(const std::string& line) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(script_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
      std::string l = line + "\n";
      send(fd, l.data(), l.size(), 0);
      char c;
      while (recv(fd, &c, 1, 0) == 1 && c != '\n') answer.push_back(c);
    }
    close(fd);
    return answer;
  }
  unsigned long long Received() { return std::strtoull(Command("received").c_str(), nullptr, 10); }

 private:
  pid_t pid_ = 0;
  int link_ = 0, script_ = 0;
};

struct Monitor {
  LPMONITOR2 table = nullptr;
  HANDLE handle = nullptr;
  MONITORINIT init{};
};

bool LoadMonitor(const char16_t* name, Monitor& m) {
  HMODULE module = LoadLibraryW(name);
  auto initialize =
      module ? reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(module, "InitializePrintMonitor2")) : nullptr;
  if (!initialize) return false;
  m.init = {sizeof(MONITORINIT), reinterpret_cast<HANDLE>(0x5100), nullptr, ze::registry::MonitorRegistry(), TRUE,
            nullptr};
  m.table = initialize(&m.init, &m.handle);
  return m.table != nullptr;
}

// Writes `job` in blocks through `write`, repeating what a call did not take.
bool WriteJob(const std::string& job, const std::function<BOOL(LPBYTE, DWORD, DWORD&)>& write) {
  for (size_t at = 0; at < job.size();) {
    DWORD written = 0;
    DWORD size = static_cast<DWORD>(std::min<size_t>(kBlock, job.size() - at));
    if (!write(reinterpret_cast<LPBYTE>(const_cast<char*>(job.data() + at)), size, written)) return false;
    at += std::min(written, size);
  }
  return true;
}

// One job through a monitor on a port of its own: open, start, data, end,
// close. False when any step fails.
bool MonitorJob(Monitor& m, const char16_t* port_name, const char16_t* printer_name, const std::string& job) {
  std::u16string port = port_name, printer = printer_name, doc = u"bench", type = u"RAW";
  HANDLE h = nullptr;
  if (!m.table->pfnOpenPortEx(m.handle, ze::spooler::PortMonitorHandle(), port.data(), printer.data(), &h,
                              ze::spooler::PortMonitorTable()))
    return false;
  DOC_INFO_1W info = {doc.data(), nullptr, type.data()};
  bool ok = m.table->pfnStartDocPort(h, printer.data(), ze::spooler::AddJob(printer, doc), 1,
                                     reinterpret_cast<LPBYTE>(&info)) &&
            WriteJob(job, [&](LPBYTE data, DWORD size, DWORD& written) {
              return m.table->pfnWritePort(h, data, size, &written);
            });
  ok = m.table->pfnEndDocPort(h) && ok;
  m.table->pfnClosePort(h);
  return ok;
}

bool PlainJob(const char16_t* port_name, const std::string& job) {
  std::u16string port = port_name;
  HANDLE h = nullptr;
  MONITOR2* lower = ze::spooler::PortMonitorTable();
  if (!lower->pfnOpenPort(ze::spooler::PortMonitorHandle(), port.data(), &h)) return false;
  bool ok = WriteJob(job, [&](LPBYTE data, DWORD size, DWORD& written) { return lower->pfnWritePort(h, data, size, &written); });
  lower->pfnClosePort(h);
  return ok;
}

void MakePrinter(const std::string& root, const std::string& name, const std::string& port, int status_request) {
  std::string folder = root + "/printers/" + name;
  std::filesystem::create_directories(folder + "/driver");
  std::ofstream(folder + "/printer.ini") << "[Printer]\nPortName=" << port << "\nDriverName=Bench Driver\n"
                                         << "[Driver]\nName=Bench Driver\nDriverPath=ZRBENCH.DLL\n";
  std::ofstream(folder + "/driver/zebench.cap") << "[Capability]\nBench Driver=M\n[M]\nStatusRequest=" << status_request
                                                << "\n";
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  std::string root = std::filesystem::temp_directory_path() / ("ze_bench_langmon_" + std::to_string(getpid()));
  ze::files::SetMachineRoot(root.c_str());
  MakePrinter(root, "Bench Status", "USB001", 1);
  MakePrinter(root, "Bench PJL", "USB002", 1);

  std::string exe = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "fakeprinter";
  Printer printer(exe);
  if (!printer.ok()) {
    std::fprintf(stderr, "bench_langmon_write: %s did not start\n", exe.c_str());
    return 1;
  }
  std::string job(kJobBytes, '\0');
  for (size_t i = 0; i < job.size(); ++i) job[i] = static_cast<char>(i * 2654435761u >> 24);
  // zelmon64 rewrites the header and sends the body as it comes.
  const std::string pjl_job = "\x1b%-12345X@PJL SET RESOLUTION=600\r\n@PJL ENTER LANGUAGE=POSTSCRIPT\r\n" + job;

  Monitor status, xps, header;
  if (!LoadMonitor(u"ZRDMN075.DLL", status) || !LoadMonitor(u"ZRXMN075.DLL", xps) || !LoadMonitor(u"zelmon64.dll", header)) {
    std::fprintf(stderr, "bench_langmon_write: a monitor module was not found\n");
    return 1;
  }
  ze::spooler::SetPortTarget(u"USB001", printer.Target());

  struct Kind {
    const char* name;
    std::function<bool()> run;
    size_t bytes;  // at least this many reach the printer
    std::vector<double> wall, cpu;
  } kinds[] = {
      {"plain copy through the link", [&] { return PlainJob(u"USB001", job); }, job.size(), {}, {}},
      {"ZRDMN075, status poll on", [&] { return MonitorJob(status, u"USB001", u"Bench Status", job); }, job.size(), {}, {}},
      {"ZRXMN075, status poll on", [&] { return MonitorJob(xps, u"USB001", u"Bench Status", job); }, job.size(), {}, {}},
      {"zelmon64", [&] { return MonitorJob(header, u"USB001", u"Bench Status", pjl_job); }, pjl_job.size(), {}, {}},
  };
  for (int run = 0; run < kRuns; ++run) {
    for (Kind& k : kinds) {
      unsigned long long before = printer.Received();
      double cpu = CpuSeconds();
      auto start = Clock::now();
      bool ok = k.run();
      double wall = std::chrono::duration<double>(Clock::now() - start).count();
      cpu = CpuSeconds() - cpu;
      if (!ok || printer.Received() - before < k.bytes) {
        std::fprintf(stderr, "bench_langmon_write: %s did not deliver the job\n", k.name);
        return 1;
      }
      k.wall.push_back(wall);
      k.cpu.push_back(cpu);
      ze::spooler::TakePortCalls();  // the stand-in keeps what it was asked
    }
  }

  // A second port whose printer answered at job start, then fell silent.
  Printer silent(exe);
  ze::spooler::SetPortTarget(u"USB002", silent.Target());
  std::u16string second_port = u"USB002", second_printer = u"Bench PJL", doc = u"bench", type = u"RAW";
  HANDLE second = nullptr;
  DOC_INFO_1W info = {doc.data(), nullptr, type.data()};
  DWORD written = 0;
  BYTE byte = 'x';
  if (!silent.ok() ||
      !status.table->pfnOpenPortEx(status.handle, ze::spooler::PortMonitorHandle(), second_port.data(),
                                   second_printer.data(), &second, ze::spooler::PortMonitorTable()) ||
      !status.table->pfnStartDocPort(second, second_printer.data(), ze::spooler::AddJob(second_printer, doc), 1,
                                     reinterpret_cast<LPBYTE>(&info)) ||
      !status.table->pfnWritePort(second, &byte, 1, &written)) {
    std::fprintf(stderr, "bench_langmon_write: the second port did not start\n");
    return 1;
  }
  silent.Command("silent on");
  Sleep(1000);  // its status thread is in its no-answer cycles now
  auto start = Clock::now();
  bool ok = MonitorJob(status, u"USB001", u"Bench Status", job);
  double contended = std::chrono::duration<double>(Clock::now() - start).count();
  silent.Command("silent off");
  status.table->pfnEndDocPort(second);
  status.table->pfnClosePort(second);
  if (!ok) {
    std::fprintf(stderr, "bench_langmon_write: the job beside the silent port failed\n");
    return 1;
  }
  // Replies a byte at a time without their form feed: each poll puts its
  // reply together for up to 10 s under the monitor lock.
  const std::string small_job = job.substr(0, 16u << 20);
  printer.Command("split 1");
  printer.Command("noff on");
  start = Clock::now();
  ok = PlainJob(u"USB001", small_job);
  double trickle_plain = std::chrono::duration<double>(Clock::now() - start).count();
  start = Clock::now();
  ok = MonitorJob(status, u"USB001", u"Bench Status", small_job) && ok;
  double trickle = std::chrono::duration<double>(Clock::now() - start).count();
  if (!ok) {
    std::fprintf(stderr, "bench_langmon_write: the job beside trickling replies failed\n");
    return 1;
  }
  for (Monitor* m : {&status, &xps, &header}) m->table->pfnShutdown(m->handle);
  ze::files::SetMachineRoot(nullptr);
  std::filesystem::remove_all(root);

  const double plain_wall = Median(kinds[0].wall), plain_cpu = Median(kinds[0].cpu);
  std::printf("200 MB in 4 KiB blocks to the fake printer on loopback, median of %d interleaved runs (goal: at most "
              "1.3x the plain copy)\n",
              kRuns);
  std::printf("  %-40s %8s %8s %10s %8s\n", "", "wall s", "ratio", "CPU s", "ratio");
  for (const Kind& k : kinds) {
    double wall = Median(k.wall), cpu = Median(k.cpu);
    std::printf("  %-40s %8.2f %8.3f %10.2f %8.3f\n", k.name, wall, wall / plain_wall, cpu, cpu / plain_cpu);
  }
  std::printf("  %-40s %8.2f %8.3f\n", "ZRDMN075 beside a silent second port", contended, contended / plain_wall);
  std::printf("16 MB, the printer's replies a byte at a time without form feed\n");
  std::printf("  %-40s %8.2f %8.3f\n", "plain copy through the link", trickle_plain, 1.0);
  std::printf("  %-40s %8.2f %8.3f\n", "ZRDMN075, status poll on", trickle, trickle / trickle_plain);
  return 0;
}
