/*
 * Checks the default settings that loading a model leaves in its table entry. Each load starts
 * without cache files and is forced, so the values come from the data files as they stand, the
 * registry, the user locale and the built-in block. The tests change those inputs between loads,
 * so each change has to come before the load meant to see it.
 */
#include <filesystem>
#include <string>

#include "driver/core/model_data.h"
#include "driver/core/model_defaults.h"
#include "driver/core/tests/core_fixture.h"
#include "platform/registry/registry.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class DefaultsTest : public ze::testing::CoreTest {
 protected:
  // Returns a reference into the model's table entry, not a copy. The entry is used without a null
  // check, so the model must get one even when it has no data files, as in the last test.
  const ModelDefaults& Load(LPCWSTR model) {
    for (const auto& f : std::filesystem::directory_iterator(cache_))
      if (f.path().extension() == ".cah") std::filesystem::remove(f.path());
    // TRUE forces the parse. The tests edit keys without raising "Ver", and an unforced load of
    // unchanged versions would keep the old values.
    LoadModelData(model, nullptr, TRUE);
    return FindModelEntry(model)->defaults;
  }
};

}  // namespace

TEST_F(DefaultsTest, UdKeysCustomFileFirstAndTheComputedFields) {
  // The capability INI of the driver, as the spooler records it.
  const char16_t files[] = u"ZEBJ.DAT\0ZEBJ.CAP\0";
  // Written before the load, which derives the compression fields from it. The key ends in the
  // model's name, and sizeof includes the literal's own terminator, giving the second null that
  // ends a REG_MULTI_SZ.
  ze::registry::SetValue(HKEY_LOCAL_MACHINE,
                         u"System\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3\\"
                         u"CORALTYPE C8850 PCL",
                         u"Dependent Files", REG_MULTI_SZ, files, sizeof files);
  const ModelDefaults& d = Load(kColourModel);
  WCHAR text[128];
  d.modelName.copy(text, 128);
  EXPECT_EQ(std::u16string(text), kColourModel);
  d.UDszFont.copy(text, 128);
  EXPECT_EQ(std::u16string(text), u"Arial");  // "Ari\x61l" in the file
  struct Case {
    const char* name;
    LONG got, want;
  } cases[] = {
      {"UDCopies: the CustomFile's", d.UDCopies.get(), 2},
      {"UDTonerSave: the CustomFile's", d.UDTonerSave.get(), 1},
      {"UDDuplex: the DefaultFile's", d.UDDuplex.get(), 1},
      {"UDwJobType 3 ends as 0", d.UDwJobType.get(), 0},
      {"UDSpoolEMF 1 ends as 0", d.UDSpoolEMF.get(), 0},
      {"UDColorImageSmooth 257: its low byte", d.UDColorImageSmooth.get(), 1},
      {"UDUseOffset taken as a 16-bit value", d.UDUseOffset.get(), -1},
      {"UDdwRegistColor: a number field", d.UDdwRegistColor.get(), 0xC0C0C0},
      {"UDBandWidth_Nup: hexadecimal", d.UDBandWidth_Nup.get(), 16},
      {"UDK_RGB_LimitColor", d.UDK_RGB_LimitColor.get(), 0x141414},
      {"UDK_RGB_LimitMono: built in", d.UDK_RGB_LimitMono.get(), 0x151515},
      {"UDImageThinOut: built in", d.UDImageThinOut.get(), -3},
      {"UDdwSignature: built in", d.UDdwSignature.get(), -1},
      {"UDsizechk_MPT: built in", d.UDsizechk_MPT.get(), -1},
      {"UDfPosition: 8 bits", d.UDfPosition.get(), 4},
      {"cover source: the source at UDSource_Cover", d.coverSourceId.get(), 259},
      {"default paper Letter: width", d.defaultPaperWidth.get(), 2159},
      {"default paper Letter: height", d.defaultPaperHeight.get(), 2794},
      {"default paper id", d.defaultPaperId.get(), 1},
      {"paper 278: width", d.longPaperWidth.get(), 2970},
      {"paper 278: height", d.longPaperHeight.get(), 12000},
      {"compression supported (0x0102)", d.compressionSupported.get(), 2},
      {"compression level", d.compressionLevel.get(), 1},
      {"Letter country", d.letterCountry.get(), 1},
  };
  // The values were copied into the table when it was built; the name tells which field failed.
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.name;

  // The monochrome model: UDSpoolEMF 0 ends as 1; its DefaultFile's copies.
  const ModelDefaults& m = Load(kMonoModel);
  // These checks come before the reloads below, because m refers to the entry that they parse
  // again.
  EXPECT_EQ(m.UDSpoolEMF.get(), 1);
  EXPECT_EQ(m.UDCopies.get(), 1);
  EXPECT_EQ(m.UDPrintQuality.get(), 600);
  EXPECT_EQ(m.compressionSupported.get(), 0);  // its driver is not in the registry
  // A DefaultFile value stands when the CustomFile lacks the key.
  SetKey("ZEBJM310.DEF", "COPIES", "UDCopies", "5");
  EXPECT_EQ(Load(kMonoModel).UDCopies.get(), 5);
  SetKey("ZEBJM310.CUS", "COPIES", "UDCopies", "2");
  // The DefaultFile still holds 5 here, so reading 2 shows that the CustomFile wins when both have
  // the key.
  EXPECT_EQ(Load(kMonoModel).UDCopies.get(), 2);
}

TEST_F(DefaultsTest, A4OneDotTallerAndAModelWithoutDataFiles) {
  ze::locale::SetUserDefaultLocale(1041);  // the colour model's list starts with A4
  const ModelDefaults& d = Load(kColourModel);
  EXPECT_EQ(d.defaultPaperId.get(), 9);
  EXPECT_EQ(d.defaultPaperWidth.get(), 2100);
  // At 300 dots per inch, 3509 dots are 3509 * 254 / 300 = 2970.95 tenths of a millimetre, rounded
  // to 2971. Without the extra dot the result would be 2970.
  EXPECT_EQ(d.defaultPaperHeight.get(), 2971);  // 3508 + 1 dots
  EXPECT_EQ(d.letterCountry.get(), 0);

  // No data files: the built-in block with the name and the computed rows.
  ze::locale::SetUserDefaultLocale(1033);
  const ModelDefaults& b = Load(u"Model Without Files");
  ModelDefaults want = BuiltInModelDefaults();
  EXPECT_EQ(b.UDCopies.get(), want.UDCopies.get());
  EXPECT_EQ(b.UDwFontSize.get(), 72);
  EXPECT_EQ(b.UDSpoolEMF.get(), 1);  // the built-in 0 is not 1
  EXPECT_EQ(b.UDSLP_Start.get(), 50000);
  WCHAR font[32];
  b.UDszFont.copy(font, 32);
  EXPECT_EQ(std::u16string(font), u"Arial");
  // The locale is back to US English, yet the default is A4 and not Letter, since the list has no
  // other entry to choose.
  EXPECT_EQ(b.defaultPaperId.get(), 9);  // the one-entry list: row 0
  EXPECT_EQ(b.defaultPaperHeight.get(), 2971);
  EXPECT_EQ(b.longPaperWidth.get(), b.defaultPaperWidth.get());  // no paper 278: the default paper's
}
