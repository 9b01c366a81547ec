/*
 * Drives the document and device property sheets through the same calls a property sheet host
 * makes: Open sends the INIT reason, a test changes the state or the DEVMODE, ApplySheetChanges
 * plays the apply step and Close sends DESTROY. The fixture owns the public DEVMODE, the plug-in's
 * part and the parameter block, so a value left there by one sheet is what the next sheet of the
 * same test opens with. HostFn takes the host's side and records what it sees at SET_RESULT.
 * Results are then checked in the DEVMODE, the printer data, the recorded spooler calls and the
 * recorded services.
 */
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "driver/common/controls/control_classes.h"
#include "platform/memory/memory.h"
#include "platform/spooler/jobs.h"
#include "platform/system/services.h"
#include "standins/xpscore/xps_core_helper.h"
#include "xpsplugin/controls/xps_control_classes.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/sheet/xps_sheet.h"
#include "xpsplugin/watermark/xps_watermarks.h"

namespace {

using ze::testing::kA3Model;

// The host's side of one sheet: what it was told at SET_RESULT.
struct Host {
  // Starts at -1, which is neither CPSUI_OK nor CPSUI_CANCEL, so a test can tell that the host was
  // not called.
  LONG_PTR result = -1;
  SHORT paperAtResult = 0;
  // Borrowed from the test. It must point at the DEVMODE the sheet edits, because HostFn reads the
  // paper size through it.
  DEVMODEW* pub = nullptr;
};
// The callback's parameters carry no pointer to the fixture, so the current test's Host is reached
// through this global, set in SetUp and cleared in TearDown.
Host* g_host = nullptr;
// Answers 0 to functions other than SET_RESULT. The paper size has to be copied during the call:
// ApplySheetChanges turns it back into a paper id as soon as the host returns, so a later read
// would miss the form number.
LONG_PTR CALLBACK HostFn(HANDLE, UINT function, LPARAM, LPARAM value) {
  if (function != CPSFUNC_SET_RESULT || !g_host) return 0;
  g_host->result = value;
  g_host->paperAtResult = g_host->pub->dmPaperSize.get();
  return 1;
}

class XpsSheetTest : public ze::testing::XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    printer_ = Register("xc9600");
    OEMDMPARAM p{};
    p.cbSize = sizeof p;
    p.hPrinter = printer_;
    p.pPublicDMOut = &pub_;
    p.pOEMDMOut = &part_;
    p.cbBufSize = sizeof part_;
    // Fills both DEVMODE parts with defaults before a sheet sees them, since the apply step reads
    // its colour and collate settings from them.
    ASSERT_TRUE(BuildDefaultOemDevmode(&p));
    // Filled by position. The process heap is the plug-in heap the sheet state is allocated from,
    // and the flags are 0, so sheets are editable unless a test sets a permission flag.
    param_ = {sizeof param_, nullptr, printer_, nullptr, nullptr, GetProcessHeap(), &pub_, &part_, nullptr, 0, nullptr};
    host_.pub = &pub_;
    g_host = &host_;
  }
  void TearDown() override {
    g_host = nullptr;
    // Opening a document sheet publishes the user papers process-wide. The published handle is
    // cleared before its memory is freed, so the next test can't pick up a dead one.
    if (HGLOBAL t = XpsUserPaperList()) {
      XpsSetUserPaperList(nullptr);
      GlobalFree(t);
    }
    XpsTest::TearDown();
  }
  // The core driver's papers: number=name,width,length.
  void CorePapers(const std::string& lines) {
    // Truncates the file, so each call replaces the whole paper list. Sizes are in tenths of a
    // millimetre: Letter is 2159 by 2794.
    std::ofstream(root_ + "/printer-xc9600/devcaps.ini", std::ios::trunc) << "[Papers]\n" << lines;
  }
  PROPSHEETUI_INFO Info(WORD reason) {
    PROPSHEETUI_INFO i{};
    i.cbSize = sizeof i;
    i.Version = PROPSHEETUI_INFO_VERSION;
    i.Reason = reason;
    i.pfnComPropSheet = HostFn;
    i.lParamInit = reinterpret_cast<LPARAM>(&param_);
    return i;
  }
  // Returns the state that INIT left in UserData. The information block itself is local, so the
  // caller must hand the state to Close, with the same device flag, to have it freed.
  XpsSheetState* Open(bool device, IPrintCoreHelper* core = nullptr) {
    PROPSHEETUI_INFO i = Info(PROPSHEETUI_REASON_INIT);
    const HRESULT hr = device ? OemDevicePropertySheets(&i, 0, core) : OemDocumentPropertySheets(&i, 0, core);
    EXPECT_EQ(hr, S_OK);
    return reinterpret_cast<XpsSheetState*>(i.UserData);
  }
  // Builds a fresh block and puts the state back into UserData, as the DESTROY branch finds the
  // sheet only there.
  void Close(XpsSheetState* s, bool device) {
    PROPSHEETUI_INFO i = Info(PROPSHEETUI_REASON_DESTROY);
    i.UserData = reinterpret_cast<ULONG_PTR>(s);
    EXPECT_EQ(device ? OemDevicePropertySheets(&i, 0, nullptr) : OemDocumentPropertySheets(&i, 0, nullptr), S_OK);
    EXPECT_EQ(i.Result, 1u);
  }
  HANDLE printer_ = nullptr;
  DEVMODEW pub_{};
  OemDevmodePart part_{};
  OEMUIPSPARAM param_{};
  Host host_;
};

