// lmhost: plays the spooler for a language monitor. It loads the monitor by
// name, hands it the registry functions, opens a port over the port monitor
// stand-in (waiting while another spooler holds it), queues a job owned by
// this machine and user, reads the job file block by block and sends it
// through StartDocPort and WritePort (repeating a call that fails or takes
// only part, until the job is marked for deletion), asks
// GetPrinterDataFromPort for values while the job is still open, and ends
// it with EndDocPort.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/module/module.h"
#include "platform/net/winsock.h"
#include "platform/registry/monitor_registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/port_monitor.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/sync/sync.h"
#include "platform/system/shell.h"
#include "platform/system/user.h"

namespace {

// An empty string stands for an option that wasn't given. Parse insists on monitor, printer, port,
// target and job; the rest may keep these defaults.
struct Options {
  std::string monitor, printer, printer_dir, port, target, job, document = "job";
  DWORD block = 4096;
  DWORD retries = 30;
  bool pause = false;
  bool lan = false;
  std::vector<std::string> queries;
};

// The code picks the stream as well as the exit status: 0 is requested help on standard output,
// anything else goes to standard error.
int Usage(int code) {
  std::fprintf(code ? stderr : stdout,
               "usage: lmhost --monitor NAME --printer NAME --port PORT --target TARGET --job FILE [options]\n"
               "  --monitor NAME       the language monitor module (ZRDMN075, ZRXMN075, ...)\n"
               "  --printer NAME       the printer the job is for\n"
               "  --printer-dir DIR    the printer's folder, when not under the machine root\n"
               "  --port PORT          the port (USB001, LPT1:, ...): its name picks its kind\n"
               "  --target TARGET      where the port's bytes go: tcp:HOST:PORT, file:PATH or null\n"
               "  --job FILE           the job's bytes\n"
               "  --document NAME      the document name (default \"job\")\n"
               "  --block N            bytes per WritePort call (default 4096)\n"
               "  --retries N          failing calls repeated before the job is given up, and opens of a port\n"
               "                       another spooler holds (default 30, 1 s apart)\n"
               "  --query NAME         after the job's data, before its end, GetPrinterDataFromPort for a value\n"
               "                       (repeatable)\n"
               "  --pause              before EndDocPort, say \"paused\" and wait until standard input closes\n"
               "Says \"sent N of M bytes\", then \"cancelled\" when the job was deleted meanwhile (exit 1).\n"
               "  --lan                the machine counts as on a network beside loopback (for machines that\n"
               "                       have only loopback)\n");
  return code;
}

// The two switches without a value are handled first; what remains takes the next argument as its
// value. A repeated option keeps its last value, except --query, which collects them. std::stoul
// throws on text that is no number, and main turns that into the usage message.
bool Parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--pause") {
      o.pause = true;
      continue;
    }
    if (a == "--lan") {
      o.lan = true;
      continue;
    }
    // Must come before argv[++i]: a last option without its value would otherwise read the null
    // that ends argv.
    if (i + 1 >= argc) return false;
    std::string v = argv[++i];
    if (a == "--monitor") o.monitor = v;
    else if (a == "--printer") o.printer = v;
    else if (a == "--printer-dir") o.printer_dir = v;
    else if (a == "--port") o.port = v;
    else if (a == "--target") o.target = v;
    else if (a == "--job") o.job = v;
    else if (a == "--document") o.document = v;
    else if (a == "--block") o.block = static_cast<DWORD>(std::stoul(v));
    else if (a == "--retries") o.retries = static_cast<DWORD>(std::stoul(v));
    else if (a == "--query") o.queries.push_back(v);
    else return false;
  }
  // A block of 0 would make the sending loop in main read nothing and go round without end.
  return !o.monitor.empty() && !o.printer.empty() && !o.port.empty() && !o.target.empty() && !o.job.empty() &&
         o.block > 0 && o.block <= (1u << 30);
}

// Prints whatever GetLastError holds at this moment and returns 1, so callers can use the result
// as the exit code.
int Fail(const char* what) {
  std::fprintf(stderr, "lmhost: %s failed (error %u)\n", what, GetLastError());
  return 1;
}

// The job's owner as the spooler records it: this machine and this user.
void SetOwner(DWORD job_id) {
  char16_t computer[256] = {}, user[256] = {};
  DWORD computer_size = 256, user_size = 256;
  std::u16string machine;
  // A computer called PC1 is recorded with two backslashes in front. If the lookup fails the
  // machine part stays empty, and the job still gets its user.
  if (GetComputerNameW(computer, &computer_size)) machine = u"\\\\" + std::u16string(computer);
  if (!GetUserNameW(user, &user_size)) user[0] = 0;
  ze::spooler::SetJobOwner(job_id, machine, user);
}

