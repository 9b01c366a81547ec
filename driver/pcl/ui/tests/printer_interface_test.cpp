// The printer-interface exports of ZEBJ_UI, called as the spooler calls
// them: the module loaded by name for a sample printer in a machine root
// of the test's own.

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/core/devmode.h"
#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/module/module.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/tests/test_files.h"
#include "platform/ui/property_sheet.h"

namespace {

// These signatures must match the module's exports by hand: the functions are looked up by name at
// run time, so the compiler cannot catch a mismatch.
typedef BOOL(WINAPI* ConvertFn)(LPWSTR, DEVMODEW*, DEVMODEW*, LONG*, DWORD);
typedef LONG(WINAPI* SheetsFn)(void*, LONG_PTR);
typedef DWORD(WINAPI* CapsFn)(HANDLE, LPWSTR, WORD, void*, DEVMODEW*);
typedef BOOL(WINAPI* JobAttrsFn)(HANDLE, DEVMODEW*, DWORD, LPBYTE);

using ze::testing::SourceDir;

// Builds a private machine root with a colour and a mono printer, loads the UI module the colour
// printer's driver names, and keeps its entry points. The tests call those pointers directly, for
// either printer.
class PrinterInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X characters in place, so the template has to be a writable array.
    char tmpl[] = "/tmp/ze_zebj_ui_exports_XXXXXX";
    root_ = mkdtemp(tmpl);
    // Set before a printer is registered or a path resolved, because the test's C: drive is the
    // `drives/c` folder under this root.
    ze::files::SetMachineRoot((root_ + "/machine").c_str());
    common_ = root_ + "/machine/drives/c/ProgramData/Zepdata/Drv/ZEBJ";
    std::filesystem::create_directories(common_);
    // Each printer gets its own copy of the driver files, so a test may rewrite a data file
    // without changing the samples or the other printer.
    for (const char* sample : {"printer-zebj-c8850", "printer-zebj-m3100"}) {
      const std::string to = root_ + "/" + sample;
      std::filesystem::create_directories(to + "/driver");
      for (const char* f : {"printer.ini", "data.ini"})
        std::filesystem::copy_file(SourceDir() + "/samples/" + sample + "/" + f, to + "/" + f);
      for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/samples/zebj-driver"))
        std::filesystem::copy_file(e.path(), to + "/driver/" + e.path().filename().string());
    }
    Open(colour_, kColour, "printer-zebj-c8850");
    Open(mono_, kMono, "printer-zebj-m3100");
    // The module the printer's driver names, from its driver folder, whose
    // data files it finds beside itself.
    std::vector<BYTE> info(8192);
    DWORD needed = 0;
    ASSERT_TRUE(GetPrinterDriverW(colour_, nullptr, 2, info.data(), 8192, &needed));
    // `pConfigFile` points into `info`, so the buffer has to live until the library is loaded.
    ui_ = LoadLibraryW(reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile);
    ASSERT_NE(ui_, nullptr);
    convert_ = ze::ProcAddress<ConvertFn>(ui_, "DrvConvertDevMode");
    sheets_ = ze::ProcAddress<SheetsFn>(ui_, "DrvDocumentPropertySheets");
    caps_ = ze::ProcAddress<CapsFn>(ui_, "DrvDeviceCapabilities");
    jobAttrs_ = ze::ProcAddress<JobAttrsFn>(ui_, "DrvQueryJobAttributes");
    ASSERT_TRUE(convert_ && sheets_ && caps_ && jobAttrs_);
  }
  void TearDown() override {
    // `ui_` is null when setup stopped early or when a test has already unloaded the module
    // itself.
    if (ui_) FreeLibrary(ui_);
    ClosePrinter(colour_);
    ClosePrinter(mono_);
    ze::files::SetMachineRoot(nullptr);
    // The folder goes last, after the module is freed, the printers are closed and the machine
    // root no longer points into it.
    std::filesystem::remove_all(root_);
  }
  void Open(HANDLE& h, const char16_t* name, const char* folder) {
    // The folder is registered under the name first; OpenPrinterW then finds the printer by that
    // name.
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(name, root_ + "/" + folder));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &h, nullptr));
  }

  // The driver's default for a printer, through mode 4.
  std::unique_ptr<DriverDevmode> DriverDefault(const char16_t* printer) {
    auto d = std::make_unique<DriverDevmode>();
    // The size goes in as the room available and comes back as the size of the record: 4424, which
    // is 220 public bytes plus 4204 private ones.
    LONG needed = sizeof *d;
    EXPECT_TRUE(convert_(const_cast<LPWSTR>(printer), nullptr, &d->pub, &needed, CDM_DRIVER_DEFAULT));
    EXPECT_EQ(needed, 4424);
    return d;
  }

  // The device name is chosen from the handle, and a handle other than `colour_` gets the mono
  // name. A test with no real handle must therefore call `caps_` itself.
  DWORD Caps(HANDLE printer, WORD code, void* out = nullptr, DEVMODEW* dm = nullptr) {
    return caps_(printer, const_cast<LPWSTR>(printer == colour_ ? kColour : kMono), code, out, dm);
  }
  // Asks twice, as callers of DeviceCapabilities do: with no buffer for the count, then with a
  // buffer of that many words. An answer of -1 gives an empty list instead of a huge allocation.
  std::vector<WORD> Words(HANDLE printer, WORD code) {
    const DWORD n = Caps(printer, code);
    std::vector<WORD> out(n == static_cast<DWORD>(-1) ? 0 : n);
    if (!out.empty()) {
      EXPECT_EQ(Caps(printer, code, out.data()), n);
    }
    return out;
  }

  // Run tells the printers apart by the address of this array, not by its text, so pass `kColour`
  // or `kMono` themselves and not an equal literal.
  static constexpr char16_t kColour[] = u"Office Colour";
  static constexpr char16_t kMono[] = u"Office Mono";
  std::string root_, common_;
  HANDLE colour_ = nullptr, mono_ = nullptr;
  HMODULE ui_ = nullptr;
  // These point into the loaded module and are valid only until `ui_` is freed.
  ConvertFn convert_ = nullptr;
  SheetsFn sheets_ = nullptr;
  CapsFn caps_ = nullptr;
  JobAttrsFn jobAttrs_ = nullptr;
};

