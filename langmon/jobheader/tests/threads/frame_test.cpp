// The monitor's entry points loaded by name: ports, job starts, the three
// phases of WritePort with lines split across calls, the job end, the
// outside modules and the parallel-port codes.

#include "langmon/jobheader/tests/threads/job_fixture.h"

namespace jhtest {
namespace {

// The values come from the fixture: NewJob sets the document and the owner, the simulated clock
// gives the time. USB001 is fixed here, so jobs compared with this text have to go through that
// port.
const std::string kAux = "@PJL ZEPAUXJOBINFO DATA=\"ComputerName=HOST7\"\r\n"
                         "@PJL ZEPAUXJOBINFO DATA=\"DocumentName=report.ps\"\r\n"
                         "@PJL ZEPAUXJOBINFO DATA=\"UserName=alice\"\r\n"
                         "@PJL ZEPAUXJOBINFO DATA=\"PortName=USB001\"\r\n"
                         "@PJL ZEPAUXJOBINFO DATA=\"ReceptionTime=12:00:00 2024/11/01\"\r\n";
const std::string kPairJob = kUelText + "@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n" + kEnter + "%!PS\nshowpage\n";

class Frame : public JobMonitorTest {};

// A port counts as the same whatever the case of its name. The second and third opens pass false
// because the target set by the first is still in place.
TEST_F(Frame, PortsOpenOnceInAnyCaseAndTheTableIsTheMonitors) {
  MakePrinter();
  Load();
  EXPECT_EQ(monitor_->cbSize, 160u);
  EXPECT_EQ(monitor_->pfnEnumPorts, nullptr);
  EXPECT_EQ(monitor_->pfnOpenPort, nullptr);
  EXPECT_EQ(monitor_->pfnSetPortTimeOuts, nullptr);
  HANDLE a = Open(u"USB001");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(Open(u"usb001", false), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  // The handle is closed by hand in the next line, so it has to leave this list, or TearDown would
  // close it again.
  open_ports_.clear();
  ASSERT_TRUE(monitor_->pfnClosePort(a));
  EXPECT_NE(Open(u"Usb001", false), nullptr);

  // A port the monitor below cannot open leaves no trace: it opens later.
  EXPECT_EQ(Open(u"USB003", false), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  EXPECT_NE(Open(u"USB003"), nullptr);

  // A changed copy, so that the shared table stays whole for other tests. The call goes to
  // pfnOpenPortEx directly because Open passes the complete table.
  MONITOR2 lacking = *ze::spooler::PortMonitorTable();
  lacking.pfnReadPort = nullptr;
  std::u16string name = u"USB002", printer = kPrinter;
  HANDLE h = nullptr;
  EXPECT_FALSE(monitor_->pfnOpenPortEx(monitor_handle_, ze::spooler::PortMonitorHandle(), name.data(), printer.data(),
                                       &h, &lacking));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINT_MONITOR));
}

// A refused start must leave the port free: the same job number starts at level 2 after the
// refusals. Only a job under way makes the port busy, and EndDoc frees it for the next one.
TEST_F(Frame, StartDocRefusals) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  DWORD job = NewJob();
  EXPECT_FALSE(StartDoc(port, job, 3));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // The address of a local variable is a readable pointer but no port of this monitor, so the call
  // has to be refused for what the handle is, not because it is null.
  EXPECT_FALSE(StartDoc(reinterpret_cast<HANDLE>(&job), job));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  ASSERT_TRUE(StartDoc(port, job, 2));
  EXPECT_FALSE(StartDoc(port, NewJob()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  ASSERT_TRUE(EndDoc(port));
  EXPECT_TRUE(StartDoc(port, NewJob()));
  EXPECT_TRUE(EndDoc(port));
  auto calls = ze::spooler::TakeSpoolerCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls.back().command, JOB_CONTROL_SENT_TO_PRINTER);

  DWORD got = 0;
  BYTE buffer[8];
  EXPECT_FALSE(monitor_->pfnReadPort(port, nullptr, 8, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(monitor_->pfnGetPrinterDataFromPort(port, 0, nullptr, nullptr, 0, reinterpret_cast<LPWSTR>(buffer),
                                                   sizeof buffer, &got));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// Each row is one job, cut into the spooler's calls at the given offsets;
// `expected` is what the printer must receive.
struct SplitCase {
  const char* name;
  std::string job;
  // Offsets from the start of the job, in rising order; the test adds the end of the job itself.
  std::vector<size_t> cuts;
  std::string expected;
};
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }


class Splits : public Frame, public ::testing::WithParamInterface<SplitCase> {};

TEST_P(Splits, EveryCallCountsItsOwnBytesAndTheStreamIsWhole) {
  const SplitCase& c = GetParam();
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  ASSERT_TRUE(StartDoc(port, NewJob()));
  size_t from = 0;
  std::vector<size_t> cuts = c.cuts;
  cuts.push_back(c.job.size());
  for (size_t cut : cuts) {
    std::string piece = c.job.substr(from, cut - from);
    DWORD written = 0;
    ASSERT_TRUE(Write(port, piece, &written));
    // Holds also when the piece stops in the middle of a line and the monitor has to keep the
    // bytes back. A smaller count would make a spooler send the same bytes again.
    EXPECT_EQ(written, piece.size()) << "call at " << from;
    from = cut;
  }
  // The comparison has to wait for this call, since a job that stops inside its header gives up
  // its unfinished last line only at the end.
  ASSERT_TRUE(EndDoc(port));
  EXPECT_TRUE(SameStream(printer_->Received(), c.expected));
}

const std::string kPs = "%!PS-Adobe-3.0\n/Times-Roman findfont 12 scalefont setfont\nshowpage\n";
const std::string kNameLines = "@PJL JOB NAME=\"report.ps\"\r\n" + kAux +
                               "@PJL ZEPJOBACCOUNTJOB USERID=\"alice\" JOBNAME=\"report.ps\"\r\n";

// The sums count bytes: 9 for the UEL and 10 for the JOB line with its CR LF. A cut at 9 + 10
// leaves the JOB line waiting for the line that decides its fate, 9 + 11 adds a single "@", and 9
// + 10 + 7 splits the comment after "@PJL CO". In the resource row both cuts, at 92 and 122, fall
// inside the 100 counted bytes.
const SplitCase kSplits[] = {
    {"not_pjl_passes_byte_for_byte", kPs, {3, 20}, kPs},
    {"header_line_split", kUelText + "@PJL SET A=1\r\n" + kEnter + kPs, {5, 12, 30},
     kUelText + "@PJL SET A=1\r\n" + kEnter + kPs},
    {"uel_split", kUelText + kEnter + kPs, {4}, kUelText + kEnter + kPs},
    {"job_line_then_split_comment", kUelText + "@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n" + kEnter + kPs,
     {9 + 10 + 7}, kUelText + kNameLines + kEnter + kPs},
    {"job_line_split_before_its_next", kUelText + "@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n" + kEnter + kPs,
     {9 + 10, 9 + 11}, kUelText + kNameLines + kEnter + kPs},
    {"job_ends_inside_its_header", kUelText + "@PJL SET A=1\r\n@PJL\r\n@PJL SET B=", {20},
     kUelText + "@PJL SET A=1\r\n@PJL SET B="},
    {"resource_bytes_over_three_calls",
     "@PJL ZEPRESOURCEWRITE LOCATION=\"Overlay:1\" SIZE=100\r\n" + std::string(100, 'r') + kEnter + kPs,
     {52 + 40, 52 + 70}, "@PJL ZEPRESOURCEWRITE LOCATION=\"Overlay:1\" SIZE=100\r\n" + std::string(100, 'r') + kEnter + kPs},
};

INSTANTIATE_TEST_SUITE_P(Calls, Splits, ::testing::ValuesIn(kSplits),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Frame, AnOverlongLineEndsTheHeaderAndTravelsAsBody) {
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  // No line feed for 200 KB: the pending line stays bounded and the bytes
  // reach the printer as they came.
  std::string job = kUelText + "@PJL SET A=1\r\n@PJL COMMENT " + std::string(200000, 'x') + "\r\n" + kPs;
  // With pieces of this size the line feed comes only after twelve full ones, so the line has to
  // outgrow what the monitor will hold.
  PrintJob(port, job, 16384);
  EXPECT_TRUE(SameStream(printer_->Received(), job));
}

// The header goes to the port in one write, however large it grew: a
// resource of 2 MB, a header held at its bound of 4 MiB.
TEST_F(Frame, HeadersLargerThanALinkRequestArriveWhole) {
  std::string many_lines;
  // Runs to at least 5.5 MiB, beyond the 4 MiB a header may hold, so the remaining lines have to
  // travel as body. The numbers make every line different, and a lost or repeated stretch shows at
  // its place.
  for (int i = 0; many_lines.size() < (5u << 20) + (1u << 19); ++i)
    many_lines += "@PJL SET USERVALUE" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
  struct Case {
    const char* name;
    std::string job;
  } cases[] = {
      {"a 2 MB resource in the header",
       kUelText + "@PJL ZEPRESOURCEWRITE LOCATION=\"Overlay:1\" SIZE=2000000\r\n" + RandomBytes(2000000) + kEnter + kPs},
      {"a 5.5 MB header", kUelText + many_lines + kEnter + kPs},
  };
  MakePrinter();
  Load();
  HANDLE port = Open(u"USB001");
  // The fake printer keeps what it got from the first job, so the expected stream grows along with
  // it.
  std::string expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintJob(port, c.job, 65536);
    expected += c.job;
    EXPECT_TRUE(SameStream(printer_->Received(), expected));
  }
}

// The folder's modules take over the job lines, so none of the monitor's own auxiliary lines may
// appear beside theirs.
TEST_F(Frame, ModulesOfTheDriverFolderGiveTheJobLines) {
  MakePrinter(true);
  Load();
  HANDLE port = Open(u"USB001");
  PrintJob(port, kPairJob);
  const std::string got = printer_->Received();
  EXPECT_EQ(got.find("ZEPAUXJOBINFO"), std::string::npos);
  EXPECT_NE(got.find("@PJL JOBATTR=\"@MON=64\"\n"), std::string::npos) << got;
  EXPECT_NE(got.find("@PJL JOBATTR=\"@PRNM=Test PS Printer\"\n"), std::string::npos);
}

TEST_F(Frame, WithoutModulesTheMonitorWritesItsOwnLines) {
  MakePrinter(false);
  Load();
  HANDLE port = Open(u"USB001");
  PrintJob(port, kPairJob);
  EXPECT_TRUE(SameStream(printer_->Received(), kUelText + kNameLines + kEnter + "%!PS\nshowpage\n"));
}

TEST_F(Frame, ParallelCodesOnlyOnLptPortsAndTheTimeOutFloor) {
  MakePrinter();
  Load();
  HANDLE usb = Open(u"USB001");
  // Throws away the calls made while the port was opened, so that the loop below sees those of the
  // job alone.
  ze::spooler::TakePortCalls();
  PrintJob(usb, kPs);
  bool any_control = false;
  // Starts at zero, so a job that never sets its timeouts fails the three checks below. After
  // several calls the last one counts.
  COMMTIMEOUTS set{};
  for (const auto& call : ze::spooler::TakePortCalls()) {
    if (call.entry == "GetPrinterDataFromPort") any_control = true;
    if (call.entry == "SetPortTimeOuts") set = call.timeouts;
  }
  EXPECT_FALSE(any_control);
  EXPECT_EQ(set.WriteTotalTimeoutConstant, 1000u);
  EXPECT_EQ(set.ReadTotalTimeoutConstant, 200u);
  EXPECT_EQ(set.ReadIntervalTimeout, 0xFFFFFFFFu);

  // The same job on a parallel port must now produce the control calls that were absent on USB001.
  // The checks ask for their presence, not their order.
  HANDLE lpt = Open(u"LPT1:");
  PrintJob(lpt, kPs);
  std::vector<DWORD> codes;
  for (const auto& call : ze::spooler::TakePortCalls())
    if (call.entry == "GetPrinterDataFromPort" && call.port == u"LPT1:") codes.push_back(call.code);
  EXPECT_NE(std::find(codes.begin(), codes.end(), IOCTL_IEEE1284_GET_MODE), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), IOCTL_IEEE1284_NEGOTIATE), codes.end());
  EXPECT_NE(std::find(codes.begin(), codes.end(), IOCTL_SERIAL_GET_TIMEOUTS), codes.end());
}

}  // namespace
}  // namespace jhtest
