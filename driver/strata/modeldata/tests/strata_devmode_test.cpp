#include <cstring>
#include <functional>
#include <vector>

#include "driver/strata/modeldata/strata_devmode.h"
#include "driver/strata/modeldata/strata_lookups.h"
#include "driver/strata/modeldata/tests/strata_fixture.h"
#include "platform/base/last_error.h"
#include "platform/spooler/printer_interface.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class StrataDevmodeTest : public ze::testing::StrataTest {
 protected:
  void SetUp() override {
    StrataTest::SetUp();
    LoadStrataModelData(kColourModel, nullptr, FALSE);
    LoadStrataModelData(kMonoModel, nullptr, FALSE);
  }
  StrataDevmode Default(LPCWSTR model = kColourModel) {
    StrataDevmode dm{};
    EXPECT_EQ(BuildStrataDefaultDevmode(&dm, StrataGetModelCaps(model), u"Office printer", model), 1);
    return dm;
  }
  static LONG At(const StrataDevmode& dm, size_t offset, int width) {
    const BYTE* b = reinterpret_cast<const BYTE*>(&dm) + offset;
    return width == 4 ? ze::LoadLe<int32_t>(b) : ze::LoadLe<int16_t>(b);
  }
};

TEST_F(StrataDevmodeTest, TheDefaultFollowsTheModelFiles) {
  const StrataDevmode dm = Default();
  struct Case {
    size_t offset;
    int width;
    LONG value;
  } cases[] = {
      {offsetof(DEVMODEW, dmSize), 2, 220},
      {offsetof(DEVMODEW, dmDriverExtra), 2, 1648},
      {offsetof(DEVMODEW, dmSpecVersion), 2, 0x401},
      {offsetof(DEVMODEW, dmDriverVersion), 2, 0x500},
      // 0xF03, collate, the duplex unit, the scale field.
      {offsetof(DEVMODEW, dmFields), 4, 0xF03 | 0x8000 | 0x1000 | 0x10},
      {offsetof(DEVMODEW, dmPaperSize), 2, 1},  // Letter heads the inch list
      {offsetof(DEVMODEW, dmPaperWidth), 2, 2159},
      {offsetof(DEVMODEW, dmCopies), 2, 2},  // the custom file's
      {offsetof(DEVMODEW, dmPrintQuality), 2, 600},
      {offsetof(DEVMODEW, dmColor), 2, 2},
      {offsetof(DEVMODEW, dmDefaultSource), 2, 1},
      {930, 2, 0},                // job type: 2 in the file
      {934, 2, 0x9},              // finisher and duplex unit
      {936, 2, -3},               // uiQuality
      {884, 4, 3496 - 320},       // available memory at 600 dpi
      {436, 2, 2159},             // custom size: the default paper's
      {1076, 2, 3}, {1078, 2, 5}, {1080, 2, 12}, {1082, 2, 2},  // the data stamp
  };
  for (const Case& c : cases) EXPECT_EQ(At(dm, c.offset, c.width), c.value) << c.offset;
  EXPECT_EQ(ze::Utf16ToUtf8(std::u16string(dm.modelName.at(0) ? u"" : u"")), "");
  WCHAR name[32];
  dm.modelName.copy(name, 32);
  EXPECT_EQ(std::u16string(name), kColourModel);

  // A booklet default on a model without duplex becomes N-up; a monochrome
  // model prints mono.
  const StrataDevmode mono = Default(kMonoModel);
  EXPECT_EQ(mono.dwFinishingMode.get(), 0);
  EXPECT_EQ(mono.pub.dmColor.get(), 1);
  EXPECT_EQ(mono.colorMode.get(), 0);
  EXPECT_EQ(mono.pub.dmFields.get() & DM_DUPLEX, 0u);
  EXPECT_EQ(mono.availableMemory.get(), 3316 - 320);  // a resident-font model
}

