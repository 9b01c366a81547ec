// The job road through the loaded monitor: what reaches the printer, the
// block and the spooler for each kind of port, model and job.

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "langmon/status/tests/monitor_fixture.h"

using lmtest::kDcsLine;
using lmtest::kRequest1;
using lmtest::kUelText;
using lmtest::Model;

namespace {

class JobRoadTest : public lmtest::MonitorTest {};

const std::string kJob = kUelText + "@PJL JOB NAME=\"report\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n" + std::string(3000, 'd') +
                         kUelText + "@PJL EOJ\r\n" + kUelText;

size_t Count(const std::vector<ze::spooler::PortCall>& calls, const std::string& entry, DWORD code = 0) {
  size_t n = 0;
  for (auto& c : calls) n += c.entry == entry && (code == 0 || c.code == code);
  return n;
}

}  // namespace

TEST_F(JobRoadTest, JobsWithoutDialogueReachThePrinterUnchanged) {
  struct Case {
    const char* name;
    const char16_t* port;
    Model model;
  } cases[] = {
      {"a port of no known kind", u"IP_10.0.0.9", Model()},
      {"a bare IPv4 port", u"10.0.0.5", Model()},
      {"a model the capability files do not name", u"USB001", Model{false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    MakePrinter(c.model, ze::Utf16ToUtf8(c.port));
    Load();
    HANDLE port = Open(c.port);
    ASSERT_NE(port, nullptr);
    ze::spooler::TakePortCalls();
    PrintJob(port, kJob);
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kJob));
    auto calls = ze::spooler::TakePortCalls();
    EXPECT_EQ(Count(calls, "GetPrinterDataFromPort", IOCTL_PAR_QUERY_DEVICE_ID), 0u);
    EXPECT_EQ(Count(calls, "ReadPort"), 0u);
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

TEST_F(JobRoadTest, APjlPrinterGetsTheStatusRequestBeforeTheJob) {
  struct Case {
    int statusRequest, adjustDcs;
    std::string request;
  } cases[] = {
      {1, 0, kRequest1},
      {2, 0, kUelText + "@PJL USTATUS ZEPDEVICE=ON\n@PJL INFO ZEPSTATUS\r\n" + kUelText},
      // Without status requests the density inquiry still goes first.
      {0, 1, kUelText + kDcsLine + kUelText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statusRequest);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    MakePrinter(Model{true, c.statusRequest, c.adjustDcs});
    Load();
    HANDLE port = Open(u"USB001");
    ASSERT_NE(port, nullptr);
    ze::spooler::TakePortCalls();
    PrintJob(port, kJob);
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), c.request + kJob));
    auto calls = ze::spooler::TakePortCalls();
    EXPECT_EQ(Count(calls, "GetPrinterDataFromPort", IOCTL_PAR_QUERY_DEVICE_ID), 1u);
    // Request kind 0 starts no status thread: nothing reads from the port.
    if (c.statusRequest == 0) {
      EXPECT_EQ(Count(calls, "ReadPort"), 0u);
    }
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

TEST_F(JobRoadTest, PortsOpenOnceAndFailuresLeaveNothingBehind) {
  MakePrinter();
  Load();
  ASSERT_NE(Open(u"USB001"), nullptr);
  EXPECT_EQ(Open(u"usb001"), nullptr);  // the same port in another case
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));

  // A lower OpenPort that fails: no context stays, a later open succeeds.
  EXPECT_EQ(Open(u"USB002", false), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(Open(u"USB002"), nullptr);

  // Names too long for the name buffers are refused, never cut.
  std::u16string long_name = u"USB" + std::u16string(96, u'9');  // block name of 128 characters
  EXPECT_EQ(Open(long_name), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_NE(Open(long_name.substr(0, long_name.size() - 1)), nullptr);

  // A port monitor without the entries a monitor needs.
  MONITOR2 partial = *ze::spooler::PortMonitorTable();
  partial.pfnReadPort = nullptr;
  std::u16string name = u"USB003", printer = lmtest::kPrinter;
  HANDLE h = nullptr;
  EXPECT_FALSE(monitor_->pfnOpenPortEx(monitor_handle_, nullptr, name.data(), printer.data(), &h, &partial));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINT_MONITOR));
}