TEST_F(XpsSheetTest, FormsPairWithModelPapersAndTheRestBecomeUserPapers) {
  CorePapers("1=Letter,2159,2794\n9=a4,2100,2970\n300=Label,500,300\n301=Card,900,500\n302=Tag,300,200\n");
  DWORD n = 0;
  HGLOBAL list = MakeFormPaperList(printer_, XpsGetModelCaps(kA3Model), &n);
  ASSERT_TRUE(list);
  ASSERT_EQ(n, 5u);
  const auto* e = static_cast<const XpsFormPaperEntry*>(list);
  struct Row {
    WORD form, paper;
    // The model has Letter and A4, so those forms keep the model's paper ids. The three it lacks
    // are numbered on from 356 in list order: 356, 357, 358.
    const char16_t* name;
  } rows[] = {{1, 1, u"Letter"}, {9, 9, u"A4"}, {300, 356, u"Label"}, {301, 357, u"Card"}, {302, 358, u"Tag"}};
  for (size_t i = 0; i < 5; ++i) {
    WCHAR name[64];
    e[i].name.copy(name, 64);
    EXPECT_EQ(e[i].formId.get(), rows[i].form);
    EXPECT_EQ(e[i].paperId.get(), rows[i].paper);
    EXPECT_EQ(std::u16string(name), rows[i].name);  // the model's spelling when matched
  }
  EXPECT_EQ(e[2].width.get(), 500);
  PublishUserPaperTable(e, n);
  HGLOBAL table = XpsUserPaperList();
  ASSERT_TRUE(table);
  // A 4-byte head and 138 bytes for each of the three user papers, 418 in all. A row is a 2-byte
  // id, 128 bytes of name and four 2-byte values from offset 130.
  ASSERT_EQ(GlobalSize(table), 4 + 3 * 138u);
  const BYTE* b = static_cast<const BYTE*>(GlobalLock(table));
  // The head holds the last user paper id, 358, and then the number of rows, 3.
  EXPECT_EQ(ze::LoadLe<uint16_t>(b), 358);
  EXPECT_EQ(ze::LoadLe<uint16_t>(b + 2), 3);
  // Row 2 (Tag): id, name, width 300, height 200, then 0 and 2.
  const BYTE* r = b + 4 + 2 * 138;
  EXPECT_EQ(ze::LoadLe<uint16_t>(r), 358);
  EXPECT_EQ(r[2], 'T');
  EXPECT_EQ(ze::LoadLe<uint16_t>(r + 130), 300);
  EXPECT_EQ(ze::LoadLe<uint16_t>(r + 132), 200);
  EXPECT_EQ(ze::LoadLe<uint16_t>(r + 134), 0);
  EXPECT_EQ(ze::LoadLe<uint16_t>(r + 136), 2);
  // The oracle reads the same bytes from the layout's own table.
  const std::string dump = root_ + "/users.bin";
  WriteBytes(dump, std::vector<BYTE>(b, b + GlobalSize(table)));
  const std::string out = root_ + "/users.txt";
  const std::string command = "python3 '" + ze::testing::SourceDir() +
                              "/xpsplugin/settings/tests/files/xps_settings_oracle.py' users '" + dump + "' > '" + out + "'";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  std::ifstream in(out);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("row2=358,Tag,300,200,0,2\n"), std::string::npos) << text;
  GlobalUnlock(table);
  GlobalFree(list);
  // Without the core driver's lists there is no form list.
  std::filesystem::remove(root_ + "/printer-xc9600/devcaps.ini");
  // The count still holds 5 from the first call, so the check after this one proves that a failed
  // call resets it.
  EXPECT_FALSE(MakeFormPaperList(printer_, XpsGetModelCaps(kA3Model), &n));
  EXPECT_EQ(n, 0u);
}

