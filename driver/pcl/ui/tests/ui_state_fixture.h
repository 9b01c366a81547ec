#pragma once
// A sheet's state over the colour sample's default DEVMODE, with the
// driver core attached as the user interface attaches it.

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "driver/core/cap_ini.h"
#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/devmode_fixture.h"
#include "driver/pcl/ui/ui_state.h"
#include "platform/files/profile.h"
#include "platform/spooler/spooler.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/property_sheet.h"

namespace ze::testing {

class UiStateTest : public DevmodeTest {
 protected:
  void SetUp() override {
    DevmodeTest::SetUp();
    Use(kColourModel);
  }
  void TearDown() override {
    if (state_.printer) ClosePrinter(state_.printer);
    state_.printer = nullptr;
    DevmodeTest::TearDown();
  }
  // The colour sample's printer, copied into the test's root, registered
  // under `name` and opened as the sheet's printer; its driver given the
  // help file `helpFile` when one is named.
  void UseSamplePrinter(const char16_t* name, const char16_t* helpFile = nullptr) {
    const std::string folder = root_ + "/sample-printer";
    std::filesystem::create_directories(folder + "/driver");
    for (const char* f : {"printer.ini", "data.ini"})
      std::filesystem::copy_file(SourceDir() + "/samples/printer-zebj-c8850/" + f, folder + "/" + f);
    if (helpFile)
      WritePrivateProfileStringW(u"Driver", u"HelpFile", helpFile, ze::files::ToWindowsPath(folder + "/printer.ini").c_str());
    for (const auto& e : std::filesystem::directory_iterator(SourceDir() + "/samples/zebj-driver"))
      std::filesystem::copy_file(e.path(), folder + "/driver/" + e.path().filename().string());
    ASSERT_TRUE(ze::spooler::RegisterPrinterFolder(name, folder));
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &state_.printer, nullptr));
  }
  // A value of the model's section in that printer's capability file (null
  // removes it).
  void SetCapability(LPCWSTR key, LPCWSTR value) {
    WCHAR cap[MAX_PATH] = {}, model[32] = {}, section[64] = {};
    ASSERT_TRUE(FindDriverCapFile(state_.printer, cap, MAX_PATH));
    ModelNameOf(*dm_, model);
    GetPrivateProfileStringW(u"Capability", model, u"", section, 64, cap);
    ASSERT_NE(section[0], 0);
    ASSERT_TRUE(WritePrivateProfileStringW(section, key, value, cap));
  }
  // A fresh state over the model's default DEVMODE.
  void Use(LPCWSTR model) {
    dm_ = Default(model);
    state_ = UiState{};
    state_.working = dm_.get();
    state_.caps = *GetModelCaps(model);
  }
  std::unique_ptr<DriverDevmode> dm_;
  UiState state_;
};

// The same with the English language modules, for the dialogs: every modal
// dialog must be scripted, and an unscripted one fails the test.
class UiDialogTest : public UiStateTest {
 protected:
  void SetUp() override {
    UiStateTest::SetUp();
    state_.strings = LoadResourceLibrary(u"ZEBJSENU.DLL");
    state_.dialogs = LoadResourceLibrary(u"ZEBJRENU.DLL");
    ASSERT_NE(state_.strings, nullptr);
    ASSERT_NE(state_.dialogs, nullptr);
    ze::ui::ClearDialogAnswers();
    ze::ui::TakeMessageBoxes();
    ze::ui::RequireDialogScripts(true);
  }
  void TearDown() override {
    ze::ui::RequireDialogScripts(false);
    EXPECT_TRUE(ze::ui::TakeUnscriptedDialogs().empty()) << "a dialog opened that the test did not expect";
    FreeResourceLibrary(state_.strings);
    FreeResourceLibrary(state_.dialogs);
    UiStateTest::TearDown();
  }
};

// A page of the sheet over the state, opened from its template as the
// sheet opens it, and destroyed before the modules go.
class UiPageTest : public UiDialogTest {
 protected:
  void TearDown() override {
    if (page_) DestroyWindow(page_);
    page_ = nullptr;
    UiDialogTest::TearDown();
  }
  HWND OpenPage(UINT templateId, DLGPROC procedure) {
    if (page_) DestroyWindow(page_);
    const void* t = FindResDialogResource(state_.dialogs, templateId, FindResourceSlot(state_.dialogs));
    EXPECT_NE(t, nullptr) << templateId;
    info_ = {};
    info_.dwSize = sizeof info_;
    info_.lParam = reinterpret_cast<LPARAM>(&state_);
    page_ = CreateDialogIndirectParamW(nullptr, t, nullptr, procedure, reinterpret_cast<LPARAM>(&info_));
    return page_;
  }
  PROPSHEETPAGEW info_{};
  HWND page_ = nullptr;
};

}  // namespace ze::testing
