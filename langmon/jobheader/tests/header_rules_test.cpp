// The header parser on records of its own, without a port below: what the
// rebuilt header holds for each kind of line, and where the body begins.

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "langmon/jobheader/job_monitor.h"
#include "platform/module/module.h"
#include "platform/strings/locale.h"
#include "platform/sync/clock.h"

namespace {

// The length is given outright, so these bytes do not depend on where a terminator stands.
const std::string kUelText(kUel, kUelLength);
const std::string kFilter = "@PJL ZEPSETFILTER FILTERTYPE=\"InputStream:setFilter(zlib114_deflate)\"\r\n";
// Matches only under the clock and time zone that SetUp installs: its instant, read as UTC, is
// noon on 2024/11/01.
const std::string kTime = "@PJL ZEPAUXJOBINFO DATA=\"ReceptionTime=12:00:00 2024/11/01\"\r\n";

// Holds the texts as strings of the test's own, because JOB_INFO_2A carries bare pointers. The
// default machine name starts with two backslashes, which the expected ComputerName=HOST7 no
// longer has.
struct JobNames {
  std::string printer = "Test Printer", machine = "\\\\HOST7", user = "alice", document = "report.ps";
};

// Calls the parser directly on one port and one job. The job gathers the header from call to call,
// so a test that parses a second stream first assigns a fresh JobLmJob and then calls SetNames
// again, since that assignment also replaces the info pointer.
class HeaderRules : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    // The C library takes up the changed TZ here; without it the expected ReceptionTime would
    // depend on the zone of the machine.
    tzset();
    clock_ = std::make_unique<ze::sync::TestClock>(1'000'000, 1'730'462'400'000LL);  // 2024-11-01 12:00 UTC
    port_.ansiName = "USB001";
    SetNames(JobNames());
    job_.jobId = 7;
  }

  void SetNames(const JobNames& n) {
    // The copy comes first: the pointers set below must lead into names_, which lives as long as
    // the test, and not into the caller's argument.
    names_ = n;
    info_ = {};
    info_.pPrinterName = names_.printer.data();
    info_.pMachineName = names_.machine.data();
    info_.pUserName = names_.user.data();
    info_.pDocument = names_.document.data();
    job_.info = &info_;
  }

  // Parses a whole stream as the frame would: the header, the offset where
  // the body begins (npos while the header has not ended), and the last result.
  struct Parsed {
    std::string header;
    size_t bodyAt = std::string::npos;
    DWORD last = 0;
  };
  // Feeds the parser from the current offset and moves on by what it reports as taken. With "@PJL
  // SET A=1" and CR LF before an "@PJX" line, the first line accounts for 14 bytes, the second
  // ends the header without being taken, and bodyAt is 14.
  Parsed Parse(const std::string& in) {
    Parsed p;
    size_t pos = 0;
    while (pos < in.size()) {
      size_t taken = 0;
      p.last = ParseJobHeaderLine(&port_, &job_, reinterpret_cast<const BYTE*>(in.data()) + pos, in.size() - pos, &taken);
      // The whole rest was already offered, so asking again could not help. The unfinished tail
      // stays out of the header and bodyAt keeps npos.
      if (p.last == kNeedMore) break;
      // Added before the check for the end, so that a line which ends the header and belongs to
      // it, such as ENTER LANGUAGE, lies before bodyAt.
      pos += taken;
      if (p.last == kHeaderEnds) {
        p.bodyAt = pos;
        break;
      }
    }
    p.header = job_.header;
    return p;
  }

  // The five lines in the order the monitor writes them. The arguments go in as they stand, so a
  // caller passes the form expected after cleaning, with backslashes already doubled in the
  // document name. USB001 repeats the port name from SetUp.
  std::string Aux(const std::string& computer, const std::string& document, const std::string& user) {
    return "@PJL ZEPAUXJOBINFO DATA=\"ComputerName=" + computer + "\"\r\n" +
           "@PJL ZEPAUXJOBINFO DATA=\"DocumentName=" + document + "\"\r\n" + "@PJL ZEPAUXJOBINFO DATA=\"UserName=" +
           user + "\"\r\n" + "@PJL ZEPAUXJOBINFO DATA=\"PortName=USB001\"\r\n" + kTime;
  }

  std::unique_ptr<ze::sync::TestClock> clock_;
  JobLmPort port_;
  JobLmJob job_;
  JobNames names_;
  // The job points at this record and the record points into names_, so the three have to stay
  // together in the fixture.
  JOB_INFO_2A info_{};
};

