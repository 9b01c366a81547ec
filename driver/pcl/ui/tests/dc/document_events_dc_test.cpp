/*
 * Prints small documents through an application printer DC and checks what the driver's document
 * events leave behind: device escapes, job parameters, document names, the stored DEVMODE, shell
 * calls and drawing. The fixture points the printer at a recording device before a DC exists, and
 * a test then sets driver keys, modules and environment variables, opens the DC and steps through
 * StartDoc, StartPage and EndPage. Taking the recorded escapes empties the record, so tests drain
 * it just before the step they measure. A DEVMODE is handled as a byte vector that is edited
 * through a typed view and passed to CreateDCW or ResetDCW.
 */
#include "driver/pcl/ui/document_events.h"

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <fstream>

#include <gtest/gtest.h>

#include "driver/core/tests/printer_fixture.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/spooler/printer_dc.h"
#include "platform/net/hosts.h"
#include "platform/spooler/jobs.h"
#include "platform/strings/wide.h"
#include "platform/system/shell.h"
#include "platform/ui/shell_execute.h"
#include "platform/system/user.h"

namespace {

using ze::testing::PrinterTest;
using ze::testing::Slurp;

// ZEBJ_UI, once loaded, stays in the process with the machine root it first
// saw: each test here runs in a process of its own (one per shard).
//
// The colour sample printer on a small device that starts every document,
// printed through an application DC whose events run in ZEBJ_UI.
class DocumentEventTest : public PrinterTest {
 protected:
  // The driver path has to be rewritten before a test opens its first DC, because that is when the
  // device module is picked.
  void SetUp() override {
    PrinterTest::SetUp();
    const std::string ini = printerFolder_ + "/printer.ini";
    std::string text = Slurp(ini);
    // The count 22 is the length of the text replaced, 11 for the key with its equals sign and 11
    // for the file name. The text must be present: if find fails, replace throws out_of_range.
    text.replace(text.find("DriverPath=ZEBJ_UM.DLL"), 22, "DriverPath=ZeUiDevice.DLL");
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // DC reads it.
    std::ofstream(ini, std::ios::trunc) << text;
    ze::gdi::RecordDeviceEscapes(true);
  }
  // Recording, the environment variables and the test host live outside the fixture object, so
  // they are put back by hand, before the base class takes the printer down.
  void TearDown() override {
    ze::gdi::RecordDeviceEscapes(false);
    unsetenv("ZE_STANDIN_WMK");
    unsetenv("ZE_STANDIN_APPLICATION");
    unsetenv("ZE_FIXTURE_WATERMARK");
    ze::net::SetHostForTests(std::nullopt);
    PrinterTest::TearDown();
  }
  // A key of a driver file of the printer (the copy the spooler takes).
  void SetPrinterKey(const char* file, const char16_t* section, const char16_t* key, const char16_t* value) {
    WritePrivateProfileStringW(section, key, value,
                               ze::files::ToWindowsPath(printerFolder_ + "/driver/" + file).c_str());
  }
  // Copies a built module into the printer's driver folder under the name the driver looks for. A
  // failed ASSERT leaves this helper only; the calling test goes on.
  void AddModule(const char* built, const std::string& as) {
    const char* bin = std::getenv("ZE_BUILD_BIN");
    ASSERT_NE(bin, nullptr);
    std::filesystem::copy_file(std::string(bin) + "/" + built, printerFolder_ + "/driver/" + as,
                               std::filesystem::copy_options::overwrite_existing);
  }
  // All the outside modules of the model.
  void AddAllModules() {
    AddModule("ZEUAUTH.so", "ZEUAUTH.so");
    // The built name and the installed name differ here: the module is stored as ZEBJWMK.DAT.so.
    AddModule("ZEBJWMK.so", "ZEBJWMK.DAT.so");
    // This file holds plain text and is no loadable module; it is there to be found by name.
    std::ofstream(printerFolder_ + "/driver/ZEUA.DLL") << "marker";
  }
  // Returns the escape codes in the order sent and empties the record. Tests also call it just to
  // drain, dropping the result. The payloads are lost with it, so a test that needs them takes the
  // escapes directly.
  std::vector<int> Codes() {
    std::vector<int> codes;
    for (const auto& e : ze::gdi::TakeDeviceEscapes()) codes.push_back(e.code);
    return codes;
  }
  // The first GetJobW call gives the size, the second fills the buffer. A failed read returns "?",
  // which cannot be mistaken for a job with empty parameters.
  std::u16string Parameters(DWORD job) {
    DWORD needed = 0;
    GetJobW(printer_, job, 2, nullptr, 0, &needed);
    std::vector<BYTE> b(needed);
    if (!GetJobW(printer_, job, 2, b.data(), needed, &needed)) return u"?";
    auto* j = reinterpret_cast<JOB_INFO_2W*>(b.data());
    return j->pParameters ? j->pParameters : u"";
  }
  // Opens a DC without a DEVMODE to get the printer's default one, driver part included. The bytes
  // are copied before DeleteDC because the pointer belongs to the DC, and the escapes recorded so
  // far are dropped.
  std::vector<BYTE> DefaultDevmode() {
    HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
    const DEVMODEW* dm = ze::gdi::PrinterDcDevmode(dc);
    std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + 4424);
    DeleteDC(dc);
    ze::gdi::TakeDeviceEscapes();
    return copy;
  }
  // A typed view of the same bytes, not a copy: setting a field changes the vector, and the
  // reference is good while the vector is not resized.
  DriverDevmode& Dm(std::vector<BYTE>& b) { return *reinterpret_cast<DriverDevmode*>(b.data()); }
};