TEST_F(PrinterInterfaceTest, ConvertDevModeKeepsToTheBuffersItIsGiven) {
  auto def = DriverDefault(kColour);
  EXPECT_NE(def->stamp.words[0].get(), 0) << "mode 4 stamps the default";
  EXPECT_EQ(def->pub.dmDriverExtra.get(), kDriverExtra);

  // Mode 4 with one byte too few: nothing written, the size it needs.
  std::vector<BYTE> small(4423, 0xAB);
  LONG needed = 4423;
  // Cleared so that the error checked below must come from this call.
  SetLastError(0);
  EXPECT_FALSE(convert_(const_cast<LPWSTR>(kColour), nullptr, reinterpret_cast<DEVMODEW*>(small.data()), &needed,
                        CDM_DRIVER_DEFAULT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(needed, 4424);
  // The fill pattern is intact, so the refusal came before the first byte was written, not after a
  // partial copy.
  EXPECT_TRUE(std::all_of(small.begin(), small.end(), [](BYTE b) { return b == 0xAB; }));
  // A printer that cannot be opened fails.
  needed = 4424;
  DriverDevmode scratch;
  EXPECT_FALSE(convert_(const_cast<LPWSTR>(u"No Such Printer"), nullptr, &scratch.pub, &needed, CDM_DRIVER_DEFAULT));

  // Mode 2: the 188-byte public part and the whole private part, 4392
  // bytes, in a buffer of exactly that size.
  needed = 0;
  // With no output buffer this call only reports the size: 188 + 4204 = 4392. Neither this mode
  // nor the same-data copy below is given a printer name.
  EXPECT_FALSE(convert_(nullptr, &def->pub, nullptr, &needed, CDM_CONVERT351));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_EQ(needed, 4392);
  auto old = std::make_unique<BYTE[]>(4392);
  ASSERT_TRUE(convert_(nullptr, &def->pub, reinterpret_cast<DEVMODEW*>(old.get()), &needed, CDM_CONVERT351));
  const auto* h = reinterpret_cast<const DEVMODEW*>(old.get());
  // The header describes the shorter layout: its version and size fields are rewritten, not copied
  // from the source record.
  EXPECT_EQ(h->dmSpecVersion.get(), 0x320);
  EXPECT_EQ(h->dmSize.get(), 188);
  EXPECT_EQ(h->dmDriverVersion.get(), 0x350);
  EXPECT_EQ(h->dmDriverExtra.get(), kDriverExtra);
  // The private part starts straight after the 188 public bytes, not at offset 220 as in the
  // source, and is otherwise unchanged.
  EXPECT_EQ(std::memcmp(old.get() + 188, def->privatePart(), kDriverExtra), 0);

  // Mode 1 between records of other data files: the device name only.
  DriverDevmode other;
  std::memcpy(&other, def.get(), sizeof other);
  // One different stamp word is enough to make this a record of other data files, although its
  // sizes and version still fit the driver.
  other.stamp.words[2].set(static_cast<WORD>(other.stamp.words[2].get() + 1));
  other.pub.dmDeviceName.set(u"Another Printer");
  other.pub.dmCopies.set(9);
  DriverDevmode out;
  std::memcpy(&out, def.get(), sizeof out);
  needed = 4424;
  // The call succeeds even though only the name moves: the 9 copies planted above must not arrive
  // in `out`.
  ASSERT_TRUE(convert_(nullptr, &other.pub, &out.pub, &needed, CDM_CONVERT));
  WCHAR name[32];
  out.pub.dmDeviceName.copy(name, 32);
  EXPECT_EQ(std::u16string(name), u"Another Printer");
  EXPECT_EQ(out.pub.dmCopies.get(), def->pub.dmCopies.get()) << "no settings of other data files";
  // Not even the name into an output that is no DEVMODE, or smaller than
  // the caller says.
  std::vector<BYTE> bare(96, 0x5A);
  reinterpret_cast<DEVMODEW*>(bare.data())->dmSize.set(0);
  needed = 96;
  EXPECT_FALSE(convert_(nullptr, &other.pub, reinterpret_cast<DEVMODEW*>(bare.data()), &needed, CDM_CONVERT));
  // Only the first 64 bytes, the device name, are compared, because the test itself changed
  // `dmSize`, which lies behind them.
  EXPECT_TRUE(std::all_of(bare.begin(), bare.begin() + 64, [](BYTE b) { return b == 0x5A; }));
  // 32 bytes would not even hold the 64-byte name, whatever sizes `out` itself claims.
  needed = 32;
  EXPECT_FALSE(convert_(nullptr, &other.pub, &out.pub, &needed, CDM_CONVERT));
  // Of the same data: the conversion copy; an output smaller than it says
  // it is, or no size, fails.
  other.stamp = def->stamp;
  // With equal stamps the same call now copies settings too, so the 9 copies come through.
  needed = 4424;
  ASSERT_TRUE(convert_(nullptr, &other.pub, &out.pub, &needed, CDM_CONVERT));
  EXPECT_EQ(out.pub.dmCopies.get(), 9);
  // One byte short of the 220 + 4204 that the output's own header claims, so the call must fail
  // although the record in memory is complete.
  needed = 4423;
  EXPECT_FALSE(convert_(nullptr, &other.pub, &out.pub, &needed, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(convert_(nullptr, &other.pub, &out.pub, nullptr, CDM_CONVERT));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  needed = 4424;
  EXPECT_FALSE(convert_(nullptr, &other.pub, &out.pub, &needed, 3));
  EXPECT_EQ(GetLastError(), 0u) << "an unknown mode sets no error";
}

// An input whose header cannot be read as a DEVMODE is refused by every
// entry that takes one, and nothing is written.
TEST_F(PrinterInterfaceTest, AnInputThatIsNoDevmodeIsRefusedEverywhere) {
  auto def = DriverDefault(kColour);
  // The last case adds up to a full record, 219 + 4205 = 4424, so a check on the total alone would
  // let it pass; the odd public size is what must be refused.
  struct Case {
    const char* name;
    WORD size, extra;
  } cases[] = {
      {"a zero dmSize", 0, 0},
      {"a dmSize inside the header", 70, 0},
      {"an odd dmSize", 219, 4205},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // At least 72 bytes, so the size fields can be set and read even when the record claims to be
    // 0 or 70 bytes long.
    std::vector<BYTE> in(std::max<size_t>(72, size_t{c.size} + c.extra));
    std::memcpy(in.data(), def.get(), std::min(in.size(), sizeof(DriverDevmode)));
    auto* dm = reinterpret_cast<DEVMODEW*>(in.data());
    // The bad sizes go over a genuine default, leaving them as the only thing wrong with the
    // input.
    dm->dmSize.set(c.size);
    dm->dmDriverExtra.set(c.extra);
    std::vector<BYTE> out(4424, 0xCD);
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = colour_;
    h.pszPrinterName = const_cast<LPWSTR>(kColour);
    h.pdmIn = dm;
    h.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
    h.cbOut = 4424;
    h.fMode = DM_IN_BUFFER | DM_OUT_BUFFER;
    // A null first argument takes the path without a sheet, where the answer is the return value
    // itself and -1 means failure.
    EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LONG_PTR>(&h)), -1);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xCD; }));
    EXPECT_EQ(Caps(colour_, DC_PAPERS, nullptr, dm), static_cast<DWORD>(-1));
    ATTRIBUTE_INFO_3 a{};
    EXPECT_FALSE(jobAttrs_(colour_, dm, 3, reinterpret_cast<LPBYTE>(&a)));
    // The conversion gets a valid output record here, so its refusal can only be due to the input,
    // and the comparison afterwards shows the record untouched.
    std::memcpy(out.data(), def.get(), 4424);
    LONG needed = 4424;
    EXPECT_FALSE(convert_(const_cast<LPWSTR>(kColour), dm, reinterpret_cast<DEVMODEW*>(out.data()), &needed,
                          CDM_CONVERT));
    EXPECT_EQ(std::memcmp(out.data(), def.get(), 4424), 0);
  }
}