struct RuleCase {
  const char* name;
  std::string in;
  std::string header;
  std::string body;  // what follows the header ("" with `ends` false: it never ended)
  bool ends = true;
};
// GoogleTest finds this by argument lookup and prints the row's name on a failure instead of the
// raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }


class HeaderRuleTable : public HeaderRules, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(HeaderRuleTable, RebuildsTheHeader) {
  const RuleCase& c = GetParam();
  Parsed p = Parse(c.in);
  EXPECT_EQ(p.header, c.header);
  if (c.ends) {
    // Has to stop the test: substr with npos as its start would throw.
    ASSERT_NE(p.bodyAt, std::string::npos);
    EXPECT_EQ(c.in.substr(p.bodyAt), c.body);
  } else {
    EXPECT_EQ(p.bodyAt, std::string::npos);
  }
}

// This line ends the header after itself: rows whose input stops right behind it still expect a
// body offset, with an empty body. After a compression request the filter line has ended the
// header already, and this line is body.
const std::string kEnter = "@PJL ENTER LANGUAGE=POSTSCRIPT\r\n";
const std::string kPs = "%!PS-Adobe-3.0\n%%EOF\n";

// Each row is one stream, the header rebuilt from it and the bytes left over. In
// resource_with_size_passes_through the five counted bytes are "@PJL" and a line feed, which would
// be dropped if they were parsed as a line; that they survive shows they were copied by count. The
// rows with a bad SIZE show the opposite, as the ENTER line behind them is still recognised.
const RuleCase kRules[] = {
    {"uel_bare_set_enter", kUelText + "@PJL\r\n@PJL SET RESOLUTION=600\n" + kEnter + kPs,
     kUelText + "@PJL SET RESOLUTION=600\n" + kEnter, kPs},
    {"bare_pjl_with_lf_only_dropped", "@PJL\n@PJL SET A=1\r\n" + kEnter, "@PJL SET A=1\r\n" + kEnter, ""},
    {"flate_request_becomes_filter", "@PJL COMMENT COMPRESSION:FLATE LEVEL:9 BLOCKSIZE:32\r\n" + kEnter + kPs, kFilter,
     kEnter + kPs},
    {"compression_none_stays", "@PJL COMMENT COMPRESSION:NONE\r\n" + kEnter,
     "@PJL COMMENT COMPRESSION:NONE\r\n" + kEnter, ""},
    {"comment_of_another_kind_stays", "@PJL COMMENT \t just words\r\n" + kEnter, "@PJL COMMENT \t just words\r\n" + kEnter,
     ""},
    {"at_line_without_pjl_ends", "@PJL SET A=1\r\n@PJX SET B=2\r\n", "@PJL SET A=1\r\n", "@PJX SET B=2\r\n"},
    {"first_byte_neither_esc_nor_at", kPs, "", kPs},
    {"other_escape_sequence_ends", "@PJL SET A=1\r\n\x1b" "E and more", "@PJL SET A=1\r\n", "\x1b" "E and more"},
    {"download_message_ends_after_it",
     "@PJL ZEPRESOURCEWRITE LOCATION=\"DownloadMessage:setMessage\" SIZE=3\r\nabc",
     "@PJL ZEPRESOURCEWRITE LOCATION=\"DownloadMessage:setMessage\" SIZE=3\r\n", "abc"},
    {"secure_write_start_ends_before_it",
     "@PJL SET A=1\r\n@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:write_start\" SIZE=4\r\nDATA",
     "@PJL SET A=1\r\n", "@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:write_start\" SIZE=4\r\nDATA"},
    {"resource_with_size_passes_through",
     "@PJL ZEPRESOURCEWRITE LOCATION=\"Font:x\" SIZE=5\r\n@PJL\n" + kEnter,
     "@PJL ZEPRESOURCEWRITE LOCATION=\"Font:x\" SIZE=5\r\n@PJL\n" + kEnter, ""},
    // A count that is not a plain decimal number passes nothing through:
    // the next line is parsed as a line.
    {"size_negative_passes_nothing", "@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=-5\r\n" + kEnter,
     "@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=-5\r\n" + kEnter, ""},
    {"size_with_letters_passes_nothing", "@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=12ab\r\n" + kEnter,
     "@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=12ab\r\n" + kEnter, ""},
    {"size_without_digits_passes_nothing", "@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=\r\n" + kEnter,
     "@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=\r\n" + kEnter, ""},
    // A resource larger than the header may hold is body, byte for byte.
    {"resource_past_the_bound_is_body", "@PJL SET A=1\r\n@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=99999999999\r\nxyz",
     "@PJL SET A=1\r\n", "@PJL ZEPRESOURCEWRITE LOCATION=\"F\" SIZE=99999999999\r\nxyz"},
    {"account_line_of_driver_stays", "@PJL ZEPJOBACCOUNTJOB USERID=\"u\"\r\n" + kEnter,
     "@PJL ZEPJOBACCOUNTJOB USERID=\"u\"\r\n" + kEnter, ""},
    {"newer_job_name_line_and_plain_comment_stay",
     "@PJL JOB NAME=\"given\"\r\n@PJL COMMENT made by a newer driver\r\n" + kEnter,
     "@PJL JOB NAME=\"given\"\r\n@PJL COMMENT made by a newer driver\r\n" + kEnter, ""},
    {"job_line_before_a_non_pjl_line", "@PJL JOB\r\n%!PS\n", "@PJL JOB\r\n", "%!PS\n"},
    {"header_that_never_ends", "@PJL SET A=1\r\n@PJL SET B=", "@PJL SET A=1\r\n", "", false},
};

