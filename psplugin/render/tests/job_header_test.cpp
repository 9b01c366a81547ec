/*
 * Checks byte for byte the PJL that goes ahead of a PostScript job: the header with its name, PIN,
 * spool, card and drum cleaning lines, and the colour appearance blocks. A Job holds the settings
 * a test varies and turns them into PsJobHeaderInputs; the writers send their output to a
 * RecordingOutput, whose bytes are compared with the expected text. The results matter as much,
 * since they separate a failed write, a cancelled job and a job with nothing to send.
 */
#include "psplugin/render/job_header.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace {

const std::string kUelText = "\x1B%-12345X";

// The job stream as the spooler would take it; a write after `fail_after`
// bytes is taken short.
class RecordingOutput : public PsOutput {
 public:
  DWORD Write(const void* data, DWORD size) override {
    DWORD take = size;
    // A write that would pass the limit is refused whole, so bytes ends at a write boundary. With
    // a limit of 9 the 9-byte UEL fits, and a line of n bytes after it gives 9 + n > 9 and returns
    // 0.
    if (fail_after && bytes.size() + size > *fail_after) take = 0;
    bytes.append(static_cast<const char*>(data), take);
    return take;
  }
  std::string bytes;
  std::optional<size_t> fail_after;
};

struct Job {
  std::map<std::string, std::string> features;
  bool crypto = false;
  bool card = false;
  PsOemDevmode dm{};
  std::string pin = "1234";
  std::string jobName = "Plans";
  std::map<std::u16string, std::u16string> files;

  // The callbacks capture this and devmode points into dm, so the Job must outlive the inputs.
  // Later changes to features, files or dm are still seen through them, while crypto is copied
  // here.
  PsJobHeaderInputs Inputs() {
    PsJobHeaderInputs in;
    in.type.feature = [this](const char* k) {
      auto it = features.find(k);
      return it == features.end() ? std::string() : it->second;
    };
    in.type.cryptoDllConfigured = crypto;
    in.type.cardDriverActive = [this] { return card; };
    in.devmode = &dm;
    in.documentName = "Report.doc";
    in.driverName = "ZE Colour PS";
    in.driverVersion = "1.6.6.0";
    // Answers in place of the user. Secure and spool jobs take both PIN and job name from here,
    // which is why their JOB NAME is Plans and not Report.doc.
    in.askJobNameAndPin = [this] {
      PsJobSecret s;
      s.pin = pin;
      s.jobName = jobName;
      return s;
    };
    in.dependentFile = [this](const char16_t* key) {
      auto it = files.find(key);
      return it == files.end() ? std::u16string() : it->second;
    };
    return in;
  }
};

std::string Header(Job& job, bool* written = nullptr, bool* cancel = nullptr) {
  RecordingOutput out;
  PsJobHeaderResult r = WriteJobHeaderPjl(out, job.Inputs());
  if (written) *written = r.written;
  if (cancel) *cancel = r.cancelJob;
  return out.bytes;
}

