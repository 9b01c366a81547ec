/*
 * Checks the paper forms and device capabilities that a printer answers from text files in its
 * folder. The fixture opens the printer before either file exists; the tests then write forms.ini
 * or devcaps.ini and expect the next call to use it. EnumFormsW is asked first for a size and then
 * for records, while DeviceCapabilitiesW gives a count when it has no output buffer and fills a
 * plain array otherwise.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/printer_interface.h"
#include "platform/spooler/spooler.h"

namespace {

class SpoolerFormsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_spooler_forms_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    folder_ = root_ + "/printers/Forms Printer";
    // Makes the folder but no forms file, which is the state the empty-list test relies on.
    ASSERT_TRUE(ze::files::MakeFolders(folder_ + "/forms"));
    std::ofstream(folder_ + "/printer.ini") << "[Printer]\nPortName=FILE:\n[Driver]\nName=Some Driver\n";
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(u"Forms Printer"), &printer_, nullptr));
  }
  void TearDown() override {
    ClosePrinter(printer_);
    ze::files::SetMachineRoot(nullptr);
    std::string cmd = "rm -rf '" + root_ + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_, folder_;
  HANDLE printer_ = nullptr;
};

}  // namespace

TEST_F(SpoolerFormsTest, FormsInFileOrderMalformedLinesLeftOut) {
  // Of the five lines, "12x" has no second number and Zero has no width, so three forms remain.
  // The blanks around "=" and "," in the A4 line must not spoil it.
  std::ofstream(folder_ + "/forms/forms.ini")
      << "[Forms]\nLetter=215900,279400\nBroken=12x\nA4 = 210000 , 297000\nZero=0,100\nMy Label=50000,30000\n";
  // The count starts at 7 so that the zero expected below must have been written by the failing
  // call.
  DWORD needed = 0, returned = 7;
  EXPECT_FALSE(EnumFormsW(printer_, 1, nullptr, 0, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(returned, 0u);
  // More than three bare records, because the names are stored in the same buffer.
  ASSERT_GT(needed, 3 * sizeof(FORM_INFO_1W));
  std::vector<BYTE> buffer(needed);
  // One byte short must fail, which makes the reported size the exact minimum. The call writes
  // needed again, and the next one uses that value.
  EXPECT_FALSE(EnumFormsW(printer_, 1, buffer.data(), needed - 1, &needed, &returned));
  ASSERT_TRUE(EnumFormsW(printer_, 1, buffer.data(), needed, &needed, &returned));
  ASSERT_EQ(returned, 3u);
  const auto* f = reinterpret_cast<const FORM_INFO_1W*>(buffer.data());
  EXPECT_EQ(std::u16string(f[0].pName), u"Letter");
  EXPECT_EQ(std::u16string(f[1].pName), u"A4");
  // Forms are measured in thousandths of a millimetre: 210000 is 210 mm.
  EXPECT_EQ(f[1].Size.cx, 210000);
  // The file gives only a width and a height, so the imageable area reaches to the full height.
  EXPECT_EQ(f[1].ImageableArea.bottom, 297000);
  EXPECT_EQ(std::u16string(f[2].pName), u"My Label");
  // Names lie inside the caller's buffer.
  for (DWORD i = 0; i < returned; ++i) {
    // The names have to start behind the three records; a lower address would overlap them.
    EXPECT_GE(reinterpret_cast<const BYTE*>(f[i].pName), buffer.data() + 3 * sizeof(FORM_INFO_1W));
    EXPECT_LT(reinterpret_cast<const BYTE*>(f[i].pName), buffer.data() + needed);
  }
  EXPECT_FALSE(EnumFormsW(printer_, 2, buffer.data(), needed, &needed, &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
  // A value that OpenPrinterW did not return is refused.
  EXPECT_FALSE(EnumFormsW(reinterpret_cast<HANDLE>(0x4321), 1, buffer.data(), needed, &needed, &returned));
}

TEST_F(SpoolerFormsTest, NoFormsFileIsAnEmptyList) {
  // Both start at 1 so that the zeros below show they were written. An empty list needs no room
  // and counts as success.
  DWORD needed = 1, returned = 1;
  BYTE b[4];
  EXPECT_TRUE(EnumFormsW(printer_, 1, b, sizeof b, &needed, &returned));
  EXPECT_EQ(needed, 0u);
  EXPECT_EQ(returned, 0u);
}

TEST_F(SpoolerFormsTest, CoreDriverAnswersFromItsFile) {
  LPCWSTR device = u"Forms Printer";
  EXPECT_EQ(DeviceCapabilitiesW(device, nullptr, DC_PAPERS, nullptr, nullptr), -1);  // no answers file
  std::ofstream(folder_ + "/devcaps.ini")
      << "[Papers]\n1=Letter,2159,2794\n9=A4,2100,2970\n260=Bad size,12\n[Bins]\n7=Automatically Select\n"
         "15=Tray 1\n[Values]\n7=1\n18=999\n";
  // The entry 260 lacks a height and is left out, so the count is 2. Callers size their arrays by
  // this count, so it has to match what the later calls fill in.
  EXPECT_EQ(DeviceCapabilitiesW(device, nullptr, DC_PAPERS, nullptr, nullptr), 2);
  WORD numbers[2] = {};
  DeviceCapabilitiesW(device, nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(numbers), nullptr);
  EXPECT_EQ(numbers[1], 9);
  // Each name has a slot of 64 units, so the second starts at index 64. The 0xFFFF filling shows
  // up any unit that was not written.
  std::vector<WCHAR> names(64 * 2, 0xFFFF);
  DeviceCapabilitiesW(device, nullptr, DC_PAPERNAMES, names.data(), nullptr);
  EXPECT_EQ(std::u16string(&names[64]), u"A4");
  // The last unit of the slot is zero, so the space behind a short name is cleared as well.
  EXPECT_EQ(names[64 + 63], 0);
  // Paper sizes are in tenths of a millimetre, unlike the forms above: 2159 is 215.9 mm.
  POINT sizes[2] = {};
  DeviceCapabilitiesW(device, nullptr, DC_PAPERSIZE, reinterpret_cast<LPWSTR>(sizes), nullptr);
  EXPECT_EQ(sizes[0].x, 2159);
  EXPECT_EQ(sizes[1].y, 2970);
  WORD bins[2] = {};
  EXPECT_EQ(DeviceCapabilitiesW(device, nullptr, DC_BINS, reinterpret_cast<LPWSTR>(bins), nullptr), 2);
  EXPECT_EQ(bins[1], 15);
  // Bin names have slots of 24 units, not 64, so "Tray 1" starts at index 24.
  std::vector<WCHAR> binNames(24 * 2, 0);
  DeviceCapabilitiesW(device, nullptr, DC_BINNAMES, binNames.data(), nullptr);
  EXPECT_EQ(std::u16string(&binNames[24]), u"Tray 1");
  // The keys under [Values] are the capability numbers: DC_DUPLEX is 7 and DC_COPIES is 18.
  EXPECT_EQ(DeviceCapabilitiesW(device, nullptr, DC_DUPLEX, nullptr, nullptr), 1);
  EXPECT_EQ(DeviceCapabilitiesW(device, nullptr, DC_COPIES, nullptr, nullptr), 999);
  // With no line for it in the file, a capability gives -1, the same answer as for an unknown
  // printer below.
  EXPECT_EQ(DeviceCapabilitiesW(device, nullptr, DC_STAPLE, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesW(u"No Such Printer", nullptr, DC_DUPLEX, nullptr, nullptr), -1);
}