// The order counts, and 11023 is expected twice, so tests compare the whole sequence.
const std::vector<int> kFirstPageNoModules = {10200, 11056, 11023, 11038, 11000, 11023, 11024,
                                              11030, 11039, 11040, 11041, 11051};

TEST_F(DocumentEventTest, FirstPageSequenceWithAndWithoutModules) {
  // NOJOBI.DLL is not among the modules this fixture installs, so no job information escapes are
  // expected. The last part of the test names ZEXAJOBI.DLL to bring them in.
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  ze::net::SetHostForTests(ze::net::TestHost{"office-pc", {{{192, 168, 7, 21}}}});
  std::vector<BYTE> dm = DefaultDevmode();
  // With printer fonts in use, the substitution escape 10100 would end the sequence, as the reset
  // test below expects.
  Dm(dm).usePrinterFonts.set(0);
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_NE(dc, nullptr);
  DOCINFOW doc{sizeof doc, u"Quarterly \"report\"", nullptr, u"NT EMF 1.008", 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  // Drops what CreateDCW and StartDocW sent, so the list below belongs to the first page.
  Codes();
  ASSERT_EQ(StartPage(dc), 1);
  auto escapes = ze::gdi::TakeDeviceEscapes();
  std::vector<int> codes;
  for (const auto& e : escapes) codes.push_back(e.code);
  EXPECT_EQ(codes, kFirstPageNoModules);
  auto payload = [&](int code) {
    for (const auto& e : escapes)
      if (e.code == code) return std::string(e.input.begin(), e.input.end());
    return std::string("<none>");
  };
  EXPECT_EQ(payload(10200).size(), 148u);
  EXPECT_EQ(payload(11024), "Quarterly  report ");  // the quotation marks blanked
  EXPECT_EQ(payload(11030), "FILE:");
  EXPECT_EQ(payload(11040), "192.168.7.21");  // FILE: is not a local port: the host's address
  EXPECT_EQ(payload(11041).size(), 12u);
  EXPECT_NE(payload(11039), "0");
  EndPage(dc);
  EXPECT_EQ(Codes(), std::vector<int>{11045});  // the watermark answer of the page's end
  // The next pages send nothing of the first page.
  ASSERT_EQ(StartPage(dc), 1);
  EXPECT_TRUE(Codes().empty());
  EndPage(dc);
  EXPECT_EQ(EndDoc(dc), 1);
  // A second document sends it all again.
  ASSERT_GT(StartDocW(dc, &doc), 0);
  Codes();
  StartPage(dc);
  EXPECT_EQ(Codes(), kFirstPageNoModules);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);

  // With every outside module: the job information, access control and
  // authentication escapes join in their places.
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"ZEXAJOBI.DLL");
  AddAllModules();
  dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  ASSERT_GT(StartDocW(dc, &doc), 0);
  Codes();
  StartPage(dc);
  const std::vector<int> all = {10200, 11056, 11023, 11054, 11050, 11038, 11055, 11000, 11023, 11024, 11030,
                                11039, 11040, 11041, 11051, 11052, 11053};
  std::vector<int> got = Codes();
  // Escape 11055 is taken out of both lists, leaving 16 codes of 17 to compare, so neither its
  // place nor its number matters here. Its payload is checked in the document name test.
  got.erase(std::remove(got.begin(), got.end(), 11055), got.end());
  std::vector<int> want = all;
  want.erase(std::remove(want.begin(), want.end(), 11055), want.end());
  EXPECT_EQ(got, want);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