TEST(PsJobHeader, BytesByJobType) {
  const std::string end = "@PJL ENTER LANGUAGE=POSTSCRIPT\n";
  const std::string card_lines = "@PJL COMMENT Device Name :ZE Colour PS\r\n@PJL COMMENT Version     :1.6.6.0\r\n";
  // ZEJob_Type alone does not decide the bytes: Secure needs ZEHDD to be True before a PIN is
  // sent. In the two ZEJobLimit rows, which also have the crypto DLL configured, Normal and Spool
  // jobs lose their spool and PIN lines. The two COMMENT lines need an active card driver and a
  // job handled as a card job; a plain Normal job with the card driver has none.
  struct Row {
    const char* name;
    std::map<std::string, std::string> features;
    bool crypto;
    bool card;
    std::string expected;
  } rows[] = {
      {"secure without disk is normal", {{"ZEJob_Type", "Secure"}}, false, false,
       kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n" + end},
      {"secure", {{"ZEJob_Type", "Secure"}, {"ZEHDD", "True"}}, false, false,
       kUelText + "@PJL ZEPSECURE PASSWORD=1234\r\n@PJL JOB NAME=\"Plans\"\r\n" + end},
      {"spool", {{"ZEJob_Type", "Spool"}, {"ZEHDD", "True"}}, false, false,
       kUelText + "@PJL ZEPSECURE PASSWORD=1234 PERMANENT=ON\r\n@PJL JOB NAME=\"Plans\"\r\n" + end},
      {"normal spooled", {{"ZEJob_Type", "Normal"}, {"ZEHDD", "True"}, {"ZEHDDSpool", "True"}}, false, false,
       kUelText + "@PJL ZEPSPOOL MODE=ALL\r\n@PJL JOB NAME=\"Report.doc\"\r\n" + end},
      {"selection compared whole", {{"ZEJob_Type", "Normal"}, {"ZEHDD", "True"}, {"ZEHDDSpool", "true"}}, false,
       false, kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n" + end},
      {"secure with card module", {{"ZEJob_Type", "Secure"}, {"ZEHDD", "True"}}, false, true,
       kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n" + card_lines + end},
      {"normal with card module stays normal", {{"ZEJob_Type", "Normal"}, {"ZEHDD", "True"}}, false, true,
       kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n" + end},
      {"job limit makes every job a card job, no card module",
       {{"ZEJob_Type", "Normal"}, {"ZEHDD", "True"}, {"ZEJobLimit", "True"}, {"ZEHDDSpool", "True"}}, true, false,
       kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n" + end},
      {"job limit with card module", {{"ZEJob_Type", "Spool"}, {"ZEHDD", "True"}, {"ZEJobLimit", "True"}}, true,
       true, kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n" + card_lines + end},
      {"drum cleaning", {{"ZEDrumClean", "ON"}}, false, false,
       kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n@PJL SET ZEPDRUMCLEANINGMODE = ON\r\n" + end},
      {"drum cleaning off", {{"ZEDrumClean", "OFF"}}, false, false,
       kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n@PJL SET ZEPDRUMCLEANINGMODE = OFF\r\n" + end},
  };
  for (const Row& row : rows) {
    Job job;
    job.features = row.features;
    job.crypto = row.crypto;
    job.card = row.card;
    bool written = false;
    EXPECT_EQ(Header(job, &written), row.expected) << row.name;
    EXPECT_TRUE(written) << row.name;
  }
}

TEST(PsJobHeader, CompressionComment) {
  // The comment stands between the job name and ENTER LANGUAGE. Value 3 announces level 9, not 3,
  // and 0 leaves the line out.
  for (auto [compression, line] : std::initializer_list<std::pair<int, std::string>>{
           {0, ""}, {1, "@PJL COMMENT COMPRESSION:FLATE LEVEL:1\r\n"}, {3, "@PJL COMMENT COMPRESSION:FLATE LEVEL:9\r\n"}}) {
    Job job;
    job.dm.compression.set(static_cast<WORD>(compression));
    EXPECT_EQ(Header(job), kUelText + "@PJL JOB NAME=\"Report.doc\"\r\n" + line + "@PJL ENTER LANGUAGE=POSTSCRIPT\n");
  }
}

TEST(PsJobHeader, JobEndIsNineteenBytes) {
  // 9 bytes of UEL and 10 of the EOJ line with its CR LF; a terminating zero in the count would
  // make it 20.
  EXPECT_EQ(kPsJobEnd.size(), 19u);
  EXPECT_EQ(std::string(kPsJobEnd), kUelText + "@PJL EOJ\r\n");
}

// A PIN that is not four digits never reaches the PASSWORD line, and the
// job is cancelled rather than printed open.
TEST(PsJobHeader, BadPinCancelsTheJob) {
  // The last two have the right length, so counting characters is not enough: a CR LF let through
  // would break the PASSWORD line in two.
  for (const char* pin : {"", "123", "12345", "12a4", "1\r\n4"}) {
    Job job;
    job.features = {{"ZEJob_Type", "Secure"}, {"ZEHDD", "True"}};
    job.pin = pin;
    // Both start at the opposite of what is expected, so the checks pass only if the result sets
    // them.
    bool written = true, cancel = false;
    std::string bytes = Header(job, &written, &cancel);
    EXPECT_FALSE(written) << pin;
    EXPECT_TRUE(cancel) << pin;
    EXPECT_EQ(bytes.find("PASSWORD"), std::string::npos) << pin;
    EXPECT_EQ(bytes.find("JOB NAME"), std::string::npos) << pin;
  }
}

TEST(PsJobHeader, JobNameOfThePartIsCleaned) {
  Job job;
  job.features = {{"ZEJob_Type", "Secure"}, {"ZEHDD", "True"}};
  // A quote would end the quoted PJL name early, so it becomes a space, and the name stops at the
  // line feed, which drops the X.
  job.dm.jobName.set(u"Q\"3\nX");
  job.dm.pin.set(u"0042");
  PsJobHeaderInputs in = job.Inputs();
  // With no callback to ask, name and PIN come from the devmode. The PIN is handled as text and
  // keeps its leading zeros.
  in.askJobNameAndPin = nullptr;
  RecordingOutput out;
  ASSERT_TRUE(WriteJobHeaderPjl(out, in).written);
  EXPECT_NE(out.bytes.find("@PJL ZEPSECURE PASSWORD=0042\r\n@PJL JOB NAME=\"Q 3\"\r\n"), std::string::npos);
}

TEST(PsJobHeader, FailedWriteFailsTheHeaderButTheRestIsWritten) {
  Job job;
  job.features = {{"ZEDrumClean", "ON"}};
  RecordingOutput out;
  out.fail_after = 9;  // the UEL is taken, the JOB NAME line is not
  PsJobHeaderResult r = WriteJobHeaderPjl(out, job.Inputs());
  EXPECT_FALSE(r.written);
  // A lost write is reported as not written but does not cancel the job, unlike a bad PIN, which
  // does both.
  EXPECT_FALSE(r.cancelJob);
  EXPECT_EQ(out.bytes, kUelText);
}

// Gives a test its own data directory and a Job with ZEControl at Office, the setting under which
// the render style is looked at.
class ColourAppearance : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("ze_ps_cmm_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    job_.features = {{"ZEControl", "Office"}};
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A data file of `n` bytes, each `fill`; answers its Windows path.
  std::u16string DataFile(const char* name, size_t n, char fill) {
    // The unnamed stream closes at the end of this statement, so the file is complete on disk
    // before its path is handed out. An existing file of the same name is replaced.
    std::ofstream(dir_ / name, std::ios::binary) << std::string(n, fill);
    return ze::files::ToWindowsPath((dir_ / name).string());
  }
  // The expected stream: a line naming the target, the raw 228 bytes (hex E4 in the line) and a
  // UEL to get back to PJL, first for NT and then for NV.
  std::string Blocks(const std::string& nt, const std::string& nv) {
    return "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENT DATA=H000000E4\r\n" + nt + kUelText +
           "@PJL ZEPWRITE LOCATE:COLORAPPEARANCENV DATA=H000000E4\r\n" + nv + kUelText;
  }
  bool Write(std::string& bytes) {
    RecordingOutput out;
    bool ok = WriteColorAppearance(out, job_.Inputs());
    // The caller's string is replaced at each call, so the output of an earlier step cannot
    // satisfy a later check.
    bytes = out.bytes;
    return ok;
  }

  std::filesystem::path dir_;
  Job job_;
};

TEST_F(ColourAppearance, RenderStylesTakeTheirFiles) {
  job_.files = {{u"CMM_NATURAL", DataFile("nat.cmm", 228, 'n')},
                {u"CMM_DIGICAM", DataFile("dig.cmm", 228, 'd')},
                {u"CMM_LIGHT", DataFile("light.cmm", 228, 'l')}};
  std::string bytes;
  // DigCam takes its NV block from CMM_LIGHT, whereas Natural uses one file for both blocks. The
  // fill letters n, d and l show which file was read.
  job_.features["ZEColorRenderStyle"] = "DigCam";
  EXPECT_TRUE(Write(bytes));
  EXPECT_EQ(bytes, Blocks(std::string(228, 'd'), std::string(228, 'l')));
  job_.features["ZEColorRenderStyle"] = "Natural";
  EXPECT_TRUE(Write(bytes));
  EXPECT_EQ(bytes, Blocks(std::string(228, 'n'), std::string(228, 'n')));
  job_.features["ZEColorRenderStyle"] = "Auto";
  EXPECT_TRUE(Write(bytes));
  EXPECT_EQ(bytes, "");
  job_.features["ZEColorRenderStyle"] = "Vivid";  // no key: nothing, and no fault
  EXPECT_TRUE(Write(bytes));
  EXPECT_EQ(bytes, "");
  // An unknown style is a failure, unlike Auto and Vivid, which succeed with no output.
  job_.features["ZEColorRenderStyle"] = "Pastel";
  EXPECT_FALSE(Write(bytes));
  EXPECT_EQ(bytes, "");
  // Pastel is still selected, so success here shows that under Photo the style is not judged.
  job_.features["ZEControl"] = "Photo";
  EXPECT_TRUE(Write(bytes));
  EXPECT_EQ(bytes, "");
}

// A block line always announces 228 bytes: a missing or odd-sized file (or
// a stored block of another length) sends no block at all.
TEST_F(ColourAppearance, OnlyWholeBlocksGoOut) {
  job_.features["ZEColorRenderStyle"] = "sRGB";
  std::string bytes;
  for (size_t n : {227, 229, 0}) {
    job_.files = {{u"CMM_SRGB", DataFile("s.cmm", n, 's')}};
    EXPECT_FALSE(Write(bytes)) << n;
    EXPECT_EQ(bytes, "") << n;
  }
  job_.files = {{u"CMM_SRGB", ze::files::ToWindowsPath((dir_ / "missing.cmm").string())}};
  EXPECT_FALSE(Write(bytes));
  EXPECT_EQ(bytes, "");

  // One wrong length holds back both blocks: NT has its 228 bytes, but NV claims 255.
  job_.dm.appearanceSelect.set(0x10000);
  job_.dm.appearanceNtLength.set(228);
  job_.dm.appearanceNvLength.set(255);
  EXPECT_FALSE(Write(bytes));
  EXPECT_EQ(bytes, "");
}

TEST_F(ColourAppearance, StoredBlocksWinOverTheStyle) {
  // Auto sends nothing by itself and no files are set, so the bytes can come only from the
  // devmode.
  job_.features["ZEColorRenderStyle"] = "Auto";
  job_.dm.appearanceSelect.set(0x10005);
  job_.dm.appearanceNtLength.set(228);
  job_.dm.appearanceNvLength.set(228);
  std::memset(job_.dm.appearanceNtData, 'T', 228);
  std::memset(job_.dm.appearanceNvData, 'V', 228);
  std::string bytes;
  EXPECT_TRUE(Write(bytes));
  EXPECT_EQ(bytes, Blocks(std::string(228, 'T'), std::string(228, 'V')));
}

}  // namespace