// The spooler stops offering a job's data once the job is being deleted.
bool JobDeleting(HANDLE printer, DWORD job_id) {
  // The first call passes no buffer and just learns the size. A size below the fixed structure
  // means no job data, which counts as not deleting, so the caller goes on retrying.
  DWORD needed = 0;
  GetJobW(printer, job_id, 1, nullptr, 0, &needed);
  if (needed < sizeof(JOB_INFO_1W)) return false;
  std::vector<BYTE> buffer(needed);
  return GetJobW(printer, job_id, 1, buffer.data(), needed, &needed) &&
         (reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_DELETING) != 0;
}

// Prints one line per value, in one of three shapes: the error when there is none, a number for a
// four-byte value whose name contains Memory, and text for the rest.
void Query(LPMONITOR2 monitor, HANDLE handle, const std::string& q) {
  std::u16string name = ze::Utf8ToUtf16(q);
  BYTE value[256] = {};
  DWORD got = 0;
  if (!monitor->pfnGetPrinterDataFromPort(handle, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(value),
                                          sizeof value, &got)) {
    std::printf("%s: none (error %u)\n", q.c_str(), GetLastError());
  } else if (got == 4 && q.find("Memory") != std::string::npos) {
    // The bytes are little-endian: 00 00 04 00 prints as 262144. The cast keeps a set top bit from
    // being shifted into the sign of an int.
    std::printf("%s: %u\n", q.c_str(), value[0] | (value[1] << 8) | (value[2] << 16) | (static_cast<DWORD>(value[3]) << 24));
  } else {
    // The precision limits the output to the bytes received, so the value needs no terminator.
    std::printf("%s: %.*s\n", q.c_str(), static_cast<int>(got), reinterpret_cast<char*>(value));
  }
}

}  // namespace

