/*
 * Checks the private part of the DEVMODE through its whole life: building the defaults, finding a
 * part in a buffer, taking it over and merging it into range, along with the form, colour record,
 * ICM and poster helpers. The tests that need a printer start with Default, which registers a
 * fixture printer and builds its part; many then spoil single fields, run Merge on the same
 * buffers and compare. Several fill a field with a value no rule would give, so that a field never
 * written can be told from one set correctly.
 */
#include "xpsplugin/devmode/xps_devmode.h"

#include <thread>

#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_capability.h"
#include "xpsplugin/modeldata/xps_device_options.h"
#include "xpsplugin/modeldata/xps_lookups.h"

namespace {

using ze::testing::kA3Model;
using ze::testing::kMonoModel;
using ze::testing::kPclModel;

// A public DEVMODE and the part right behind it, as the core driver hands them.
struct Devmode {
  DEVMODEW pub{};
  OemDevmodePart part{};
  // Input and output are the same buffers, so the call under test works in place. The pointers
  // lead into this very object: a copied Devmode needs a Param of its own.
  OEMDMPARAM Param(HANDLE printer) {
    OEMDMPARAM p{};
    p.cbSize = sizeof p;
    p.hPrinter = printer;
    p.pPublicDMIn = p.pPublicDMOut = &pub;
    p.pOEMDMIn = p.pOEMDMOut = &part;
    p.cbBufSize = sizeof part;
    return p;
  }
};

class XpsDevmodeTest : public ze::testing::XpsTest {
 protected:
  // Only dmSize is filled beforehand; the other public fields start at 0, and whatever the tests
  // expect in them has to come from BuildDefaultOemDevmode.
  Devmode Default(const std::string& printer) {
    Devmode d;
    d.pub.dmSize.set(sizeof(DEVMODEW));
    const OEMDMPARAM p = d.Param(Register(printer));
    EXPECT_TRUE(BuildDefaultOemDevmode(&p));
    return d;
  }
  // Takes the handle at the end of opened_, so a printer must have been registered first, as
  // Default does.
  void Merge(Devmode& d) {
    const OEMDMPARAM p = d.Param(opened_.back());
    EXPECT_TRUE(ValidateOemDevmode(&p));
  }
};

TEST_F(XpsDevmodeTest, DefaultPartOfEachModel) {
  const struct {
    const char* printer;
    LPCWSTR model;
  } rows[] = {{"xc9600", kA3Model}, {"xm2400", kMonoModel}, {"xv5500", kPclModel}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.printer);
    Devmode d = Default(r.printer);
    // Read as raw bytes as well, because the layout has to hold and not just the accessors: size
    // at 0, signature at 4, version at 8 and the first character of the model at 518.
    const BYTE* b = reinterpret_cast<const BYTE*>(&d.part);
    EXPECT_EQ(ze::LoadLe<uint32_t>(b), 1448u);
    EXPECT_EQ(std::memcmp(b + 4, "IUEZ", 4), 0);  // 'ZEUI' as a little-endian DWORD
    EXPECT_EQ(ze::LoadLe<uint32_t>(b + 8), 1u);
    WCHAR name[32];
    d.part.modelName.copy(name, 32);
    EXPECT_EQ(std::u16string(name), r.model);
    EXPECT_EQ(ze::LoadLe<uint16_t>(b + 518), r.model[0]);
    const XpsModelCaps* caps = XpsGetModelCaps(r.model);
    ASSERT_TRUE(caps);
    EXPECT_EQ(d.pub.dmPaperSize.get(), XpsDefaultPaperId(caps));
    EXPECT_EQ(d.part.fitPaperSize.get(), d.pub.dmPaperSize.get());
    // Orientation, paper size, copies, source, quality and colour: 0x1 + 0x2 + 0x100 + 0x200 +
    // 0x400 + 0x800 = 0xF03.
    EXPECT_EQ(d.pub.dmFields.get() & 0xF03u, 0xF03u);
    EXPECT_EQ(d.part.savedFields.get(), d.pub.dmFields.get());
    // Compares both sides as yes or no, so a duplex field without the option bit fails just as a
    // bit without the field does.
    EXPECT_EQ((d.pub.dmFields.get() & DM_DUPLEX) != 0, (d.part.installedOptions.get() & 0x8) != 0);
    EXPECT_EQ(d.part.effectiveColorProcess.get(), d.part.colorProcess.get());
    EXPECT_EQ(d.part.reserved766.get(), 2);
    // Compares pointers, not text; that works because the rows hold the constants themselves.
    EXPECT_EQ(d.part.colorMode.get(), r.model == kMonoModel ? 0 : 1);
    // A merge of the defaults changes nothing of the part.
    Devmode merged = d;
    Merge(merged);
    EXPECT_EQ(merged.part.multipage.get(), d.part.multipage.get());
    EXPECT_EQ(merged.part.dizaling.get(), d.part.dizaling.get());
    EXPECT_EQ(merged.pub.dmPaperSize.get(), d.pub.dmPaperSize.get());
  }
}