TEST_F(DocumentEventTest, ResetInsideADocumentResendsOnlyTheSubstitutions) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  std::vector<BYTE> dm = DefaultDevmode();
  // With printer fonts on, the first page ends with 10100, the substitutions.
  Dm(dm).usePrinterFonts.set(1);
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  Codes();
  StartPage(dc);
  std::vector<int> first = Codes();
  // Must be an ASSERT: back() on an empty vector is undefined.
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first.back(), 10100);
  EndPage(dc);
  // Drains what the page's end sent, so the next check sees the second StartPage alone.
  Codes();
  StartPage(dc);
  EXPECT_TRUE(Codes().empty());
  EndPage(dc);
  Codes();
  ASSERT_NE(ResetDCW(dc, reinterpret_cast<DEVMODEW*>(dm.data())), nullptr);
  std::vector<int> reset = Codes();
  // The reset sends 11037 at once; the substitutions wait for the next StartPage, which sends them
  // without the rest of the first-page sequence.
  EXPECT_EQ(reset, std::vector<int>{11037});  // the job has begun
  StartPage(dc);
  EXPECT_EQ(Codes(), std::vector<int>{10100});
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

TEST_F(DocumentEventTest, JobParametersAfterStartDoc) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  std::vector<BYTE> dm = DefaultDevmode();
  // In a value the separators are written as a backslash and a digit: 4 for a semicolon, 3 for an
  // equals sign, 2 for a space. So "a;b=c d" becomes a\4b\3c\2d, and a name of semicolons alone
  // doubles in length.
  struct {
    const char16_t* name;
    const char16_t* datatype;
    const char16_t* parameters;
  } cases[] = {
      {u"a;b=c d", u"NT EMF 1.008", u"JOBNAME=a\\4b\\3c\\2d;"},
      {u";;;;;;;;;;;;;;;;;;;", u"NT EMF 1.008",
       u"JOBNAME=\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4\\4;"},
      {u"a;b", u"RAW", u""},  // a RAW job gets no parameters
  };
  for (const auto& c : cases) {
    Dm(dm).jobType.set(2);
    // Sets bit 0 and keeps the other option bits of the default DEVMODE.
    Dm(dm).jobOptions.set(Dm(dm).jobOptions.get() | 1);
    Dm(dm).jobName.set(c.name);
    HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    DOCINFOW doc{sizeof doc, u"doc", nullptr, c.datatype, 0};
    const int job = StartDocW(dc, &doc);
    ASSERT_GT(job, 0);
    EXPECT_EQ(Parameters(job), c.parameters) << ze::Utf16ToUtf8(c.name);
    AbortDoc(dc);
    DeleteDC(dc);
  }
  // Without the print-time dialog no JOBNAME is added.
  Dm(dm).jobType.set(0);
  // The options and job name set in the loop are still in dm and the datatype is EMF again, so
  // jobType 0 alone accounts for the empty parameters.
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  DOCINFOW doc{sizeof doc, u"doc", nullptr, u"NT EMF 1.008", 0};
  const int job = StartDocW(dc, &doc);
  EXPECT_EQ(Parameters(job), u"");
  AbortDoc(dc);
  DeleteDC(dc);
}