// Each case starts from a default of the colour model as the incoming
// DEVMODE, changes it and merges it into a fresh default.
TEST_F(StrataDevmodeTest, MergeRules) {
  struct Case {
    const char* what;
    std::function<void(StrataDevmode&)> change;
    size_t offset;
    int width;
    LONG value;
  };
  auto paper = [](SHORT id, SHORT w, SHORT h) {
    return [=](StrataDevmode& in) {
      in.pub.dmFields.set(in.pub.dmFields.get() | DM_PAPERSIZE);
      in.pub.dmPaperSize.set(id);
      in.pub.dmPaperWidth.set(w);
      in.pub.dmPaperLength.set(h);
    };
  };
  const Case cases[] = {
      {"scale -5", [](StrataDevmode& in) { in.scalePercent.set(-5); }, 280, 4, 400},
      {"scale 0", [](StrataDevmode& in) { in.scalePercent.set(0); }, 280, 4, 100},
      {"scale 7", [](StrataDevmode& in) { in.scalePercent.set(7); }, 280, 4, 25},
      {"custom width 2099", paper(256, 2099, 2970), 436, 2, 2100},
      {"custom length kept", paper(256, 2099, 2970), 438, 2, 2970},
      {"custom size too wide: private", paper(256, 5000, 2970), 436, 2, 2100},
      {"custom size too wide: public", paper(256, 5000, 2970), offsetof(DEVMODEW, dmPaperWidth), 2, 2159},
      {"unknown paper", paper(999, 0, 0), offsetof(DEVMODEW, dmPaperSize), 2, 1},
      {"multipage 3 on paper 69: columns",
       [&](StrataDevmode& in) {
         paper(69, 0, 0)(in);
         in.multipage.set(3);
       },
       228, 4, 3},
      {"multipage 3 on paper 69: rows",
       [&](StrataDevmode& in) {
         paper(69, 0, 0)(in);
         in.multipage.set(3);
       },
       232, 4, 2},
      {"bin 18 without the finisher's D output",
       [&](StrataDevmode& in) {
         paper(69, 0, 0)(in);
         in.outputBin.set(18);
       },
       932, 2, 17},
      {"bin 17 without the finisher's U output",
       [&](StrataDevmode& in) {
         paper(69, 0, 0)(in);
         in.outputBin.set(17);
       },
       932, 2, 0},
      {"bin 18 on a paper with it", [](StrataDevmode& in) { in.outputBin.set(18); }, 932, 2, 18},
      {"1200 dpi on a 600 dpi model",
       [](StrataDevmode& in) {
         in.pub.dmPrintQuality.set(1200);
         in.uiQuality.set(0);
       },
       offsetof(DEVMODEW, dmPrintQuality), 2, 600},
      {"1200 dpi: uiQuality",
       [](StrataDevmode& in) {
         in.pub.dmPrintQuality.set(1200);
         in.uiQuality.set(0);
       },
       936, 2, -2},
      {"300 dpi: uiQuality", [](StrataDevmode& in) { in.pub.dmPrintQuality.set(300); }, 936, 2, -1},
      {"sourceOption 0x1FF", [](StrataDevmode& in) { in.sourceOption.set(0x1FF); }, 938, 2, 0x107},
      {"installed options", [](StrataDevmode& in) { in.installedOptions.set(0xFFFF); }, 934, 2, 0x2B},
      {"another model keeps the own private part",
       [](StrataDevmode& in) {
         in.modelName.set(u"CORALTYPE OTHER");
         in.scalePercent.set(77);
       },
       280, 4, 100},
      {"another version keeps the own private part",
       [](StrataDevmode& in) {
         in.pub.dmDriverVersion.set(0x501);
         in.scalePercent.set(77);
       },
       280, 4, 100},
      {"another public size keeps the own private part",
       [](StrataDevmode& in) {
         in.pub.dmSize.set(212);
         in.scalePercent.set(77);
       },
       280, 4, 100},
      {"the same model gives its private part", [](StrataDevmode& in) { in.scalePercent.set(77); }, 280, 4, 77},
      {"copies clamped",
       [](StrataDevmode& in) {
         in.pub.dmFields.set(in.pub.dmFields.get() | DM_COPIES);
         in.pub.dmCopies.set(5000);
       },
       offsetof(DEVMODEW, dmCopies), 2, 999},
      {"colour mode repaired", [](StrataDevmode& in) { in.colorMode.set(7); }, 902, 2, 1},
      {"N-up order of 2-up", [](StrataDevmode& in) { in.multipage.set(1); }, 442, 2, 1},
  };
  for (const Case& c : cases) {
    StrataDevmode in = Default();
    c.change(in);
    const StrataDevmode before = in;
    StrataDevmode dm = Default();
    EXPECT_EQ(MergeStrataDevmode(&dm, &in, sizeof in), 1);
    EXPECT_EQ(At(dm, c.offset, c.width), c.value) << c.what;
    EXPECT_EQ(std::memcmp(&in, &before, sizeof in), 0) << c.what << ": the input changed";
  }
}

// The finisher bit of a merge stays in the merge's own copy of the record.
TEST_F(StrataDevmodeTest, MergesOfOneModelDoNotShareTheFinisherBit) {
  const std::vector<BYTE> record(reinterpret_cast<const BYTE*>(StrataFindModelCaps(kColourModel)),
                                 reinterpret_cast<const BYTE*>(StrataFindModelCaps(kColourModel)) +
                                     sizeof(StrataModelRecord));
  StrataDevmode withFinisher = Default(), without = Default();
  without.installedOptions.set(0x8);
  // A length only the finisher set allows.
  for (StrataDevmode* in : {&withFinisher, &without}) {
    in->pub.dmFields.set(in->pub.dmFields.get() | DM_PAPERSIZE);
    in->pub.dmPaperSize.set(256);
    in->pub.dmPaperWidth.set(2100);
    in->pub.dmPaperLength.set(9000);
  }
  StrataDevmode a = Default(), b = Default();
  MergeStrataDevmode(&a, &withFinisher, sizeof withFinisher);
  MergeStrataDevmode(&b, &without, sizeof without);
  EXPECT_EQ(a.customLength.get(), 9000);
  EXPECT_EQ(b.customLength.get(), 2970);
  EXPECT_EQ(std::memcmp(StrataFindModelCaps(kColourModel), record.data(), record.size()), 0);
}