TEST_F(JobRoadTest, BlockAndMutexNamesAndTheirLife) {
  MakePrinter(Model(), "IP_10.0.0.5,1");
  Load();
  struct Case {
    const char16_t* port;
    const char* trimmed;
  } cases[] = {{u"IP_10.0.0.5,1", "IP_10.0.0.5"}, {u"LPT1:", "LPT1"}, {u"USB001", "USB001"},
               {u"USB\u00D6", "USB\xD6"}};  // the names are ANSI text, as the status programs read them
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trimmed);
    HANDLE port = Open(c.port);
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(std::filesystem::exists(BlockPath(c.trimmed)));
    EXPECT_TRUE(std::filesystem::exists(MutexPath(c.trimmed)));
    Close(port);
    // Nobody else held them: they are gone with the port.
    EXPECT_FALSE(std::filesystem::exists(BlockPath(c.trimmed)));
    EXPECT_FALSE(std::filesystem::exists(MutexPath(c.trimmed)));
  }
}

// The block and the mutex are open to the status programs' group for
// reading and writing (the programs write their answers), to nobody else;
// without a group the monitor's user may give them, they stay its own.
TEST_F(JobRoadTest, BlockAndMutexAreSharedWithTheStatusProgramsGroupAlone) {
  std::string mine = ::getgrgid(::getegid())->gr_name;
  std::vector<gid_t> groups(256);
  int n = std::max(::getgroups(256, groups.data()), 0);
  std::string foreign;  // a group the monitor's user is not in
  for (struct group* g = ::getgrent(); g && foreign.empty(); g = ::getgrent())
    if (g->gr_gid != ::getegid() && std::find(groups.begin(), groups.begin() + n, g->gr_gid) == groups.begin() + n)
      foreign = g->gr_name;
  ::endgrent();
  struct Case {
    const char* what;
    std::string group;
    mode_t mode;
  } cases[] = {
      {"the monitor's user in the group", mine, 0660},
      {"no group", "", 0600},
      {"no such group", "ze-no-such-group", 0600},
      {"a group the monitor's user is not in", foreign, 0600},
  };
  MakePrinter();
  Load();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::u16string group = ze::Utf8ToUtf16(c.group);
    ASSERT_EQ(ze::registry::SetValue(HKEY_LOCAL_MACHINE, u"Software\\Zepdata", u"StatusProgramGroup", REG_SZ,
                                     group.c_str(), static_cast<DWORD>((group.size() + 1) * sizeof(char16_t))),
              ERROR_SUCCESS);
    HANDLE port = Open(u"USB001");
    ASSERT_NE(port, nullptr);
    for (const std::string& path : {BlockPath("USB001"), MutexPath("USB001")}) {
      struct stat st {};
      ASSERT_EQ(::stat(path.c_str(), &st), 0) << path;
      EXPECT_EQ(st.st_mode & 07777, c.mode) << path;
      if (c.mode == 0660) { EXPECT_EQ(st.st_gid, ::getegid()) << path; }
    }
    // The monitor uses both as before.
    PrintJob(port, kJob);
    EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "DocumentName"), "\"report.xps\"");
    Close(port);
  }
}

TEST_F(JobRoadTest, AReopenedPortKeepsTheBlockButFirstWriteSeen) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  PrintJob(port, kJob);
  // The status-monitor program holds the block meanwhile.
  HANDLE held = OpenFileMappingA(FILE_MAP_WRITE, FALSE, "Global\\REZOVI_MON_SHEARD_INF_USB001");
  HANDLE held_mutex = OpenMutexA(SYNCHRONIZE, FALSE, "Global\\ZRLMREZOVIMUTEX_USB001");
  ASSERT_NE(held, nullptr);
  ASSERT_NE(held_mutex, nullptr);
  std::string before = StatusProgram("USB001", {"text", "WarningModeText", "PerDoc", "dump"});
  EXPECT_EQ(Field(before, "FirstWriteSeen"), "1");
  EXPECT_EQ(Field(before, "PortOpenFlags"), "1");
  Close(port);
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "PortOpenFlags"), "0");
  port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  std::string after = StatusProgram("USB001", {"dump"});
  for (const char* kept : {"WarningModeText", "DocumentName", "DeviceIdText", "StatusCode", "Online", "DetailCodes"})
    EXPECT_EQ(Field(after, kept), Field(before, kept)) << kept;
  EXPECT_EQ(Field(after, "FirstWriteSeen"), "0");
  EXPECT_EQ(Field(after, "PortOpenFlags"), "1");
  CloseHandle(held);
  CloseHandle(held_mutex);
}