TEST_F(DocumentEventTest, ApplicationNameCannotAddParameters) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"ZEXAJOBI.DLL");
  AddAllModules();
  setenv("ZE_STANDIN_WMK", "on", 1);
  // The name holds a separator and a whole parameter of its own. If it were copied as it stands,
  // the job would carry a second JOBINFOWMK with the value 0.
  setenv("ZE_STANDIN_APPLICATION", "evil;JOBINFOWMK=0", 1);
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  DOCINFOW doc{sizeof doc, u"doc", nullptr, u"NT EMF 1.008", 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  // In "\30" the code is \3, the equals sign, followed by the plain 0 of the name. The real
  // JOBINFOWMK=1 comes after it, from the mark being on.
  EXPECT_EQ(Parameters(job), u"APPNAME=evil\\4JOBINFOWMK\\30;JOBINFOWMK=1;");
  AbortDoc(dc);
  DeleteDC(dc);
}

TEST_F(DocumentEventTest, DocumentNameReplacedForTheSpoolerAndRestored) {
  AddAllModules();
  setenv("ZE_STANDIN_WMK", "off", 1);
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  const char16_t* own = u"memo";
  DOCINFOW doc{sizeof doc, own, nullptr, nullptr, 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  // Compares pointers, not text: after StartDocW the caller's structure must point at the caller's
  // own string again.
  EXPECT_EQ(doc.lpszDocName, own);
  DWORD needed = 0;
  GetJobW(printer_, job, 1, nullptr, 0, &needed);
  std::vector<BYTE> b(needed);
  ASSERT_TRUE(GetJobW(printer_, job, 1, b.data(), needed, &needed));
  // The spooler's copy keeps the replaced name, the marker in front of the caller's "memo".
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(b.data())->pDocument), u"WMオフ/memo");
  // Escape 11055 told the device the mark is off.
  bool off = false;
  for (const auto& e : ze::gdi::TakeDeviceEscapes())
    if (e.code == 11055 && e.input.size() == 4 && e.input[0] == 0) off = true;
  EXPECT_TRUE(off);
  EndDoc(dc);
  // No name at all: the marker alone.
  DOCINFOW none{sizeof none, nullptr, nullptr, nullptr, 0};
  const int second = StartDocW(dc, &none);
  GetJobW(printer_, second, 1, nullptr, 0, &needed);
  // The buffer was sized for the first job, and resizing may move it, so the pointer is taken from
  // it afresh below.
  b.resize(needed);
  ASSERT_TRUE(GetJobW(printer_, second, 1, b.data(), needed, &needed));
  EXPECT_EQ(std::u16string(reinterpret_cast<JOB_INFO_1W*>(b.data())->pDocument), u"WMオフ/");
  // A null name must come back as null, not as the marker.
  EXPECT_EQ(none.lpszDocName, nullptr);
  EndDoc(dc);
  DeleteDC(dc);
}