// The row's name becomes part of the test's name, so it has to be unique and keep to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Lines, HeaderRuleTable, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// No outside function is set on the port, so the monitor writes its own lines. The JOB line and
// its comment both vanish; in their place stand the name line, five auxiliary lines and the
// account line, which has no JOBACCOUNTID here.
TEST_F(HeaderRules, JobPairWithNormalWordBecomesNameAuxAndAccountLines) {
  Parsed p = Parse("@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n" + kEnter);
  EXPECT_EQ(p.header, "@PJL JOB NAME=\"report.ps\"\r\n" + Aux("HOST7", "report.ps", "alice") +
                          "@PJL ZEPJOBACCOUNTJOB USERID=\"alice\" JOBNAME=\"report.ps\"\r\n" + kEnter);
}

// Everything from the ZEPSPOOL line on is taken back out of the header, SET B=2 included, while
// SET A=1 before it stays. In a secure pair the JOB NAME carries the user, not the document as in
// the normal pair.
TEST_F(HeaderRules, SecurePairReplacesTheSpoolLineAndWhatFollowed) {
  JobNames n;
  n.user = "\\\\CORP\\bob";
  n.document = "C:\\jobs\\plan.ps";
  SetNames(n);
  Parsed p = Parse(kUelText + "@PJL SET A=1\r\n@PJL ZEPSPOOL MODE=ALL\r\n@PJL SET B=2\r\n@PJL JOB\r\n" +
                   "@PJL COMMENT Windows9xPSJ  ZEPSECURE PIN=\"1234\" MODE=HOLD\r\n" + kEnter);
  // The secure line goes on as it came (it carries the PIN); the user name
  // loses its leading backslashes; backslashes are doubled in DocumentName only.
  EXPECT_EQ(p.header, kUelText + "@PJL SET A=1\r\n@PJL ZEPSECURE PIN=\"1234\" MODE=HOLD\r\n" +
                          "@PJL JOB NAME=\"CORP\\bob\"\r\n" +
                          Aux("HOST7", "C:\\\\jobs\\\\plan.ps", "\\\\CORP\\bob") +
                          "@PJL ZEPJOBACCOUNTJOB USERID=\"\\\\CORP\\bob\" JOBNAME=\"C:\\jobs\\plan.ps\"\r\n" + kEnter);
  EXPECT_FALSE(job_.spoolFlag);
}

