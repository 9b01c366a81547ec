/*
 * Checks the snippet formatter and the sine table by value, then the two writers that send driver
 * data files to the printer. The writer tests build a driver folder under a temporary machine root
 * and pass the path of its ZEPS.INI. That ini names further files by key, and the writers send
 * their contents to an output that keeps the bytes and counts the calls. The root is set for the
 * whole process, so each test must reset it before its folder goes.
 */
#include "psplugin/render/ps_snippets.h"

#include <gtest/gtest.h>

namespace {

// The last member tells the formatter which of the first two to read: false takes the number, true
// the text.
PsSnippetOperand N(DWORD n) { return {n, "", false}; }
PsSnippetOperand T(const char* t) { return {0, t, true}; }

TEST(PsSnippet, InsertRules) {
  struct Row {
    const char* snippet;
    std::vector<PsSnippetOperand> operands;
    const char* expected;
  };
  // The second row prints 4294967295, so numbers are unsigned, and its bare %3 takes a text
  // operand. The S inserts take no operand: the first gives the third argument with its
  // parentheses escaped, the second gives the last argument.
  const Row rows[] = {
      {"100%% sure", {}, "100% sure"},
      {"%1!d! %2!D! %3", {N(7), N(4294967295u), T("x y")}, "7 4294967295 x y"},
      // A letter but d or S inserts nothing and takes no operand.
      {"[%1!x!][%2!d!]", {N(5)}, "[][5]"},
      {"(%1!S!) /%2!S!", {}, "(a\\(b\\)) /Face"},
      // The digit chooses nothing: operands go in the order of the inserts.
      {"%9!d! %1!d!", {N(1), N(2)}, "1 2"},
      {"%5!d! %6", {}, " "},  // missing operands give nothing
      {"end%", {}, "end"},
  };
  for (const Row& row : rows) EXPECT_EQ(FormatPsSnippet(row.snippet, row.operands, "a(b)", "Face"), row.expected) << row.snippet;
}

// Sines of whole degrees times 10000, rounded to nearest: sin 1 is 0.017452, so 174.52 becomes
// 175, where truncation would give 174.
TEST(PsSnippet, SineTable) {
  EXPECT_EQ(SineTable(0), 0);
  EXPECT_EQ(SineTable(1), 175);
  EXPECT_EQ(SineTable(2), 349);
  EXPECT_EQ(SineTable(45), 7071);
  EXPECT_EQ(SineTable(89), 9998);
  EXPECT_EQ(SineTable(90), 10000);
}

}  // namespace

#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "psplugin/render/dependent_files.h"

namespace {

class CountingOutput : public PsOutput {
 public:
  DWORD Write(const void* data, DWORD size) override {
    ++writes;
    const DWORD n = size < take ? size : take;
    bytes.append(static_cast<const char*>(data), n);
    return n;
  }
  std::string bytes;
  // The limit holds for each call, not for the total; the default accepts whatever is offered.
  DWORD take = ~0u;
  int writes = 0;
};

class DriverDataFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this buffer, so it must be a writable array and not a
    // literal.
    char tmpl[] = "/tmp/ze_ps_files_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    folder_ = root_ + "/drives/c/Windows/System32/spool/drivers/x64/3";
    std::filesystem::create_directories(folder_);
    ini_ = ze::files::ToWindowsPath(folder_ + "/ZEPS.INI");
  }
  void TearDown() override {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // code under test opens the file.
  void Put(const std::string& name, const std::string& text) { std::ofstream(folder_ + "/" + name, std::ios::binary) << text; }
  std::string root_, folder_;
  std::u16string ini_;
};

TEST_F(DriverDataFiles, TheToneCommandIsSentWholeHoweverLong) {
  const std::string command = "{" + std::string(30000, 'x') + "} pop";
  // Two steps lead to the command: HALFTONE names the file, and the low word of toneCurve, here 2,
  // picks the key PSGammaCommand2 in it. The high word is the flag that turns the block on.
  Put("ZEPS.INI", "[DependentFiles]\nHALFTONE=zehalf.ini\n");
  Put("zehalf.ini", "[PSGamma]\nPSGammaCommand2=" + command + "\n");
  PsOemDevmode dm{};
  dm.toneCurve.set(0x00010002);
  CountingOutput out;
  EXPECT_TRUE(WriteGammaFeature(out, dm, ini_));
  // The tail closes the procedure and runs it between featurebegin and featurecleanup when both
  // are defined, otherwise under stopped, so that an error in the command does not end the job.
  const std::string call =
      "}put\r\n/featurebegin where{pop/featurecleanup where{pop true}{false}ifelse}{false}ifelse\r\n"
      "{featurebegin{ZE@ToneFeature}featurecleanup}{/ZE@ToneFeature load stopped pop}ifelse\r\n";
  EXPECT_EQ(out.bytes, "userdict/ZE@ToneFeature{\r\n%%BeginFeature: *ZETone Gumma1\r\n" + command +
                           "\r\n%%EndFeature\r\n" + call);
  // Without the key the block goes out without a command; without the flag, nothing.
  dm.toneCurve.set(0x00010003);
  out.bytes.clear();
  EXPECT_TRUE(WriteGammaFeature(out, dm, ini_));
  EXPECT_EQ(out.bytes, "userdict/ZE@ToneFeature{\r\n%%BeginFeature: *ZETone Gumma1\r\n%%EndFeature\r\n" + call);
  dm.toneCurve.set(0x00000002);
  out.bytes.clear();
  EXPECT_TRUE(WriteGammaFeature(out, dm, ini_));
  EXPECT_EQ(out.bytes, "");
}

TEST_F(DriverDataFiles, FilesGoOutInBlocksAndOnlyByBareName) {
  const std::string procset(2500, 'p');
  Put("ZEPS.INI", "[DependentFiles]\nPROCSET_JP=zeproc.ps\nOVERLAY_JP=C:\\Windows\\win.ini\nOVERPRT_JP=\n");
  Put("zeproc.ps", procset);
  CountingOutput out;
  EXPECT_TRUE(WriteDependentFile(out, ini_, u"PROCSET_JP"));
  EXPECT_EQ(out.bytes, procset);
  EXPECT_EQ(out.writes, 3);  // 1024, 1024, 452
  // Three ways to send nothing: a value with a path in it, an empty value and a key that is not
  // there.
  EXPECT_FALSE(WriteDependentFile(out, ini_, u"OVERLAY_JP"));
  EXPECT_FALSE(WriteDependentFile(out, ini_, u"OVERPRT_JP"));
  EXPECT_FALSE(WriteDependentFile(out, ini_, u"MISSING"));
  // The output now takes 100 bytes of the first 1024, and a short write must fail the whole call.
  out.take = 100;
  EXPECT_FALSE(WriteDependentFile(out, ini_, u"PROCSET_JP"));
}

}  // namespace