TEST_F(PrinterInterfaceTest, TheNoSheetPathWritesNoMoreThanTheHeaderAllows) {
  // Mode 0: the size, nothing written.
  std::vector<BYTE> out(4424, 0xCD);
  DOCUMENTPROPERTYHEADER h{};
  h.cbSize = sizeof h;
  h.hPrinter = colour_;
  h.pszPrinterName = const_cast<LPWSTR>(kColour);
  h.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
  h.cbOut = 4424;
  // `fMode` is still 0 from the initialiser, so the answer is the size needed, and the buffer
  // stays unwritten although one is supplied.
  EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LONG_PTR>(&h)), 4424);
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](BYTE b) { return b == 0xCD; }));

  // An application's 220 + 100-byte DEVMODE as the input and the template:
  // the output is that size and not a byte more is written.
  auto def = DriverDefault(kColour);
  // 320 bytes of record and 16 guard bytes. The private part is cut to 100 bytes, and the header
  // is changed below to say so.
  std::vector<BYTE> app(220 + 100 + 16, 0xEE);
  std::memcpy(app.data(), def.get(), 220 + 100);
  auto* a = reinterpret_cast<DEVMODEW*>(app.data());
  a->dmDriverExtra.set(100);
  a->dmCopies.set(4);
  a->dmFields.set(a->dmFields.get() | DM_COPIES);
  std::vector<BYTE> small(220 + 100 + 16, 0xCD);
  h.pdmIn = a;
  h.pdmOut = reinterpret_cast<DEVMODEW*>(small.data());
  // Goes in as the room the caller has, 320, and comes back as the size of a whole record, 4424.
  h.cbOut = 220 + 100;
  h.fMode = DM_IN_BUFFER | DM_OUT_BUFFER;
  EXPECT_EQ(sheets_(nullptr, reinterpret_cast<LONG_PTR>(&h)), 1);
  EXPECT_EQ(h.cbOut, 4424u);
  const auto* o = reinterpret_cast<const DEVMODEW*>(small.data());
  EXPECT_EQ(o->dmCopies.get(), 4);
  // The output keeps the template's 220 + 100 layout and does not claim the driver's full private
  // size, so a later reader stays inside the buffer.
  EXPECT_EQ(o->dmSize.get() + o->dmDriverExtra.get(), 320);
  EXPECT_TRUE(std::all_of(small.begin() + 320, small.end(), [](BYTE b) { return b == 0xCD; }));

  // The full path through DocumentPropertiesW: a stamped default.
  DriverDevmode full;
  // Only DM_OUT_BUFFER and no input, so the driver's default comes back. The stamp is compared
  // because it ties the record to the model's data files.
  EXPECT_EQ(DocumentPropertiesW(nullptr, colour_, const_cast<LPWSTR>(kColour), &full.pub, nullptr, DM_OUT_BUFFER), 1);
  EXPECT_EQ(std::memcmp(&full.stamp, &def->stamp, sizeof full.stamp), 0);
}