TEST_F(JobRoadTest, ABlockThatIsNotOursLeavesThePortWithoutOne) {
  struct Case {
    const char* name;
    bool wrongSize;  // else: planted open to others
  } cases[] = {{"another version of the format", true}, {"an object others may write", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    MakePrinter();
    Load();
    std::string path = BlockPath("USB001");
    HANDLE planted = nullptr;
    BYTE* view = nullptr;
    if (c.wrongSize) {
      planted = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4596,
                                   "Global\\REZOVI_MON_SHEARD_INF_USB001");
      view = static_cast<BYTE*>(MapViewOfFile(planted, FILE_MAP_WRITE, 0, 0, 0));
      ASSERT_NE(view, nullptr);
      view[0] = 0x34;  // BlockSize 1234
      view[1] = 0x12;
    } else {
      std::ofstream(path) << std::string(4596, '\0');
      std::filesystem::permissions(path, std::filesystem::perms(0644));
    }
    HANDLE port = Open(u"USB001");
    ASSERT_NE(port, nullptr);
    PrintJob(port, kJob);
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), kRequest1 + kJob));  // the job prints all the same
    if (c.wrongSize) {
      EXPECT_EQ(view[20], 0);  // PortOpenFlags untouched
      EXPECT_EQ(view[4592], 0);
      UnmapViewOfFile(view);
      CloseHandle(planted);
    } else {
      std::ifstream f(path, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), std::string(4596, '\0'));
      std::filesystem::remove(path);
    }
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

TEST_F(JobRoadTest, TheDensityInquiryByFlavourKindAndWrite) {
  struct Case {
    const char* name;
    const char16_t* module;
    const char16_t* port;
    int adjustDcs;
    bool atStart;
  } cases[] = {
      {"plain monitor, AdjustDCS 2", u"ZRDMN075.DLL", u"USB001", 2, true},
      {"plain monitor, AdjustDCS 1", u"ZRDMN075.DLL", u"USB001", 1, false},
      {"XPS flavour, AdjustDCS 1", u"ZRXMN075.DLL", u"USB001", 1, true},
      {"XPS flavour on a parallel port", u"ZRXMN075.DLL", u"LPT1:", 1, false},
      {"the other width's plain module", u"ZRDMN074.DLL", u"USB001", 1, false},
      {"the other width's XPS module", u"ZRXMN074.DLL", u"USB001", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    MakePrinter(Model{true, 1, c.adjustDcs}, ze::Utf16ToUtf8(c.port));
    Load(c.module);
    HANDLE port = Open(c.port);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(StartDoc(port, NewJob()));
    std::string inquiry(kAdjustDcsInquiry, kAdjustDcsInquiryLength);
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), c.atStart ? inquiry : ""));
    ASSERT_TRUE(WriteAll(port, kJob));
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
    EXPECT_TRUE(lmtest::SameStream(printer_->Received(), (c.atStart ? inquiry : "") + kUelText + "@PJL USTATUS DEVICE=ON\n@PJL INFO STATUS\r\n" +
                                        kDcsLine + kUelText + kJob));
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

