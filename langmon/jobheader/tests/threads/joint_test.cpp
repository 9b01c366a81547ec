// Whole jobs through the lmhost program: it loads zelmon64 by name and
// sends a PostScript job file to the fake printer. A compressed job's body
// is rebuilt by the block reader and run through Ghostscript; a card job's
// resource blocks reach the printer as they were.

#include "langmon/jobheader/tests/threads/job_fixture.h"

namespace jhtest {
namespace {

// A real page description: 30 pages of text, strokes and fills, with a
// line on standard output once every page has been drawn.
std::string PostScriptProgram() {
  std::string ps =
      "%!PS-Adobe-3.0\n%%Pages: 30\n%%EndComments\n"
      "/Helvetica findfont 14 scalefont setfont\n/pages 0 def\n";
  for (int page = 1; page <= 30; ++page) {
    ps += "%%Page: " + std::to_string(page) + " " + std::to_string(page) + "\n";
    ps += "gsave 72 720 moveto (Quarterly report, page " + std::to_string(page) + ") show\n";
    for (int row = 0; row < 40; ++row) {
      ps += std::to_string(72 + row * 3) + " " + std::to_string(680 - row * 15) + " moveto (" +
            std::string(20 + row % 7, static_cast<char>('a' + (row + page) % 26)) + ") show\n";
      ps += "newpath 300 " + std::to_string(100 + row * 12) + " moveto " + std::to_string(500 - row) + " " +
            std::to_string(110 + row * 12) + " lineto 0.5 setlinewidth stroke\n";
    }
    ps += "0.2 0.4 0.6 setrgbcolor 400 600 60 0 360 arc fill grestore\n/pages pages 1 add def showpage\n";
  }
  ps += "(joint-ok ) print pages == flush\n%%EOF\n";
  return ps;
}

class Joint : public JobMonitorTest {
 protected:
  bool UseClock() const override { return false; }

  // lmhost with the job; true when it reports the job sent.
  bool Host(const std::string& job) {
    WriteFile(root_ + "/job.bin", job);
    std::string bin = std::getenv("ZE_BUILD_BIN") ? std::getenv("ZE_BUILD_BIN") : "build/bin";
    std::string cmd = "ZE_MACHINE_ROOT=" + root_ + " " + bin + "/lmhost --monitor zelmon64 --printer '" +
                      ze::Utf16ToUtf8(kPrinter) + "' --port USB001 --target " + printer_->Target() + " --job " +
                      root_ + "/job.bin --block 3000 > " + root_ + "/host.out 2>&1";
    bool ok = std::system(cmd.c_str()) == 0;
    EXPECT_TRUE(ok) << ReadFile(root_ + "/host.out");
    return ok;
  }
};

TEST_F(Joint, CompressedPostScriptJobRunsInGhostscript) {
  MakePrinter(true);
  const std::string program = PostScriptProgram();
  const std::string job = kUelText + "@PJL SET RESOLUTION=600\r\n@PJL JOB\r\n@PJL COMMENT Win9xPSJ ZEPNORMAL\r\n" +
                          "@PJL COMMENT COMPRESSION:FLATE LEVEL:6 BLOCKSIZE:16\r\n" + kEnter + program + kUelText +
                          "@PJL EOJ\r\n" + kUelText;
  ASSERT_TRUE(Host(job));
  Decoded d = Decode(printer_->Received(), 16384);
  ASSERT_TRUE(d.ok) << d.error;
  // The job-information module's lines stand for the job's own.
  EXPECT_NE(d.header.find("@PJL JOB NAME=\"job\"\r\n@PJL JOBATTR=\"@JOBID="), std::string::npos) << d.header;
  EXPECT_EQ(d.header.substr(d.header.size() - kFilter.size()), kFilter);
  ASSERT_TRUE(SameAsBody(kEnter + program + kUelText + "@PJL EOJ\r\n" + kUelText));
  EXPECT_GT(d.flags.size(), 3u);
  // Page descriptions shrink: every full slice went deflated.
  EXPECT_EQ(d.flags.substr(0, d.flags.size() - 1).find('0'), std::string::npos) << d.flags;

  // The PostScript part of the rebuilt body, as the printer's interpreter
  // takes it after the language switch.
  size_t from = d.body.find("%!PS"), to = d.body.find(kUelText, from);
  WriteFile(root_ + "/rebuilt.ps", d.body.substr(from, to - from));
  std::string out = root_ + "/gs.out";
  int rc = std::system(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage " + root_ + "/rebuilt.ps > " + out +
                        " 2>&1").c_str());
  EXPECT_EQ(rc, 0) << ReadFile(out);
  EXPECT_NE(ReadFile(out).find("joint-ok 30"), std::string::npos) << ReadFile(out);
}

TEST_F(Joint, CardJobHeaderEndsBeforeWriteStartAndItsBlocksPassUnchanged) {
  MakePrinter(false);
  std::string blocks;
  for (int i = 0; i < 3; ++i) {
    std::string data = RandomBytes(5000 + i * 777, 11 + i);
    blocks += "@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:write\" SIZE=" + std::to_string(data.size()) +
              "\r\n" + data;
  }
  const std::string job = kUelText + "@PJL SET RESOLUTION=600\r\n@PJL ZEPSPOOL MODE=ALL\r\n" +
                          "@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:write_start\" SIZE=8\r\n12345678" +
                          blocks + "@PJL ZEPRESOURCEWRITE LOCATION=\"SecureJobAccessor:write_end\" SIZE=0\r\n" + kUelText;
  ASSERT_TRUE(Host(job));
  EXPECT_TRUE(SameStream(printer_->Received(), job));
}

}  // namespace
}  // namespace jhtest