TEST_F(HeaderRules, NamesFromTheJobCannotWritePjl) {
  JobNames n;
  // A quote, a CR and an LF each become one space, so both groups of three around the inner
  // command turn into three spaces and the text stays inside its quotes.
  n.document = "a\"\r\n@PJL SET PIN=0\r\n\"b";
  n.user = "eve\"\n";
  n.machine = "\\\\M\"X";
  SetNames(n);
  Parsed p = Parse("@PJL JOB\n@PJL COMMENT Win9xPSE ZEPNORMAL\n" + kEnter);
  EXPECT_EQ(p.header, "@PJL JOB NAME=\"a   @PJL SET PIN=0   b\"\r\n" +
                          Aux("M X", "a   @PJL SET PIN=0   b", "eve  ") +
                          "@PJL ZEPJOBACCOUNTJOB USERID=\"eve  \" JOBNAME=\"a   @PJL SET PIN=0   b\"\r\n" + kEnter);
  // Every line the monitor wrote is one PJL command, ended by CR LF alone.
  size_t lines = 0;
  for (size_t at = 0; at < p.header.size(); ++lines) {
    EXPECT_EQ(p.header.compare(at, 5, "@PJL "), 0) << p.header.substr(at);
    size_t end = p.header.find("\r\n", at);
    // Has to stop the test: npos plus 2 wraps round to 1, and the loop would start over without
    // end.
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(p.header.substr(at, end - at).find_first_of("\r\n"), std::string::npos);
    at = end + 2;
  }
  // One name line, five auxiliary lines, the account line and the ENTER line.
  EXPECT_EQ(lines, 8u);
}

TEST_F(HeaderRules, ValuesAreCutToTheirLengthsAndLinesToTheBuffer) {
  JobNames n;
  n.document = std::string(60, 'd') + "\\\\\\xyz";  // the doubled backslash at the 63rd byte is left out
  n.user = std::string(70, 'u');
  SetNames(n);
  std::string long_doc = std::string(2000, 'x');
  Parse("@PJL JOB\n@PJL COMMENT Win9xPSJ ZEPNORMAL\n" + kEnter);
  const std::string& h = job_.header;
  // Sixty letters and one doubled backslash make 62 bytes. The next pair would need bytes 63 and
  // 64, so the value stops there, and the x behind it is not moved up into the gap.
  EXPECT_NE(h.find("DocumentName=" + std::string(60, 'd') + "\\\\\"\r\n"), std::string::npos) << h;
  EXPECT_NE(h.find("UserName=" + std::string(62, 'u') + "\"\r\n"), std::string::npos);

  // Without a fresh job the search below would find the end of the first run's JOB NAME line.
  job_ = JobLmJob();
  n.document = long_doc;
  SetNames(n);
  Parse("@PJL JOB\n@PJL COMMENT Win9xPSJ ZEPNORMAL\n" + kEnter);
  size_t line_end = job_.header.find("\r\n");
  EXPECT_EQ(line_end + 2, 1023u);  // the JOB NAME line fills the line buffer and no more
  EXPECT_EQ(job_.header.substr(0, 15), "@PJL JOB NAME=\"");
}