TEST_F(PrinterInterfaceTest, CapabilitiesAnswerFromTheModelAndTheInstalledOptions) {
  // The colour printer: two optional trays (259, 260) but not 261, 262.
  const std::vector<WORD> bins = Words(colour_, DC_BINS);
  ASSERT_FALSE(bins.empty());
  EXPECT_EQ(bins[0], 7) << "the automatic source first";
  for (WORD tray : {259, 260}) EXPECT_NE(std::find(bins.begin(), bins.end(), tray), bins.end()) << tray;
  for (WORD tray : {261, 262}) EXPECT_EQ(std::find(bins.begin(), bins.end(), tray), bins.end()) << tray;
  // Bin names come back as fixed-width slots of `kCapBinNameChars` characters, one per bin, in a
  // single block.
  std::vector<WCHAR> names(kCapBinNameChars * bins.size());
  EXPECT_EQ(Caps(colour_, DC_BINNAMES, names.data()), bins.size());
  EXPECT_NE(names[0], 0) << "named";

  for (HANDLE p : {colour_, mono_}) {
    const std::vector<WORD> papers = Words(p, DC_PAPERS);
    ASSERT_FALSE(papers.empty());
    EXPECT_EQ(std::find(papers.begin(), papers.end(), 264), papers.end()) << "264 is never listed";
    // Ids, sizes and names must agree in number, because callers read the three lists by the same
    // index.
    EXPECT_EQ(Caps(p, DC_PAPERSIZE), papers.size());
    EXPECT_EQ(Caps(p, DC_PAPERNAMES), papers.size());
  }

  // -1 is cast because the entry returns a DWORD. It means "not supported", whereas 0 is a real
  // answer, as for DC_NUP.
  struct Case {
    const char* name;
    WORD code;
    DWORD colour, mono;
  } cases[] = {
      {"DC_NUP", DC_NUP, 0, 0},
      {"DC_BINADJUST", DC_BINADJUST, static_cast<DWORD>(-1), static_cast<DWORD>(-1)},
      {"DC_SIZE", DC_SIZE, 220, 220},
      {"DC_EXTRA", DC_EXTRA, 4204, 4204},
      {"DC_VERSION", DC_VERSION, 0x401, 0x401},
      {"DC_DRIVER", DC_DRIVER, 0x500, 0x500},
      {"DC_COPIES", DC_COPIES, 999, 999},
      {"DC_DUPLEX", DC_DUPLEX, 1, 0},
      {"DC_STAPLE", DC_STAPLE, 1, 0},
      {"DC_TRUETYPE", DC_TRUETYPE, 15, 1},
      {"DC_COLORDEVICE", DC_COLORDEVICE, 1, 1},
      {"DC_FILEDEPENDENCIES", DC_FILEDEPENDENCIES, 0, 0},
      {"an unknown code", 200, static_cast<DWORD>(-1), static_cast<DWORD>(-1)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Caps(colour_, c.code), c.colour) << c.name;
    EXPECT_EQ(Caps(mono_, c.code), c.mono) << c.name;
  }
  // Resolutions: none for a model whose default is a quality level; else
  // ascending x = y pairs.
  EXPECT_EQ(Caps(colour_, DC_ENUMRESOLUTIONS), static_cast<DWORD>(-1));
  const DWORD n = Caps(mono_, DC_ENUMRESOLUTIONS);
  ASSERT_GT(n, 0u);
  ASSERT_LT(n, 5u);
  // Each resolution takes two LONGs, x then y, so entry i sits at 2i and 2i + 1.
  std::vector<LONG> dpi(2 * n);
  EXPECT_EQ(Caps(mono_, DC_ENUMRESOLUTIONS, dpi.data()), n);
  for (DWORD i = 0; i < n; ++i) {
    EXPECT_EQ(dpi[2 * i], dpi[2 * i + 1]);
    // The first pair has no predecessor, and with an unsigned index 2 * 0 - 2 would wrap to a huge
    // offset.
    if (i) {
      EXPECT_LT(dpi[2 * i - 2], dpi[2 * i]);
    }
  }
  // A caller's DEVMODE: the printer's installed options still hold.
  auto d = DriverDefault(kColour);
  // Removes the duplex unit from the caller's copy only. The answer must stay 1, since the
  // installed options are taken from the printer and not from the DEVMODE passed in.
  d->installedOptions.set(d->installedOptions.get() & ~kOptDuplexUnit);
  EXPECT_EQ(Caps(colour_, DC_DUPLEX, nullptr, &d->pub), 1u);
  // A handle of no printer: 0.
  EXPECT_EQ(caps_(nullptr, nullptr, DC_PAPERS, nullptr, nullptr), 0u);
}

TEST_F(PrinterInterfaceTest, TheFillingCallNeverWritesMoreEntriesThanTheCountingCallAnswered) {
  // This count is what a caller sizes its buffers from, so the filling calls below are held to it
  // even after the list has grown.
  const DWORD n = Caps(colour_, DC_PAPERS);
  ASSERT_GT(n, 0u);
  // Another process adds a user paper between the two calls.
  const std::u16string ini = ze::files::ToWindowsPath(common_ + "/ZEBJ.INI");
  WCHAR entries[256] = {};
  GetPrivateProfileStringW(u"UserDefPaper", u"PaperEntry", u"", entries, 256, ini.c_str());
  ASSERT_NE(entries[0], 0) << "the driver wrote its user papers into the machine INI";
  WritePrivateProfileStringW(u"UserDefPaper", u"Paper390", u"Added,2000,3000,0,0", ini.c_str());
  // `entries` already ends in a comma, so the new id can simply be appended, with its own comma
  // after it. The paper's line, this list, the count and `UpdateNo` change together.
  WritePrivateProfileStringW(u"UserDefPaper", u"PaperEntry", (std::u16string(entries) + u"390,").c_str(), ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"numDefine", u"3", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"UpdateNo", u"77", ini.c_str());
  // Four spare slots hold a marker; an extra paper written past the n that were promised would
  // overwrite the first of them.
  std::vector<WORD> ids(n + 4, 0xFFFF);
  EXPECT_EQ(Caps(colour_, DC_PAPERS, ids.data()), n);
  EXPECT_TRUE(std::all_of(ids.begin() + n, ids.end(), [](WORD w) { return w == 0xFFFF; }));
  // The same check for names, where the guard begins n whole name slots into the block.
  std::vector<WCHAR> names((n + 4) * kCapPaperNameChars, 0x7777);
  EXPECT_EQ(Caps(colour_, DC_PAPERNAMES, names.data()), n);
  EXPECT_TRUE(std::all_of(names.begin() + n * kCapPaperNameChars, names.end(), [](WCHAR c) { return c == 0x7777; }));
  // A new counting call sees the paper.
  EXPECT_EQ(Caps(colour_, DC_PAPERS), n + 1);
}