TEST_F(DocumentEventTest, StaleStoredDevmodeIsRepairedOncePerProcess) {
  std::vector<BYTE> dm = DefaultDevmode();
  auto storeStale = [&] {
    // Each call starts from the unchanged dm, so the stale stamp is the same value, one above the
    // right one, both times. That lets the last check compare with the value read after the first
    // call.
    std::vector<BYTE> stale = dm;
    Dm(stale).stamp.words[0].set(Dm(stale).stamp.words[0].get() + 1);
    PRINTER_INFO_2W set{};
    set.pDevMode = reinterpret_cast<DEVMODEW*>(stale.data());
    ASSERT_TRUE(SetPrinterW(printer_, 2, reinterpret_cast<BYTE*>(&set), 0));
  };
  // Level 8 gives the printer's stored default DEVMODE, the one a DC opened without a DEVMODE
  // starts from.
  auto storedStamp = [&] {
    DWORD needed = 0;
    GetPrinterW(printer_, 8, nullptr, 0, &needed);
    std::vector<BYTE> b(needed);
    GetPrinterW(printer_, 8, b.data(), needed, &needed);
    return reinterpret_cast<DriverDevmode*>(reinterpret_cast<PRINTER_INFO_8W*>(b.data())->pDevMode)->stamp.words[0].get();
  };
  storeStale();
  // Has to be read before the first DC is opened, since opening it repairs the stamp.
  const WORD stale = storedStamp();
  HDC first = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  EXPECT_EQ(storedStamp(), Dm(dm).stamp.words[0].get());  // repaired
  // A second DC on the printer, the module still loaded: no second repair.
  storeStale();
  // The first DC is still open here, which keeps the module loaded; the stale stamp must now
  // survive.
  HDC second = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  EXPECT_EQ(storedStamp(), stale);
  DeleteDC(second);
  DeleteDC(first);
}

TEST_F(DocumentEventTest, PreviewFileIsPrivateAndTheProgramGetsIt) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  const char* bin = std::getenv("ZE_BUILD_BIN");
  ASSERT_NE(bin, nullptr);
  // Without an overwrite option this copy fails if the program is already in the driver folder.
  std::filesystem::copy_file(std::string(bin) + "/ZEPRE.EXE", printerFolder_ + "/driver/ZEPRE.EXE");
  AddModule("ZEPRE.so", "ZEPRE.so");
  std::vector<BYTE> dm = DefaultDevmode();
  Dm(dm).preview.set(1);
  // Recording has to be on before StartDocW, the call that starts the preview program.
  ze::system::RecordShellExecute(true);
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
  DOCINFOW doc{sizeof doc, u"doc", nullptr, u"NT EMF 1.008", 0};
  const int job = StartDocW(dc, &doc);
  ASSERT_GT(job, 0);
  auto calls = ze::system::TakeShellCalls();
  ze::system::RecordShellExecute(false);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_NE(calls[0].file.find(u"ZEPRE.EXE"), std::u16string::npos);
  std::string file;
  // The whole parameter string is converted as one path, so the preview file's name must be the
  // only argument.
  ASSERT_TRUE(ze::files::ToNativePath(std::u16string_view(calls[0].parameters), file));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  // Mode 0600 lets the owner read and write and gives group and others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 468);
  const std::string bytes = Slurp(file);
  DWORD id = 0;
  // The job id sits in the four bytes at offset 424 of the file, which ties the preview to the job
  // just started.
  std::memcpy(&id, bytes.data() + 424, 4);
  EXPECT_EQ(id, static_cast<DWORD>(job));
  // The job waits for the preview program.
  DWORD needed = 0;
  GetJobW(printer_, job, 1, nullptr, 0, &needed);
  std::vector<BYTE> b(needed);
  GetJobW(printer_, job, 1, b.data(), needed, &needed);
  EXPECT_TRUE(reinterpret_cast<JOB_INFO_1W*>(b.data())->Status & JOB_STATUS_PAUSED);
  AbortDoc(dc);
  DeleteDC(dc);
}