TEST_F(HeaderRules, TheModulesLinesAndTheAccountRecord) {
  // Static, so that the lambda can reach them without a capture.
  static std::string printer_seen;
  static DWORD kind_seen = 0;
  // Follows a protocol of two calls: without a buffer it reports the size and returns 1, with one
  // it fills it and returns 0. The argument kind has to be 0, while the kind inside the request is
  // a separate number, checked below to be 64.
  port_.getJobInfo = [](int kind, const void* request, char* buffer, DWORD* size) -> int {
    auto* r = static_cast<const JobInfoRequest*>(request);
    printer_seen = r->printerName;
    kind_seen = r->kind;
    static const char kLines[] = "@PJL JOBATTR=\"@X=1\"\r\n";
    if (kind != 0 || r->secondText || r->zero != 0) return -1;
    if (!buffer) {
      *size = sizeof kLines;  // with the terminator
      return 1;
    }
    std::memcpy(buffer, kLines, sizeof kLines);
    return 0;
  };
  Parsed p = Parse("@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n" + kEnter);
  // The module's text replaces the auxiliary and account lines but not the name line. Its
  // terminator, counted in the size, must not show up before the ENTER line.
  EXPECT_EQ(p.header, "@PJL JOB NAME=\"report.ps\"\r\n@PJL JOBATTR=\"@X=1\"\r\n" + kEnter);
  EXPECT_EQ(printer_seen, "Test Printer");
  EXPECT_EQ(kind_seen, 64u);

  // A module that fails the second call gives the monitor's own lines.
  job_ = JobLmJob();
  SetNames(JobNames());
  port_.getJobInfo = [](int, const void*, char* buffer, DWORD* size) -> int {
    *size = 10;
    return buffer ? 5 : 1;
  };
  // The record supplies the account number and the USERID, cleaned like the job's own names: the
  // quote, CR and LF become three spaces. UserName still comes from the job and stays alice.
  port_.readAccount = [](const char*, DWORD, JobAccountRecord* r) -> int {
    r->accountId = 42;
    std::strcpy(r->userId, "acc\"t\r\n");
    return 1;
  };
  p = Parse("@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n" + kEnter);
  EXPECT_EQ(p.header, "@PJL JOB NAME=\"report.ps\"\r\n" + Aux("HOST7", "report.ps", "alice") +
                          "@PJL ZEPJOBACCOUNTJOB JOBACCOUNTID=42 USERID=\"acc t  \" JOBNAME=\"report.ps\"\r\n" + kEnter);
}

// Under a Japanese system locale the ANSI code page is Shift-JIS: the E
// words send the job's texts in UTF-8, the J words as they are, and a user
// name with double-byte characters becomes "Windows User".
TEST_F(HeaderRules, JobTextsInTheCodePageOfTheJobTypeWord) {
  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(0x0411));
  JobNames n;
  n.document = "\x83\x5C\x83\x8B.ps";  // two katakana; the first has a backslash trail byte
  n.user = "\x93\x63\x92\x86";
  SetNames(n);
  Parse("@PJL JOB\n@PJL COMMENT Win9xPSE ZEPNORMAL\n" + kEnter);
  std::string utf8 = job_.header;
  job_ = JobLmJob();
  SetNames(n);
  Parse("@PJL JOB\n@PJL COMMENT Win9xPSJ ZEPSECURE PIN=\"1\"\n" + kEnter);
  std::string sjis = job_.header;
  // The locale is not part of the fixture, so it is put back here for the tests that follow.
  ze::locale::SetSystemDefaultLocale(0);
  EXPECT_EQ(utf8.substr(0, utf8.find("\r\n")), "@PJL JOB NAME=\"\xE3\x82\xBD\xE3\x83\xAB.ps\"");
  // The trail byte 0x5C is no backslash: it is not doubled.
  EXPECT_NE(sjis.find("DocumentName=\x83\x5C\x83\x8B.ps\""), std::string::npos);
  // The double-byte user is visible here because a secure pair puts the user into the JOB NAME.
  EXPECT_NE(sjis.find("@PJL JOB NAME=\"Windows User\"\r\n"), std::string::npos) << sjis;
}

struct OptionCase {
  const char* name;
  std::string comment;
  int level;
  DWORD blockKb;
};
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }


class CompressionOptions : public HeaderRules, public ::testing::WithParamInterface<OptionCase> {};