TEST_F(PrinterInterfaceTest, UserPaperNamesKeepTwentyFiveCharacters) {
  const std::u16string ini = ze::files::ToWindowsPath(common_ + "/ZEBJ.INI");
  ASSERT_GT(Caps(colour_, DC_PAPERS), 0u);  // the driver writes its user-paper section
  WCHAR entries[256] = {};
  GetPrivateProfileStringW(u"UserDefPaper", u"PaperEntry", u"", entries, 256, ini.c_str());
  // The count is read back and raised by one instead of being assumed, so the test does not depend
  // on how many user papers the driver wrote.
  const DWORD count = GetPrivateProfileIntW(u"UserDefPaper", u"numDefine", 0, ini.c_str());
  // 28 characters long, so the last three must be cut: 25 are left, "Quarterly report cover sh",
  // and then comes a space before the size.
  WritePrivateProfileStringW(u"UserDefPaper", u"Paper391", u"Quarterly report cover sheet,2000,3000,0,0", ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"PaperEntry", (std::u16string(entries) + u"391,").c_str(), ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"numDefine", ze::Utf8ToUtf16(std::to_string(count + 1)).c_str(),
                             ini.c_str());
  WritePrivateProfileStringW(u"UserDefPaper", u"UpdateNo", u"78", ini.c_str());
  const DWORD n = Caps(colour_, DC_PAPERS);
  std::vector<WORD> ids(n);
  std::vector<WCHAR> names(n * kCapPaperNameChars);
  ASSERT_EQ(Caps(colour_, DC_PAPERS, ids.data()), n);
  ASSERT_EQ(Caps(colour_, DC_PAPERNAMES, names.data()), n);
  const auto at = std::find(ids.begin(), ids.end(), 391);
  ASSERT_NE(at, ids.end());
  // Ids and names share one order, so the position of 391 among the ids gives the start of its
  // name slot.
  const std::u16string name(names.data() + (at - ids.begin()) * kCapPaperNameChars);
  EXPECT_EQ(name.substr(0, 26), u"Quarterly report cover sh ") << ze::Utf16ToUtf8(name);
  // The stored 2000 and 3000 appear divided by ten, and the size must still be there after the
  // shortened name.
  EXPECT_NE(name.find(u"200.0 x 300.0"), std::u16string::npos) << ze::Utf16ToUtf8(name);
}

TEST_F(PrinterInterfaceTest, JobAttributesAtEachLevel) {
  auto d = DriverDefault(kColour);
  d->pub.dmCopies.set(5);
  // The copies field counts as set only with its DM_COPIES bit.
  d->pub.dmFields.set(d->pub.dmFields.get() | DM_COPIES);
  ATTRIBUTE_INFO_3 a{};
  ASSERT_TRUE(jobAttrs_(colour_, &d->pub, 3, reinterpret_cast<LPBYTE>(&a)));
  EXPECT_EQ(a.dwJobNumberOfCopies, 5u);
  // The driver's own limit, the same 999 that DC_COPIES answers, and not the job's 5 copies.
  EXPECT_EQ(a.dwDrvNumberOfCopies, 999u);
  EXPECT_EQ(a.dwJobNumberOfPagesPerSide, 1u);
  EXPECT_EQ(a.dmPrintQuality, d->pub.dmPrintQuality.get());
  // Level 1 writes its own record and nothing after it.
  std::vector<BYTE> one(sizeof(ATTRIBUTE_INFO_1) + 8, 0xAA);
  ASSERT_TRUE(jobAttrs_(colour_, &d->pub, 1, one.data()));
  EXPECT_TRUE(std::all_of(one.begin() + sizeof(ATTRIBUTE_INFO_1), one.end(), [](BYTE b) { return b == 0xAA; }));
  // 0 and 4 lie just outside the levels served.
  for (DWORD level : {0u, 4u}) EXPECT_FALSE(jobAttrs_(colour_, &d->pub, level, reinterpret_cast<LPBYTE>(&a)));
  EXPECT_FALSE(jobAttrs_(colour_, nullptr, 3, reinterpret_cast<LPBYTE>(&a)));
}

}  // namespace

namespace {

// A sheet run on the host: the output DEVMODE and what the host saw.
struct SheetRun {
  ze::ui::SheetOutcome outcome;
  // Longer than the output size the sheet was told: Run adds 64 guard bytes, so a test can look
  // for writes past the end.
  std::vector<BYTE> out;
};

// The sheet host takes a plain function and one LPARAM, which already carries the header, so the
// entry to call is passed through this global. Set it before running a sheet; CallSheets calls
// whichever entry was stored last.
SheetsFn g_sheets = nullptr;
LONG CALLBACK CallSheets(PROPSHEETUI_INFO* info, LPARAM lparam) { return g_sheets(info, lparam); }

}  // namespace

