// The user's default ticket through both filters, written with the keywords
// under psk, under a prefix of another writer and as the default namespace:
// the three give the same job, byte for byte, and the job says what the
// ticket and the document's own tickets say (PJL read from the job, the
// PCL raster decoded, the Strata records split by the Strata reader).

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/printschema/tests/schema_table.h"
#include "tools/xpsrip/tests/xpsrip_print_support.h"
#include "xpsripfilter/strata/tests/reader/strata_stream_reader.h"

namespace {

using ze::testing::PrintSchema;
using ze::testing::TableDir;
using ze::testing::WriteDocumentFile;

const std::string kHead =
    "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
    "xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" "
    "xmlns:ns0000=\"http://schemas.zep-printing.com/print/2008/03/xps\" "
    "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" version=\"1\">";

std::string Option(const std::string& feature, const std::string& option) {
  return "<psf:Feature name=\"" + feature + "\"><psf:Option name=\"" + option + "\"/></psf:Feature>";
}

// The PJL lines of every PJL block of a job: from each UEL to the language
// it enters.
std::vector<std::string> PjlLines(const std::string& job) {
  std::vector<std::string> lines;
  const std::string uel = "\x1b%-12345X";
  for (size_t at = job.find(uel); at != std::string::npos; at = job.find(uel, at + 1)) {
    size_t p = at + uel.size();
    while (p < job.size() && job.compare(p, 4, "@PJL") == 0) {
      const size_t end = job.find('\n', p);
      if (end == std::string::npos) break;
      std::string line = job.substr(p, end - p);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      p = end + 1;
      if (line.rfind("@PJL ENTER LANGUAGE", 0) == 0) break;
    }
  }
  return lines;
}

size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  size_t n = 0;
  for (const std::string& l : lines) n += l == line;
  return n;
}

class XpsripTickets : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    xpsrip_ = std::string(bin) + "/xpsrip";
  }
  // The job of the sample document printed with `ticket` by `filter`.
  std::string Print(const std::string& ticket, const std::string& filter) {
    const std::string out = dir_.path() + "/job." + filter, log = dir_.path() + "/console.txt";
    const std::string cmd = "ZE_MACHINE_ROOT='" + dir_.path() + "/root' '" + xpsrip_ + "' --filter " + filter +
                            " --ticket '" + ticket + "' samples/sample.xps -o '" + out + "' > '" + log + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << xpsrip_print::Read(log);
    return xpsrip_print::Read(out);
  }
  // `body` in the three styles, each printed: the jobs, all equal.
  std::string JobInEveryStyle(const std::string& body, const std::string& filter) {
    const std::string source = dir_.path() + "/ticket.xml";
    WriteDocumentFile(source, kHead + body + "</psf:PrintTicket>");
    std::string first;
    for (const char* style : {"psk", "abc", "default"}) {
      SCOPED_TRACE(style);
      const std::string ticket = dir_.path() + "/" + style + ".xml";
      for (const std::string& l : PrintSchema("restyle '" + source + "' '" + ticket + "' " + style)) ADD_FAILURE() << l;
      const std::string job = Print(ticket, filter);
      EXPECT_FALSE(job.empty());
      if (first.empty()) first = job;
      else EXPECT_TRUE(job == first) << filter << ": the job differs from the psk ticket's";
    }
    return first;
  }

  TableDir dir_;
  std::string xpsrip_;
};

// The base ticket only sets what the document's tickets leave open: its
// copies lose to the job ticket's two, its A4 and colour to the second
// page's Letter and grey.
TEST_F(XpsripTickets, TheDocumentsTicketsWinOverTheBaseInEveryPrefix) {
  const std::string body = "<psf:ParameterInit name=\"psk:JobCopiesAllDocuments\"><psf:Value xsi:type=\"xsd:integer\">5"
                           "</psf:Value></psf:ParameterInit>";
  for (const char* filter : {"pcl", "strata"}) {
    SCOPED_TRACE(filter);
    const std::vector<std::string> pjl = PjlLines(JobInEveryStyle(body, filter));
    EXPECT_EQ(Count(pjl, "@PJL SET COPIES=5"), 0u);
    EXPECT_GE(Count(pjl, "@PJL SET QTY=2"), 1u);
    EXPECT_GE(Count(pjl, "@PJL SET COPIES=1"), 1u);
    EXPECT_EQ(Count(pjl, "@PJL SET PAPER=LETTER"), 1u) << "page 2";
  }
}

// Public keywords and private names of the base ticket reach the job:
// two-sided, the second tray, grey on every page.
TEST_F(XpsripTickets, PublicAndPrivateNamesReachTheJobInEveryPrefix) {
  const std::string body = Option("psk:JobDuplexAllDocumentsContiguously", "psk:TwoSidedLongEdge") +
                           Option("ns0000:JobLayoutType", "ns0000:PagesPerSheet") +
                           Option("psk:PageInputBin", "ns0000:Tray2") + Option("psk:PageOutputColor", "psk:Grayscale");
  {
    SCOPED_TRACE("pcl");
    const std::string job = JobInEveryStyle(body, "pcl");
    const std::vector<std::string> pjl = PjlLines(job);
    EXPECT_GE(Count(pjl, "@PJL SET DUPLEX=ON"), 1u);
    EXPECT_EQ(Count(pjl, "@PJL SET DUPLEX=OFF"), 0u);
    xpsrip_print::InkPlanes ink;
    std::string error;
    ASSERT_TRUE(xpsrip_print::DecodePcl(job, &ink, &error)) << error;
    EXPECT_EQ(ink.planes.size(), 1u) << "the first page prints grey";
  }
  {
    SCOPED_TRACE("strata");
    const std::string job = JobInEveryStyle(body, "strata");
    const strata_test::ParsedJob parsed = strata_test::ParseJob(strata_test::Bytes(job.begin(), job.end()));
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_FALSE(parsed.pages.empty());
    for (const auto& page : parsed.pages) {
      ASSERT_FALSE(page.planes.empty());
      EXPECT_EQ(page.planes[0].PlaneCount(), 1u) << "every page grey";
    }
    const std::vector<std::string> pjl = PjlLines(job);
    EXPECT_GE(Count(pjl, "@PJL SET DUPLEX=ON"), 1u);
    EXPECT_GE(Count(pjl, "@PJL SET ZEPPAPERFEED=TRAY2"), 1u);
  }
}

}  // namespace
