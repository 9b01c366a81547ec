// xpsrip end to end: the sample document with the sample PCL printer, and
// damaged packages that must fail clearly without leaving output behind.

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/tests/pipeline_fixture.h"

namespace {

namespace xt = ze::xps::test;

struct RipResult {
  int status = -1;
  std::string console;  // stdout and stderr
};

class XpsripRun : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_xpsrip_test_XXXXXX";
    dir_ = mkdtemp(tmpl);
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    xpsrip_ = std::string(bin) + "/xpsrip";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  RipResult Rip(const std::string& input, const std::string& output, const std::string& printer = "samples/printer-pcl") {
    const std::string log = dir_ + "/console.txt";
    const std::string cmd = "ZE_MACHINE_ROOT='" + dir_ + "/root' '" + xpsrip_ + "' --printer '" + printer + "' '" +
                            input + "' -o '" + output + "' > '" + log + "' 2>&1";
    RipResult r;
    const int rc = std::system(cmd.c_str());
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    r.console = Read(log);
    return r;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_, xpsrip_;
};

// The job cut at each UEL that opens a PJL block.
std::vector<std::string> Blocks(const std::string& job) {
  const std::string uel = "\x1b%-12345X@PJL\r\n";
  std::vector<std::string> blocks;
  size_t at = job.find(uel);
  while (at != std::string::npos) {
    const size_t next = job.find(uel, at + 1);
    blocks.push_back(job.substr(at, next == std::string::npos ? std::string::npos : next - at));
    at = next;
  }
  return blocks;
}

TEST_F(XpsripRun, TheSampleGivesOnePjlBlockPerPage) {
  const std::string out = dir_ + "/sample.pcl";
  const RipResult r = Rip("samples/sample.xps", out);
  ASSERT_EQ(r.status, 0) << r.console;
  const std::vector<std::string> blocks = Blocks(Read(out));
  // Document 1: A4 colour, then Letter grey (a reset), its job end; document 2: A4 colour, its job end.
  ASSERT_EQ(blocks.size(), 5u) << r.console;
  const std::string header =
      "\x1b%-12345X@PJL\r\n@PJL JOB NAME = \"WindowsNT\"\n@PJL RDYMSG DISPLAY = \"\"\n"
      "@PJL JOBATTR=\"@JOBID=1\"\n@PJL JOBATTR=\"@PRNM=printer-pcl\"\n@PJL JOBATTR=\"@NUP=1\"\n";
  const std::string end = "\x1b%-12345X@PJL\r\n@PJL EOJ NAME = \"End \"\n";
  struct Expect {
    std::string opening, paper, mode;
  } pages[] = {{header, "A4", "COLOR"}, {"\x1b%-12345X@PJL\r\n@PJL RESET\n", "LETTER", "GRAYSCALE"}, {}, {header, "A4", "COLOR"}};
  for (size_t i : {0u, 1u, 3u}) {
    SCOPED_TRACE(i);
    const std::string& b = blocks[i];
    EXPECT_EQ(b.substr(0, pages[i].opening.size()), pages[i].opening);
    EXPECT_NE(b.find("@PJL SET PAPER=" + pages[i].paper + "\n"), std::string::npos);
    EXPECT_NE(b.find("@PJL SET RENDERMODE=" + pages[i].mode + "\n"), std::string::npos);
    EXPECT_NE(b.find("@PJL SET QTY=2\n@PJL SET COPIES=1\n"), std::string::npos) << "collated, two copies";
    EXPECT_NE(b.find("@PJL ENTER LANGUAGE=PCL\n"), std::string::npos);
  }
  EXPECT_EQ(blocks[2], end + "\x1b%-12345X");
  EXPECT_EQ(blocks[4], end + "\x1b%-12345X");
  EXPECT_NE(r.console.find("page 1: PCL, A4, 600 dpi, 1 bit, COLOR"), std::string::npos) << r.console;
  EXPECT_NE(r.console.find("page 2: PCL, LETTER, 600 dpi, 1 bit, GRAYSCALE"), std::string::npos);
  EXPECT_NE(r.console.find("page 3: PCL, A4, 600 dpi"), std::string::npos);
  EXPECT_NE(r.console.find(": 4 pages, 3 page blocks"), std::string::npos) << "document 2's text page shares its block";
}

struct BadCase {
  const char* name;
  const char* expect_in_message;
};

TEST_F(XpsripRun, BadPackagesFailClearlyAndLeaveNoOutput) {
  const std::string missing = dir_ + "/missing.xps";
  const std::string not_zip = dir_ + "/not_zip.xps";
  std::ofstream(not_zip) << "this is not a zip file";
  xt::PackageBuilder no_sequence = xt::StandardPackage(xt::kXpsNamespaces);
  no_sequence.Replace("_rels/.rels", xt::Relationships({}));
  xt::PackageBuilder broken_rel = xt::StandardPackage(xt::kXpsNamespaces);
  broken_rel.Remove("Documents/2/FixedDoc.fdoc");
  xt::PackageBuilder bad_page = xt::StandardPackage(xt::kXpsNamespaces);
  bad_page.Replace("Documents/1/Pages/1.fpage", "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\"><");
  const std::pair<std::string, std::string> inputs[] = {
      {"missing file", missing},
      {"not a zip", not_zip},
      {"no fixed document sequence", no_sequence.Write("no_sequence.xps")},
      {"broken relationship", broken_rel.Write("broken_rel.xps")},
      {"page that does not parse", bad_page.Write("bad_page.xps")},
  };
  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    const std::string out = dir_ + "/out.pcl";
    const RipResult r = Rip(input, out);
    EXPECT_NE(r.status, 0);
    EXPECT_EQ(r.console.rfind("xpsrip: ", 0), 0u) << r.console;
    EXPECT_GT(r.console.size(), 20u) << "a message that says what went wrong";
    EXPECT_FALSE(std::filesystem::exists(out));
    EXPECT_FALSE(std::filesystem::exists(out + ".part"));
  }
}

TEST_F(XpsripRun, AMissingPrinterFolderIsRefused) {
  const RipResult r = Rip("samples/sample.xps", dir_ + "/x.pcl", dir_ + "/no-such-printer");
  EXPECT_NE(r.status, 0);
  EXPECT_NE(r.console.find("printer folder"), std::string::npos) << r.console;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/x.pcl"));
}

}  // namespace