TEST_F(DocumentEventTest, ValCodeFileOnlyFromTheDriverDataFolder) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  std::ofstream(cache_ + "/valcode.csv") << "inside";
  std::ofstream(root_ + "/elsewhere.csv") << "outside";
  const std::u16string outside = ze::files::ToWindowsPath(root_ + "/elsewhere.csv");
  // This path begins with the data folder and then climbs six levels, so a comparison of the
  // leading text alone would accept it.
  const std::u16string climbing = ze::files::ToWindowsPath(cache_) + u"\\..\\..\\..\\..\\..\\..\\elsewhere.csv";
  // A bare file name is looked up in the data folder, so the first two rows reach the same file.
  // For the other two no escape 11032 may be sent.
  struct {
    std::u16string path;
    std::string sent;
  } cases[] = {
      {u"valcode.csv", "inside"},
      {ze::files::ToWindowsPath(cache_ + "/valcode.csv"), "inside"},
      {outside, "<none>"},
      {climbing, "<none>"},
  };
  // The module writes the data file's PATH into the machine INI when it
  // first loads the model: a DC held open keeps it loaded.
  HDC keep = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  for (const auto& c : cases) {
    WritePrivateProfileStringW(u"VALCODE", u"PATH", c.path.c_str(), ze::files::ToWindowsPath(MachineIni()).c_str());
    HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
    DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    // Drops the escapes of the DC and of StartDoc; 11032 is looked for among those of the first
    // page.
    ze::gdi::TakeDeviceEscapes();
    StartPage(dc);
    std::string sent = "<none>";
    for (const auto& e : ze::gdi::TakeDeviceEscapes())
      if (e.code == 11032) sent.assign(e.input.begin(), e.input.end());
    EXPECT_EQ(sent, c.sent) << ze::Utf16ToUtf8(c.path);
    AbortDoc(dc);
    DeleteDC(dc);
  }
  DeleteDC(keep);
}

TEST_F(DocumentEventTest, AuthenticationInputsByCase) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  AddAllModules();
  const std::string log = root_ + "/auth.log";
  setenv("ZE_STANDIN_AUTH_LOG", log.c_str(), 1);
  WCHAR me[256];
  DWORD n = 256;
  ASSERT_TRUE(GetUserNameW(me, &n));
  std::vector<BYTE> dm = DefaultDevmode();
  struct {
    // A name with a backslash is split: "office\ann" gives user ann, domain OFFICE in capitals and
    // mode 1. A name without one gives an empty domain and mode 2. The Windows name stays that of
    // the current user in every row.
    const char16_t* user;
    std::optional<std::u16string> domain;
    const char* line;
    std::u16string windowsName;
  } cases[] = {
      {u"office\\ann", std::nullopt, "user=ann domain=OFFICE mode=1 logon=0", me},
      {u"bob", std::nullopt, "user=bob domain= mode=2 logon=0", me},
      {u"", std::nullopt, "user= domain= mode=2 logon=0 password=none", me},
      {u"office\\ann", u"corp.example", "user=ann domain=OFFICE mode=1 logon=0", me},
      {u"office\\ann", u"corp.example", "user= domain= mode=1 logon=1 password=none", me},
  };
  int row = 0;
  for (const auto& c : cases) {
    // The log is removed before each case, so a line found below was written by this case and not
    // by an earlier one.
    std::filesystem::remove(log);
    ze::system::SetDnsDomain(c.domain);
    Dm(dm).uaUserName.set(c.user);
    Dm(dm).uaGuest.set(0);
    // Rows 4 and 5 have the same user and domain; this flag is what turns logon=0 into logon=1 and
    // leaves user and domain empty.
    Dm(dm).uaUseLogin.set(++row == 5 ? 1 : 0);  // the logon identity, in a domain only
    HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(dm.data()));
    DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ze::gdi::TakeDeviceEscapes();
    StartPage(dc);
    std::string name;
    bool packed = false;
    for (const auto& e : ze::gdi::TakeDeviceEscapes()) {
      // 11053 carries the Windows user name in UTF-8. For 11052 only the presence of data is
      // checked; its contents are compared through the log.
      if (e.code == 11053) name.assign(e.input.begin(), e.input.end());
      if (e.code == 11052) packed = !e.input.empty();
    }
    EXPECT_TRUE(packed) << ze::Utf16ToUtf8(c.user);
    EXPECT_NE(Slurp(log).find(c.line), std::string::npos) << Slurp(log);
    EXPECT_EQ(name, ze::Utf16ToUtf8(c.windowsName));
    AbortDoc(dc);
    DeleteDC(dc);
  }
  // The DNS domain and the log variable are not reset in this fixture's TearDown, so the test does
  // it here.
  ze::system::SetDnsDomain(std::nullopt);
  unsetenv("ZE_STANDIN_AUTH_LOG");
}

