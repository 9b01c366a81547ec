/*
 * Checks the default devmode built from a model's data: against an independent reader, against
 * known values of two sample models, and after edits that ask for something the model cannot do.
 * The builder copies the model's defaults, replaces the values that cannot stand, cuts names to
 * their fields and protects the code-print password. The version stamp is a separate step, which
 * the fixture's last argument can switch off. Edits to the driver's files have to come before the
 * build, because that is when the defaults are taken from them.
 */
#include <string>
#include <vector>

#include "driver/core/devmode_secrets.h"
#include "driver/core/lookups.h"
#include "driver/core/tests/devmode_fixture.h"
#include "driver/core/tests/printer_fixture.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class DevmodeBuilderTest : public ze::testing::DevmodeTest {};

}  // namespace

TEST_F(DevmodeBuilderTest, AnIndependentReaderAgreesWithTheDefaultOfEachModel) {
  for (LPCWSTR model : {kColourModel, kMonoModel}) {
    const std::string name = ze::Utf16ToUtf8(model);
    // Built without the stamp, so what the reader and the script look at is the builder's own
    // output.
    auto d = Default(model, u"Office Colour", false);
    ExpectReaderAgrees(*d, name);
    size_t checks = 0;
    for (const std::string& l : ze::testing::RunScript(
             "devmode_oracle.py", "defaults '" + Write(*d) + "' '" + cache_ + "' '" + driver_ + "' '" + name + "'")) {
      if (l.rfind("check ", 0) == 0)
        ++checks;
      else
        ADD_FAILURE() << name << ": " << l;
    }
    // Lines other than checks have already failed in the loop. The minimum catches a script that
    // ends early without complaint.
    EXPECT_GT(checks, 50u) << name;
  }
}

TEST_F(DevmodeBuilderTest, TheTwoSampleModelsBuildTheirOwnDefaults) {
  auto colour = Default(kColourModel), mono = Default(kMonoModel);
  // Colour A3 model: resident fonts, duplex unit, finisher and hard disk.
  EXPECT_EQ(Field(*colour, "dmColor"), "2");
  EXPECT_EQ(Field(*colour, "colorOutput"), "1");
  EXPECT_EQ(Field(*colour, "renderMode"), "0");
  EXPECT_EQ(Field(*colour, "dmCopies"), "2");  // from the CustomFile, read first
  EXPECT_EQ(Field(*colour, "installedOptions"), "11");
  EXPECT_EQ(colour->pub.dmFields.get() & DM_DUPLEX, DM_DUPLEX);
  EXPECT_EQ(Field(*colour, "dmDuplex"), "2");
  // A negative dmPrintQuality names a quality class, -3 being DMRES_MEDIUM. The monochrome model's
  // 600 below is a resolution in dots per inch.
  EXPECT_EQ(Field(*colour, "dmPrintQuality"), "-3");
  EXPECT_EQ(Field(*colour, "outputBin"), "17");
  EXPECT_EQ(Field(*colour, "dmTTOption"), "2");
  // Monochrome model with the short menus: no duplex, raster rendering.
  EXPECT_EQ(Field(*mono, "dmColor"), "1");
  EXPECT_EQ(Field(*mono, "colorOutput"), "0");
  EXPECT_EQ(Field(*mono, "renderMode"), "1");
  EXPECT_EQ(Field(*mono, "fontMode"), "1");
  EXPECT_EQ(mono->pub.dmFields.get() & DM_DUPLEX, 0u);
  // With DM_DUPLEX clear, dmDuplex is not in use and stays 0, which is not even the value for
  // simplex, 1.
  EXPECT_EQ(Field(*mono, "dmDuplex"), "0");
  EXPECT_EQ(Field(*mono, "dmPrintQuality"), "600");
  EXPECT_EQ(Field(*mono, "envCheck"), "1 100 64 0 0 0 0");
  // Stamped as a printer's: the four versions of the data files.
  EXPECT_EQ(Field(*colour, "stamp"), "3 5 12 2 0 0");
  EXPECT_EQ(Field(*mono, "stamp"), "3 5 4 1 0 0");
}

