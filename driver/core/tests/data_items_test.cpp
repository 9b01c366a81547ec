/*
 * Checks two readers of driver data: numbered items of the driver's data file, looked up for a
 * model and then in [General], and the font directory loaded from a printer's data module. An item
 * that cannot be had gives an empty text and length 0, a directory that cannot be had a null
 * pointer. The directory's rows are raw bytes, so small helpers fetch the pointers in them by
 * offset.
 */
#include <string>

#include "driver/core/data_items.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/printer_fixture.h"
#include "platform/strings/locale.h"

namespace {

using ze::testing::kColourModel;
using ze::testing::kMonoModel;

class DataItemsTest : public ze::testing::PrinterTest {};

}  // namespace

TEST_F(DataItemsTest, ItemsOfTheDriverDataFile) {
  const std::u16string anyFile = folder_ + u"\\ZEBJ.CAP";
  struct Case {
    int item;
    LPCWSTR section;
    const char16_t* want;
  } cases[] = {
      {kItemStringResDll, kColourModel, u"ZEBJS%s.DLL"},  // the model lacks it: [General]
      {kItemStringResDll, kMonoModel, u"ZEBJSMUL.DLL"},
      {kItemStringResDll, nullptr, u"ZEBJS%s.DLL"},
      {101, kColourModel, u"4"},
      {101, kMonoModel, u"5"},
      {kItemHelpFile, kColourModel, u"ZEBJ%s.HLP"},
      {13, kColourModel, u""},  // no such item
      {52, kColourModel, u""},  // a missing key
  };
  for (const Case& c : cases) {
    WCHAR out[64], path[MAX_PATH];
    // The path buffer goes in and comes out: it starts as some file in the driver folder, here
    // ZEBJ.CAP, and ends as ZEBJ.DAT in the same folder.
    lstrcpynW(path, anyFile.c_str(), MAX_PATH);
    DWORD n = ReadGeneralDataItem(c.item, c.section, out, 64, path, MAX_PATH);
    EXPECT_EQ(std::u16string(out), c.want) << c.item;
    EXPECT_EQ(n, std::char_traits<char16_t>::length(c.want)) << c.item;
    if (c.item != 13) {
      EXPECT_EQ(std::u16string(path), folder_ + u"\\ZEBJ.DAT");
    }
  }
  // A module name that is not a bare name is not handed out.
  SetKey("ZEBJ.DAT", "CORALTYPE C8850 PCL", "DialogResDLL", "..\\lang\\ZEBJR%s.DLL");
  WCHAR out[64], path[MAX_PATH];
  lstrcpynW(path, anyFile.c_str(), MAX_PATH);
  // The key exists, but a refused value looks to the caller just like a missing one.
  EXPECT_EQ(ReadGeneralDataItem(kItemDialogResDll, kColourModel, out, 64, path, MAX_PATH), 0u);
  EXPECT_EQ(out[0], 0);
  EXPECT_GT(GetDriverDataFilePath(kPrinterName, path, MAX_PATH), 0u);
  EXPECT_NE(std::u16string(path).find(u"ZEBJ_F00.DLL"), std::u16string::npos);
  // For an unknown printer the buffer is cleared, so the path from the call before does not linger
  // in it.
  EXPECT_EQ(GetDriverDataFilePath(u"No Printer", path, MAX_PATH), 0u);
  EXPECT_EQ(path[0], 0);
}

TEST_F(DataItemsTest, TheFontDirectoryAsTheUserInterfaceSeesIt) {
  // A printer whose data file is the fixture module, with three fonts.
  ClosePrinter(printer_);
  WritePrivateProfileStringW(u"Driver", u"DataFile", u"ZeDrvFixture.DLL",
                             ze::files::ToWindowsPath(printerFolder_ + "/printer.ini").c_str());
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kPrinterName), &printer_, nullptr));
  LoadModelData(kColourModel, nullptr, FALSE);
  const ModelEntry* entry = FindModelEntry(kColourModel);
  // The first 8 bytes of a row are the address of the face name. They are copied out with memcpy
  // because a byte pointer promises no alignment.
  auto faceOf = [](const BYTE* row) {
    uint64_t p = 0;
    std::memcpy(&p, row, 8);
    return std::u16string(reinterpret_cast<const char16_t*>(p));
  };
  // At offset 24 stands the address of the font's substitution row, or null if it has none.
  auto substOf = [](const BYTE* row) {
    uint64_t p = 0;
    std::memcpy(&p, row + 24, 8);
    return reinterpret_cast<const FontSubstRow*>(p);
  };
  UiFontDirectory* d = LoadUiFontDirectory(kPrinterName, entry);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->count, 2u);  // the code-page 932 font left out on this system
  EXPECT_EQ(faceOf(d->rows), u"Courier");
  // Rows are 72 bytes apart, so the second starts at offset 72.
  EXPECT_EQ(faceOf(d->rows + 72), u"Helvetica");
  // The address points into the model entry's own table, so the entry has to stay loaded as long
  // as the directory is used.
  EXPECT_EQ(substOf(d->rows), &entry->fontSubst[2]);  // "Courier New" -> "Courier"
  EXPECT_EQ(substOf(d->rows + 72), &entry->fontSubst[0]);
  FreeUiFontDirectory(d);
  // 1041 is Japanese, whose ANSI code page is 932. The font left out before now counts, and takes
  // the second row.
  ze::locale::SetSystemDefaultLocale(1041);
  d = LoadUiFontDirectory(kPrinterName, entry);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->count, 3u);
  EXPECT_EQ(faceOf(d->rows + 72), u"Mincho");
  EXPECT_EQ(substOf(d->rows + 72), nullptr);
  FreeUiFontDirectory(d);
  EXPECT_EQ(LoadUiFontDirectory(u"No Printer", entry), nullptr);
}