TEST_F(XpsSheetTest, DocumentSheetWorksInPaperIdsAndHandsFormNumbersBack) {
  CorePapers("1=Letter,2159,2794\n9=A4,2100,2970\n300=Label,500,300\n");
  struct Row {
    SHORT in, during, after;
  } rows[] = {{300, 300, 300}, {9, 9, 9}, {77, 77, 77}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.in);
    // Set anew in each round, because closing a sheet doesn't turn the paper id back: after the
    // first round the field still holds 356.
    pub_.dmPaperSize.set(r.in);
    XpsSheetState* s = Open(false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->formMapCount, 3u);
    EXPECT_EQ(s->canEdit, 1);
    const SHORT inSheet = pub_.dmPaperSize.get();
    if (r.in == 300) EXPECT_EQ(inSheet, 356);  // the user paper's id while the sheet is open
    else EXPECT_EQ(inSheet, r.in);             // a number no form has stays
    s->sheetFlags |= kSheetConfirmed;
    host_.result = -1;
    EXPECT_EQ(ApplySheetChanges(s), 1);
    EXPECT_EQ(host_.result, CPSUI_OK);
    EXPECT_EQ(host_.paperAtResult, r.during);  // the core driver sees form numbers
    // The form number was there for the host's call only; the pages get their paper id back.
    EXPECT_EQ(pub_.dmPaperSize.get(), inSheet);
    EXPECT_TRUE(pub_.dmFields.get() & DM_COLLATE);
    // The saved copy has to be taken after the collate bit is set, or the two would differ here.
    EXPECT_EQ(part_.savedFields.get(), pub_.dmFields.get());
    Close(s, false);
  }
}