TEST_F(JobRoadTest, ADensityJobIsAnsweredNotPrinted) {
  MakePrinter(Model{true, 1, 1});
  Load();
  HANDLE usb = Open(u"USB001");
  ASSERT_TRUE(StartDoc(usb, NewJob()));
  DWORD written = 0;
  ASSERT_TRUE(Write(usb, "ZepXferAdjustDCS", &written));
  EXPECT_EQ(written, 16u);
  ASSERT_TRUE(monitor_->pfnEndDocPort(usb));
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), std::string(kAdjustDcsInquiry, kAdjustDcsInquiryLength)));
  // The value and the time it came are kept for the port.
  HKEY key = nullptr;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Zepdata\\USB001", 0, KEY_READ, &key), ERROR_SUCCESS);
  BYTE value[32];
  DWORD type = 0, size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(key, u"ZepXferAdjustDCS", nullptr, &type, value, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, REG_BINARY);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(value), size), "12, 3.5");
  size = sizeof value;
  ASSERT_EQ(RegQueryValueExW(key, u"Date", nullptr, &type, value, &size), ERROR_SUCCESS);
  ASSERT_EQ(size, 4u);
  DWORD seconds = value[0] | (value[1] << 8) | (value[2] << 16) | (static_cast<DWORD>(value[3]) << 24);
  EXPECT_EQ(seconds, static_cast<DWORD>(ze::sync::UnixTimeMs() / 1000));
  RegCloseKey(key);

  // Asked by the driver through the port.
  Script("dcs 7,5");
  BYTE out[16];
  DWORD got = 0;
  std::u16string name = u"ZepXferAdjustDCS";
  ASSERT_TRUE(StartDoc(usb, NewJob()));
  EXPECT_TRUE(monitor_->pfnGetPrinterDataFromPort(usb, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(out),
                                                  sizeof out, &got));
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), got), "7,5");
  // In a later write, or on a parallel port, the same bytes are data.
  ASSERT_TRUE(WriteAll(usb, "first block"));
  ASSERT_TRUE(WriteAll(usb, "ZepXferAdjustDCS"));
  ASSERT_TRUE(monitor_->pfnEndDocPort(usb));
  EXPECT_NE(printer_->Received().find("first blockZepXferAdjustDCS"), std::string::npos);
  Target(u"LPT1:", printer_->Target());
  HANDLE lpt = Open(u"LPT1:", false);
  PrintJob(lpt, "ZepXferAdjustDCS");
  std::string all = printer_->Received();
  EXPECT_EQ(all.substr(all.size() - 16), "ZepXferAdjustDCS");
}

TEST_F(JobRoadTest, AnEmptyJobOnAWsdPortWritesOnceEmpty) {
  MakePrinter(Model(), "WSD-0001");
  Load();
  for (const char16_t* name : {u"WSD-0001", u"USB001"}) {
    HANDLE port = Open(name);
    ze::spooler::TakePortCalls();
    ASSERT_TRUE(StartDoc(port, NewJob()));
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
    auto calls = ze::spooler::TakePortCalls();
    size_t empty_writes = 0, end_at = 0, empty_at = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
      if (calls[i].entry == "WritePort" && calls[i].size == 0) {
        ++empty_writes;
        empty_at = i;
      }
      if (calls[i].entry == "EndDocPort") end_at = i;
    }
    EXPECT_EQ(empty_writes, name[0] == u'W' ? 1u : 0u);
    if (empty_writes) {
      EXPECT_LT(empty_at, end_at);
    }
  }
}

