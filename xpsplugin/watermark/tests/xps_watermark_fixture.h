/*
 * Gives each watermark test one printer sheet to work on: SetUp loads the modules, the test may
 * then change the model's files, and Open builds the sheet state from them. The INI helpers work
 * on the watermark section directly while Entries reads the list in memory, so a test can compare
 * the two. state_ is null until Open has run and then points at param_, part_ and pub_ of the same
 * object.
 */
#pragma once
// A sheet of the A3 fixture model with its string and dialog modules, the
// picture control classes registered, and the module INI under the test's
// own machine root.

#include <memory>
#include <string>

#include "platform/files/file_io.h"
#include "platform/files/profile.h"
#include "platform/strings/format.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "xpsplugin/controls/xps_control_classes.h"
#include "xpsplugin/modeldata/tests/xps_fixture.h"
#include "xpsplugin/modeldata/xps_lookups.h"
#include "xpsplugin/settings/xps_sheet_state.h"
#include "xpsplugin/watermark/xps_watermarks.h"

namespace ze::testing {

class XpsWatermarkTest : public XpsTest {
 protected:
  void SetUp() override {
    XpsTest::SetUp();
    printer_ = Register("xc9600");
    strings_ = LoadLibraryW(u"ZEXWS511.DLL");
    dialogs_ = LoadLibraryW(u"ZEXWR511.DLL");
    ze::ui::RequireDialogScripts(true);
  }
  void TearDown() override {
    // A test that never called Open has no list or control classes to give back. The classes were
    // registered with dialogs_, so they go before that module is freed.
    if (state_) {
      HandleListClear(&state_->watermarkList);
      XpsUnregisterPreviewControlClasses(nullptr, dialogs_);
    }
    ze::ui::ClearDialogAnswers();
    ze::ui::TakeMessageBoxes();
    ze::ui::TakeBeeps();
    EXPECT_TRUE(ze::ui::TakeUnscriptedDialogs().empty());
    ze::ui::RequireDialogScripts(false);
    FreeLibrary(strings_);
    FreeLibrary(dialogs_);
    XpsTest::TearDown();
  }
  // The sheet, after the model's files are as the test wants them.
  void Open() {
    XpsLoadModelData(kA3Model, nullptr, TRUE);
    ASSERT_TRUE(XpsGetModelCaps(kA3Model));
    state_ = std::make_unique<XpsSheetState>();
    // Copied by value, so loading the model again later leaves this sheet with the capabilities it
    // opened with.
    state_->modelCaps = *XpsGetModelCaps(kA3Model);
    lstrcpynW(state_->modelName, kA3Model, 32);
    part_.modelName.set(kA3Model);
    pub_.dmPaperSize.set(9);  // A4
    pub_.dmOrientation.set(1);
    param_.hPrinter = printer_;
    param_.pOEMDM = &part_;
    param_.pPublicDM = &pub_;
    state_->psParam = &param_;
    state_->stringModule = strings_;
    state_->dialogModule = dialogs_;
    state_->canEdit = 1;
    ASSERT_TRUE(XpsRegisterPreviewControlClasses(nullptr, dialogs_));
    // The model's load copies the data file's definitions in: each test
    // starts from its own.
    WritePrivateProfileStringW(Section().c_str(), nullptr, nullptr, XpsIniPath());
  }
  std::u16string Section() {
    WCHAR s[64] = {};
    LoadModuleString(kStrWatermarkSection, s, 64);
    return s;
  }
  // A missing key and an empty value both come back as an empty string.
  std::u16string IniValue(const std::u16string& key) {
    WCHAR v[2048] = {};
    GetPrivateProfileStringW(Section().c_str(), key.c_str(), u"", v, 2048, XpsIniPath());
    return v;
  }
  void WriteIni(const std::u16string& key, const std::u16string& value) {
    ASSERT_TRUE(WritePrivateProfileStringW(Section().c_str(), key.c_str(), value.c_str(), XpsIniPath()));
  }
  // Copies the entries out, so the result stays valid when the list is cleared or loaded again. A
  // list that cannot be iterated gives an empty vector.
  std::vector<WatermarkListEntry> Entries() {
    std::vector<WatermarkListEntry> out;
    HandleList* l = &state_->watermarkList;
    if (!HandleListBeginIteration(l)) return out;
    for (void* p = HandleListFirst(l); p; p = HandleListNext(l)) out.push_back(*static_cast<WatermarkListEntry*>(p));
    HandleListEndIteration(l);
    return out;
  }
  // The zeroed entry leaves id empty, which is how an entry looks before
  // XpsStoreWatermarkDefinition gives it a key. Text beyond 63 characters is cut.
  static WatermarkListEntry Definition(const std::u16string& text) {
    WatermarkListEntry e{};
    e.size = 72;
    e.angle = 45;
    e.color = 0x808080;
    e.weight = 400;
    e.charSet = 1;
    e.spareValue = 300;
    e.basePosition = 3;
    lstrcpynW(e.faceName, u"Arial", 32);
    lstrcpynW(e.text, text.c_str(), 64);
    return e;
  }
  HANDLE printer_ = nullptr;
  HMODULE strings_ = nullptr, dialogs_ = nullptr;
  std::unique_ptr<XpsSheetState> state_;
  OemDevmodePart part_{};
  DEVMODEW pub_{};
  OEMUIPSPARAM param_{};
};

}  // namespace ze::testing