class PropertySheetTest : public PrinterInterfaceTest {
 protected:
  // The colour printer's sheet with an input, an output of `outBytes`
  // (filled with 0xCD beyond what `outStart` holds) and `mode`; the script
  // changes the paper to A4 and answers `accept`.
  SheetRun Run(const DEVMODEW* in, DWORD mode, bool accept, const std::vector<BYTE>& outStart = {},
               size_t outBytes = 4424, const char16_t* printer = kColour) {
    SheetRun r;
    // Everything starts as 0xCD, including 64 bytes beyond the size given in the header. Bytes the
    // module leaves alone therefore stay recognisable.
    r.out.assign(outBytes + 64, 0xCD);
    // At most `outBytes` of the starting record are copied, so the guard bytes stay clean even
    // when `outStart` is longer than the output.
    std::copy(outStart.begin(), outStart.begin() + static_cast<std::ptrdiff_t>(std::min(outStart.size(), outBytes)),
              r.out.begin());
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    // Compares addresses: a string other than the `kColour` array selects the mono printer.
    h.hPrinter = printer == kColour ? colour_ : mono_;
    h.pszPrinterName = const_cast<LPWSTR>(printer);
    h.pdmIn = const_cast<DEVMODEW*>(in);
    h.pdmOut = reinterpret_cast<DEVMODEW*>(r.out.data());
    h.cbOut = static_cast<DWORD>(outBytes);
    h.fMode = mode;
    // Set again on every run, because DeviceSheets may have left the printer sheet's entry here.
    g_sheets = sheets_;
    r.outcome = ze::ui::RunPropertySheetUI(CallSheets, reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& s) {
      // The page is found by the control it holds, so the script does not depend on the order of
      // the pages.
      HWND setup = s.PageWith(112);
      EXPECT_NE(setup, nullptr);
      // The list is searched by item data, the paper id 9 (A4), because its row depends on the
      // papers the model offers.
      const LRESULT n = SendDlgItemMessageW(setup, 112, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i)
        if (SendDlgItemMessageW(setup, 112, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 9)
          ze::ui::ChooseComboItem(setup, 112, static_cast<int>(i));
      return accept;
    });
    return r;
  }

  // The printer sheet's entry, made the one the sheet host calls.
  SheetsFn DeviceSheets() {
    // Besides returning the entry it redirects CallSheets to it, so call this before running a
    // printer sheet; a later Run switches back to the document sheet.
    g_sheets = ze::ProcAddress<SheetsFn>(ui_, "DrvDevicePropertySheets");
    return g_sheets;
  }
  // The colour printer's installed options as its printer data holds them.
  DWORD DeviceOptions() {
    // `value` starts at 0, so a printer without this data reads as having no options.
    DWORD type = 0, value = 0, needed = 0;
    GetPrinterDataW(colour_, const_cast<LPWSTR>(u"DeviceOption"), &type, reinterpret_cast<LPBYTE>(&value), 4, &needed);
    return value;
  }
  // Stores the printer's DEVMODE (its stamp made stale when asked).
  void StorePrinterDevmode(SHORT copies, bool stale) {
    auto d = DriverDefault(kColour);
    d->pub.dmCopies.set(copies);
    // XOR with a non-zero value always changes the word, whatever the stamp was, so the stored
    // record can no longer match the model's data files.
    if (stale) d->stamp.words[0].set(static_cast<WORD>(d->stamp.words[0].get() ^ 0x5A));
    // Level 8 carries the printer's default DEVMODE and nothing else, so its other settings stay
    // as they are.
    PRINTER_INFO_8W info{&d->pub};
    ASSERT_TRUE(SetPrinterW(colour_, 8, reinterpret_cast<LPBYTE>(&info), 0));
  }
  // A view into the run's buffer, valid only as long as the SheetRun lives.
  static const DriverDevmode& Out(const SheetRun& r) { return *reinterpret_cast<const DriverDevmode*>(r.out.data()); }
};

TEST_F(PropertySheetTest, TheSheetStartsFromTheCopiesTheCallerAndPrinterAllow) {
  auto def = DriverDefault(kColour);
  // The three sources must be told apart by their copies: 3 from the input, 7 from the printer and
  // the model's default. If the default were 3 or 7, a case could pass for the wrong reason.
  ASSERT_NE(def->pub.dmCopies.get(), 3);
  ASSERT_NE(def->pub.dmCopies.get(), 7);
  auto input = DriverDefault(kColour);
  input->pub.dmCopies.set(3);
  input->pub.dmFields.set(input->pub.dmFields.get() | DM_COPIES);
  struct Case {
    const char* what;
    bool stale;
    DWORD mode;
    bool accept;
    SHORT copies, paper;
  } cases[] = {
      {"the input over the printer's", false, DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT, true, 3, 9},
      {"no merge without DM_IN_BUFFER", false, DM_OUT_BUFFER | DM_IN_PROMPT, true, 7, 9},
      {"a stale printer DEVMODE: neither merged", true, DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT, true,
       def->pub.dmCopies.get(), 9},
      {"cancel with DM_IN_PROMPT: the starting settings", false, DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT, false, 3,
       def->pub.dmPaperSize.get()},
  };
  for (const Case& c : cases) {
    // Stored before the sheet opens, since the sheet reads the printer's DEVMODE when it builds
    // its starting settings.
    StorePrinterDevmode(7, c.stale);
    const SheetRun r = Run(&input->pub, c.mode, c.accept);
    EXPECT_EQ(r.outcome.init, 1) << c.what;
    EXPECT_EQ(r.outcome.pages, 4u) << c.what;
    // The script always picks A4, so on a cancel the result is 0 and the output must show the
    // starting paper, not 9.
    EXPECT_EQ(r.outcome.result, c.accept ? 1 : 0) << c.what;
    EXPECT_EQ(Out(r).pub.dmCopies.get(), c.copies) << c.what;
    EXPECT_EQ(Out(r).pub.dmPaperSize.get(), c.paper) << c.what;
    // Whichever source won, the output bears the current stamp, even where the printer's stored
    // record was stale.
    EXPECT_EQ(std::memcmp(&Out(r).stamp, &def->stamp, sizeof def->stamp), 0) << c.what;
  }
  // The header of the sheet and the mono model's three pages.
  const SheetRun mono = Run(nullptr, DM_OUT_BUFFER, true, {}, 4424, kMono);
  // One page fewer than the colour model's four.
  EXPECT_EQ(mono.outcome.pages, 3u);
  EXPECT_EQ(mono.outcome.title, kMono);
  EXPECT_EQ(mono.outcome.header_flags, PSUIHDRF_NOAPPLYNOW | PSUIHDRF_PROPTITLE);
  EXPECT_EQ(mono.outcome.icon, 13u);
}