TEST_F(XpsDevmodeTest, MergeBringsEachFieldIntoRange) {
  const Devmode base = Default("xc9600");
  struct Row {
    const char* what;
    // Plain function pointers, so the lambdas in the rows cannot capture anything.
    void (*set)(OemDevmodePart&);
    bool (*check)(const OemDevmodePart&);
  };
  // Neighbouring values show where a limit lies: gutter 300 stays and 301 becomes 0. The screen
  // value is corrected byte by byte: 0x0604 gets 0xFD, which is -3 as a signed byte, for its 6 and
  // keeps the 4, 0x0504 passes whole, and 0xFE07 keeps its high byte while the 7 becomes 1. Other
  // rows check derived fields, such as multipage 5 giving 9 pages as 3 x 3.
  const Row rows[] = {
      {"multipage 7", [](OemDevmodePart& m) { m.multipage.set(7); },
       [](const OemDevmodePart& m) { return m.multipage.get() == 0 && m.pagesPerSheet.get() == 1; }},
      {"multipage 5 derives 3 x 3", [](OemDevmodePart& m) { m.multipage.set(5); },
       [](const OemDevmodePart& m) { return m.pagesPerSheet.get() == 9 && m.nupColumns.get() == 3 && m.nupRows.get() == 3; }},
      {"signature 0", [](OemDevmodePart& m) { m.bookletSignature.set(0); },
       [](const OemDevmodePart& m) { return m.bookletSignature.get() == -1; }},
      {"signature 4", [](OemDevmodePart& m) { m.bookletSignature.set(4); },
       [](const OemDevmodePart& m) { return m.bookletSignature.get() == 4; }},
      {"gutter 301", [](OemDevmodePart& m) { m.bandWidthNup.set(301); },
       [](const OemDevmodePart& m) { return m.bandWidthNup.get() == 0; }},
      {"gutter 300", [](OemDevmodePart& m) { m.bandWidthNup.set(300); },
       [](const OemDevmodePart& m) { return m.bandWidthNup.get() == 300; }},
      {"density 0", [](OemDevmodePart& m) { m.prDensity.set(0); },
       [](const OemDevmodePart& m) { return m.prDensity.get() == -3; }},
      {"density -5", [](OemDevmodePart& m) { m.prDensity.set(-5); },
       [](const OemDevmodePart& m) { return m.prDensity.get() == -5; }},
      {"density 5", [](OemDevmodePart& m) { m.prDensity.set(5); },
       [](const OemDevmodePart& m) { return m.prDensity.get() == 5; }},
      {"screen 0x0604", [](OemDevmodePart& m) { m.dizaling.set(0x0604); },
       [](const OemDevmodePart& m) { return m.dizaling.get() == 0xFD04; }},
      {"screen 0x0504", [](OemDevmodePart& m) { m.dizaling.set(0x0504); },
       [](const OemDevmodePart& m) { return m.dizaling.get() == 0x0504; }},
      {"screen 0xFE07", [](OemDevmodePart& m) { m.dizaling.set(0xFE07); },
       [](const OemDevmodePart& m) { return m.dizaling.get() == 0xFE01; }},
      {"detail 0x0004", [](OemDevmodePart& m) { m.detailFlags.set(0x0004); },
       [](const OemDevmodePart& m) { return m.detailFlags.get() == 0x8018; }},
      {"custom 4000 x 4000", [](OemDevmodePart& m) { m.customWidth.set(4000), m.customLength.set(4000); },
       [](const OemDevmodePart& m) { return m.customWidth.get() == 2100 && m.customLength.get() == 2970; }},
      {"output 0 with a punch", [](OemDevmodePart& m) { m.outputBin.set(0), m.finishingOption.set(0x10000); },
       [](const OemDevmodePart& m) { return m.finishingOption.get() == 0; }},
      {"poster code 9", [](OemDevmodePart& m) { m.enlarge.set(9); },
       [](const OemDevmodePart& m) { return m.enlarge.get() == 0 && m.enlargeFactor.get() == 2; }},
      {"poster code 3", [](OemDevmodePart& m) { m.enlarge.set(3); },
       [](const OemDevmodePart& m) { return m.enlargeFactor.get() == -1; }},
      {"layout 5", [](OemDevmodePart& m) { m.dwFinishingMode.set(5); },
       [](const OemDevmodePart& m) { return m.dwFinishingMode.get() == 0; }},
      {"page order 0x100", [](OemDevmodePart& m) { m.multiPort.set(0x100); },
       [](const OemDevmodePart& m) { return m.multiPort.get() == 1 && m.multiLand.get() == 2; }},
      {"header", [](OemDevmodePart& m) { m.dwVersion.set(7), m.reserved12.set(101), m.reserved16.set(100); },
       [](const OemDevmodePart& m) {
         // The version goes back to 1; of the two fields behind it the 101 is cleared and the 100
         // stays.
         return m.dwVersion.get() == 1 && m.reserved12.get() == 0 && m.reserved16.get() == 100;
       }},
      {"thin-out 20", [](OemDevmodePart& m) { m.imageThinOut.set(20); },
       [](const OemDevmodePart& m) { return m.imageThinOut.get() == 100; }},
      {"options 0x100", [](OemDevmodePart& m) { m.installedOptions.set(0x10B); },
       [](const OemDevmodePart& m) { return (m.installedOptions.get() & ~0x2Bu) == 0; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A fresh copy for each row, so that one row's correction can neither hide nor cause
    // another's.
    Devmode d = base;
    r.set(d.part);
    Merge(d);
    EXPECT_TRUE(r.check(d.part));
  }
}

TEST_F(XpsDevmodeTest, ManualDuplexSwitchesNupOffAndLeavesOneCopy) {
  Devmode d = Default("xc9600");
  // Switched on together with settings it does not go with: the merge has to take multipage 2 back
  // to 0, the cover to 0 and the five copies to 1.
  d.part.manualDuplex.set(1);
  d.part.multipage.set(2);
  d.part.coverPrint.set(1);
  d.pub.dmDuplex.set(2);
  d.pub.dmCopies.set(5);
  d.part.installedOptions.set(0x8);  // the duplex unit keeps dmDuplex 2
  Merge(d);
  // The printer's options are overlaid first; the duplex unit is the model's default.
  ASSERT_NE(d.part.installedOptions.get() & 0x8, 0);
  EXPECT_EQ(d.pub.dmCopies.get(), 1);
  EXPECT_EQ(d.part.coverPrint.get(), 0);
  EXPECT_EQ(d.part.pagesPerSheet.get(), 1);
  EXPECT_EQ(d.part.multipage.get(), 0);
}


TEST_F(XpsDevmodeTest, MergeHandsTheCallersPaperIdsBack) {
  Devmode base = Default("xc9600");
  SetForms("xc9600", {{"A4", 210000, 297000}, {"Letter", 215900, 279400}, {"A3", 297000, 420000}});
  struct Row {
    SHORT paper;  // a form number of the list, or an id outside it
    LPCWSTR form;
  } rows[] = {{1, u"A4"}, {3, u"A3"}, {118, u"A3"}, {9, u"Unknown"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.paper);
    Devmode d = base;
    d.pub.dmPaperSize.set(r.paper);
    d.pub.dmFormName.set(r.form);
    d.part.fitPaperSize.set(3);
    Merge(d);
    // Whatever the merge looks up among the forms, the caller must find its own number again: 118
    // stays 118, although the list has three forms and A3 is the third.
    EXPECT_EQ(d.pub.dmPaperSize.get(), r.paper);
    EXPECT_EQ(d.part.fitPaperSize.get(), 3);
  }
}

TEST_F(XpsDevmodeTest, FormNumbersFromFirstToLastForm) {
  // Called for the registered printer and its open handle; the part it returns is not needed.
  Default("xc9600");
  const XpsModelCaps* caps = XpsGetModelCaps(kA3Model);
  SetForms("xc9600", {{"A4", 210000, 297000}, {"Letter", 215900, 279400}, {"A3", 297000, 420000}});
  EXPECT_EQ(MapFormToModelPaper(opened_.back(), caps, 9), 9);    // a paper id of the model
  EXPECT_EQ(MapFormToModelPaper(opened_.back(), caps, 200), 256);  // beyond the last form
  EXPECT_EQ(MapFormToModelPaper(opened_.back(), caps, 0), 256);
  // A printer whose forms cannot be read.
  EXPECT_EQ(MapFormToModelPaper(nullptr, caps, 200), 0xFFFF);
}

TEST_F(XpsDevmodeTest, FormsMatchTheModelsOwnPapersWithinNineMicrometres) {
  // A paper of the model's own above 256: 2550 x 3300 (1/300 inch) is
  // exactly 215 900 x 279 400 micrometres.
  SetKey("ZEXWPAPR.DAT", "AllPaper", "AllPaper16", "270,\"Letter Wide\",0,0x10E,2550,3300");
  SetKey("ZEXWPAPR.DAT", "AllPaper", "AllPaper_mmSize16", "2159,2794");
  SetKey("ZEXW9600.DEF", "PRINTERINFO", "PaperSize_inch", "3,4,5,0,6,7,8,10,12,15");
  Default("xc9600");
  const XpsModelCaps* caps = XpsGetModelCaps(kA3Model);
  // Stops here when the keys above did not make paper 270 known, since the checks below would then
  // fail for another reason than the tolerance.
  ASSERT_GE(XpsFindPaperSizeIndex(caps, 270), 0);
  // Form numbers above the standard ones (118 and beyond): 21 forms first.
  std::vector<Form> forms(120, Form{"Filler", 1000, 1000});
  // Form numbers count from 1, so index 119 is form 120. Against 215900 x 279400, form 119 is 9
  // over both ways and still matches; form 118 is 10 over in width alone and does not.
  forms[119] = {"Exact", 215900, 279400};
  forms[118] = {"Nine over", 215909, 279409};
  forms[117] = {"Ten over", 215910, 279400};
  const std::string folder = root_ + "/printer-xc9600/forms";
  std::filesystem::create_directories(folder);
  std::ofstream out(folder + "/forms.ini", std::ios::trunc);
  out << "[Forms]\n";
  // The fillers get their index into the name, since equal names would be one and the same key in
  // the section.
  for (size_t i = 0; i < forms.size(); ++i)
    out << (std::string(forms[i].name) == "Filler" ? "Filler" + std::to_string(i) : forms[i].name) << "="
        << forms[i].width << "," << forms[i].length << "\n";
  // Closed before the first query, so that the buffered lines are in the file when it is read.
  out.close();
  EXPECT_EQ(MapFormToModelPaper(opened_.back(), caps, 120), 270);
  EXPECT_EQ(MapFormToModelPaper(opened_.back(), caps, 119), 270);
  EXPECT_EQ(MapFormToModelPaper(opened_.back(), caps, 118), 256);
  EXPECT_EQ(MapFormToModelPaper(opened_.back(), caps, 121), 256);  // past the last form
}

TEST(XpsCollateField, ValueOrThePartDecides) {
  struct Row {
    SHORT collate;
    const LONG* value;
    SHORT part, pub;
  };
  const LONG one = 1, two = 2, zero = 0;
  // A given value wins over the part and counts as on only when it is 1, so 2 gives 0 like 0
  // itself; with a null pointer the part's own setting goes into both fields.
  const Row rows[] = {{0, &one, 1, 1}, {1, &two, 0, 0}, {1, &zero, 0, 0}, {1, nullptr, 1, 1}, {0, nullptr, 0, 0}};
  for (const Row& r : rows) {
    DEVMODEW pub{};
    OemDevmodePart part{};
    pub.dmFields.set(DM_COPIES);
    // 7 is never the expected result, so a dmCollate left unwritten fails. DM_COPIES is there to
    // show that the other field bits survive.
    pub.dmCollate.set(7);
    part.collate.set(r.collate);
    XpsUpdateCollateField(&pub, &part, r.value);
    EXPECT_EQ(pub.dmFields.get(), DM_COPIES | DM_COLLATE);
    EXPECT_EQ(part.collate.get(), r.part);
    EXPECT_EQ(pub.dmCollate.get(), r.pub);
  }
}

TEST_F(XpsDevmodeTest, ConvertTakesOverAPartOfThisPlugInAndNothingElse) {
  const Devmode base = Default("xc9600");
  // A shorter, older part: its bytes as far as it goes, defaults behind.
  Devmode in = base;
  in.part.dwSize.set(600);
  in.part.multipage.set(3);
  in.part.colorMode.set(0);  // at 602, past the short part
  in.part.ccmRecord1Length.set(0xFFFF);
  Devmode out = base;
  OEMDMPARAM p = out.Param(opened_.back());
  // Param aims input and output at the same part; only the private input is redirected here, while
  // the public DEVMODE is still used in place.
  p.pOEMDMIn = &in.part;
  EXPECT_TRUE(ConvertOemDevmode(&p));
  EXPECT_EQ(out.part.dwSize.get(), 1448u);
  EXPECT_EQ(out.part.multipage.get(), 3);
  // This model's default colour mode is 1, so a 0 here would show that bytes behind the 600
  // declared ones had been taken over.
  EXPECT_EQ(out.part.colorMode.get(), base.part.colorMode.get());
  // A whole foreign part: its record lengths are bounded before anyone reads them.
  in.part.dwSize.set(1448);
  EXPECT_TRUE(ConvertOemDevmode(&p));
  // A record has 256 bytes and its check byte follows the data, so 255 is the longest length that
  // fits.
  EXPECT_EQ(out.part.ccmRecord1Length.get(), 255);
  // Another signature: the defaults.
  in.part.dwSignature.set(0x12345678);
  // A part with another signature is no failure. The output still holds multipage 3 from the calls
  // before, so the defaults really have to be written over it.
  EXPECT_TRUE(ConvertOemDevmode(&p));
  EXPECT_EQ(out.part.multipage.get(), base.part.multipage.get());
  EXPECT_EQ(out.part.dwSignature.get(), kOemDevmodeSignature);
}

TEST(XpsDevmodeFind, APartOnlyWhereItFitsWhole) {
  constexpr size_t kExtra = 1600;
  std::vector<BYTE> buf(sizeof(DEVMODEW) + kExtra, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(buf.data());
  dm->dmSize.set(sizeof(DEVMODEW));
  dm->dmDriverExtra.set(kExtra);
  // Clears the extra area first, so that no header of an earlier call can be found, then writes
  // the twelve bytes of a header: size, signature and version.
  auto put = [&](size_t at) {
    std::fill(buf.begin() + sizeof(DEVMODEW), buf.end(), 0);
    if (at + 12 > buf.size()) return;
    ze::StoreLe<uint32_t>(&buf[at], 1448);
    ze::StoreLe<uint32_t>(&buf[at + 4], kOemDevmodeSignature);
    ze::StoreLe<uint32_t>(&buf[at + 8], 1);
  };
  // The last offset from which 1448 bytes still end inside the buffer, 1600 - 1448 = 152 bytes
  // into the extra area.
  const size_t last = buf.size() - 1448;
  put(last);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(FindOemDevmodePart(dm, buf.size())), &buf[last]);
  // The caller's buffer ends before the driver-extra area says.
  EXPECT_EQ(FindOemDevmodePart(dm, buf.size() - 1), nullptr);
  // One byte further the header still fits, but the part would end one byte outside the buffer.
  put(last + 1);
  EXPECT_EQ(FindOemDevmodePart(dm, buf.size()), nullptr);
  // A header at an odd offset is found; 12 bytes of extra hold nothing.
  put(sizeof(DEVMODEW) + 3);
  EXPECT_EQ(reinterpret_cast<const BYTE*>(FindOemDevmodePart(dm, buf.size())), &buf[sizeof(DEVMODEW) + 3]);
  dm->dmDriverExtra.set(12);
  EXPECT_EQ(FindOemDevmodePart(dm, buf.size()), nullptr);
  // dmSize beyond the buffer.
  dm->dmSize.set(0xFFFF);
  // The two sizes now add up to 0x1FFFE bytes, so only the buffer size passed in can limit the
  // search.
  dm->dmDriverExtra.set(0xFFFF);
  EXPECT_EQ(FindOemDevmodePart(dm, buf.size()), nullptr);
}

TEST(XpsColorMatching, CheckByteAndHexText) {
  BYTE record[256] = {};
  ze::Le16 length;
  const BYTE data[] = {0x10, 0x20, 0x30};
  StoreColorMatchingRecord(record, &length, data, 3);
  EXPECT_EQ(length.get(), 3);
  // The check byte goes right behind the data, at the index given by the length.
  EXPECT_EQ(record[3], 0xF5);
  WCHAR text[520];
  const BYTE two[] = {0x00, 0xAB};
  FormatColorMatchingHex(two, 2, text);
  // The text opens with 000000E4, which is 228, although just two bytes follow: the prefix does
  // not come from the count passed in.
  EXPECT_EQ(std::u16string(text), u"000000E400AB");
}

TEST_F(XpsDevmodeTest, IniRecordsAreHexTextThatFitsTheRecord) {
  Devmode d = Default("xc9600");
  WCHAR ini[260] = {};
  XpsGetColorInfoFilePath(opened_.back(), kA3Model, ini);
  ASSERT_TRUE(ini[0]);
  d.part.userColorTable.set(0);
  // Number 7 leads to the keys CCMNT7 and CCMNV7, which the rows write.
  d.part.userColorNumber.set(7);
  auto set = [&](LPCWSTR key, const std::u16string& v) { WritePrivateProfileStringW(u"Color", key, v.c_str(), ini); };
  // Two digits make one byte, in capitals or small letters: 510 digits are 255 bytes, the most a
  // record takes. A bad first text empties both records even when the second is good; a bad second
  // one, as in 10 and 1G, leaves the first with its length of 1 while the result is still FALSE.
  const struct {
    std::u16string nt, nv;
    BOOL result;
    WORD len1, len2;
  } rows[] = {
      {u"102030", u"aBff", TRUE, 3, 2},
      {std::u16string(510, u'1'), u"00", TRUE, 255, 1},
      {std::u16string(512, u'1'), u"00", FALSE, 0, 0},  // 256 bytes do not fit
      {u"123", u"00", FALSE, 0, 0},                     // odd
      {u"10", u"1G", FALSE, 1, 0},                      // not a digit
      {u"", u"10", FALSE, 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(ze::Utf16ToUtf8(r.nt.substr(0, 8)));
    // 99 would remain if a failing load returned without setting the lengths.
    d.part.ccmRecord1Length.set(99);
    d.part.ccmRecord2Length.set(99);
    set(u"CCMNT7", r.nt);
    set(u"CCMNV7", r.nv);
    EXPECT_EQ(LoadColorMatchingRecordsFromIni(opened_.back(), &d.part), r.result);
    EXPECT_EQ(d.part.ccmRecord1Length.get(), r.len1);
    EXPECT_EQ(d.part.ccmRecord2Length.get(), r.len2);
  }
  // Bytes and check byte of the first row.
  set(u"CCMNT7", u"102030");
  // The last row left CCMNT7 empty, so the record has to be loaded again before its bytes can be
  // checked.
  LoadColorMatchingRecordsFromIni(opened_.back(), &d.part);
  // The same three bytes as in the StoreColorMatchingRecord check must give the same check byte
  // when they come from the INI text.
  EXPECT_EQ(d.part.ccmRecord1[3], 0xF5);
}

TEST_F(XpsDevmodeTest, FileRecordsAreReadAtTheirNumbers) {
  // Record names are the known ones; the NV half gets a number of its own.
  SetKey("ZEXW9600.DEF", "COLORMATCHING", "sRGB_NV", "DigitalCamera");
  SetKey("ZEXW9600.DEF", "COLORMATCHING_FILE", "DigitalCamera", "3");
  Devmode d = Default("xc9600");
  d.part.colorAdjustOpt.set(4);  // sRGB
  LONG n1 = -1, n2 = -1;
  XpsReadColorMatchingChoice(kA3Model, d.part.colorAdjustOpt.get(), &n1, &n2);
  ASSERT_GE(n1, 0);
  // With equal numbers one record would pass for both halves, and a mix-up would go unseen.
  ASSERT_NE(n2, n1);
  // Without the file both records are emptied.
  d.part.ccmRecord1Length.set(5);
  d.part.ccmRecord2Length.set(5);
  EXPECT_FALSE(LoadColorMatchingRecordsFromFile(&d.part));
  EXPECT_EQ(d.part.ccmRecord1Length.get(), 0);
  EXPECT_EQ(d.part.ccmRecord2Length.get(), 0);
  // Records of 256 bytes in the order of their numbers, each a length byte and then the data, so
  // number 3 starts at byte 768. The file ends with the higher of the two records.
  std::vector<BYTE> file(static_cast<size_t>(std::max(n1, n2) + 1) * 256, 0);
  file[n1 * 256] = 3;
  file[n1 * 256 + 1] = 0x10, file[n1 * 256 + 2] = 0x20, file[n1 * 256 + 3] = 0x30;
  file[n2 * 256] = 228;
  for (int i = 0; i < 228; ++i) file[n2 * 256 + 1 + i] = static_cast<BYTE>(i);
  WriteBytes(driver_ + "/ZECCM133.BIN", file);
  EXPECT_TRUE(LoadColorMatchingRecordsFromFile(&d.part));
  EXPECT_EQ(d.part.ccmRecord1Length.get(), 3);
  EXPECT_EQ(d.part.ccmRecord1[3], 0xF5);
  EXPECT_EQ(d.part.ccmRecord2Length.get(), 228);
  // 520 characters are enough for the 8 digits of the prefix, 2 x 228 = 456 digits of data and the
  // terminator, 465 in all.
  WCHAR nt[520] = u"kept", nv[520] = {};
  EXPECT_TRUE(ReadColorMatchingHexStrings(&d.part, nt, nv));
  EXPECT_EQ(std::u16string(nt), u"kept");  // a count other than 228 leaves the text
  EXPECT_EQ(std::u16string(nv).substr(0, 14), u"000000E4000102");
  EXPECT_EQ(std::u16string(nv).size(), 8u + 2 * 228);
}

TEST_F(XpsDevmodeTest, TwoDevicesOfOneModelValidateWithoutWritingTheSharedRecord) {
  Devmode a = Default("xc9600");
  const XpsModelCaps* shared = XpsGetModelCaps(kA3Model);
  const WORD finisher = shared->finisherType.get();
  Devmode b = a;
  a.part.installedOptions.set(0x1);
  b.part.installedOptions.set(0x0);
  // Each thread has a DEVMODE and a part of its own, so what the two runs share is the model's
  // record; its finisher type must be the same after the 100 validations as before.
  std::thread t1([&] {
    for (int i = 0; i < 50; ++i) {
      const OEMDMPARAM p = a.Param(nullptr);
      ValidateOemDevmode(&p);
    }
  });
  std::thread t2([&] {
    for (int i = 0; i < 50; ++i) {
      const OEMDMPARAM p = b.Param(nullptr);
      ValidateOemDevmode(&p);
    }
  });
  t1.join();
  t2.join();
  EXPECT_EQ(shared->finisherType.get(), finisher);
}

// The system's colour matching (adjustment 2 of a manual colour job) takes
// the model's ICM method and intent; anything else clears them, also a
// method the DEVMODE brought along.
TEST_F(XpsDevmodeTest, IcmFieldsOnlyForTheSystemsColourMatching) {
  SetKey("ZEXW9600.DEF", "MISC", "UDICMMethod", "3");
  SetKey("ZEXW9600.DEF", "MISC", "UDICMIntent", "2");
  const Devmode base = Default("xc9600");
  const XpsModelCaps* caps = XpsGetModelCaps(kA3Model);
  ASSERT_TRUE(caps);
  constexpr DWORD kIcm = DM_ICMMETHOD | DM_ICMINTENT;
  const struct Row {
    const char* what;
    SHORT colorMode, manualColor, colorAdjust;
    bool set;
  } rows[] = {{"system matching", 1, 1, 2, true},
              {"driver matching", 1, 1, 1, false},
              {"automatic colour", 1, 0, 2, false},
              {"black and white", 0, 1, 2, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Devmode d = base;
    d.pub.dmFields.set(d.pub.dmFields.get() | kIcm);
    // 9 is neither the model's 3 and 2 nor the cleared 0, so a field left alone is noticed. The
    // field bits are set beforehand for the same reason: the rows without system matching have to
    // clear them.
    d.pub.dmICMMethod.set(9);
    d.pub.dmICMIntent.set(9);
    d.part.colorMode.set(r.colorMode);
    d.part.manualColor.set(r.manualColor);
    d.part.colorAdjust.set(r.colorAdjust);
    EXPECT_TRUE(ApplyModelIcmSettings(&d.pub, &d.part, caps));
    EXPECT_EQ(d.pub.dmFields.get() & kIcm, r.set ? kIcm : 0u);
    EXPECT_EQ(d.pub.dmICMMethod.get(), r.set ? 3u : 0u);
    EXPECT_EQ(d.pub.dmICMIntent.get(), r.set ? 2u : 0u);
    // The merge ends with the same rule (its colour rules decide the
    // colour mode of a colour model themselves).
    if (r.colorMode == 0) continue;
    // Starts from the defaults again, without the 9s, so that the method can only come from the
    // merge.
    Devmode merged = base;
    merged.part.colorMode.set(r.colorMode);
    merged.part.manualColor.set(r.manualColor);
    merged.part.colorAdjust.set(r.colorAdjust);
    Merge(merged);
    EXPECT_EQ(merged.pub.dmICMMethod.get(), r.set ? 3u : 0u);
  }
  // A model that is not loaded changes nothing.
  XpsModelCaps other = *caps;
  other.modelName.set(u"ZEPHYR NONE");
  Devmode d = base;
  d.pub.dmICMMethod.set(9);
  EXPECT_FALSE(ApplyModelIcmSettings(&d.pub, &d.part, &other));
  EXPECT_EQ(d.pub.dmICMMethod.get(), 9u);
}

}  // namespace

namespace {

TEST(XpsPartDerivedSettings, BlackFinishFromThePartsOwnFields) {
  struct Row {
    WORD flags;
    SHORT process, halftone, generationBefore;
    WORD result;
    SHORT bit, generation, mode;
  };
  const Row rows[] = {
      {0x0001, 0, 2, 0, 0x100, 1, 1, 0},  // error diffusion: the low nibble becomes 2
      {0x0004, 1, 0, 1, 0, 0, 0, 3},
      {0x0011, 1, 0, 0, 0, 0, 2, 1},
      {0x0000, 1, 0, 7, 0, 0, 7, 0},  // no rule sets the generation: it stays
  };
  for (const Row& r : rows) {
    OemDevmodePart part{};
    part.colorFlags.set(r.flags);
    part.colorProcess.set(r.process);
    part.halftone.set(r.halftone);
    // In the first three rows this differs from the expected result, so the rule has to write it;
    // the last row puts 7 in and must get 7 back.
    part.blackGeneration.set(r.generationBefore);
    // 9 is no expected mode, so the mode has to be written in every row, also where the generation
    // stays.
    part.blackFinishMode.set(9);
    EXPECT_EQ(XpsResolveBlackFinish(&part), r.result) << r.flags;
    EXPECT_EQ(part.blackFinishBit.get(), r.bit) << r.flags;
    EXPECT_EQ(part.blackGeneration.get(), r.generation) << r.flags;
    EXPECT_EQ(part.blackFinishMode.get(), r.mode) << r.flags;
    // The changed nibble of the first row is a working value; the part's own flags must stay as
    // they were.
    EXPECT_EQ(part.colorFlags.get(), r.flags);
  }
  EXPECT_EQ(XpsResolveBlackFinish(nullptr), 0);
}

TEST_F(XpsDevmodeTest, PosterSheetsFromTheDevmodeAndThePart) {
  Devmode d = Default("xc9600");
  const XpsModelCaps* caps = XpsGetModelCaps(kA3Model);
  ASSERT_NE(caps, nullptr);
  // A wide custom document fitted to A4, 2 x 2 automatic sheets: turned.
  d.pub.dmPaperSize.set(256);
  // In tenths of a millimetre, two A4 sheets side by side are 4200 wide upright and 5940 turned,
  // so a document of 8000 x 2000 comes out larger on turned sheets.
  d.pub.dmPaperWidth.set(8000);
  d.pub.dmPaperLength.set(2000);
  d.pub.dmOrientation.set(1);
  d.part.posterFlags.set(1);
  d.part.fitPageFlags.set(1);
  d.part.fitPaperSize.set(9);
  d.part.cstmX.set(2);
  d.part.cstmY.set(2);
  d.part.overlapWidth.set(0);
  EXPECT_EQ(XpsGetPosterSheetOrientation(&d.pub, &d.part, caps), 2);
  // An A4 document on A4 sheets: portrait.
  d.pub.dmPaperSize.set(9);
  // Width and length still say 8000 x 2000 here, so the answer 1 has to come from the listed paper
  // 9 and not from those fields.
  d.part.fitPageFlags.set(0);
  EXPECT_EQ(XpsGetPosterSheetOrientation(&d.pub, &d.part, caps), 1);
  // Not automatic: as the flags say.
  d.part.posterFlags.set(0);
  // With bit 0 clear, bit 1 decides; it is clear too, and that means 2, just as
  // XpsRefreshLayoutPreview pairs a set bit with orientation 1.
  EXPECT_EQ(XpsGetPosterSheetOrientation(&d.pub, &d.part, caps), 2);
}

}  // namespace
