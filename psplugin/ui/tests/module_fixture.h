#pragma once
// A test of the plug-in's pages and dialogs in a machine root of its own:
// the plug-in module loaded for its templates and texts, the process-wide
// state fresh, the user's language English (UK), no message box, beep or
// queued dialog answer left from another test.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/strings/locale.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "psplugin/ui/ui_state.h"

class PsUiModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/ze_psui_XXXXXX";
    root_ = mkdtemp(tmpl);
    ze::files::SetMachineRoot(root_.c_str());
    module_ = LoadLibraryW(u"Zew_r04I.dll");
    ASSERT_TRUE(module_);
    UiState() = PsUiState{};
    UiState().pluginModule = module_;
    ASSERT_TRUE(ze::locale::SetUserDefaultLocale(2057));
    ze::ui::TakeMessageBoxes();
    ze::ui::TakeBeeps();
  }
  void TearDown() override {
    ze::ui::ClearDialogAnswers();
    ze::locale::SetUserDefaultLocale(0);
    UiState() = PsUiState{};
    if (module_) FreeLibrary(module_);
    ze::files::SetMachineRoot(nullptr);
    std::filesystem::remove_all(root_);
  }
  static void Put(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // The local printer-driver folder the plug-in finds its data files in.
  std::string DriverFolder() const { return root_ + "/drives/c/Windows/System32/spool/drivers/x64/3"; }

  std::string root_;
  HMODULE module_ = nullptr;
};
