#pragma once
// The test status program installed as the printer's status-monitor
// program: copied into a folder with a blank in its name, named by the
// registry, told by its configuration what to do, and watched through the
// logs it writes there.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "langmon/status/tests/monitor_fixture.h"

namespace lmtest {

constexpr char kProgramKey[] = "Software\\Zepdata\\StatusMonitor";
constexpr char16_t kProgramKeyW[] = u"Software\\Zepdata\\StatusMonitor";

struct ProgramSetup {
  std::vector<std::string> commands;  // run once at start
  bool stay = true;                   // keeps running until told to stop
  std::string warn;                   // what it does with a warning raised
  const char* registryPath = nullptr;  // in place of its own path
};

class StatusProgramInstall {
 public:
  ~StatusProgramInstall() {
    if (!folder_.empty()) Stop();
  }

  // Installs the program for the block and mutex at these paths; answers
  // the model that names it.
  Model Install(const std::string& root, const std::string& block, const std::string& mutex, const ProgramSetup& s) {
    folder_ = root + "/programs/Zep Status";
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const char* src = std::getenv("ZE_SOURCE_DIR");
    std::string source = std::string(src ? src : ".") + "/langmon/status/tests/status_program.py";
    std::filesystem::copy_file(source, folder_ + "/zestatus.py");
    chmod((folder_ + "/zestatus.py").c_str(), 0700);
    std::ofstream conf(folder_ + "/status_program.conf");
    conf << "block " << block << "\nmutex " << mutex << "\n";
    if (!s.commands.empty()) {
      conf << "run";
      for (auto& c : s.commands) conf << " " << c;
      conf << "\n";
    }
    if (s.stay) conf << "stay\n";
    if (!s.warn.empty()) conf << "warn " << s.warn << "\n";
    conf.close();
    std::u16string path =
        s.registryPath ? ze::Utf8ToUtf16(s.registryPath) : ze::files::ToWindowsPath(folder_ + "/zestatus.py");
    EXPECT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, kProgramKeyW, u"ZEP500", REG_SZ, path.c_str(),
                                     static_cast<DWORD>((path.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    Model m;
    m.statusMonitorPath = kProgramKey;
    m.printerCode = "ZEP500";
    m.supportCode = "1";
    return m;
  }

  const std::string& Folder() const { return folder_; }

  // Each start of the program, as it logged it.
  std::vector<std::string> Starts() const { return Lines("started.log"); }
  // Each warning it handled: the codes it showed and what it did.
  std::vector<std::string> Warnings() const { return Lines("warnings.log"); }

  // The log once it holds `n` starts (the program logs as it comes up,
  // which a loaded machine may delay), within 20 s.
  std::vector<std::string> StartsOnceThere(size_t n) const {
    for (int i = 0; i < 20000 && Starts().size() < n; ++i) usleep(1000);
    return Starts();
  }

  // Tells the program to end and waits until it has (a zombie counts).
  void Stop() const {
    std::ofstream(folder_ + "/stop");
    WaitUntilGone();
  }
  void WaitUntilGone() const {
    for (int i = 0; i < 5000 && Alive(); ++i) usleep(1000);
  }
  // Whether any program started here still runs.
  bool Alive() const {
    for (const std::string& start : Starts()) {
      size_t at = start.find("\"pid\": ");
      if (at == std::string::npos) continue;
      std::ifstream st("/proc/" + std::to_string(std::stol(start.substr(at + 7))) + "/stat");
      std::string s((std::istreambuf_iterator<char>(st)), {});
      if (!s.empty() && s.find(") Z") == std::string::npos) return true;
    }
    return false;
  }

 private:
  std::vector<std::string> Lines(const char* name) const {
    std::vector<std::string> lines;
    std::ifstream log(folder_ + "/" + name);
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
  }

  std::string folder_;
};

// Holds the simulated clock while a warning is raised, so that the program,
// which runs on the machine's clock, answers before any of the monitor's
// limits can pass; lets time run otherwise. Ends when `done` says so (it is
// told whether a warning is raised), at the latest after 20 s. The program
// logs a warning before it gives the block back, so a `done` that reads the
// log sees each warning whose request it no longer finds raised.
class WarningGate {
 public:
  WarningGate(const std::string& port, std::function<bool(bool raised)> done) : done_(std::move(done)) {
    mapping_ = OpenFileMappingA(FILE_MAP_WRITE, FALSE, ("Global\\REZOVI_MON_SHEARD_INF_" + port).c_str());
    mutex_ = OpenMutexA(SYNCHRONIZE, FALSE, ("Global\\ZRLMREZOVIMUTEX_" + port).c_str());
    view_ = mapping_ ? static_cast<const BYTE*>(MapViewOfFile(mapping_, FILE_MAP_WRITE, 0, 0, 0)) : nullptr;
    EXPECT_NE(view_, nullptr);
    EXPECT_NE(mutex_, nullptr);
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
  }
  ~WarningGate() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
    if (view_) UnmapViewOfFile(view_);
    if (mapping_) CloseHandle(mapping_);
    if (mutex_) CloseHandle(mutex_);
  }
  WarningGate(const WarningGate&) = delete;
  WarningGate& operator=(const WarningGate&) = delete;

 private:
  static DWORD WINAPI Run(LPVOID self) {
    auto* g = static_cast<WarningGate*>(self);
    for (int i = 0; i < 20000; ++i) {
      bool raised = g->Raised();
      if (g->done_(raised)) break;
      if (raised)
        usleep(1000);  // time stands still meanwhile
      else
        Sleep(1);
    }
    return 0;
  }
  bool Raised() {
    if (!view_ || !mutex_) return false;
    DWORD r = WaitForSingleObject(mutex_, 1000);
    if (r != WAIT_OBJECT_0 && r != WAIT_ABANDONED) return true;
    bool raised = view_[3556] == 1;  // WarningRequest
    ReleaseMutex(mutex_);
    return raised;
  }

  std::function<bool(bool)> done_;
  HANDLE mapping_ = nullptr, mutex_ = nullptr, thread_ = nullptr;
  const BYTE* view_ = nullptr;
};

}  // namespace lmtest