TEST_F(PropertySheetTest, AnOutputOfAnotherDriverGetsOnlyWhatItsSizesHold) {
  auto def = DriverDefault(kColour);
  // An application's DEVMODE of 220 + 100 bytes as the input; the output
  // buffer holds another driver's DEVMODE of the same sizes.
  std::vector<BYTE> app(220 + 100, 0);
  std::memcpy(app.data(), def.get(), app.size());
  auto* a = reinterpret_cast<DEVMODEW*>(app.data());
  a->dmDriverExtra.set(100);
  std::vector<BYTE> other = app;
  // A different driver version is all that marks this output record as another driver's; its sizes
  // are the same as the input's.
  reinterpret_cast<DEVMODEW*>(other.data())->dmDriverVersion.set(0x123);
  // The buffer has room for 4424 bytes but the record in it claims 320, and the claim is what
  // limits the write.
  const SheetRun r = Run(a, DM_IN_BUFFER | DM_OUT_BUFFER, true, other, 4424);
  const auto* o = reinterpret_cast<const DEVMODEW*>(r.out.data());
  EXPECT_EQ(o->dmSize.get() + o->dmDriverExtra.get(), 320);
  EXPECT_EQ(o->dmPaperSize.get(), 9);
  EXPECT_TRUE(std::all_of(r.out.begin() + 320, r.out.end(), [](BYTE b) { return b == 0xCD; }));
  // Our own DEVMODE of another model is no "whole" target either.
  std::vector<BYTE> mono(4424);
  auto monoDm = DriverDefault(kMono);
  std::memcpy(mono.data(), monoDm.get(), mono.size());
  // This output has the right sizes and driver but belongs to the mono model, so it must be
  // replaced by a conversion of the colour settings.
  const SheetRun m = Run(&def->pub, DM_IN_BUFFER | DM_OUT_BUFFER, true, mono, 4424);
  EXPECT_TRUE(SameModel(Out(m), *def));  // converted from the working copy, not left as the other model
  // A short output with our header gets no more than its size.
  std::vector<BYTE> own(4424);
  std::memcpy(own.data(), def.get(), own.size());
  // The header in the buffer claims 4424 bytes while the caller allows 4000, so here the smaller
  // `cbOut` is the limit.
  const SheetRun s = Run(&def->pub, DM_IN_BUFFER | DM_OUT_BUFFER, true, own, 4000);
  EXPECT_TRUE(std::all_of(s.out.begin() + 4000, s.out.end(), [](BYTE b) { return b == 0xCD; }));
}

TEST_F(PropertySheetTest, ThePrinterSheetWritesTheInstalledOptionsItChanged) {
  SheetsFn device = DeviceSheets();
  ASSERT_NE(device, nullptr);
  // The zero is the flags field: no restriction, so the page may change the options.
  DEVICEPROPERTYHEADER h{sizeof h, 0, colour_, const_cast<LPWSTR>(kColour)};
  // Cancel runs first and must leave the data as it was; the accepted run then starts from the
  // same options.
  for (bool accept : {false, true}) {
    const DWORD before = DeviceOptions();
    ze::ui::SheetOutcome o = ze::ui::RunPropertySheetUI(CallSheets, reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& s) {
      EXPECT_EQ(s.pages.size(), 1u);
      EXPECT_EQ(s.icon, static_cast<ULONG_PTR>(IDI_CPSUI_PRINTER));
      ze::ui::PressButton(s.pages[0].window, 417);  // the finisher
      return accept;
    });
    EXPECT_EQ(o.result, accept ? 1 : 0);
    // The button is a toggle on bit 0 of the printer data, so an accepted press flips that bit
    // whichever way it stood and leaves the others.
    EXPECT_EQ(DeviceOptions(), accept ? (before ^ 0x1) : before);
  }
  // Without permission the page changes nothing.
  h.Flags = DPS_NOPERMISSION;
  const DWORD before = DeviceOptions();
  ze::ui::RunPropertySheetUI(CallSheets, reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& s) {
    ze::ui::PressButton(s.pages[0].window, 417);
    // Accepted on purpose: the unchanged data must come from the missing permission and not from a
    // cancel.
    return true;
  });
  EXPECT_EQ(DeviceOptions(), before);
  // No header: no sheet.
  PROPSHEETUI_INFO info{};
  // Called directly and not through the host, to see the entry's own return value when no header
  // is passed.
  EXPECT_EQ(device(&info, 0), -1);
}

// A second printer sheet opened over the first and closed again leaves the
// first page its request: the first page's switch still reaches its own
// sheet, and its OK stores it.
TEST_F(PropertySheetTest, APrinterPageKeepsItsRequestWhileAnotherSheetComesAndGoes) {
  SheetsFn device = DeviceSheets();
  ASSERT_NE(device, nullptr);
  DEVICEPROPERTYHEADER h{sizeof h, 0, colour_, const_cast<LPWSTR>(kColour)};
  for (bool secondAccepts : {false, true}) {
    const DWORD before = DeviceOptions();
    ze::ui::RunPropertySheetUI(CallSheets, reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& s) {
      // The second sheet opens while the first is still on screen, with the same printer and
      // header, and ends without a press of its own.
      ze::ui::RunPropertySheetUI(CallSheets, reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& other) {
        EXPECT_EQ(other.pages.size(), 1u);
        return secondAccepts;
      });
      // Pressed only after the other sheet has gone. A page still holding that sheet's request
      // would send the switch to the wrong place, and the option would not change.
      ze::ui::PressButton(s.pages[0].window, 417);  // the finisher
      return true;
    });
    // One press in total, so the bit flips exactly once, whether the second sheet was accepted or
    // cancelled.
    EXPECT_EQ(DeviceOptions(), before ^ 0x1) << secondAccepts;
  }
}

