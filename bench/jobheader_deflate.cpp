// A 100 MB PostScript-like job body through zelmon64's WritePort (loaded by
// name, the header asking for deflate at level 6 in 64 KB blocks) into the
// port stand-in's null sink, against zlib's own compress2 on the same
// 65 528-byte slices at the same level, in one run. Prints both rates (MB of
// body per second) and the ratio to zlib's.

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/registry/monitor_registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/port_monitor.h"

namespace {

// One PostScript-like string, held in memory, feeds both sides: first the monitor, driven through
// its function table, then zlib in a plain loop. The monitor needs a machine root with a printer
// folder before it is loaded, and a port that stays open over all its runs, each a document of its
// own. Each side keeps its fastest run, and the last line printed divides one rate by the other.
constexpr size_t kBodyBytes = 100u << 20;
// The 104,857,600-byte body makes 1,601 slices: 1,600 full ones and a last one of 12,800 bytes.
constexpr size_t kSlice = 65536 - 8;
constexpr DWORD kCall = 65536;
constexpr int kRuns = 3;
using Clock = std::chrono::steady_clock;

// Text that compresses as page descriptions do (about 3:1 at level 6).
std::string PostScriptLike(size_t size) {
  std::string s = "%!PS-Adobe-3.0\n";
  // The last line may run past the requested size; 128 spare bytes hold it without a reallocation,
  // as a line has at most 53 characters.
  s.reserve(size + 128);
  unsigned x = 1;
  char line[96];
  while (s.size() < size) {
    // Unsigned arithmetic wraps and the seed is fixed, so the body is the same on each run. The
    // first step gives 1103527590, and the line starts "254 615 moveto (41c67ea6)".
    x = x * 1103515245u + 12345u;
    int n = std::snprintf(line, sizeof line, "%u %u moveto (%08x) show %u %u lineto stroke\n", (x >> 8) % 600,
                          (x >> 12) % 800, x, (x >> 4) % 600, (x >> 16) % 800);
    s.append(line, static_cast<size_t>(n));
  }
  // Cuts the last line where needed to make the length exact.
  s.resize(size);
  return s;
}

}  // namespace

int main() {
  std::string root = std::filesystem::temp_directory_path() / ("ze_bench_jobheader_" + std::to_string(getpid()));
  ze::files::SetMachineRoot(root.c_str());
  std::string folder = root + "/printers/Bench PS";
  std::filesystem::create_directories(folder + "/driver");
  // The temporary stream closes at the end of this statement, so the settings are on disk before
  // the monitor is loaded.
  std::ofstream(folder + "/printer.ini") << "[Printer]\nDriverName=Bench PS\n[Driver]\nName=Bench PS\n"
                                            "DriverPath=ZRBENCH.DLL\n";
  const std::string body = PostScriptLike(kBodyBytes);
  const std::string header = "\x1b%-12345X@PJL COMMENT COMPRESSION:FLATE LEVEL:6 BLOCKSIZE:64\r\n";

  HMODULE module = LoadLibraryW(u"zelmon64.dll");
  auto initialize = module ? reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(module, "InitializePrintMonitor2"))
                           : nullptr;
  if (!initialize) {
    std::fprintf(stderr, "bench_jobheader_deflate: zelmon64 not found\n");
    return 1;
  }
  MONITORINIT init = {sizeof(MONITORINIT), nullptr, nullptr, ze::registry::MonitorRegistry(), TRUE, nullptr};
  HANDLE handle = nullptr;
  LPMONITOR2 m = initialize(&init, &handle);
  ze::spooler::SetPortTarget(u"NUL1", "null");
  std::u16string port_name = u"NUL1", printer = u"Bench PS", doc = u"bench", type = u"RAW";
  HANDLE port = nullptr;
  if (!m->pfnOpenPortEx(handle, ze::spooler::PortMonitorHandle(), port_name.data(), printer.data(), &port,
                        ze::spooler::PortMonitorTable())) {
    std::fprintf(stderr, "bench_jobheader_deflate: the port did not open\n");
    return 1;
  }

  double ours = 0;
  for (int run = 0; run < kRuns; ++run) {
    DOC_INFO_1W info = {doc.data(), nullptr, type.data()};
    if (!m->pfnStartDocPort(port, printer.data(), ze::spooler::AddJob(printer, doc), 1, reinterpret_cast<LPBYTE>(&info)))
      return 1;
    DWORD written = 0;
    // The header goes out before the clock starts, so only body bytes count towards the rate.
    m->pfnWritePort(port, reinterpret_cast<LPBYTE>(const_cast<char*>(header.data())), static_cast<DWORD>(header.size()),
                    &written);
    auto start = Clock::now();
    for (size_t at = 0; at < body.size();) {
      DWORD size = static_cast<DWORD>(std::min<size_t>(kCall, body.size() - at));
      if (!m->pfnWritePort(port, reinterpret_cast<LPBYTE>(const_cast<char*>(body.data() + at)), size, &written))
        return 1;
      // Advances by what the call took, so a short write sends the remainder again.
      at += written;
    }
    // Ending the document is inside the timed span, so work the monitor leaves until then is
    // counted.
    m->pfnEndDocPort(port);
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    // The rate uses decimal megabytes: a run of one second gives 104.9 MB/s.
    ours = std::max(ours, body.size() / s / 1e6);
    ze::spooler::TakePortCalls();
  }

  double peer = 0;
  size_t packed = 0;
  // Sized for the worst case of a full slice, so compress2 has room even if the data doesn't
  // shrink.
  std::vector<Bytef> out(compressBound(kSlice));
  for (int run = 0; run < kRuns; ++run) {
    // Restarted in each run, so the printed percentage covers one pass over the body, not three.
    packed = 0;
    auto start = Clock::now();
    for (size_t at = 0; at < body.size(); at += kSlice) {
      // On entry n is the room in the buffer, on return the packed size, so it must be set again
      // for each slice.
      uLongf n = out.size();
      compress2(out.data(), &n, reinterpret_cast<const Bytef*>(body.data() + at), std::min(kSlice, body.size() - at), 6);
      packed += n;
    }
    double s = std::chrono::duration<double>(Clock::now() - start).count();
    peer = std::max(peer, body.size() / s / 1e6);
  }

  m->pfnClosePort(port);
  m->pfnShutdown(handle);
  ze::spooler::SetPortTarget(u"NUL1", "");
  ze::files::SetMachineRoot(nullptr);
  std::filesystem::remove_all(root);

  std::printf("100 MB PostScript-like body, level 6, 64 KB blocks (zlib packs it to %.1f%%)\n",
              100.0 * packed / body.size());
  std::printf("  zlib compress2 on the same slices:  %8.1f MB/s\n", peer);
  std::printf("  through zelmon64 into the null sink: %8.1f MB/s  ratio %.3f\n", ours, ours / peer);
  return 0;
}
