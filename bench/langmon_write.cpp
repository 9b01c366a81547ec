// A 50 MB job through the status monitor's WritePort (ZRDMN075, loaded by
// name) into the port stand-in's null sink, against the same 64 KB blocks
// written straight to the sink, in one run. Then once more while a second
// port of the same monitor talks to a printer that has fallen silent: its
// status thread holds the monitor lock through each poll cycle, as the
// monitor is built to, and the figure shows what that costs the first port.
// Prints both rates and the ratio to the direct one.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/registry/monitor_registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/port_monitor.h"
#include "platform/sync/sync.h"
#include "tools/fakeprinter/fake_printer.h"

namespace {

constexpr size_t kJobBytes = 50u << 20;
constexpr DWORD kBlock = 65536;
constexpr int kRuns = 5;

using Clock = std::chrono::steady_clock;

// Best of several runs: MB/s of writing the whole job through `write`.
template <typename Write>
double Rate(const std::vector<BYTE>& job, Write write, int runs = kRuns) {
  double best = 0;
  for (int r = 0; r < runs; ++r) {
    auto start = Clock::now();
    for (size_t at = 0; at < job.size();) {
      DWORD written = 0;
      if (!write(const_cast<BYTE*>(job.data() + at), static_cast<DWORD>(std::min<size_t>(kBlock, job.size() - at)), written))
        return 0;
      at += written;
    }
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    best = std::max(best, job.size() / s / 1e6);
  }
  ze::spooler::TakePortCalls();  // the stand-in keeps what it was asked
  return best;
}

struct Monitor {
  LPMONITOR2 table = nullptr;
  HANDLE handle = nullptr;
  MONITORINIT init{};
};

HANDLE OpenPort(Monitor& m, const char16_t* port_name, const char16_t* printer_name) {
  std::u16string port = port_name, printer = printer_name;
  HANDLE h = nullptr;
  if (!m.table->pfnOpenPortEx(m.handle, ze::spooler::PortMonitorHandle(), port.data(), printer.data(), &h,
                              ze::spooler::PortMonitorTable()))
    return nullptr;
  return h;
}

bool StartJob(Monitor& m, HANDLE port, const char16_t* printer_name) {
  std::u16string printer = printer_name, doc = u"bench", type = u"RAW";
  DOC_INFO_1W info = {doc.data(), nullptr, type.data()};
  return m.table->pfnStartDocPort(port, printer.data(), ze::spooler::AddJob(printer, doc), 1,
                                  reinterpret_cast<LPBYTE>(&info));
}

}  // namespace

int main() {
  std::string root = std::filesystem::temp_directory_path() / ("ze_bench_langmon_" + std::to_string(getpid()));
  ze::files::SetMachineRoot(root.c_str());
  // A printer that speaks PJL, for the second port.
  std::string folder = root + "/printers/Bench PJL";
  std::filesystem::create_directories(folder + "/driver");
  std::ofstream(folder + "/printer.ini") << "[Printer]\nDriverName=Bench Driver\n[Driver]\nName=Bench Driver\n"
                                            "DriverPath=ZRBENCH.DLL\n";
  std::ofstream(folder + "/driver/zebench.cap") << "[Capability]\nBench Driver=M\n[M]\nStatusRequest=1\n";

  std::vector<BYTE> job(kJobBytes);
  for (size_t i = 0; i < job.size(); ++i) job[i] = static_cast<BYTE>(i * 2654435761u >> 24);

  HMODULE module = LoadLibraryW(u"ZRDMN075.DLL");
  auto initialize = module ? reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(module, "InitializePrintMonitor2"))
                           : nullptr;
  if (!initialize) {
    std::fprintf(stderr, "bench_langmon_write: ZRDMN075 not found\n");
    return 1;
  }
  Monitor m;
  m.init = {sizeof(MONITORINIT), nullptr, nullptr, ze::registry::MonitorRegistry(), TRUE, nullptr};
  m.table = initialize(&m.init, &m.handle);

  ze::spooler::SetPortTarget(u"USB001", "null");
  HANDLE direct = nullptr;
  std::u16string name = u"USB001";
  ze::spooler::PortMonitorTable()->pfnOpenPort(nullptr, name.data(), &direct);
  double direct_rate = Rate(job, [&](LPBYTE data, DWORD size, DWORD& written) {
    return ze::spooler::PortMonitorTable()->pfnWritePort(direct, data, size, &written);
  });
  ze::spooler::PortMonitorTable()->pfnClosePort(direct);

  // The first port's printer has no capability data: the job passes through.
  HANDLE port = OpenPort(m, u"USB001", u"Bench Plain");
  if (!port || !StartJob(m, port, u"Bench Plain")) {
    std::fprintf(stderr, "bench_langmon_write: the port did not open\n");
    return 1;
  }
  auto through_monitor = [&](LPBYTE data, DWORD size, DWORD& written) {
    return m.table->pfnWritePort(port, data, size, &written);
  };
  double monitor_rate = Rate(job, through_monitor);

  // A second port whose printer answered at job start, then fell silent.
  ze::fakeprinter::FakePrinter silent;
  ze::spooler::SetPortTarget(u"USB002", silent.Target());
  HANDLE second = OpenPort(m, u"USB002", u"Bench PJL");
  DWORD written = 0;
  BYTE byte = 'x';
  if (!second || !StartJob(m, second, u"Bench PJL") || !m.table->pfnWritePort(second, &byte, 1, &written)) {
    std::fprintf(stderr, "bench_langmon_write: the second port did not start\n");
    return 1;
  }
  silent.Command("silent on");
  Sleep(1000);  // its status thread is in its no-answer cycles now
  double contended_rate = Rate(job, through_monitor, 1);

  m.table->pfnEndDocPort(port);
  m.table->pfnClosePort(port);
  silent.Command("silent off");
  m.table->pfnEndDocPort(second);
  m.table->pfnClosePort(second);
  m.table->pfnShutdown(m.handle);
  ze::files::SetMachineRoot(nullptr);
  std::filesystem::remove_all(root);

  std::printf("50 MB in 64 KB blocks into the null sink\n");
  std::printf("  straight to the port:                 %8.0f MB/s\n", direct_rate);
  std::printf("  through ZRDMN075:                     %8.0f MB/s  ratio %.3f\n", monitor_rate, monitor_rate / direct_rate);
  std::printf("  through ZRDMN075, a silent 2nd port:  %8.0f MB/s  ratio %.3f\n", contended_rate,
              contended_rate / direct_rate);
  return 0;
}
