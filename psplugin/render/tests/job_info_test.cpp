/*
 * Checks how the driver's INI and capability files are found and read, and how document names are
 * made fit for a PJL line. PsJobInfo lays out a printer P1 with its driver files under a temporary
 * machine root and opens it; the tests then pass the handle and the located files to the readers.
 * The machine root and the default locale outlast a single test, so whatever sets them has to put
 * them back.
 */
#include "psplugin/render/job_info.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/spooler/jobs.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/locale.h"
#include "platform/strings/wide.h"

namespace {

class PsJobInfo : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_ps_jobinfo_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
  }
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    ze::locale::SetSystemDefaultLocale(0);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // A printer whose driver lists `dependent` (';'-separated bare names).
  void MakePrinter(const std::string& dependent) {
    // ZEA.INI has no OEMConfigFile1 and ZEB.INI does, which is the difference the search goes by.
    // In ZE.CAP the driver name leads to a section, C500, and the values are read from there.
    const std::string dir = root_ + "/printers/P1";
    Put(dir + "/printer.ini", "[Printer]\nPortName=USB001\nDriverName=ZE Colour PS\n[Driver]\nName=ZE Colour PS\n"
                              "DependentFiles=" + dependent + "\n");
    Put(dir + "/driver/ZEA.INI", "[OEMFiles]\n");
    Put(dir + "/driver/ZEB.INI", "[OEMFiles]\nOEMConfigFile1=ZEPSUI.DLL\n");
    Put(dir + "/driver/ZE.CAP", "[Capability]\nZE Colour PS=C500\n[C500]\nJobInfoDll=zrjobinf.dll\n");
    std::u16string name = u"P1";
    ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
  }
  static std::string Tail(const std::u16string& path) {
    // Without a backslash find_last_of gives npos, npos + 1 wraps to 0 and the whole path is
    // answered.
    return ze::Utf16ToUtf8(path.substr(path.find_last_of(u'\\') + 1));
  }

  std::string root_;
  HANDLE printer_ = nullptr;
};

TEST_F(PsJobInfo, TheIniWithTheKeyWinsInEitherOrder) {
  for (const char* list : {"ZEA.INI;ZEB.INI;ZE.CAP", "ZEB.INI;ZEA.INI;ZE.CAP"}) {
    MakePrinter(list);
    PsDriverIniFiles files;
    EXPECT_TRUE(LocateDriverIniFiles(printer_, files)) << list;
    EXPECT_EQ(Tail(files.pluginIni), "ZEB.INI") << list;
    EXPECT_EQ(Tail(files.capabilityFile), "ZE.CAP") << list;
    // MakePrinter overwrites printer_, so the handle is closed before the next round. Setting it
    // to null keeps TearDown from closing it a second time.
    ClosePrinter(printer_);
    printer_ = nullptr;
  }
}

TEST_F(PsJobInfo, CollectsNamesAndForgetsTheLastJob) {
  MakePrinter("ZEB.INI;ZE.CAP");
  PsDriverIniFiles files;
  ASSERT_TRUE(LocateDriverIniFiles(printer_, files));
  PsJobInfoRecord record;
  DWORD job = ze::spooler::AddJob(u"P1", u"Quarterly \"Q3\" report\nsecond line");
  CollectJobInfo(printer_, job, files, record);
  EXPECT_EQ(record.jobId, job);
  EXPECT_EQ(record.printerName, "P1");
  EXPECT_EQ(ze::Utf16ToUtf8(record.jobInfoModule), "zrjobinf.dll");
  // Each quote becomes a space beside the one already there, hence the double spaces, and the line
  // feed ends the name.
  EXPECT_EQ(record.documentName, "Quarterly  Q3  report");

  // A job the spooler cannot give leaves no name of the earlier one.
  CollectJobInfo(printer_, job + 100, files, record);
  EXPECT_EQ(record.documentName, "");
  // The module comes from the capability file and not from the job, so it is there even when the
  // job is not.
  EXPECT_EQ(ze::Utf16ToUtf8(record.jobInfoModule), "zrjobinf.dll");
}

TEST(PsDocumentName, LengthControlBytesAndDoubleByteCharacters) {
  std::u16string hundred(100, u'a');
  EXPECT_EQ(DocumentNameForPjl(hundred.c_str()), std::string(80, 'a'));
  EXPECT_EQ(DocumentNameForPjl(u"a\tb\"c"), "a\tb c");
  EXPECT_EQ(DocumentNameForPjl(u"ab\ncd"), "ab");

  ASSERT_TRUE(ze::locale::SetSystemDefaultLocale(1041));
  ASSERT_EQ(GetACP(), 932u);
  // 79 single bytes and a two-byte character whose lead byte is byte 80.
  std::u16string sjis = std::u16string(79, u'x') + u"\u30BD";
  // 79 + 2 = 81 bytes: a cut at 80 would leave a lone lead byte, so the character is dropped
  // whole.
  EXPECT_EQ(DocumentNameForPjl(sjis.c_str()), std::string(79, 'x'));
  // Whole double-byte characters pass, a trail byte 0x5C included.
  EXPECT_EQ(DocumentNameForPjl(u"\u30BD\u8868"), "\x83\x5C\x95\x5C");
  ze::locale::SetSystemDefaultLocale(0);
}

TEST(PsDocumentName, WideToCodePageTakesSixtyFourCharacters) {
  std::u16string long_name(70, u'p');
  // The limit here counts characters, not bytes as in DocumentNameForPjl: 64 three-byte characters
  // give 192 bytes.
  EXPECT_EQ(WideToCodePage(CP_UTF8, long_name.c_str()), std::string(64, 'p'));
  std::u16string wide(64, u'\u30BD');  // three bytes each in UTF-8: 193 bytes hold 64
  EXPECT_EQ(WideToCodePage(CP_UTF8, wide.c_str()).size(), 192u);
  EXPECT_EQ(WideToCodePage(CP_UTF8, nullptr), "");
}

}  // namespace

namespace {

TEST_F(PsJobInfo, CapabilityValuesOfTheModel) {
  MakePrinter("ZEB.INI;ZE.CAP");
  Put(root_ + "/printers/P1/driver/ZE.CAP",
      "[Capability]\nZE Colour PS=C500\n[C500]\nCompression=1280\nCryptoDll=zecrypt.dll\n[C400]\nCompression=2304\n");
  PsDriverIniFiles files;
  ASSERT_TRUE(FindDriverIniFiles(printer_, files));
  // 1280 is 0x500. A value taken from the C400 section, 2304, would show up as 0x900.
  EXPECT_EQ(ReadCompressionCapability(printer_, files.capabilityFile), 0x500u);
  EXPECT_EQ(ze::Utf16ToUtf8(ReadCapabilityString(printer_, files.capabilityFile, u"CryptoDll")), "zecrypt.dll");
  // A missing key gives an empty string, and an empty file name gives 0 rather than a failure.
  EXPECT_EQ(ReadCapabilityString(printer_, files.capabilityFile, u"CARD_DLL"), u"");
  EXPECT_EQ(ReadCompressionCapability(printer_, u""), 0u);
}

}  // namespace
