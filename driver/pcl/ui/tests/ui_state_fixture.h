#pragma once
// A sheet's state over the colour sample's default DEVMODE, with the
// driver core attached as the user interface attaches it.

#include <memory>

#include <gtest/gtest.h>

#include "driver/core/language.h"
#include "driver/core/model_data.h"
#include "driver/core/tests/devmode_fixture.h"
#include "driver/pcl/ui/ui_state.h"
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