// The core driver keeps its own copy of the options: a confirmed sheet
// brings it in line with what the pages left in the public part (here
// landscape, short-edge duplex, collated); a cancelled one leaves it. A
// core that answers none of it still gets the sheet's result.
TEST_F(XpsSheetTest, ConfirmedSheetBringsTheCoresOwnOptionsInLine) {
  // One continuous block in the order public part, core part, plug-in part. The apply step passes
  // the public part's address with dmSize plus dmDriverExtra as the length, so the extra bytes
  // must count both private parts.
  std::vector<BYTE> dm(sizeof(DEVMODEW) + kXpsCorePrivateBytes + sizeof(OemDevmodePart), 0);
  auto* pub = reinterpret_cast<DEVMODEW*>(dm.data());
  pub->dmSize.set(sizeof(DEVMODEW));
  pub->dmDriverExtra.set(static_cast<WORD>(kXpsCorePrivateBytes + sizeof(OemDevmodePart)));
  std::memcpy(dm.data() + sizeof(DEVMODEW), kXpsCoreTag, sizeof kXpsCoreTag);
  auto* part = reinterpret_cast<OemDevmodePart*>(dm.data() + sizeof(DEVMODEW) + kXpsCorePrivateBytes);
  OEMDMPARAM p{};
  p.cbSize = sizeof p;
  p.hPrinter = printer_;
  p.pPublicDMOut = pub;
  p.pOEMDMOut = part;
  p.cbBufSize = sizeof(OemDevmodePart);
  ASSERT_TRUE(BuildDefaultOemDevmode(&p));
  param_.pPublicDM = pub;
  param_.pOEMDM = part;
  host_.pub = pub;
  XpsCoreHelper core;
  core.Bind(pub, static_cast<DWORD>(dm.size()));
  XpsSheetState* s = Open(false, &core);
  ASSERT_TRUE(s);
  // The watermark list is there from the start.
  EXPECT_EQ(s->watermarkList.itemSize, sizeof(WatermarkListEntry));
  pub->dmOrientation.set(2);
  pub->dmDuplex.set(3);
  part->collate.set(1);
  pub->dmICMMethod.set(9);
  const BYTE* own = dm.data() + sizeof(DEVMODEW) + kXpsCoreOptionsAt;
  // Not confirmed yet, so this apply returns 1 but leaves the core's option bytes at zero and the
  // ICM method at 9.
  EXPECT_EQ(ApplySheetChanges(s), 1);
  EXPECT_EQ(std::vector<BYTE>(own, own + 3), std::vector<BYTE>({0, 0, 0}));
  EXPECT_EQ(pub->dmICMMethod.get(), 9u);
  s->sheetFlags |= kSheetConfirmed;
  EXPECT_EQ(ApplySheetChanges(s), 1);
  EXPECT_EQ(host_.result, CPSUI_OK);
  // Landscape is the second orientation, short-edge the third duplex option and collated the
  // second collate option, which gives 2, 3, 2.
  EXPECT_EQ(std::vector<BYTE>(own, own + 3), std::vector<BYTE>({2, 3, 2}));  // each option's position + 1
  EXPECT_EQ(pub->dmICMMethod.get(), 0u);  // the model has no ICM method
  EXPECT_EQ(pub->dmFields.get() & (DM_ICMMETHOD | DM_ICMINTENT), 0u);
  Close(s, false);

  // Overrides just the three IUnknown methods. It lives on the stack, so the reference counts are
  // fixed answers and nothing is ever deleted.
  struct Bare final : IPrintCoreHelper {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override {
      *ppv = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
  } bare;
  s = Open(false, &bare);
  ASSERT_TRUE(s);
  s->sheetFlags |= kSheetConfirmed;
  // Cleared because the first sheet left CPSUI_OK here, which would hide a missing call.
  host_.result = -1;
  EXPECT_EQ(ApplySheetChanges(s), 1);
  EXPECT_EQ(host_.result, CPSUI_OK);
  Close(s, false);
}

TEST_F(XpsSheetTest, PermissionFlagsDecideWhetherTheUserMayEdit) {
  // Each sheet tests its own permission bit: DM_NOPERMISSION locks the document sheet,
  // DPS_NOPERMISSION the device sheet.
  param_.dwFlags = DM_NOPERMISSION;
  XpsSheetState* s = Open(false);
  EXPECT_EQ(s->canEdit, 0);
  Close(s, false);
  s = Open(true);
  EXPECT_EQ(s->canEdit, 1);  // DM_NOPERMISSION is not the device sheet's flag
  Close(s, true);
  param_.dwFlags = DPS_NOPERMISSION;
  s = Open(true);
  EXPECT_EQ(s->canEdit, 0);
  EXPECT_TRUE(s->sheetFlags & kSheetDevice);
  Close(s, true);
  param_.dwFlags = 0;
  s = Open(true);
  EXPECT_EQ(s->canEdit, 1);
  Close(s, true);
}

TEST_F(XpsSheetTest, DeviceSheetWritesOnlyWhenConfirmed) {
  // Reads the value back from the printer data. -1 means it couldn't be read, which keeps a
  // missing value apart from a stored 0.
  auto deviceOption = [&] {
    DWORD type = 0, value = 0, needed = 0;
    return GetPrinterDataW(printer_, const_cast<LPWSTR>(u"DeviceOption"), &type, reinterpret_cast<LPBYTE>(&value),
                           sizeof value, &needed) == ERROR_SUCCESS
               ? static_cast<LONG>(value)
               : -1;
  };
  // Opening refreshes the options from the option modules (none answer here).
  XpsSheetState* s = Open(true);
  ASSERT_TRUE(s);
  const LONG before = deviceOption();
  EXPECT_EQ(before, 0);
  // Empties the record, so that calls made while opening the sheet aren't counted below.
  ze::spooler::TakeSpoolerCalls();
  s->deviceOptions.deviceOption = 0x9;
  EXPECT_EQ(ApplySheetChanges(s), 1);  // cancelled: nothing written
  EXPECT_EQ(deviceOption(), before);
  EXPECT_TRUE(ze::spooler::TakeSpoolerCalls().empty());
  s->sheetFlags |= kSheetConfirmed;
  EXPECT_EQ(ApplySheetChanges(s), 1);
  EXPECT_EQ(deviceOption(), 0x9);
  const auto calls = ze::spooler::TakeSpoolerCalls();
  // One call is expected: the level 7 directory update that follows the option write.
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].level, 7u);
  EXPECT_EQ(calls[0].value, DSPRINT_UPDATE);
  Close(s, true);
  EXPECT_EQ(ApplySheetChanges(nullptr), -1);
}