// The filter line ends the header, so the ENTER line is not in it. For a block of 64 KB the slice
// holds 65528 bytes, the block less its 8 header bytes, and the output buffer 65553.
TEST_P(CompressionOptions, LevelAndBlockSize) {
  const OptionCase& c = GetParam();
  Parsed p = Parse("@PJL COMMENT " + c.comment + "\r\n" + kEnter);
  EXPECT_EQ(p.header, kFilter);
  ASSERT_TRUE(job_.flate);
  EXPECT_EQ(job_.flate->level, c.level);
  EXPECT_EQ(job_.flate->blockKb, c.blockKb);
  EXPECT_EQ(job_.flate->slice.size(), c.blockKb * 1024 - 8);
  EXPECT_EQ(job_.flate->out.size(), c.blockKb * 1024 + 17);
}

// A value out of range leaves the default in force: LEVEL:12 gives 6 and is not read as 1. 4194303
// KB is the largest count whose bytes still fit 32 bits, so the cap has to act on its own and not
// through an overflow.
const OptionCase kOptions[] = {
    {"defaults", "COMPRESSION:FLATE", 6, 64},
    {"level9_block32", "COMPRESSION:FLATE LEVEL:9 BLOCKSIZE:32", 9, 32},
    {"level0_left", "COMPRESSION:FLATE LEVEL:0", 6, 64},
    {"level12_left", "COMPRESSION:FLATE\tLEVEL:12", 6, 64},
    {"blocksize0_left", "COMPRESSION:FLATE BLOCKSIZE:0", 6, 64},
    {"blocksize1", "COMPRESSION:FLATE BLOCKSIZE:1 LEVEL:1", 1, 1},
    // Gigabyte blocks would be gigabyte buffers per job: held at the cap.
    {"blocksize_held_at_cap", "COMPRESSION:FLATE BLOCKSIZE:4194303", 6, kMaxBlockKb},
    {"blocksize_past_32_bits", "COMPRESSION:FLATE BLOCKSIZE:99999999999999", 6, kMaxBlockKb},
};

INSTANTIATE_TEST_SUITE_P(Options, CompressionOptions, ::testing::ValuesIn(kOptions),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HeaderRules, WithoutZlibTheCommentStaysAndTheBodyIsPlain) {
  // A library without the three deflate entries stands in for the module.
  ze::module::MapSystemModule(u"zzlib114.dll", "libm.so.6");
  Parsed p = Parse("@PJL COMMENT COMPRESSION:FLATE\r\n" + kEnter);
  // The mapping is not undone by the fixture and would otherwise reach later tests that need the
  // real deflate entries.
  ze::module::MapSystemModule(u"zzlib114.dll", "");
  EXPECT_EQ(p.header, "@PJL COMMENT COMPRESSION:FLATE\r\n" + kEnter);
  EXPECT_FALSE(job_.flate);
}

// Of the 100 bytes announced 40 are there. They go into the header at once and the other 60 are
// noted in passThrough; the result is kLineTaken, not kNeedMore, because nothing has to be offered
// again.
TEST_F(HeaderRules, ResourceLargerThanTheBytesAtHandOwesTheRest) {
  std::string line = "@PJL ZEPRESOURCEWRITE LOCATION=\"Overlay:x\" SIZE=100\r\n";
  Parsed p = Parse(line + std::string(40, 'r'));
  EXPECT_EQ(p.last, kLineTaken);
  EXPECT_EQ(job_.header, line + std::string(40, 'r'));
  EXPECT_EQ(job_.passThrough, 60u);
}

// Two 16-bit numbers and one 32-bit number, high byte first whatever the order of the host. The
// returned pointer stands just behind the 8 bytes, where the block's data can follow.
TEST(FlateBlocks, HeaderBytesAreBigEndian) {
  BYTE b[8];
  EXPECT_EQ(PutBlockHeaderBigEndian(b, 0x0008, 1, 0x01020304), b + 8);
  const BYTE expected[8] = {0x00, 0x08, 0x00, 0x01, 0x01, 0x02, 0x03, 0x04};
  EXPECT_EQ(std::memcmp(b, expected, 8), 0);
}

}  // namespace
