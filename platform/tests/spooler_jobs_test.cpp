/*
 * Checks print jobs, ports, temporary files, session names and the file dialogs. The fixture opens
 * a printer named Desk below a fresh machine root, and the job tests start a document on it, then
 * read and change its record by number. Names and dialog answers are set up through ze::system, so
 * no user or window is needed. That state is not part of the fixture, so the session test sets its
 * names back itself.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/ports.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/system/shell.h"

namespace {

class JobsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_jobs_test_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    const std::string folder = root_ + "/printers/Desk";
    std::filesystem::create_directories(folder + "/driver");
    std::ofstream(folder + "/printer.ini") << "[Printer]\nPortName=LPT1:\n[Driver]\nName=Any\n";
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Desk"), &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // Asks once for the size and again for the record. The strings in a record point into the
  // returned buffer, so the caller must hold on to it while reading them.
  std::unique_ptr<BYTE[]> Job(DWORD id, DWORD level) {
    DWORD needed = 0;
    GetJobW(printer_, id, level, nullptr, 0, &needed);
    auto b = std::make_unique<BYTE[]>(needed);
    EXPECT_TRUE(GetJobW(printer_, id, level, b.get(), needed, &needed));
    return b;
  }
  std::string root_;
  HANDLE printer_ = nullptr;
};

TEST_F(JobsTest, ParametersPositionPauseAndSubmitted) {
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"memo"), nullptr, const_cast<LPWSTR>(u"NT EMF 1.008")};
  const DWORD id = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc));
  ASSERT_NE(id, 0u);
  auto one = Job(id, 1);
  const auto* j1 = reinterpret_cast<JOB_INFO_1W*>(one.get());
  EXPECT_EQ(std::u16string(j1->pDatatype), u"NT EMF 1.008");
  EXPECT_GE(j1->Submitted.wYear, 2000);
  auto two = Job(id, 2);
  // Copies the record but not its strings, which still lie in two; that buffer has to live until
  // SetJobW has read them.
  JOB_INFO_2W set = *reinterpret_cast<JOB_INFO_2W*>(two.get());
  const DWORD position = set.Position;
  set.pParameters = const_cast<LPWSTR>(u"JOBNAME=x;");
  // Without this the record would ask for a position of its own; the value saved above shows that
  // the job stays where it was.
  set.Position = JOB_POSITION_UNSPECIFIED;
  ASSERT_TRUE(SetJobW(printer_, id, 2, reinterpret_cast<BYTE*>(&set), 0));
  auto after = Job(id, 2);
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_2W*>(after.get())->pParameters), u"JOBNAME=x;");
  EXPECT_EQ(reinterpret_cast<JOB_INFO_2W*>(after.get())->Position, position);  // unspecified: kept
  // At level 0 there is no record, so a null pointer is right and only the command counts.
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_PAUSE));
  // The temporary buffer lasts until the end of the full expression, long enough to read the
  // status.
  EXPECT_TRUE(reinterpret_cast<JOB_INFO_1W*>(Job(id, 1).get())->Status & JOB_STATUS_PAUSED);
  ASSERT_TRUE(SetJobW(printer_, id, 0, nullptr, JOB_CONTROL_RESUME));
  EXPECT_FALSE(reinterpret_cast<JOB_INFO_1W*>(Job(id, 1).get())->Status & JOB_STATUS_PAUSED);
  EXPECT_FALSE(SetJobW(printer_, id, 2, nullptr, 0));  // a level without its record
  // No job has this number, so the command must fail instead of reaching another job.
  EXPECT_FALSE(SetJobW(printer_, id + 100, 0, nullptr, JOB_CONTROL_PAUSE));
  EndDocPrinter(printer_);
}

// A host that plays a spooler which has numbered jobs before starts its
// numbers where asked; the numbers in use are not given twice, even past
// the last one.
TEST_F(JobsTest, JobNumbersStartWhereTheHostSays) {
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"memo"), nullptr, nullptr};
  // 4294967295 is the largest DWORD, so the job after it has to wrap round.
  ASSERT_TRUE(ze::spooler::SetNextJobId(4294967295u));
  EXPECT_EQ(StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&doc)), 4294967295u);
  EXPECT_EQ(reinterpret_cast<JOB_INFO_1W*>(Job(4294967295u, 1).get())->JobId, 4294967295u);
  EndDocPrinter(printer_);
  // The document has ended by now, yet its number still counts as in use.
  EXPECT_FALSE(ze::spooler::SetNextJobId(4294967295u));  // that number is taken
  EXPECT_FALSE(ze::spooler::SetNextJobId(0));
  const DWORD next = ze::spooler::AddJob(u"Desk", u"next");  // wrapped past the last number, not to 0
  EXPECT_NE(next, 0u);
  EXPECT_NE(next, 4294967295u);
}

TEST_F(JobsTest, PortsWithTheirMonitors) {
  std::ofstream(root_ + "/ports.ini") << "[Ports]\nIP_10.0.0.5=Internet Port\nLPT1:=Printer Port\n";
  DWORD needed = 0, count = 0;
  EXPECT_FALSE(EnumPortsW(nullptr, 2, nullptr, 0, &needed, &count));
  std::vector<BYTE> b(needed);
  ASSERT_TRUE(EnumPortsW(nullptr, 2, b.data(), needed, &needed, &count));
  // Keyed by name so that the checks do not depend on the order of the list, and copied so that
  // they do not depend on the buffer.
  std::map<std::u16string, std::u16string> ports;
  for (DWORD i = 0; i < count; ++i) {
    const auto& p = reinterpret_cast<PORT_INFO_2W*>(b.data())[i];
    ports[p.pPortName] = p.pMonitorName;
  }
  EXPECT_EQ(ports[u"IP_10.0.0.5"], u"Internet Port");
  EXPECT_EQ(ports[u"LPT1:"], u"Printer Port");  // the file's entry replaces the built-in one
  // Not in the file: the built-in ports stay listed beside those it adds.
  EXPECT_EQ(ports[u"USB001"], u"USB Monitor");
  EXPECT_FALSE(EnumPortsW(nullptr, 3, b.data(), needed, &needed, &count));
}

TEST_F(JobsTest, TemporaryFilesAreNewAndPrivate) {
  WCHAR folder[260];
  ASSERT_GT(GetTempPathW(260, folder), 0u);
  WCHAR first[260], second[260];
  // With 0 the call picks the number itself and creates the file, so a second call with the same
  // prefix must give another name.
  ASSERT_NE(GetTempFileNameW(folder, u"pre", 0, first), 0u);
  ASSERT_NE(GetTempFileNameW(folder, u"pre", 0, second), 0u);
  EXPECT_NE(std::u16string(first), std::u16string(second));
  std::string native;
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(first), native));
  struct stat st {};
  // lstat does not follow links, so the checks below are about the entry itself and not something
  // it points to.
  ASSERT_EQ(lstat(native.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(GetTempFileNameW(folder, u"a\\b", 0, first), 0u);  // a prefix that names a folder
  // A number chosen by the caller is refused here, so the result is 0 just as for the bad prefix.
  EXPECT_EQ(GetTempFileNameW(folder, u"pre", 7, first), 0u);
}

TEST(SessionNames, DomainOnlyWhenConfigured) {
  WCHAR name[512];
  ULONG size = 512;
  ze::system::SetDnsDomain(std::nullopt);
  EXPECT_FALSE(GetUserNameExW(NameDnsDomain, name, &size));
  ze::system::SetDnsDomain(u"corp.example");
  // The size is changed by each call, so it is set to the buffer's capacity again before the next.
  size = 512;
  ASSERT_TRUE(GetUserNameExW(NameDnsDomain, name, &size));
  // rfind from position 0 matches only at the start; the account name after the backslash depends
  // on the machine and is not compared.
  EXPECT_EQ(std::u16string(name).rfind(u"corp.example\\", 0), 0u);
  ze::system::SetDnsDomain(std::nullopt);
  // The display name: the account's full name, none when it has none.
  ze::system::SetDisplayName(u"Erika Muster");
  size = 512;
  ASSERT_TRUE(GetUserNameExW(NameDisplay, name, &size));
  EXPECT_EQ(std::u16string(name), u"Erika Muster");
  // On success the size leaves out the NUL: "Erika Muster" has 12 characters. When the buffer is
  // too small it includes the NUL, hence 13 below.
  EXPECT_EQ(size, 12u);
  size = 5;
  EXPECT_FALSE(GetUserNameExW(NameDisplay, name, &size));
  EXPECT_EQ(size, 13u);
  // An empty optional means an account without a full name, which gives an error of its own; the
  // reset further down is a separate call.
  ze::system::SetDisplayName(std::nullopt);
  size = 512;
  EXPECT_FALSE(GetUserNameExW(NameDisplay, name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NONE_MAPPED));
  ze::system::ResetDisplayName();
  WCHAR computer[32];
  DWORD n = 32;
  ASSERT_TRUE(GetComputerNameW(computer, &n));
  EXPECT_LE(n, 15u);
  // The name is expected in the NetBIOS manner: at most 15 characters and no small letters.
  for (DWORD i = 0; i < n; ++i) EXPECT_FALSE(computer[i] >= u'a' && computer[i] <= u'z');
}

TEST(SaveFileDialog, ScriptedAnswers) {
  WCHAR file[16] = {};
  OPENFILENAMEW d{};
  d.lStructSize = sizeof d;
  // Pairs of label and pattern, each ended by a NUL; the literal's own NUL closes the list.
  d.lpstrFilter = u"All Files (*.*)\0*.*\0Print Files (*.prn)\0*.PRN\0";
  // Filters are counted from 1, so this is the Print Files pair.
  d.nFilterIndex = 2;
  d.lpstrFile = file;
  d.nMaxFile = 16;
  d.lpstrDefExt = u"prn";
  EXPECT_FALSE(GetSaveFileNameW(&d));  // nothing queued: cancelled
  ze::system::QueueSaveFileAnswer(u"C:\\out\\job");
  ASSERT_TRUE(GetSaveFileNameW(&d));
  // The default extension is added to an answer that has none. The result has 14 characters and a
  // NUL, so it fits the 16 units.
  EXPECT_EQ(std::u16string(file), u"C:\\out\\job.prn");
  // 23 characters and a NUL need 24 units, more than the 16 available.
  ze::system::QueueSaveFileAnswer(u"C:\\a-very-long-name.prn");
  EXPECT_FALSE(GetSaveFileNameW(&d));  // does not fit the buffer
  auto calls = ze::system::TakeSaveFileCalls();
  // The cancelled call and the one that did not fit are recorded too, not only the successful one.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].filter, u"All Files (*.*)|*.*|Print Files (*.prn)|*.PRN");
  EXPECT_EQ(calls[0].filterIndex, 2u);
}

TEST_F(JobsTest, OpenFileDialogTakesOnlyAFileThatExistsWhenAskedTo) {
  // The dialog checks the disk, so drive C: is laid out as drives/c below the machine root; this
  // is why the test uses the fixture.
  std::filesystem::create_directories(root_ + "/drives/c/data");
  std::ofstream(root_ + "/drives/c/data/codes.csv") << "1\r\n";
  // The buffer is both input and output: the name it holds at the call is recorded as the starting
  // name.
  WCHAR file[64] = u"C:\\data\\start.csv";
  OPENFILENAMEW d{};
  d.lStructSize = sizeof d;
  d.lpstrFile = file;
  d.nMaxFile = 64;
  d.lpstrDefExt = u"csv";
  d.lpstrTitle = u"Pick";
  d.Flags = OFN_FILEMUSTEXIST;
  ze::system::QueueOpenFileAnswer(u"C:\\data\\missing");
  // An answer is queued, but no such file was created, so OFN_FILEMUSTEXIST turns it into a
  // failure.
  EXPECT_FALSE(GetOpenFileNameW(&d));
  ze::system::QueueOpenFileAnswer(u"C:\\data\\codes.csv");
  ASSERT_TRUE(GetOpenFileNameW(&d));
  EXPECT_EQ(std::u16string(file), u"C:\\data\\codes.csv");
  EXPECT_FALSE(GetOpenFileNameW(&d));  // nothing queued: cancelled
  auto calls = ze::system::TakeOpenFileCalls();
  ASSERT_EQ(calls.size(), 3u);
  // Taken from the first call, before the chosen name replaced the buffer's contents.
  EXPECT_EQ(calls[0].startName, u"C:\\data\\start.csv");
  EXPECT_EQ(calls[0].title, u"Pick");
  EXPECT_TRUE(ze::system::TakeSaveFileCalls().empty()) << "the two dialogs keep their own records";
}

}  // namespace