TEST_F(JobRoadTest, DeviceControlsAndMemoryQueries) {
  MakePrinter();
  Load();
  HANDLE usb = Open(u"USB001");
  HANDLE lpt = Open(u"LPT1:");
  HANDLE ip = Open(u"10.0.0.5");
  ze::spooler::TakePortCalls();
  DWORD got = 0;
  BYTE buffer[8];
  monitor_->pfnGetPrinterDataFromPort(usb, 7, nullptr, reinterpret_cast<LPWSTR>(buffer), 4,
                                      reinterpret_cast<LPWSTR>(buffer), 8, &got);
  monitor_->pfnGetPrinterDataFromPort(lpt, 7, nullptr, nullptr, 0, nullptr, 0, &got);
  auto calls = ze::spooler::TakePortCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].code, IOCTL_USBPRINT_SOFT_RESET);  // on USB, without buffers
  EXPECT_TRUE(calls[0].input.empty());
  EXPECT_EQ(calls[0].size, 0u);
  EXPECT_EQ(calls[1].code, 7u);  // elsewhere unchanged

  std::u16string installed = u"Installed Memory", available = u"Available Memory", other = u"Colour";
  for (HANDLE port : {usb, ip}) ASSERT_TRUE(StartDoc(port, NewJob()));
  Script("memory 524288 262144");
  DWORD value = 0;
  ASSERT_TRUE(monitor_->pfnGetPrinterDataFromPort(usb, 0, installed.data(), nullptr, 0,
                                                  reinterpret_cast<LPWSTR>(&value), 4, &got));
  EXPECT_EQ(got, 4u);
  EXPECT_EQ(value, 524288u);
  ASSERT_TRUE(monitor_->pfnGetPrinterDataFromPort(usb, 0, available.data(), nullptr, 0,
                                                  reinterpret_cast<LPWSTR>(&value), 4, &got));
  EXPECT_EQ(value, 262144u);
  EXPECT_FALSE(monitor_->pfnGetPrinterDataFromPort(usb, 0, other.data(), nullptr, 0, reinterpret_cast<LPWSTR>(&value),
                                                   4, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The driver reads the value in the printer's data.
  HANDLE printer = nullptr;
  std::u16string pname = lmtest::kPrinter;
  ASSERT_TRUE(OpenPrinterW(pname.data(), &printer, nullptr));
  DWORD stored = 0, type = 0, needed = 0;
  EXPECT_EQ(GetPrinterDataW(printer, installed.data(), &type, reinterpret_cast<LPBYTE>(&stored), 4, &needed), ERROR_SUCCESS);
  EXPECT_EQ(stored, 524288u);
  // A network port has no memory value, and nothing is written.
  EXPECT_FALSE(monitor_->pfnGetPrinterDataFromPort(ip, 0, installed.data(), nullptr, 0,
                                                   reinterpret_cast<LPWSTR>(&value), 4, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GetPrinterDataW(printer, installed.data(), &type, reinterpret_cast<LPBYTE>(&stored), 4, &needed), ERROR_SUCCESS);
  EXPECT_EQ(stored, 524288u);
  ClosePrinter(printer);
}

TEST_F(JobRoadTest, ParallelPortsSwitchToEcpForAJobAndBack) {
  struct Case {
    const char* name;
    const char16_t* port;
    const char* modes;  // caps, current read, current write
    std::vector<std::string> negotiations;
  } cases[] = {
      {"hardware ECP", u"LPT1:", "modes 0300 0004 0001", {"CONTROL 160018 00020002", "CONTROL 160018 04000100"}},
      {"software ECP only", u"LPT1:", "modes 0400 0004 0001", {}},
      {"no 1284 requests on USB", u"USB001", "modes 0300 0004 0001", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    MakePrinter(Model(), ze::Utf16ToUtf8(c.port));
    Script(c.modes);
    Load();
    HANDLE port = Open(c.port);
    PrintJob(port, kJob);
    std::vector<std::string> negotiations;
    size_t parallel_requests = 0;
    for (const std::string& r : printer_->Requests()) {
      if (r.rfind("CONTROL 160018", 0) == 0) negotiations.push_back(r);
      if (r.rfind("CONTROL 16", 0) == 0 && r.rfind("CONTROL 16000c", 0) != 0) ++parallel_requests;
    }
    EXPECT_EQ(negotiations, c.negotiations);
    if (c.port[0] == u'U') {
      EXPECT_EQ(parallel_requests, 0u);
    }
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

TEST_F(JobRoadTest, TheMonitorTableHoldsItsEightEntries) {
  for (const char16_t* module : {u"ZRDMN075.DLL", u"ZRXMN075.DLL", u"ZRDMN074.DLL", u"ZRXMN074.DLL"}) {
    SCOPED_TRACE(ze::Utf16ToUtf8(module));
    Load(module);
    EXPECT_EQ(monitor_->cbSize, 160u);
    EXPECT_EQ(static_cast<void*>(monitor_), static_cast<void*>(monitor_handle_));  // the object is its table
    EXPECT_TRUE(monitor_->pfnOpenPortEx && monitor_->pfnStartDocPort && monitor_->pfnWritePort &&
                monitor_->pfnReadPort && monitor_->pfnEndDocPort && monitor_->pfnClosePort &&
                monitor_->pfnGetPrinterDataFromPort && monitor_->pfnShutdown);
    EXPECT_FALSE(monitor_->pfnEnumPorts || monitor_->pfnOpenPort || monitor_->pfnAddPort || monitor_->pfnAddPortEx ||
                 monitor_->pfnConfigurePort || monitor_->pfnDeletePort || monitor_->pfnSetPortTimeOuts ||
                 monitor_->pfnXcvOpenPort || monitor_->pfnXcvDataPort || monitor_->pfnXcvClosePort ||
                 monitor_->pfnSendRecvBidiDataFromPort);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

namespace {
BOOL WINAPI RefusingStartDocPort(HANDLE, LPWSTR, DWORD, DWORD, LPBYTE) {
  SetLastError(ERROR_INVALID_PRINTER_STATE);
  return FALSE;
}
}  // namespace

TEST_F(JobRoadTest, JobStartsThatFailLeaveNoJobRunning) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  EXPECT_FALSE(StartDoc(port, NewJob()));  // one job at a time
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));

  // A port monitor whose StartDocPort fails: its error, and no job left running.
  MONITOR2 refusing = *ze::spooler::PortMonitorTable();
  refusing.pfnStartDocPort = RefusingStartDocPort;
  Target(u"USB002", printer_->Target());
  std::u16string name = u"USB002", printer = lmtest::kPrinter;
  HANDLE refused = nullptr;
  ASSERT_TRUE(monitor_->pfnOpenPortEx(monitor_handle_, ze::spooler::PortMonitorHandle(), name.data(), printer.data(),
                                      &refused, &refusing));
  open_ports_.push_back(refused);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_FALSE(StartDoc(refused, NewJob()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));  // not ERROR_BUSY the second time
  }
  EXPECT_EQ(Field(StatusProgram("USB002", {"dump"}), "JobFlags"), "0");
}

TEST_F(JobRoadTest, ALongDocumentNameIsCutInsideItsField) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob(), std::u16string(300, u'n')));
  EXPECT_EQ(Field(StatusProgram("USB001", {"dump"}), "DocumentName"), "\"" + std::string(255, 'n') + "\"");
}