// Exits with 0 when the whole job went through, 1 when a step failed or the job was cancelled, and
// 2 for arguments it can't use. The monitor's calls are nested: OpenPortEx and StartDocPort, the
// writes, then EndDocPort, ClosePort and Shutdown.
int main(int argc, char** argv) {
  Options o;
  // Looked for ahead of Parse, so --help works on a command line that lacks the required options.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) return Usage(0);
  try {
    if (!Parse(argc, argv, o)) return Usage(2);
  } catch (const std::exception&) {
    return Usage(2);
  }
  std::ifstream in(o.job, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lmhost: cannot read %s\n", o.job.c_str());
    return 1;
  }
  in.seekg(0, std::ios::end);
  const uint64_t job_size = static_cast<uint64_t>(in.tellg());
  in.seekg(0);
  std::u16string printer = ze::Utf8ToUtf16(o.printer), port = ze::Utf8ToUtf16(o.port);
  if (!o.printer_dir.empty() && !ze::spooler::RegisterPrinterFolder(printer, o.printer_dir)) {
    std::fprintf(stderr, "lmhost: %s is no printer name\n", o.printer.c_str());
    return 1;
  }
  if (!ze::spooler::SetPortTarget(port, o.target)) {
    std::fprintf(stderr, "lmhost: target %s does not parse\n", o.target.c_str());
    return 2;
  }

  // Replaces the interface list before the monitor is loaded, so the monitor's code runs with the
  // new list from the start.
  if (o.lan)
    ze::net::SetInterfaceListForTests(std::vector<ze::net::Interface>{{IFF_UP | IFF_LOOPBACK, {127, 0, 0, 1}},
                                                                      {IFF_UP | IFF_BROADCAST, {192, 168, 1, 5}}});

  HMODULE module = LoadLibraryW(ze::Utf8ToUtf16(o.monitor).c_str());
  if (!module) return Fail("loading the monitor");
  auto initialize = reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(module, "InitializePrintMonitor2"));
  if (!initialize) return Fail("InitializePrintMonitor2 lookup");
  MONITORINIT init = {sizeof(MONITORINIT), reinterpret_cast<HANDLE>(0x5100), nullptr, ze::registry::MonitorRegistry(),
                      TRUE, nullptr};
  HANDLE monitor_handle = nullptr;
  LPMONITOR2 monitor = initialize(&init, &monitor_handle);
  if (!monitor) return Fail("InitializePrintMonitor2");

  HANDLE handle = nullptr;
  // Only ERROR_BUSY is waited out; other errors end the program at once. With 30 retries there are
  // up to 31 attempts with 30 waits between them, and with 0 a single attempt.
  for (DWORD busy = 0;; ++busy) {
    if (monitor->pfnOpenPortEx(monitor_handle, ze::spooler::PortMonitorHandle(), port.data(), printer.data(), &handle,
                               ze::spooler::PortMonitorTable()))
      break;
    // Another spooler's job holds the port: this one waits its turn.
    if (GetLastError() != ERROR_BUSY || busy >= o.retries) return Fail("OpenPortEx");
    Sleep(1000);
  }
  std::u16string document = ze::Utf8ToUtf16(o.document), datatype = u"RAW";
  DOC_INFO_1W info = {document.data(), nullptr, datatype.data()};
  // The job and its owner are recorded before StartDocPort, which is handed the job's id.
  DWORD job_id = ze::spooler::AddJob(printer, document);
  SetOwner(job_id);
  HANDLE job_printer = nullptr;
  // This handle serves the cancel check alone. Without it a deleted job isn't noticed and the
  // writes run until the retries are used up.
  OpenPrinterW(printer.data(), &job_printer, nullptr);
  int result = 0;
  if (!monitor->pfnStartDocPort(handle, printer.data(), job_id, 1, reinterpret_cast<LPBYTE>(&info))) {
    result = Fail("StartDocPort");
  } else {
    // The job is read as the spooler reads its spool file: one block at a
    // time, the block kept until the monitor has taken all of it.
    std::vector<char> block(o.block);
    uint64_t sent = 0;
    DWORD failures = 0;
    bool cancelled = false;
    while (sent < job_size && !cancelled) {
      // The last block is shorter: 10000 bytes in blocks of 4096 go as 4096, 4096 and 1808. The
      // minimum is taken in 64 bits, so a large remainder isn't cut before the comparison.
      DWORD size = static_cast<DWORD>(std::min<uint64_t>(o.block, job_size - sent));
      if (!in.read(block.data(), size)) {
        std::fprintf(stderr, "lmhost: cannot read %s\n", o.job.c_str());
        break;
      }
      DWORD at = 0;
      while (at < size) {
        DWORD written = 0;
        BOOL ok = monitor->pfnWritePort(handle, reinterpret_cast<LPBYTE>(block.data() + at), size - at, &written);
        // Capping the reported count keeps at from passing size, where the unsigned size - at
        // would wrap to a huge length.
        written = std::min(written, size - at);
        // Bytes taken count even if the call failed, so the repeat starts after them and doesn't
        // send them twice.
        at += written;
        sent += written;
        if (ok) {
          // The limit is on failures in a row; one success starts the count again.
          failures = 0;
          continue;
        }
        // The spooler shows the error and tries the same data again later,
        // unless the job is being deleted.
        std::fprintf(stderr, "lmhost: WritePort failed (error %u)\n", GetLastError());
        if (job_printer && JobDeleting(job_printer, job_id)) {
          cancelled = true;
          break;
        }
        // With 30 retries the 31st failure in a row gives up. The deletion check above comes
        // first, so a cancelled job doesn't wait out another second.
        if (++failures > o.retries) break;
        Sleep(1000);
      }
      // An unfinished block means the inner loop gave up or was cancelled, so no further block may
      // be read.
      if (at < size) break;
    }
    if (!cancelled && sent < job_size) result = Fail("writing the job");
    std::printf("sent %llu of %llu bytes\n", static_cast<unsigned long long>(sent),
                static_cast<unsigned long long>(job_size));
    if (cancelled) {
      std::printf("cancelled\n");
      result = 1;
    }
    // The flush matters when standard output is a pipe: the line would otherwise sit in the buffer
    // while the program waits here. Input is read and dropped until it ends or fails.
    if (o.pause) {
      std::printf("paused\n");
      std::fflush(stdout);
      char buf[256];
      while (read(0, buf, sizeof buf) > 0) {
      }
    }
    // Values that belong to the job (the density value) are known only
    // until it ends.
    for (const std::string& q : o.queries) Query(monitor, handle, q);
    // Called after a cancelled or failed write too, because StartDocPort succeeded; a failed
    // StartDocPort skips it.
    if (!monitor->pfnEndDocPort(handle)) result = Fail("EndDocPort");
  }
  if (job_printer) ClosePrinter(job_printer);
  monitor->pfnClosePort(handle);
  monitor->pfnShutdown(monitor_handle);
  std::fflush(stdout);
  return result;
}