TEST_F(DocumentEventTest, WatermarkDrawnAtThePagesEnd) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  setenv("ZE_FIXTURE_WATERMARK", "1", 1);
  // The application's fonts: the face the watermark names.
  std::string face = Slurp("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  ASSERT_FALSE(face.empty());
  DWORD faces = 0;
  HANDLE font = AddFontMemResourceEx(face.data(), static_cast<DWORD>(face.size()), nullptr, &faces);
  ASSERT_NE(font, nullptr);
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  StartPage(dc);
  ze::gdi::TakeDeviceEscapes();
  EndPage(dc);
  // With the mark off, the page's end sends 11045 alone, as the first test shows. With it on, the
  // other four follow in this order.
  EXPECT_EQ(Codes(), (std::vector<int>{11045, 10000, 11046, 11047, 10001}));
  auto marks = ze::gdi::TakePrinterDcDrawing(dc);
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].kind, ze::gdi::DrawnMark::kText);
  // 72 points make one inch, 600 pixels at this resolution. The minus sign asks for a character
  // height and not a cell height.
  EXPECT_EQ(marks[0].font.lfHeight, -600);  // 72 points at 600 dpi
  // lfEscapement counts tenths of a degree, so 1 is a turn of 0.1 degree.
  EXPECT_EQ(marks[0].font.lfEscapement, 1);
  EXPECT_EQ(marks[0].glyphs.size(), 5u);   // "DRAFT"
  // Position 0: the top-left of the printable area, the text's bottom-left
  // one text height below it.
  EXPECT_GE(marks[0].points[0].x, 0);
  EXPECT_GT(marks[0].points[0].y, 0);
  // The mark is off: nothing is drawn.
  setenv("ZE_FIXTURE_WATERMARK", "0", 1);
  StartPage(dc);
  EndPage(dc);
  // The variable changed between two pages of one document, so the mark must be asked for at each
  // page and not once per document.
  EXPECT_TRUE(ze::gdi::TakePrinterDcDrawing(dc).empty());
  EndDoc(dc);
  DeleteDC(dc);
  // The font is removed only after the DC that drew with it is gone.
  RemoveFontMemResourceEx(font);
}

// A reset the graphics module refuses leaves the DC with its DEVMODE, and the
// record goes back to it: the document printed next carries the old job name.
TEST_F(DocumentEventTest, ARefusedResetLeavesTheRecordAsItWas) {
  SetPrinterKey("ZEBJ.CAP", u"C8850", u"JobInfoDll", u"NOJOBI.DLL");
  std::vector<BYTE> before = DefaultDevmode();
  std::vector<BYTE> after = before;
  Dm(before).jobName.set(u"before");
  Dm(after).jobName.set(u"after");
  // Landscape makes the two records differ in a public field as well as in the job name.
  Dm(after).pub.dmOrientation.set(DMORIENT_LANDSCAPE);
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, reinterpret_cast<DEVMODEW*>(before.data()));
  ASSERT_NE(dc, nullptr);
  const auto* kept = reinterpret_cast<const BYTE*>(ze::gdi::PrinterDcDevmode(dc));
  // The bytes are copied now because the pointer leads into the DC, whose DEVMODE is what the
  // reset might change.
  const std::vector<BYTE> dcDevmode(kept, kept + sizeof(DriverDevmode));
  // The refusal is switched on for this one reset; the DC was made before it, and the document is
  // printed after it is lifted.
  setenv("ZE_FIXTURE_REFUSE_PDEV", "1", 1);
  EXPECT_EQ(ResetDCW(dc, reinterpret_cast<DEVMODEW*>(after.data())), nullptr);
  unsetenv("ZE_FIXTURE_REFUSE_PDEV");
  EXPECT_EQ(std::memcmp(ze::gdi::PrinterDcDevmode(dc), dcDevmode.data(), dcDevmode.size()), 0);
  DOCINFOW doc{sizeof doc, u"doc", nullptr, nullptr, 0};
  ASSERT_GT(StartDocW(dc, &doc), 0);
  Codes();
  ASSERT_EQ(StartPage(dc), 1);
  std::string name = "<none>";
  for (const auto& e : ze::gdi::TakeDeviceEscapes())
    if (e.code == 11000) name.assign(e.input.begin(), e.input.end());
  // Escape 11000 carries the job name. It would read "after" if the record had kept the values of
  // the refused reset.
  EXPECT_EQ(name, "before");
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}

}  // namespace