// An incoming DEVMODE of any size: never read past the size given, a
// private part taken only when it is whole.
TEST_F(StrataDevmodeTest, IncomingDevmodesOfAnySize) {
  const StrataDevmode reference = Default();
  for (size_t size : {size_t{0}, size_t{10}, size_t{71}, size_t{220}, size_t{900}, size_t{1867}, size_t{1868}}) {
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(&reference), reinterpret_cast<const BYTE*>(&reference) + size);
    StrataDevmode dm = Default();
    EXPECT_EQ(MergeStrataDevmode(&dm, bytes.data(), bytes.size()), 1) << size;
    EXPECT_EQ(dm.pub.dmSize.get(), 220) << size;
    EXPECT_EQ(dm.sourceOption.get() & ~0x107, 0) << size;
  }
  // A public part that claims more than it has, another driver's layout.
  std::vector<BYTE> foreign(300, 0xFF);
  ze::StoreLe<uint16_t>(foreign.data() + offsetof(DEVMODEW, dmSize), 220);
  ze::StoreLe<uint16_t>(foreign.data() + offsetof(DEVMODEW, dmDriverExtra), 4000);
  StrataDevmode dm = Default();
  MergeStrataDevmode(&dm, foreign.data(), foreign.size());
  EXPECT_EQ(dm.pub.dmPaperSize.get(), 1);  // 0xFFFF is no paper of the model
  EXPECT_EQ(dm.pub.dmOrientation.get(), 1);
  EXPECT_EQ(dm.pub.dmCopies.get(), 1);
  EXPECT_EQ(dm.scalePercent.get(), 100);  // the own private part
}

TEST_F(StrataDevmodeTest, ConversionSteps) {
  StrataDevmode in = Default();
  std::vector<BYTE> out(4000, 0);
  auto* dm = reinterpret_cast<DEVMODEW*>(out.data());
  DWORD size = 1835;
  SetLastError(0);
  EXPECT_EQ(StrataConvertDevmodeStep(&in.pub, dm, &size, CDM_CONVERT351), 0);
  EXPECT_EQ(size, 1836u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(StrataConvertDevmodeStep(&in.pub, dm, &size, CDM_CONVERT351), 1);
  EXPECT_EQ(dm->dmSize.get(), 188);
  EXPECT_EQ(dm->dmSpecVersion.get(), 0x320);
  EXPECT_EQ(dm->dmDriverVersion.get(), 0x350);
  EXPECT_EQ(std::memcmp(out.data() + 188, reinterpret_cast<const BYTE*>(&in) + 220, 1648), 0);
  size = 10;
  EXPECT_EQ(StrataConvertDevmodeStep(&in.pub, dm, &size, CDM_DRIVER_DEFAULT), 0);
  EXPECT_EQ(size, 1868u);
  EXPECT_EQ(StrataConvertDevmodeStep(&in.pub, dm, &size, CDM_DRIVER_DEFAULT), 2);
  EXPECT_EQ(StrataConvertDevmodeStep(&in.pub, dm, &size, 0x40), 2);
  StrataDevmode target = Default(kMonoModel);
  size = 1868;
  EXPECT_EQ(StrataConvertDevmodeStep(&in.pub, &target.pub, &size, CDM_CONVERT), 1);
  EXPECT_EQ(target.modelName.at(10), in.modelName.at(10));
  size = 100;
  EXPECT_EQ(StrataConvertDevmodeStep(&in.pub, &target.pub, &size, CDM_CONVERT), 0);
}

TEST_F(StrataDevmodeTest, BlackFinishAndIcm) {
  StrataDevmode dm = Default();
  dm.colorFlags.set(0x101);
  dm.colorProcess.set(3);
  EXPECT_EQ(StrataResolveBlackFinish(&dm), 1);
  EXPECT_EQ(dm.blackFinishMode.get(), 0);  // bits 0, 2, 3 became bit 1
  EXPECT_EQ(dm.blackGeneration.get(), 1);
  EXPECT_EQ(dm.colorFlags.get(), 0x101);   // not written back
  dm.colorFlags.set(0x14);
  StrataResolveBlackFinish(&dm);
  EXPECT_EQ(dm.blackFinishMode.get(), 3);
  EXPECT_EQ(dm.blackGeneration.get(), 2);
  ApplyStrataIcmSettings(&dm, nullptr);  // no record: nothing changes
  EXPECT_EQ(dm.pub.dmICMMethod.get(), 0u);
}

}  // namespace