TEST_F(JobRoadTest, ACancelledJobOnUsbClearsThePrintersBuffer) {
  struct Case {
    const char* name;
    int usbBufferClear;
    bool deleting;
    bool cleared;
  } cases[] = {{"cancelled", 1, true, true}, {"printed", 1, false, false}, {"model without it", 0, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer_ = std::make_unique<ze::fakeprinter::FakePrinter>();
    MakePrinter(Model{true, 1, 0, c.usbBufferClear});
    Load();
    HANDLE port = Open(u"USB001");
    DWORD job = NewJob();
    ASSERT_TRUE(StartDoc(port, job));
    ASSERT_TRUE(WriteAll(port, "page;"));
    if (c.deleting) ze::spooler::SetJobStatus(job, JOB_STATUS_DELETING);
    ASSERT_TRUE(monitor_->pfnEndDocPort(port));
    bool cleared = false;
    for (auto& r : printer_->Requests()) cleared |= r == "CONTROL 220038 01000000";
    EXPECT_EQ(cleared, c.cleared);
    Close(port);
    monitor_->pfnShutdown(monitor_handle_);
    monitor_ = nullptr;
  }
}

TEST_F(JobRoadTest, OneWriteOfAnySizeReachesThePrinterWhole) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_NE(port, nullptr);
  ASSERT_TRUE(StartDoc(port, NewJob()));
  std::string expected = kRequest1;
  for (size_t size : {(size_t{1} << 20) + 1, size_t{8} << 20}) {
    SCOPED_TRACE(size);
    std::string data(size, '\0');
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 2654435761u) >> 11);
    DWORD written = 0;
    EXPECT_TRUE(Write(port, data, &written)) << GetLastError();
    EXPECT_EQ(written, size);
    expected += data;
  }
  ASSERT_TRUE(monitor_->pfnEndDocPort(port));
  EXPECT_TRUE(lmtest::SameStream(printer_->Received(), expected));
}
