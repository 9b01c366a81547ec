// `drvui xps ticket` and `drvui xps docevent` on copies of the fixture
// printers: the documents checked with xmllint, the DEVMODE bytes read back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/test_files.h"

namespace {

using ze::testing::SourceDir;

// The private namespace's URI. Prefixes are generated, so the tests look up the prefix bound to
// this URI instead of assuming one.
constexpr char kPriv[] = "http://schemas.zep-printing.com/print/2008/03/xps";
// Field offsets in the tests count from here: the field at 246 is at byte 236 + 246 = 482 of the
// file.
constexpr size_t kPartAt = 220 + 16;  // the public DEVMODE, the core's 16 bytes

// Each test gets its own temporary folder with two printers and runs the built programs there
// through the shell, so files written by one test cannot reach another.
class XpsTicketDrvuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_xps_ticket_drvui_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // There is no fallback: without ZE_BUILD_BIN the setup fails before a test body runs.
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    program_ = std::string(bin) + "/drvui";
    // Each printer has its own copy of the driver files, so the edit of the xm2400 capability file
    // below leaves the xc9600 untouched.
    for (const char* id : {"xc9600", "xm2400"}) {
      const std::string to = dir_ + "/printer-" + id;
      std::filesystem::create_directories(to + "/driver");
      std::filesystem::copy_file(SourceDir() + "/xpsplugin/testdata/printer-" + id + "/printer.ini", to + "/printer.ini");
      for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/xpsplugin/testdata/driver"))
        std::filesystem::copy_file(e.path(), to + "/driver/" + e.path().filename().string());
    }
    // The job-information stand-in beside the plug-in, named by the model's capability key.
    const std::string cap = dir_ + "/printer-xm2400/driver/ZEXW.CAP";
    std::ifstream in(cap);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    in.close();
    // The 8 characters of the section header are replaced by the header plus one line, which makes
    // JobInfoDll the first key of that section. The header must be present, as replace throws when
    // find returns npos.
    text.replace(text.find("[XM2400]"), 8, "[XM2400]\nJobInfoDll=ZEXAJOBI.DLL");
    std::ofstream(cap, std::ios::trunc) << text;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // Runs one command inside the test folder, so relative file names resolve there. Standard output
  // and errors both go to log.txt, which each call overwrites, and out receives that text. The
  // result is the exit code, or -1 when the command did not exit normally. The variables set in
  // front apply to a simple command, so anything with its own redirection has to be wrapped in a
  // shell.
  int Run(const std::string& args, std::string* out = nullptr) {
    const std::string log = dir_ + "/log.txt";
    const std::string cmd = "cd '" + dir_ + "' && ZE_MACHINE_ROOT='" + dir_ + "/machine' XDG_DATA_HOME='" + dir_ +
                            "/home' " + args + " > '" + log + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    if (out) *out = std::string(std::istreambuf_iterator<char>(in), {});
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
  }
  int Drvui(const std::string& args, std::string* out = nullptr) { return Run("'" + program_ + "' " + args, out); }
  // The expression is placed in double quotes for the shell, so its string literals must use
  // single quotes. The exit code is dropped and errors share the log, so a failed query yields
  // xmllint's message instead of a value. Trailing newlines and spaces are cut to allow exact
  // comparison.
  std::string XPath(const std::string& file, const std::string& expr) {
    std::string out;
    Run("xmllint --xpath \"" + expr + "\" '" + file + "'", &out);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    return out;
  }
  // A file that cannot be opened gives an empty vector, so callers check the size before indexing.
  std::vector<char> Bytes(const std::string& file) {
    std::ifstream in(dir_ + "/" + file, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  void Put(const std::string& file, const std::vector<char>& b) {
    std::ofstream(dir_ + "/" + file, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
  }
  // Low byte first, as the DEVMODE stores it: 150 is written as 0x96, 0x00.
  static void Set16(std::vector<char>& b, size_t at, int v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
  }
  // The casts keep a byte of 0x80 or more from being sign-extended: 0x96 has to read as 150, not
  // -106. The result is unsigned, 0 to 65535.
  static int Get16(const std::vector<char>& b, size_t at) {
    return static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8);
  }
  std::string dir_, program_;
};

TEST_F(XpsTicketDrvuiTest, DevmodeToTicketAndBackKeepsThePrivateFields) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  std::string log;
  ASSERT_EQ(Drvui("xps devmode printer-xc9600 default -o dm.bin", &log), 0) << log;
  std::vector<char> dm = Bytes("dm.bin");
  // Guards the raw writes below, the furthest of which touches byte 1439 of the private part.
  ASSERT_GE(dm.size(), kPartAt + 1448);
  Set16(dm, kPartAt + 246, 1);     // toner save
  Set16(dm, kPartAt + 1438, 150);  // scaling
  Set16(dm, kPartAt + 756, 1);     // collated
  Put("dm.bin", dm);
  ASSERT_EQ(Drvui("xps ticket printer-xc9600 fromdevmode dm.bin -o t.xml", &log), 0) << log;
  EXPECT_EQ(Run("xmllint --noout t.xml", &log), 0) << log;
  // The local name of a namespace node is its prefix, so this returns whatever prefix the root
  // element binds to the private URI.
  const std::string p = XPath(dir_ + "/t.xml", "local-name(/*/namespace::*[.='" + std::string(kPriv) + "'])");
  ASSERT_FALSE(p.empty());
  // The chosen option's name is qualified with the same generated prefix as the feature's, hence
  // the comparison with p + ":On".
  EXPECT_EQ(XPath(dir_ + "/t.xml", "string(//*[@name='" + p + ":JobTonerSave']/*/@name)"), p + ":On");
  EXPECT_EQ(XPath(dir_ + "/t.xml", "string(//*[@name='" + p + ":PageScaling']/*)"), "150");
  // Back into a fresh default DEVMODE.
  ASSERT_EQ(Drvui("xps devmode printer-xc9600 default -o fresh.bin", &log), 0) << log;
  // The input is a fresh default rather than the edited dm.bin, so the edits can only arrive
  // through the ticket.
  ASSERT_EQ(Drvui("xps ticket printer-xc9600 todevmode t.xml --in fresh.bin -o back.bin", &log), 0) << log;
  const std::vector<char> back = Bytes("back.bin");
  ASSERT_EQ(back.size(), dm.size());
  EXPECT_EQ(Get16(back, kPartAt + 246), 1);
  EXPECT_EQ(Get16(back, kPartAt + 1438), 150);
  EXPECT_EQ(Get16(back, kPartAt + 756), 1);
  // The same ticket in UTF-16 (byte-order mark, its declaration saying so)
  // reads the same.
  ASSERT_EQ(Run("python3 -c \"import sys; t = open('t.xml', encoding='utf-8').read(); "
                "t = t.replace('encoding=\\\"UTF-8\\\"', 'encoding=\\\"UTF-16\\\"'); "
                "open('t16.xml', 'w', encoding='utf-16').write(t)\"", &log), 0) << log;
  ASSERT_EQ(Drvui("xps ticket printer-xc9600 todevmode t16.xml --in fresh.bin -o back16.bin", &log), 0) << log;
  // The whole output is compared, not just the three fields, so the encoding may not influence a
  // single byte.
  EXPECT_EQ(Bytes("back16.bin"), back);
  // A ticket that does not parse is refused with the parser's reason, nothing written.
  std::ofstream(dir_ + "/bad.xml") << "<psf:PrintTicket";
  // Exit code 2 is the refusal; the missing output file shows that the failure came before
  // anything was written.
  EXPECT_EQ(Drvui("xps ticket printer-xc9600 todevmode bad.xml --in fresh.bin -o none.bin", &log), 2) << log;
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/none.bin"));
  const size_t why = log.find("not a usable XML document: ");
  ASSERT_NE(why, std::string::npos) << log;
  EXPECT_GT(log.find_first_not_of(" \n", why + 27), why + 26) << "a reason follows: " << log;
}

TEST_F(XpsTicketDrvuiTest, CapabilitiesOfAMonochromeModel) {
  if (std::system("command -v xmllint >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  std::string log;
  ASSERT_EQ(Drvui("xps ticket printer-xm2400 caps -o caps.xml", &log), 0) << log;
  EXPECT_EQ(Run("xmllint --noout caps.xml", &log), 0) << log;
  const std::string caps = dir_ + "/caps.xml";
  const std::string p = XPath(caps, "local-name(/*/namespace::*[.='" + std::string(kPriv) + "'])");
  EXPECT_EQ(XPath(caps, "count(//*[@name='" + p + ":JobColorMatching'])"), "0");
  // The document declared no keywords prefix: it is generated too.
  const std::string k = XPath(caps, "local-name(/*/namespace::*[.='http://schemas.microsoft.com/windows/2003/08/"
                                    "printing/printschemakeywords'])");
  // With an empty prefix the query for the two-sided option would look for ":TwoSidedLongEdge" and
  // count 0 for the wrong reason.
  ASSERT_FALSE(k.empty());
  // XPath returns text, so counts are compared as strings. One output colour option and no
  // long-edge duplex are what this printer may offer.
  EXPECT_EQ(XPath(caps, "count(//*[@name='" + k + ":PageOutputColor']/*[local-name()='Option'])"), "1");
  EXPECT_EQ(XPath(caps, "count(//*[local-name()='Option' and @name='" + k + ":OneSided'])"), "1");
  EXPECT_EQ(XPath(caps, "count(//*[local-name()='Option' and @name='" + k + ":TwoSidedLongEdge'])"), "0");
}

TEST_F(XpsTicketDrvuiTest, DocEventAddsTheJobInformation) {
  // The smallest ticket: an empty root that declares just the framework namespace, so the job
  // entries found later must have been added by the document event.
  std::ofstream(dir_ + "/job.xml")
      << "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
         "version=\"1\"/>";
  std::string log;
  ASSERT_EQ(Drvui("xps docevent printer-xm2400 --ticket job.xml --job new -o out.xml", &log), 0) << log;
  const std::vector<char> out = Bytes("out.xml");
  ASSERT_GE(out.size(), 3u);
  // The output starts with the UTF-8 byte-order mark.
  EXPECT_EQ(std::string(out.data(), 3), "\xEF\xBB\xBF");
  const std::string text(out.begin(), out.end());
  EXPECT_NE(text.find("JobInfoPJL"), std::string::npos) << text;
  EXPECT_NE(text.find("JobDCSInfo"), std::string::npos) << text;
  // A job argument that is neither "new" nor a number is refused with exit code 2.
  EXPECT_EQ(Drvui("xps docevent printer-xm2400 --ticket job.xml --job x1 -o out2.xml", &log), 2);
}

// The document event's ticket printed by the Strata filter (the sample
// printer names it): the job's PJL header holds the job-information
// module's lines exactly as `base64 -d` reads them from the ticket.
TEST_F(XpsTicketDrvuiTest, TheJobInformationReachesTheStrataJobHeader) {
  std::ofstream(dir_ + "/job.xml")
      << "<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
         "version=\"1\"/>";
  std::string log;
  ASSERT_EQ(Drvui("xps docevent printer-xm2400 --ticket job.xml --job new -o out.xml", &log), 0) << log;
  // The prefix can be spelled out here because job.xml declares no ns0000 of its own, which leaves
  // the first generated name free.
  const std::string value = XPath(dir_ + "/out.xml",
                                  "string(//*[local-name()='ParameterInit'][@name='ns0000:JobInfoPJL']"
                                  "/*[local-name()='Value'])");
  ASSERT_FALSE(value.empty());
  std::ofstream(dir_ + "/pjl.b64") << value << "\n";
  // The inner shell keeps the decoded bytes in pjl.txt; without it, the redirection Run appends
  // would come last and send them to the log.
  ASSERT_EQ(Run("sh -c 'base64 -d pjl.b64 > pjl.txt'"), 0);
  const std::vector<char> lines = Bytes("pjl.txt");
  const std::string expected(lines.begin(), lines.end());
  // Also rules out an empty expected text, which the search in the print job would find at offset
  // 0.
  ASSERT_NE(expected.find("@PJL JOBATTR="), std::string::npos) << expected;

  const char* bin = std::getenv("ZE_BUILD_BIN");
  // This assignment follows the one Run puts in front and so wins: the filter works on a machine
  // root of its own, apart from the one drvui used.
  ASSERT_EQ(Run(std::string("ZE_MACHINE_ROOT='") + dir_ + "/root' '" + bin + "/xpsrip' --printer '" + SourceDir() +
                    "/samples/printer-strata' --filter strata --ticket out.xml '" + SourceDir() +
                    "/samples/sample.xps' -o job.prn",
                &log),
            0)
      << log;
  const std::vector<char> job = Bytes("job.prn");
  const std::string text(job.begin(), job.end());
  // The language switch ends the PJL header, so its position is the limit the job lines must stay
  // below.
  const size_t language = text.find("@PJL ENTER LANGUAGE=STRATA");
  ASSERT_NE(language, std::string::npos);
  const size_t at = text.find(expected);
  EXPECT_NE(at, std::string::npos);
  EXPECT_LT(at, language);  // in the header, before the pages
}

}  // namespace
