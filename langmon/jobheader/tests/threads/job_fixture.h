/*
 * Carries a print job from the spooler's calls to the bytes a printer receives. MakePrinter writes
 * the printer's files, Load fetches the monitor's function table, Open ties a port to the fake
 * printer, and PrintJob runs start, writes and end through that table. The received stream is then
 * compared by SameStream or split by Decode, whose output files SameAsBody reads, so Decode has to
 * come first. Open and the job calls need the table that Load stores, and TearDown releases what
 * the members have recorded.
 */
#pragma once
// A spooler around zelmon64 for the tests: a machine root of its own with
// one printer folder, the monitor loaded by name, the port monitor stand-in
// below it, a fake printer on loopback and the simulated clock; and the
// block reader that takes a compressed job apart as the printer would.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/registry/monitor_registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/port_monitor.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"
#include "platform/sync/sync.h"
#include "platform/tests/test_files.h"
#include "tools/fakeprinter/fake_printer.h"

namespace jhtest {

inline const std::string kUelText("\x1b%-12345X", 9);
inline const std::string kFilter = "@PJL ZEPSETFILTER FILTERTYPE=\"InputStream:setFilter(zlib114_deflate)\"\r\n";
inline const std::string kEnter = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
constexpr char16_t kPrinter[] = u"Test PS Printer";

constexpr ULONGLONG kWindowMs = 10000;

using ze::testing::SourceDir;

// Names the first difference instead of printing streams of megabytes.
inline ::testing::AssertionResult SameStream(const std::string& actual, const std::string& expected) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  // Equal only if both streams end at the same place. For "abc" against "abcd" the loop stops at
  // 3, one side has a byte left, and the failure names byte 3; substr at the very end gives an
  // empty text and does not throw.
  if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "streams of " << actual.size() << " and " << expected.size()
                                       << " bytes differ at byte " << at << ": \"" << actual.substr(at, 32)
                                       << "\" against \"" << expected.substr(at, 32) << "\"";
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}
inline std::string ReadFile(const std::string& path) {
  // A file that cannot be opened reads as an empty string, so a failed Decode still returns with
  // empty parts.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A PostScript-like body: text that compresses as real page descriptions do.
inline std::string PostScriptBody(size_t size, unsigned seed = 1) {
  std::string s = "%!PS-Adobe-3.0\n";
  unsigned x = seed;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    char line[96];
    std::snprintf(line, sizeof line, "%u %u moveto (%08x) show %u %u lineto stroke\n", (x >> 8) % 600,
                  (x >> 12) % 800, x, (x >> 4) % 600, (x >> 16) % 800);
    s += line;
  }
  // Cuts to the exact size, if need be in the middle of a line; a size below 15 shortens even the
  // first line. The same size and seed give the same text on every run.
  s.resize(size);
  return s;
}

inline std::string RandomBytes(size_t size, unsigned seed = 7) {
  std::string s(size, '\0');
  unsigned long long x = seed;
  for (auto& c : s) {
    x = x * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the top byte, because the low bits of such a generator repeat after short periods and
    // would let the data shrink.
    c = static_cast<char>(x >> 56);
  }
  return s;
}

// The flags hold one character per data block, 1 for deflated and 0 for stored; error is what the
// reader wrote to its error output.
struct Decoded {
  bool ok = false;
  std::string header, body, flags, error;
};

class JobMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    // An array and not a pointer to a literal, since mkdtemp writes the final name into it.
    char tmpl[] = "/tmp/ze_jh_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    // Asked here and not in a constructor, so that a derived fixture's override takes effect.
    if (UseClock()) clock_ = std::make_unique<ze::sync::TestClock>(1'000'000, 1'730'462'400'000LL);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
  }

  // The order matters: ports are closed while the monitor still runs, the monitor shuts down
  // before its printer and clock go, and the folder is removed last. If Load failed, monitor_ is
  // null and no port was recorded.
  void TearDown() override {
    for (auto& p : open_ports_) monitor_->pfnClosePort(p);
    open_ports_.clear();
    if (monitor_) monitor_->pfnShutdown(monitor_handle_);
    for (auto& port : targets_) ze::spooler::SetPortTarget(port, "");
    printer_.reset();
    clock_.reset();
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }

  virtual bool UseClock() const { return true; }

  std::string PrinterFolder() const { return root_ + "/printers/" + ze::Utf16ToUtf8(kPrinter); }

  // The printer; `modules` lists the outside modules of its driver folder,
  // `data` lines of its driver data ("Name=DWORD:n").
  void MakePrinter(bool modules = false, const std::string& data = "") {
    std::string folder = PrinterFolder();
    std::filesystem::create_directories(folder + "/driver");
    std::ofstream ini(folder + "/printer.ini");
    ini << "[Printer]\nPortName=USB001\nDriverName=PS Test Driver\n[Driver]\nName=PS Test Driver\n"
        << "DriverPath=ZRPSTEST.DLL\n";
    // Belongs to the [Driver] section, so it has to be written while that is the last one.
    if (modules) ini << "DependentFiles=zrjobinf.dll;zrlogext.dll\n";
    if (!data.empty()) std::ofstream(folder + "/data.ini") << "[PrinterDriverData]\n" << data;
  }

  // A failed ASSERT leaves only this function, not the test that called it.
  void Load() {
    HMODULE h = LoadLibraryW(u"zelmon64.dll");
    ASSERT_NE(h, nullptr);
    auto init = reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(h, "InitializePrintMonitor2"));
    ASSERT_NE(init, nullptr);
    init_ = {sizeof(MONITORINIT), reinterpret_cast<HANDLE>(0x5100), nullptr, ze::registry::MonitorRegistry(), TRUE,
             nullptr};
    monitor_ = init(&init_, &monitor_handle_);
    ASSERT_NE(monitor_, nullptr);
  }

  // With register_target false the port's target stays as it is, which lets a test open a port
  // that has none or open one a second time. A refused open returns null and is not recorded, so
  // TearDown closes only handles that were given out.
  HANDLE Open(const std::u16string& port, bool register_target = true) {
    if (register_target) {
      EXPECT_TRUE(ze::spooler::SetPortTarget(port, printer_->Target()));
      targets_.push_back(port);
    }
    // Copies, because the entry point takes pointers to writable text.
    std::u16string name = port, printer = kPrinter;
    HANDLE h = nullptr;
    if (!monitor_->pfnOpenPortEx(monitor_handle_, ze::spooler::PortMonitorHandle(), name.data(), printer.data(), &h,
                                 ze::spooler::PortMonitorTable()))
      return nullptr;
    open_ports_.push_back(h);
    return h;
  }

  DWORD NewJob(const std::u16string& document = u"report.ps") {
    DWORD id = ze::spooler::AddJob(kPrinter, document);
    ze::spooler::SetJobOwner(id, u"\\\\HOST7", u"alice");
    return id;
  }

  BOOL StartDoc(HANDLE port, DWORD jobId, DWORD level = 1) {
    std::u16string printer = kPrinter, doc = u"report.ps", type = u"RAW";
    // The record has the level 1 layout whatever level is passed on; the argument serves to test
    // how the monitor treats the number.
    DOC_INFO_1W info = {doc.data(), nullptr, type.data()};
    return monitor_->pfnStartDocPort(port, printer.data(), jobId, level, reinterpret_cast<LPBYTE>(&info));
  }

  BOOL Write(HANDLE port, const std::string& data, DWORD* written = nullptr) {
    DWORD w = 0;
    BOOL ok = monitor_->pfnWritePort(port, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                                     static_cast<DWORD>(data.size()), &w);
    if (written) *written = w;
    return ok;
  }

  // Writes as the spooler does, in blocks of `block` bytes, repeating a
  // call that takes only part; false at the first failed call.
  bool WriteAll(HANDLE port, std::string data, size_t block = 4096) {
    // The bound on calls ends the loop if the monitor keeps taking nothing; data is then left over
    // and the result is false.
    for (int calls = 0; !data.empty() && calls < 1000000; ++calls) {
      DWORD w = 0;
      std::string piece = data.substr(0, block);
      if (!Write(port, piece, &w)) return false;
      EXPECT_LE(w, piece.size());
      // Removes what was taken, not what was offered. If 1000 of 4096 bytes are taken, the next
      // piece starts at byte 1000.
      data.erase(0, w);
    }
    return data.empty();
  }

  BOOL EndDoc(HANDLE port) { return monitor_->pfnEndDocPort(port); }

  void PrintJob(HANDLE port, const std::string& data, size_t block = 4096) {
    ASSERT_TRUE(StartDoc(port, NewJob()));
    ASSERT_TRUE(WriteAll(port, data, block));
    ASSERT_TRUE(EndDoc(port));
  }

  // The block reader on what the printer received.
  Decoded Decode(const std::string& stream, size_t blockBytes) {
    std::string base = root_ + "/decode";
    WriteFile(base + ".stream", stream);
    std::string cmd = "python3 " + SourceDir() + "/langmon/jobheader/tests/flate_reader.py " + base + ".stream " +
                      std::to_string(blockBytes) + " " + base + ".header " + base + ".body > " + base + ".out 2> " +
                      base + ".err";
    Decoded d;
    ze::sync::IdleScope idle;
    d.ok = std::system(cmd.c_str()) == 0;
    d.flags = ReadFile(base + ".out");
    while (!d.flags.empty() && d.flags.back() == '\n') d.flags.pop_back();
    d.error = ReadFile(base + ".err");
    d.header = ReadFile(base + ".header");
    d.body = ReadFile(base + ".body");
    return d;
  }

  // `cmp` of the rebuilt body against the original.
  bool SameAsBody(const std::string& body) {
    std::string base = root_ + "/decode";
    WriteFile(base + ".expected", body);
    ze::sync::IdleScope idle;
    return std::system(("cmp -s " + base + ".body " + base + ".expected").c_str()) == 0;
  }

  std::string Script(const std::string& command) { return printer_->Command(command); }

  std::string root_;
  std::unique_ptr<ze::sync::TestClock> clock_;
  std::unique_ptr<ze::fakeprinter::FakePrinter> printer_;
  MONITORINIT init_{};
  LPMONITOR2 monitor_ = nullptr;
  HANDLE monitor_handle_ = nullptr;
  // A test that closes a port itself has to take its handle out of here first.
  std::vector<HANDLE> open_ports_;
  std::vector<std::u16string> targets_;
};

}  // namespace jhtest
