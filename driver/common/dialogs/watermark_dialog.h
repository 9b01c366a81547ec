#pragma once
// The watermark list dialog (template 901): the job's watermark (or none)
// chosen from the stored definitions, new ones made, definitions edited and
// deleted. Each module hands its store, its DEVMODE side and the edit step.

#include <string>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/setting_steps.h"
#include "driver/common/dialogs/watermark_store.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

struct WatermarkDialogRequest {
  WatermarkStoreTable table;
  HandleList* list = nullptr;  // loaded by the caller; reloaded from the INI on Cancel
  HMODULE strings = nullptr;   // texts 1702, 2006, 3802, 3905, caption 3801
  WPARAM font = 0;
  bool mayChange = true;
  // The DEVMODE side: the chosen entry written (`selected` false for no
  // watermark), the flags word (bit 0 selected, bit 1 first page only), the
  // id it names.
  void* context = nullptr;
  void (*apply)(void* context, const WatermarkListEntry& entry, bool selected) = nullptr;
  WORD (*flags)(void* context) = nullptr;
  void (*setFlags)(void* context, WORD flags) = nullptr;
  std::u16string namedId;
  // Edit dialog 1000 on a definition; true when it ends with OK. Null: the
  // buttons that need it do nothing.
  bool (*edit)(HWND owner, void* context, WatermarkListEntry* entry) = nullptr;
  void (*pageChanged)(HWND dialog, void* context) = nullptr;
  // The dialog's preview of the working entry, after each selection. Null:
  // no preview.
  void (*show)(HWND dialog, void* context, const WatermarkListEntry& entry) = nullptr;
  // Buttons 20 (the watermark's defaults) and 21 (every page's); the id
  // the DEVMODE names afterwards. Null: the buttons do nothing.
  void (*defaults)(void* context, bool allPages) = nullptr;
  std::u16string (*namedIdOf)(void* context) = nullptr;
  DriverSettingSteps settings;  // combo 141, buttons 142 and 143
  // Button 50's topic and each control's popup; no help without a file.
  LPCWSTR helpFile = nullptr;
  DWORD helpTopic = 0;
  const ContextHelpId* help = nullptr;
  // The question (caption 3801, yes or no) a host's WM_USER asks before it
  // leaves the dialog with an edited definition not stored; 0: none.
  UINT leaveQuestion = 0;
  // The warning (caption 3801) when OK cannot write the definitions back:
  // they would be gone from the next sheet. 0: none.
  UINT notSaved = 0;
};

constexpr int kWatermarkList = 911, kWatermarkNew = 913, kWatermarkDelete = 914, kWatermarkEdit = 915,
              kWatermarkFirstPage = 916, kWatermarkChanged = 2715;
constexpr LONG kWatermarkListLimit = 17;

// The request's sheet side for a sheet state whose working DEVMODE holds
// the flags word and the chosen id (`watermarkFlags`, `watermarkName`): the
// context, the permission, both words' accessors and the id named now.
template <typename State>
void SetWatermarkSheet(WatermarkDialogRequest& r, State* s) {
  r.context = s;
  r.mayChange = s->mayChange != 0;
  r.flags = [](void* c) -> WORD { return static_cast<State*>(c)->working->watermarkFlags.get(); };
  r.setFlags = [](void* c, WORD f) { static_cast<State*>(c)->working->watermarkFlags.set(f); };
  r.namedIdOf = [](void* c) {
    WCHAR id[21] = {};
    static_cast<State*>(c)->working->watermarkName.copy(id, 21);
    return std::u16string(id);
  };
  r.namedId = r.namedIdOf(s);
}

INT_PTR CALLBACK WatermarkDlg(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// An entry brought into its ranges, as the dialog shows it.
void CorrectWatermarkEntry(WatermarkListEntry* entry);