namespace {

// DEVMODEs whose header cannot be read as one: a DC is refused with them,
// and a reset with one leaves the DC as it was. Each record is exactly the
// bytes its header claims, on the heap, so nothing reads past it.
TEST_F(DocumentEventTest, ADevmodeThatIsNoneMakesNoDcAndNoReset) {
  const std::vector<BYTE> good = DefaultDevmode();
  struct Case {
    const char* name;
    WORD size, extra;
  } cases[] = {
      {"a zero dmSize", 0, 0},
      {"a dmSize inside the header", 64, 0},
      {"an odd dmSize", 221, 101},
  };
  // One good DC stays open through all the cases, so a refused reset that altered it would also
  // show in the cases that follow.
  HDC dc = CreateDCW(nullptr, kPrinterName, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  const auto* kept = reinterpret_cast<const BYTE*>(ze::gdi::PrinterDcDevmode(dc));
  const std::vector<BYTE> before(kept, kept + sizeof(DriverDevmode));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At least 72 bytes are needed to reach past dmDriverExtra, the two bytes at offset 70, so
    // that both sizes can be written. The cases give 72, 72 and 221 + 101 = 322 bytes.
    std::vector<BYTE> bad(std::max<size_t>(72, size_t{c.size} + c.extra));
    // The rest of the record comes from a good DEVMODE, so the sizes alone are the ground for
    // refusal.
    std::memcpy(bad.data(), good.data(), bad.size());
    auto* h = reinterpret_cast<DEVMODEW*>(bad.data());
    h->dmSize.set(c.size);
    h->dmDriverExtra.set(c.extra);
    EXPECT_EQ(CreateDCW(nullptr, kPrinterName, nullptr, h), nullptr);
    EXPECT_EQ(ResetDCW(dc, h), nullptr);
    EXPECT_EQ(std::memcmp(ze::gdi::PrinterDcDevmode(dc), before.data(), before.size()), 0);
  }
  // An application's older, shorter DEVMODE is still taken.
  std::vector<BYTE> old(good.begin(), good.begin() + 188);
  auto* h = reinterpret_cast<DEVMODEW*>(old.data());
  // The claimed size matches the 188 bytes kept, with no driver part after them.
  h->dmSize.set(188);
  h->dmDriverExtra.set(0);
  h->dmSpecVersion.set(0x320);
  h->dmOrientation.set(DMORIENT_LANDSCAPE);
  // A DEVMODE field counts only when its bit is set in dmFields; the other bits are kept.
  h->dmFields.set(h->dmFields.get() | DM_ORIENTATION);
  EXPECT_NE(ResetDCW(dc, h), nullptr);
  EXPECT_EQ(ze::gdi::PrinterDcDevmode(dc)->dmOrientation.get(), DMORIENT_LANDSCAPE);
  DeleteDC(dc);
}

}  // namespace