TEST_F(DevmodeBuilderTest, NamesAreCutTo31Characters) {
  const std::u16string forty = u"A printer name of exactly forty chars ok";
  ASSERT_EQ(forty.size(), 40u);
  auto d = Default(kColourModel, forty.c_str());
  // The field has 32 characters, the last of which is the terminator, so 31 of the 40 remain.
  EXPECT_EQ(Field(*d, "dmDeviceName"), "\"" + ze::Utf16ToUtf8(forty.substr(0, 31)) + "\"");
  DriverDevmode other;
  const std::u16string model = std::u16string(kColourModel) + u" with a longer name";
  ASSERT_GT(model.size(), 31u);
  // The builder is called directly here so that the capabilities come from the real model while
  // the overlong name is merely stored.
  BuildDefaultDevmode(&other, GetModelCaps(kColourModel), u"x", model.c_str());
  EXPECT_EQ(Field(other, "modelName"), "\"" + ze::Utf16ToUtf8(model.substr(0, 31)) + "\"");
  EXPECT_EQ(other.modelName.at(31), 0);
}

TEST_F(DevmodeBuilderTest, DefaultsThatTheModelCannotHonourAreReplaced) {
  struct Case {
    const char* name;
    LPCWSTR model;
    const char* file;
    std::vector<std::pair<std::string, std::string>> keys;  // "SECTION/KEY" -> value
    std::vector<std::pair<const char*, const char*>> want;
  };
  // A booklet needs a duplex unit that the model supports and that is installed, else layoutMode
  // falls back to 0. Which tab means monochrome depends on the model: tab 4 with resident fonts
  // and tab 3 with the short menus both set dmColor to 1 and the tab to 0. Copies of 1000 become 1
  // in dmCopies, while defaultCopies keeps the 1000.
  const Case cases[] = {
      {"booklet on a model with the duplex unit", kColourModel, "ZEBJC885.DEF",
       {{"LAYOUTTYPE/UDdwFinishingMode", "1"}}, {{"layoutMode", "1"}}},
      {"booklet on a model without duplex", kMonoModel, "ZEBJM310.DEF", {{"LAYOUTTYPE/UDdwFinishingMode", "1"}},
       {{"layoutMode", "0"}, {"bandAreaBooklet", "0"}}},
      {"booklet without the duplex unit installed", kColourModel, "ZEBJC885.DEF",
       {{"LAYOUTTYPE/UDdwFinishingMode", "1"}, {"OPTION/UDDuplex", "0"}}, {{"layoutMode", "0"}}},
      {"resident fonts, colour tab 4: monochrome", kColourModel, "ZEBJC885.DEF",
       {{"COLORMODE/UDColorTabPosition", "4"}, {"APCOLOR/UDfColor", "1"}},
       {{"dmColor", "1"}, {"colorOutput", "0"}, {"colorTab", "0"}, {"colorMode", "1"}, {"colorFlag", "1"}}},
      {"resident fonts, colour tab 2", kColourModel, "ZEBJC885.DEF",
       {{"COLORMODE/UDColorTabPosition", "2"}, {"APCOLOR/UDfColor", "1"}},
       {{"dmColor", "2"}, {"colorOutput", "1"}, {"colorTab", "2"}}},
      {"short menus, colour tab 1", kMonoModel, "ZEBJM310.DEF",
       {{"COLORMODE/UDColorTabPosition", "1"}, {"APCOLOR/UDfColor", "1"}},
       {{"dmColor", "2"}, {"colorTab", "1"}, {"colorOutput", "0"}}},
      {"short menus, colour tab 3", kMonoModel, "ZEBJM310.DEF",
       {{"COLORMODE/UDColorTabPosition", "3"}, {"APCOLOR/UDfColor", "1"}}, {{"dmColor", "1"}, {"colorTab", "0"}}},
      {"a scale of 0 would be divided by", kColourModel, "ZEBJC885.DEF",
       {{"ETC/UDdmScale", "0"}, {"DETAILSETTING/UDfDriverExpand", "0"}}, {{"dmScale", "100"}, {"driverScale", "100"}}},
      {"a scale of 0 with driver-side scaling", kColourModel, "ZEBJC885.DEF", {{"ETC/UDdmScale", "0"}},
       {{"dmScale", "100"}, {"driverScale", "100"}}},
      {"copies 1000 and an orientation of 3", kColourModel, "ZEBJC885.CUS",
       {{"COPIES/UDCopies", "1000"}, {"ORIENTAION/UDOrientation", "3"}},
       {{"dmCopies", "1"}, {"dmOrientation", "1"}, {"defaultCopies", "1000"}}},
      {"toner values and black colours out of range", kColourModel, "ZEBJC885.DEF",
       {{"ETC/UDTonerSaveValueColor", "101"}, {"ETC/UDK_RGB_LimitColor", "0x1000000"}},
       {{"tonerSaveColor", "30"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The edits of one row would carry over into the next, so each row gets a new root with fresh
    // copies of the sample files. The framework's own TearDown then clears away the last one.
    TearDown();
    SetUp();
    for (const auto& [key, value] : c.keys) {
      const size_t slash = key.find('/');
      // The edit goes in before Default, which loads the model and builds from what the file says
      // by then.
      SetKey(c.file, key.substr(0, slash), key.substr(slash + 1), value);
    }
    auto d = Default(c.model);
    for (const auto& [field, value] : c.want) EXPECT_EQ(Field(*d, field), value) << field;
  }
}

TEST_F(DevmodeBuilderTest, ACustomSizeOutsideTheLimitsTakesTheDefaultPaper) {
  auto d = Default(kColourModel);
  const SizeLimits* l = GetCustomSizeLimits(GetModelCaps(kColourModel));
  ASSERT_NE(l, nullptr);
  ASSERT_GT(l->minWidthMm.get(), 0) << "0 lies outside the limits";
  const ModelDefaults* defaults = GetModelDefaults(kColourModel);
  // An impossible custom size is replaced by the default paper's, and the fit-to-paper size along
  // with it.
  EXPECT_EQ(d->customWidth.get(), defaults->defaultPaperWidth.get());
  EXPECT_EQ(d->customLength.get(), defaults->defaultPaperHeight.get());
  EXPECT_EQ(d->fitPaperWidth.get(), defaults->defaultPaperWidth.get());
  EXPECT_EQ(d->fitPaperLength.get(), defaults->defaultPaperHeight.get());
  // Rules out that the comparisons above hold merely because both sides are 0.
  EXPECT_GT(d->customWidth.get(), 0);
}

TEST_F(DevmodeBuilderTest, TheStampIsLeftZeroAndTheCodePrintPasswordIsNeverInTheClear) {
  // The inner quotation marks belong to the INI syntax, and the password read back below comes
  // without them.
  SetKey("ZEBJC885.DEF", "VALCODE", "UDValCode_Pass", "\"Zebra42\"");
  auto d = Default(kColourModel, u"Office Colour", false);
  EXPECT_EQ(Field(*d, "stamp"), "0 0 0 0 0 0");
  // The field is taken as 32 raw bytes so that it can be searched for the password in 8-bit as
  // well as in UTF-16 form.
  const std::string field(reinterpret_cast<const char*>(d->codePrintPasswordText), 32);
  EXPECT_EQ(field.find("Zebra"), std::string::npos);
  // The length is given because the text contains zero bytes, at which a plain string constructor
  // would stop.
  EXPECT_EQ(field.find(std::string("Z\0e\0b", 5)), std::string::npos);
  WCHAR plain[32];
  ASSERT_TRUE(ReadCodePrintPassword(*d, plain, 32));
  EXPECT_EQ(std::u16string(plain), u"Zebra42");
  EXPECT_EQ(Field(*d, "codePrintPasswordText"), "set");
  // Another user's key does not open it.
  setenv("XDG_DATA_HOME", (root_ + "/other").c_str(), 1);
  // The key lies in the user's data folder, which has just been changed. The failed read also
  // empties the buffer, so the password from the earlier read is gone from it.
  EXPECT_FALSE(ReadCodePrintPassword(*d, plain, 32));
  EXPECT_EQ(plain[0], 0);
  // Without a default password the field stays empty.
  setenv("XDG_DATA_HOME", (root_ + "/home").c_str(), 1);
  SetKey("ZEBJC885.DEF", "VALCODE", "UDValCode_Pass", "\"\"");
  TearDown();
  SetUp();
  EXPECT_EQ(Field(*Default(kColourModel), "codePrintPasswordText"), "empty");
}

namespace {
// The builder tested here works from an open printer handle, which the printer fixture provides.
class DevmodePrinterTest : public ze::testing::PrinterTest {};
}  // namespace

TEST_F(DevmodePrinterTest, TheBuilderForAPrinterTakesItsDriverNameAsTheModel) {
  DriverDevmode d;
  // No model is passed: the builder asks the handle for the driver's name and uses that, while
  // "Office Colour" is the printer's own name.
  ASSERT_TRUE(BuildDefaultDevmodeForPrinter(&d, u"Office Colour", printer_));
  WCHAR model[32];
  ModelNameOf(d, model);
  EXPECT_EQ(std::u16string(model), kColourModel);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(d.stamp.words[i].get(), 0) << "the caller stamps it";
  // Without a handle there is no driver name to find a model by, so the build fails.
  EXPECT_FALSE(BuildDefaultDevmodeForPrinter(&d, u"x", nullptr));
}