TEST_F(PropertySheetTest, TheSupportPageComesOnlyFromABareNameBesideTheModule) {
  const std::string cap = root_ + "/printer-zebj-c8850/driver/ZEBJ.CAP";
  // Read inside a lambda so that the stream is closed before the same file is rewritten below.
  const std::string original = [&] {
    std::ifstream in(cap, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }();
  // The replacements below search for this text, and a failed search would make the replace call
  // throw.
  ASSERT_NE(original.find("AskZepRES=ZEBJASK.DLL"), std::string::npos);
  struct Case {
    const char* from;
    const char* to;
    size_t pages;
  } cases[] = {
      {"AskZepRES=ZEBJASK.DLL", "AskZepRES=ZEBJASK.DLL", 4},
      {"AskZepRES=ZEBJASK.DLL", "AskZepRES=..\\ZEBJASK.DLL", 3},
      {"AskZepRES=ZEBJASK.DLL", "AskZepRES=C:\\Windows\\ZEBJASK.DLL", 3},
      {"AskZepRES=ZEBJASK.DLL", "AskZepRES=ZEBJNONE.DLL", 3},  // a module that does not load
      {"AskZepURL=", "NoURL=", 3},                           // both keys are needed
  };
  // Taken before the first sheet, as the level the icon count must return to after each run.
  const size_t icons = ze::ui::LiveIcons();
  for (const Case& c : cases) {
    // Every case edits the original text, so changes do not pile up from one case to the next.
    std::string text = original;
    text.replace(text.find(c.from), std::strlen(c.from), c.to);
    // The temporary stream is flushed and closed at the end of this statement, so the sheet opened
    // next reads the complete file.
    std::ofstream(cap, std::ios::binary | std::ios::trunc) << text;
    // Four pages with the support page and three without: a name with a path is refused even when
    // it ends in the right file name.
    EXPECT_EQ(Run(nullptr, DM_OUT_BUFFER, true).outcome.pages, c.pages) << c.to;
    EXPECT_EQ(ze::ui::LiveIcons(), icons) << "the support page's icon goes with the sheet";
  }
}

// A second document sheet opened over the first and closed again leaves
// the first sheet's support page its own request: the first one's OK still
// counts as applied and hands back its DEVMODE.
TEST_F(PropertySheetTest, ASupportPageKeepsItsRequestWhileAnotherSheetComesAndGoes) {
  for (bool secondAccepts : {false, true}) {
    std::vector<BYTE> out(4424 + 64, 0xCD);
    DOCUMENTPROPERTYHEADER h{};
    h.cbSize = sizeof h;
    h.hPrinter = colour_;
    h.pszPrinterName = const_cast<LPWSTR>(kColour);
    h.pdmOut = reinterpret_cast<DEVMODEW*>(out.data());
    h.cbOut = 4424;
    h.fMode = DM_OUT_BUFFER;
    g_sheets = sheets_;
    const ze::ui::SheetOutcome o = ze::ui::RunPropertySheetUI(CallSheets, reinterpret_cast<LPARAM>(&h), [&](ze::ui::OpenSheet& s) {
      EXPECT_EQ(s.pages.size(), 4u);
      std::vector<BYTE> otherOut(4424 + 64, 0xCD);
      // The copied header gets its own output buffer, so what the second sheet writes cannot be
      // mistaken for the first one's result.
      DOCUMENTPROPERTYHEADER other = h;
      other.pdmOut = reinterpret_cast<DEVMODEW*>(otherOut.data());
      ze::ui::RunPropertySheetUI(CallSheets, reinterpret_cast<LPARAM>(&other), [&](ze::ui::OpenSheet& o2) {
        EXPECT_EQ(o2.pages.size(), 4u);
        return secondAccepts;
      });
      // The paper is chosen only after the second sheet has closed, so A4 in `out` proves that the
      // first sheet still worked on its own request.
      HWND setup = s.PageWith(112);
      const LRESULT n = SendDlgItemMessageW(setup, 112, CB_GETCOUNT, 0, 0);
      for (LRESULT i = 0; i < n; ++i)
        if (SendDlgItemMessageW(setup, 112, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 9)
          ze::ui::ChooseComboItem(setup, 112, static_cast<int>(i));
      return true;
    });
    // Must be 1 even when the second sheet was cancelled; its outcome may not leak into this one.
    EXPECT_EQ(o.result, 1) << secondAccepts;
    EXPECT_EQ(reinterpret_cast<const DEVMODEW*>(out.data())->dmPaperSize.get(), 9) << secondAccepts;
  }
}

namespace {
// A procedure outside the module, so the class registered with it below stays valid after the
// module is unloaded.
LRESULT CALLBACK Nothing(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }
}  // namespace

TEST_F(PropertySheetTest, TheControlClassesGoWithTheModule) {
  // Running a sheet first makes the module register its control classes; without it the check
  // below would have nothing to find.
  ASSERT_EQ(Run(nullptr, DM_OUT_BUFFER, true).outcome.pages, 4u);
  WNDCLASSW c{};
  c.lpfnWndProc = Nothing;
  c.lpszClassName = u"ZEPLAYOUTPREVIEW_CTL";
  // Registering a class name that is already taken fails with 0, which serves here as the test for
  // its presence.
  EXPECT_EQ(RegisterClassW(&c), 0);  // the sheet registered it
  ASSERT_TRUE(FreeLibrary(ui_));
  // Cleared so that TearDown does not free the module a second time.
  ui_ = nullptr;
  // Unloaded, the module leaves no procedure of its own behind.
  EXPECT_NE(RegisterClassW(&c), 0);
  // Removes the test's own class, so the name is free again for a later test in the same process.
  EXPECT_TRUE(UnregisterClassW(u"ZEPLAYOUTPREVIEW_CTL", nullptr));
}
