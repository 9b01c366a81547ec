// Watermark records of the plug-in INI, the printer fonts of the watermark
// font file, and the copy into the DEVMODE part.

#include "psplugin/ui/ps_watermark_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "platform/strings/wide.h"

namespace {


PsWatermarkRecord Sample(const std::u16string& text) {
  PsWatermarkRecord r;
  SetDefaultPsWatermark(r, 0, text, u"HeiseiMin-W3-90ms-RKSJ-H");
  return r;
}

TEST(PsWatermarkValue, DefaultsAndEscapesRoundTrip) {
  EXPECT_EQ(FormatPsWatermarkValue(Sample(u"Sample")),
            u"72,0,45,0,0,12632256,Sample,HeiseiMin-W3-90ms-RKSJ-H,0,0,0,3,0,0,0,0");
  PsWatermarkRecord r = Sample(u"a,b;c\\d");
  r.angle = -180, r.adjustX = -1000, r.adjustY = 1000, r.color = 0xFFFFFF, r.weight = 700, r.italic = 1;
  r.charSet = 128, r.position = 6, r.frameStyle = 3, r.background = 1, r.firstPageOnly = 1, r.fontStyleCode = 5;
  const std::u16string value = FormatPsWatermarkValue(r);
  // Comma and semicolon both separate fields, so each gets a backslash in front, and a backslash
  // is doubled: the file holds a\,b\;c\\d. Unescaped, the comma would end the text after the a.
  EXPECT_NE(value.find(u",a\\,b\\;c\\\\d,"), std::u16string::npos);
  PsWatermarkRecord back{};
  ParsePsWatermarkValue(value, back);
  EXPECT_EQ(FormatPsWatermarkValue(back), value);
  EXPECT_EQ(std::u16string(back.text), u"a,b;c\\d");
  EXPECT_EQ(back.angle, -180);
  EXPECT_EQ(back.charSet, 128);
}

TEST(PsWatermarkValue, HandWrittenValuesReadWithinTheirEnd) {
  PsWatermarkRecord r{};
  // The first number is hexadecimal, 0x48 = 72. In 3-0 the minus sign counts although it stands
  // between the digits, and both digits are kept, so the result is -30.
  ParsePsWatermarkValue(u"0x48,0,-30,3-0;5,255,T;Font,400", r);
  EXPECT_EQ(r.size, 72u);
  EXPECT_EQ(r.fontNumber, 0u);
  EXPECT_EQ(r.angle, -30);
  EXPECT_EQ(r.adjustX, -30);
  EXPECT_EQ(r.adjustY, 5);  // ';' separates like ','
  EXPECT_EQ(r.color, 255u);
  EXPECT_EQ(std::u16string(r.text), u"T");
  EXPECT_EQ(std::u16string(r.fontName), u"Font");
  EXPECT_EQ(r.weight, 400u);
  EXPECT_EQ(r.position, 0);  // missing fields read as 0

  // A lone backslash at the very end, and texts longer than their fields;
  // the value's characters are all the parser sees.
  for (const std::u16string& value : {std::u16string(u"1,2,3,4,5,6,abc\\"), std::u16string(u"1,2,3,4,5,6,\\")}) {
    std::u16string exact(value);  // no terminator beyond the view
    PsWatermarkRecord t{};
    ParsePsWatermarkValue(std::u16string_view(exact.data(), exact.size()), t);
    // The length tells the two inputs apart: six numbers with their commas take 12 characters, so
    // the first value has 16 and the second 13. A backslash with nothing after it adds no
    // character to the text.
    EXPECT_EQ(std::u16string(t.text), value.size() > 13 ? u"abc" : u"");
  }
  PsWatermarkRecord l{};
  // Overlong texts are cut to 128 and 32 characters, but the parser still has to consume the rest
  // up to the next separator; otherwise the surplus would be taken for the following fields and
  // the weight would not read 700.
  ParsePsWatermarkValue(u"1,2,3,4,5,6," + std::u16string(300, u'x') + u"," + std::u16string(50, u'F') + u",700", l);
  EXPECT_EQ(std::u16string(l.text), std::u16string(128, u'x'));
  EXPECT_EQ(std::u16string(l.fontName), std::u16string(32, u'F'));
  EXPECT_EQ(l.weight, 700u);
  PsWatermarkRecord b{};
  ParsePsWatermarkValue(u"1,2,3,4,5,6,T,F,1,2,3,260,4", b);
  EXPECT_EQ(b.position, 4);  // the low byte
}

TEST(PsWatermarkColor, TwoDecimalsInTheCLocale) {
  // Each byte is divided by 255 and rounded: 0xC0 is 192, and 192 / 255 = 0.753 gives 0.75.
  EXPECT_EQ(PsWatermarkColorText(0xC0C0C0), "0.75 0.75 0.75");
  EXPECT_EQ(PsWatermarkColorText(0xFFFFFF), "1.00 1.00 1.00");
  EXPECT_EQ(PsWatermarkColorText(0x000000), "0.00 0.00 0.00");
  // Against printf in the "C" locale for every component value.
  for (unsigned n = 0; n < 256; ++n) {
    char expected[32];
    std::snprintf(expected, sizeof expected, "%1.2f 0.00 0.00", n / 255.0);
    EXPECT_EQ(PsWatermarkColorText(n), expected) << n;
  }
}

class PsWatermarkIni : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_pswm_XXXXXX";
    root_ = mkdtemp(tmpl);
    // The root is set before the conversions, so that the drive paths resolve to files inside this
    // test's own directory.
    ze::files::SetMachineRoot(root_.c_str());
    ASSERT_TRUE(ze::files::ToNativePath(ini_, native_));
    ASSERT_TRUE(ze::files::ToNativePath(fonts_, fonts_native_));
    std::filesystem::create_directories(std::filesystem::path(native_).parent_path());
  }
  void TearDown() override {
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  static void Put(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  std::string Text() {
    std::ifstream in(native_, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_, native_, fonts_native_;
  const std::u16string ini_ = u"C:\\drivers\\3\\ZEPSPI.INI";
  const std::u16string fonts_ = u"C:\\drivers\\3\\ZEWMFONT.INI";
};

TEST_F(PsWatermarkIni, DeletingTheSecondOfThreeRenumbersTheKeys) {
  std::vector<PsWatermarkRecord> list = {Sample(u"one"), Sample(u"two"), Sample(u"three")};
  ASSERT_TRUE(SavePsWatermarkRecords(ini_, list));
  list.erase(list.begin() + 1);
  // This save has two records for a file that holds three. Keys follow the list position, so
  // "three" moves to WTMK002, and the old WTMK003 has to go or the next load would return that
  // record twice.
  ASSERT_TRUE(SavePsWatermarkRecords(ini_, list));
  const std::string text = Text();
  EXPECT_NE(text.find("WTMK001=72,0,45,0,0,12632256,one,"), std::string::npos);
  EXPECT_NE(text.find("WTMK002=72,0,45,0,0,12632256,three,"), std::string::npos);
  EXPECT_EQ(text.find("WTMK003"), std::string::npos);
  std::vector<PsWatermarkRecord> back;
  ASSERT_TRUE(LoadPsWatermarkRecords(ini_, back));
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(std::u16string(back[1].text), u"three");
}

TEST_F(PsWatermarkIni, TheWalkStopsAtTheFirstOtherKeyAndAtSixteen) {
  // Version comes before the first record key, so the walk ends at once. The load still succeeds,
  // with an empty list.
  Put(native_, "[Watermark]\r\nVersion=2\r\nWTMK001=72,0,45,0,0,0,A,F,0,0,0,3,0,0,0,0\r\n");
  std::vector<PsWatermarkRecord> list;
  ASSERT_TRUE(LoadPsWatermarkRecords(ini_, list));
  EXPECT_TRUE(list.empty());

  std::string text = "[Watermark]\r\n";
  // From the tenth on these keys have four digits, as in WTMK0010, and are still accepted. Twenty
  // are offered and sixteen come back.
  for (int i = 1; i <= 20; ++i) text += "WTMK00" + std::to_string(i) + "=10,0,0,0,0,0,T" + std::to_string(i) + ",F\r\n";
  text += "Other=1\r\nWTMK0099=1\r\n";
  Put(native_, text);
  ASSERT_TRUE(LoadPsWatermarkRecords(ini_, list));
  ASSERT_EQ(list.size(), 16u);
  EXPECT_EQ(std::u16string(list[15].text), u"T16");
}

TEST_F(PsWatermarkIni, FontFileGivesDefaultsNamesAndPrinterFonts) {
  Put(fonts_native_,
      "[PrinterFont]\r\nDefaultNo=5\r\n"
      "1=Times-Roman,Times-Italic,Times-Bold,Times-BoldItalic,Times New Roman\r\n"
      "2=Helvetica,Helvetica-Oblique,Helvetica-Bold,Helvetica-BoldOblique,Arial\r\n"
      "3=C,C-I,C-B,C-BI,Courier\r\n4=D,D-I,D-B,D-BI,Dee\r\n" +
          ze::Utf16ToUtf8(u"5=Mincho,MS Mincho,HeiseiMin-W3-90ms-RKSJ-H,\u65E5\u672C\u8A9E,\r\n"));
  // DefaultNo counts from 1 and font numbers from 0, so 5 becomes 4. For 0x0409 the default is 0
  // and the fifth entry is left out of the names.
  EXPECT_EQ(DefaultPsWatermarkFontNumber(fonts_, 0x0411), 4u);
  EXPECT_EQ(DefaultPsWatermarkFontNumber(fonts_, 0x0409), 0u);
  EXPECT_EQ(DefaultPsWatermarkFontNumber(u"C:\\none.ini", 0x0411), 0u);
  EXPECT_EQ(PsWatermarkFontNames(fonts_, 0x0409).size(), 4u);
  EXPECT_EQ(PsWatermarkFontNames(fonts_, 0x0411).size(), 5u);

  struct Case {
    DWORD font, weight;
    BYTE italic;
    const char16_t* name;
    WORD code;
  };
  // Rows 1 to 4 of the file list regular, italic, bold and bold italic fonts, so the style picks
  // the name: font 2 is row 3, and bold italic picks C-BI. Italic gives code 5 there. Row 5 yields
  // the same printer font for both styles tried, and the code tells them apart: 1 for italic, 3
  // for bold italic.
  const Case cases[] = {
      {0, 400, 0, u"Times-Roman", 0},
      {0, 0, 1, u"Times-Italic", 5},
      {0, 700, 0, u"Times-Bold", 0},
      {2, 700, 1, u"C-BI", 5},
      {4, 700, 1, u"HeiseiMin-W3-90ms-RKSJ-H", 3},
      {4, 400, 1, u"HeiseiMin-W3-90ms-RKSJ-H", 1},
      {9, 700, 1, u"", 5},  // no such entry: empty, the Latin rule
  };
  for (const Case& c : cases) {
    // Sample already puts a font name in the record, so the empty name expected for font 9 means
    // that resolving clears the old one when no entry is found.
    PsWatermarkRecord r = Sample(u"x");
    r.fontNumber = c.font, r.weight = c.weight, r.italic = c.italic;
    ResolvePsWatermarkFont(fonts_, r);
    EXPECT_EQ(std::u16string(r.fontName), c.name);
    EXPECT_EQ(r.fontStyleCode, c.code);
  }
}

TEST(PsWatermarkDevmode, TheChosenRecordAtItsOffsets) {
  PsOemDevmode dm{};
  PsWatermarkRecord r = Sample(u"Draft");
  r.adjustX = -12, r.weight = 700, r.italic = 1, r.position = 6, r.frameStyle = 2, r.background = 1;
  r.firstPageOnly = 1, r.fontStyleCode = 5, r.color = 0x0000FF;
  StorePsWatermarkInDevmode(dm, r, 3);
  // Reading raw bytes pins the layout: checks through the members would still pass if a field
  // moved.
  const auto* b = reinterpret_cast<const BYTE*>(&dm);
  EXPECT_EQ(dm.watermarkIndex.get(), 3u);
  EXPECT_EQ(dm.wmField1.get(), 72u);
  EXPECT_EQ(dm.wmField3.get(), 45);
  EXPECT_EQ(dm.wmField4.get(), -12);
  // The low byte of -12 is 256 - 12 = 244 = 0xF4, and it is stored first.
  EXPECT_EQ(b[620], 0xF4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b + 976), 16), std::string("1.00 0.00 0.00\0\0", 16));
  EXPECT_EQ(b[964], 1);
  EXPECT_EQ(b[966], 6);
  EXPECT_EQ(b[968], 2);
  EXPECT_EQ(b[970], 1);
  EXPECT_EQ(b[972], 1);
  EXPECT_EQ(b[974], 5);
  EXPECT_EQ(b[960], 0xBC);  // 700 little-endian
  EXPECT_EQ(b[2570], 'D');
  EXPECT_EQ(b[2571], 0);
  EXPECT_EQ(b[894], 'H');
}

}  // namespace