// Closing the device sheet of a shared printer registers the loader
// service; the document sheet, or a printer not shared, leaves it alone.
TEST_F(XpsSheetTest, DeviceSheetOfASharedPrinterRegistersTheLoader) {
  // First the printer isn't shared, then it is shared but only a document sheet closes, and last
  // its device sheet closes. Only the last may register the service.
  Close(Open(true), true);
  EXPECT_FALSE(ze::system::RecordedService(u"DCSLoader").exists);
  const std::string ini = root_ + "/printer-xc9600/printer.ini";
  std::ifstream in(ini);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // Adds the attribute value 8, PRINTER_ATTRIBUTE_SHARED, after the 12 characters of the data type
  // entry. If that entry were missing, replace would throw and the test would fail.
  text.replace(text.find("Datatype=RAW"), 12, "Datatype=RAW\nAttributes=8");
  std::ofstream(ini, std::ios::trunc) << text;
  Close(Open(false), false);
  EXPECT_FALSE(ze::system::RecordedService(u"DCSLoader").exists);
  Close(Open(true), true);
  EXPECT_TRUE(ze::system::RecordedService(u"DCSLoader").exists);
}

TEST_F(XpsSheetTest, BadInformationBlocksAndOtherReasons) {
  // None of these blocks carries a sheet in UserData: the version check and the answers for the
  // header, the result and unknown reasons must work without one.
  PROPSHEETUI_INFO i = Info(PROPSHEETUI_REASON_INIT);
  i.Version = 0x200;
  EXPECT_EQ(OemDocumentPropertySheets(&i, 0, nullptr), E_FAIL);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(OemDevicePropertySheets(nullptr, 0, nullptr), E_FAIL);
  PROPSHEETUI_INFO_HEADER header{};
  i = Info(PROPSHEETUI_REASON_GET_INFO_HEADER);
  EXPECT_EQ(OemDocumentPropertySheets(&i, reinterpret_cast<LPARAM>(&header), nullptr), S_OK);
  EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
  EXPECT_EQ(i.Result, 1u);
  // The sheet's own result, 7 here, must come back unchanged in the block's Result.
  SETRESULT_INFO result{sizeof result, 0, nullptr, 7};
  i = Info(PROPSHEETUI_REASON_SET_RESULT);
  EXPECT_EQ(OemDevicePropertySheets(&i, reinterpret_cast<LPARAM>(&result), nullptr), S_OK);
  EXPECT_EQ(i.Result, 7u);
  i = Info(PROPSHEETUI_REASON_GET_ICON);
  EXPECT_EQ(OemDocumentPropertySheets(&i, 0, nullptr), S_OK);
  EXPECT_EQ(i.Result, 0u);
}

// Each sheet registers the picture controls when it is made and releases
// them when it is freed: a document sheet and a device sheet open together
// share the classes until the last one closes.
TEST_F(XpsSheetTest, SheetsHoldThePictureControlsWhileOpen) {
  const auto registered = [] {
    WNDCLASSW c{};
    return GetClassInfoW(nullptr, ZE_BITMAP_CLASS, &c) && GetClassInfoW(nullptr, ZE_LAYOUT_CLASS, &c);
  };
  // The class count is process-wide, so a sheet that an earlier test didn't close would shift
  // every count below.
  ASSERT_EQ(XpsPreviewClassCount(), 0) << "an earlier sheet was left open";
  XpsSheetState* document = Open(false);
  ASSERT_TRUE(document);
  EXPECT_EQ(XpsPreviewClassCount(), 1);
  XpsSheetState* device = Open(true);
  ASSERT_TRUE(device);
  EXPECT_EQ(XpsPreviewClassCount(), 2);
  // Closing one sheet must only lower the count, as the other sheet's pages still need the
  // classes.
  Close(document, false);
  EXPECT_EQ(XpsPreviewClassCount(), 1);
  EXPECT_TRUE(registered());
  Close(device, true);
  EXPECT_EQ(XpsPreviewClassCount(), 0);
  EXPECT_FALSE(registered());
}

}  // namespace
