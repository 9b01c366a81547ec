#pragma once
// A spooler around a status monitor for the tests: a machine root of its
// own with one printer folder and capability file, the monitor loaded by
// name through the module loader, the port monitor stand-in below it, a fake
// printer on loopback and the simulated clock.

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "langmon/status/pjl.h"
#include "platform/base/handles.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/ipc/ipc.h"
#include "platform/module/module.h"
#include "platform/registry/monitor_registry.h"
#include "platform/registry/registry.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/port_monitor.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/sync/clock.h"
#include "platform/sync/sync.h"
#include "tools/fakeprinter/fake_printer.h"

extern char** environ;

namespace lmtest {

inline const std::string kUelText(kUel, kUelLength);
inline const std::string kRequest1 = kUelText + "@PJL USTATUS DEVICE=ON\n@PJL INFO STATUS\r\n" + kUelText;
inline const std::string kDcsLine = "@PJL DINQUIRE ZEPXFERADJUSTDCS\r\n";
constexpr char16_t kPrinter[] = u"Test Printer";
constexpr char16_t kDriver[] = u"CORALTYPE Test Driver";

// What the capability file says of the printer's model.
struct Model {
  bool listed = true;  // the driver is named in the capability file
  int statusRequest = 1;
  int adjustDcs = 0;
  int usbBufferClear = 0;
  std::string statusMonitorPath = "NONE";
  std::string printerCode = "NONE";
  std::string supportCode = "NONE";
};

// Compares two byte streams, naming the first difference instead of
// printing streams of many kilobytes.
inline ::testing::AssertionResult SameStream(const std::string& actual, const std::string& expected) {
  size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  if (at == actual.size() && at == expected.size()) return ::testing::AssertionSuccess();
  auto around = [&](const std::string& s) { return s.substr(at, 24); };
  return ::testing::AssertionFailure() << "streams of " << actual.size() << " and " << expected.size()
                                       << " bytes differ at byte " << at << ": \"" << around(actual) << "\" against \""
                                       << around(expected) << "\"";
}

class MonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_lm_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    clock_ = std::make_unique<ze::sync::TestClock>(1'000'000, 1'730'462'400'000LL);  // 2024-11-01, noon UTC
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
  }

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

  void MakePrinter(const Model& m = Model(), const std::string& port = "USB001") {
    std::string folder = root_ + "/printers/" + ze::Utf16ToUtf8(kPrinter);
    std::filesystem::create_directories(folder + "/driver");
    std::ofstream(folder + "/printer.ini") << "[Printer]\nPortName=" << port << "\nDriverName="
                                           << ze::Utf16ToUtf8(kDriver) << "\n[Driver]\nName=" << ze::Utf16ToUtf8(kDriver)
                                           << "\nDriverPath=ZRTESTUM.DLL\n";
    // A capability file of another driver first: the search goes on past it.
    std::ofstream(folder + "/driver/zeother.cap") << "[Capability]\nOther Driver=MODEL_B\n";
    std::ofstream cap(folder + "/driver/zetest.cap");
    cap << "[Capability]\n";
    if (m.listed) cap << ze::Utf16ToUtf8(kDriver) << "=MODEL_A\n";
    cap << "[MODEL_A]\nStatusRequest=" << m.statusRequest << "\nAdjustDCS=" << m.adjustDcs
        << "\nUSBBufferClear=" << m.usbBufferClear << "\nStatusMonitorPath=" << m.statusMonitorPath
        << "\nPrinterCode=" << m.printerCode << "\nStatusMonitorSupportCode=" << m.supportCode << "\n";
  }

  // Loads a monitor module by name and initialises it as the spooler does.
  void Load(const char16_t* module = u"ZRDMN075.DLL") {
    HMODULE h = LoadLibraryW(module);
    ASSERT_NE(h, nullptr) << ze::Utf16ToUtf8(module);
    auto init = reinterpret_cast<PFN_InitializePrintMonitor2>(GetProcAddress(h, "InitializePrintMonitor2"));
    ASSERT_NE(init, nullptr);
    init_ = {sizeof(MONITORINIT), reinterpret_cast<HANDLE>(0x5100), nullptr, registry_, TRUE, nullptr};
    monitor_ = init(&init_, &monitor_handle_);
    ASSERT_NE(monitor_, nullptr);
  }

  void Target(const std::u16string& port, const std::string& target) {
    ASSERT_TRUE(ze::spooler::SetPortTarget(port, target));
    targets_.push_back(port);
  }

  // Opens a port over the fake printer (its target registered first).
  HANDLE Open(const std::u16string& port, bool register_target = true) {
    if (register_target) Target(port, printer_->Target());
    std::u16string name = port, printer = kPrinter;
    HANDLE h = nullptr;
    if (!monitor_->pfnOpenPortEx(monitor_handle_, ze::spooler::PortMonitorHandle(), name.data(), printer.data(), &h,
                                 ze::spooler::PortMonitorTable()))
      return nullptr;
    open_ports_.push_back(h);
    return h;
  }

  BOOL Close(HANDLE port) {
    open_ports_.erase(std::remove(open_ports_.begin(), open_ports_.end(), port), open_ports_.end());
    return monitor_->pfnClosePort(port);
  }

  DWORD NewJob() { return ze::spooler::AddJob(kPrinter, u"report.xps"); }

  BOOL StartDoc(HANDLE port, DWORD jobId, const std::u16string& document = u"report.xps") {
    std::u16string printer = kPrinter, doc = document, type = u"RAW";
    DOC_INFO_1W info = {doc.data(), nullptr, type.data()};
    return monitor_->pfnStartDocPort(port, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&info));
  }

  BOOL Write(HANDLE port, const std::string& data, DWORD* written = nullptr) {
    DWORD w = 0;
    BOOL ok = monitor_->pfnWritePort(port, reinterpret_cast<LPBYTE>(const_cast<char*>(data.data())),
                                     static_cast<DWORD>(data.size()), &w);
    if (written) *written = w;
    return ok;
  }

  // Writes `data` as the spooler does: a FALSE or short call is repeated
  // with the rest; false when a call fails.
  bool WriteAll(HANDLE port, std::string data) {
    for (int calls = 0; !data.empty() && calls < 10000; ++calls) {
      DWORD w = 0;
      if (!Write(port, data, &w)) return false;
      data.erase(0, w);
    }
    return data.empty();
  }

  // The job through one port: start, the data, end.
  void PrintJob(HANDLE port, const std::string& data) {
    ASSERT_TRUE(StartDoc(port, NewJob()));
    ASSERT_TRUE(WriteAll(port, data));
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  }

  std::string Script(const std::string& command) { return printer_->Command(command); }

  std::string BlockPath(const std::string& port) {
    return ze::ipc::ObjectPath("Global\\REZOVI_MON_SHEARD_INF_" + port, ze::ipc::ObjectKind::kMapping);
  }
  std::string MutexPath(const std::string& port) {
    return ze::ipc::ObjectPath("ZRLMREZOVIMUTEX_" + port, ze::ipc::ObjectKind::kMutex);
  }

  // Runs the test status program on a port's block; answers its output.
  // The clock may move on meanwhile (the program waits on no one of ours).
  std::string StatusProgram(const std::string& port, const std::vector<std::string>& commands, int* exit_code = nullptr) {
    std::string script = std::string(std::getenv("ZE_SOURCE_DIR") ? std::getenv("ZE_SOURCE_DIR") : ".") +
                         "/langmon/status/tests/status_program.py";
    std::vector<std::string> args = {"python3", script, BlockPath(port), MutexPath(port)};
    args.insert(args.end(), commands.begin(), commands.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    EXPECT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid = 0;
    int spawned = posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string text;
    if (spawned == 0) {
      char buf[4096];
      ssize_t n;
      while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
      int status = 0;
      waitpid(pid, &status, 0);
      if (exit_code) *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(out[0]);
    EXPECT_EQ(spawned, 0);
    return text;
  }

  // One field of the program's dump: "Name": value as text.
  static std::string Field(const std::string& dump, const std::string& name) {
    size_t at = dump.find("\"" + name + "\": ");
    if (at == std::string::npos) return "<missing>";
    at += name.size() + 4;
    size_t end = dump[at] == '"' ? dump.find('"', at + 1) + 1 : dump.find_first_of(",}", at);
    if (dump[at] == '[') end = dump.find(']', at) + 1;
    return dump.substr(at, end - at);
  }

  std::string root_;
  std::unique_ptr<ze::sync::TestClock> clock_;
  std::unique_ptr<ze::fakeprinter::FakePrinter> printer_;
  PMONITORREG registry_ = ze::registry::MonitorRegistry();
  MONITORINIT init_{};
  LPMONITOR2 monitor_ = nullptr;
  HANDLE monitor_handle_ = nullptr;
  std::vector<HANDLE> open_ports_;
  std::vector<std::u16string> targets_;
};

}  // namespace lmtest
