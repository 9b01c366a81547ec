#pragma once
// Saved driver settings: named copies of the model's capability record and
// default block in which the user's settings were written as defaults. The
// list of names is a per-user section of the machine INI; each setting is
// a 4650-byte file "<base>.B<n>" in the user's settings folder.
//
// Combo index 0 is the model defaults, 1 the current settings; saved
// settings follow. File numbers are 1..16, 1 and 2 standing for the two
// fixed entries.

#include <cstddef>
#include <string>
#include <vector>

#include "driver/pcl/ui/ui_state.h"
#include "platform/base/little_endian.h"
#include "platform/base/types.h"

constexpr int kMaxSettingNumbers = 16;
constexpr DWORD kSettingFileSize = 4650;
constexpr size_t kSettingNameChars = 31;  // as typed; the DEVMODE field holds 32 with the NUL
constexpr size_t kEntryChars = 127;       // "Entry" is read up to this many characters

// The file's layout, little-endian.
struct DriverSettingFile {
  ze::Le16 count;     // 2
  ze::Le16 capsType;  // 1
  ze::Le16 capsSize;  // 1984
  ModelCaps caps;
  ze::Le16 defaultsType;  // 2
  ze::Le16 defaultsSize;  // 2656
  ModelDefaults defaults;
};
static_assert(sizeof(DriverSettingFile) == kSettingFileSize);
static_assert(offsetof(DriverSettingFile, caps) == 6 && offsetof(DriverSettingFile, defaultsType) == 1990);
static_assert(offsetof(DriverSettingFile, defaultsSize) == 1992 && offsetof(DriverSettingFile, defaults) == 1994);

// The model's "DefaultFile" up to its first '.'; empty unless a bare name.
std::u16string DriverSettingBaseName(LPCWSTR model);
// "<base>, Driver Setting File, <user>"; empty without a base name.
std::u16string DriverSettingSection(LPCWSTR model);
// The numbers of "Entry" in list order: read within its 127 characters, at
// most 16, only 1..16 (anything else skipped).
std::vector<int> ReadSettingEntryNumbers(const std::u16string& section);

// Creates the section when "numDefine" is missing (FILE1, FILE2 the fixed
// texts, "1,2,", "2", selected index 0); then the combo's texts: the two
// fixed ones and FILE<n> of each number above 2. Stores the count and puts
// an index outside the list back to 0.
std::vector<std::u16string> FillDriverSettingList(UiState* state, LPCWSTR modelDefaultsText,
                                                  LPCWSTR currentSettingsText);
// 1 when FILE<n> of a listed number equals `name` exactly.
BOOL DriverSettingNameExists(UiState* state, LPCWSTR name);
// Lists the selected name (DEVMODE 1114) under the lowest free number:
// that number, 0 when all 16 are taken or the INI refuses the name.
int AddDriverSettingEntry(UiState* state);
// Unlists the selected name (its FILE<n> key and file stay): 1 when found.
BOOL RemoveDriverSettingEntry(UiState* state);
// The listed number whose FILE<n> is the selected name, 0 for none.
int FindDriverSettingNumber(UiState* state);
// The selected setting's file path; empty when not listed or no folder.
std::u16string DriverSettingFilePath(UiState* state);
// Reads the selected file into the state's setting copies: 1 when read
// (or no settings folder is known); 0 after copying the model's own blocks.
BOOL LoadDriverSettingFile(UiState* state);
// Writes the state's setting copies as the selected file; 1 when written.
BOOL WriteDriverSettingFile(UiState* state);
// 1 for index 0, 0 for 1, else the copy's UDDriverSetting_Pinfof.
BOOL DriverSettingHasPaperInfo(UiState* state);

// The first `c` in `text`, or null; the index of the first comma or -1.
LPCWSTR FindCharW(LPCWSTR text, WCHAR c);
int FindCommaIndex(LPCWSTR text);

// Writes the current settings into the state's setting copies, starting
// from the model's own record and block, so that loading the copies
// gives the current settings again.
void SnapshotSettingsToModelEntry(UiState* state);
// Nonzero when the current settings differ from the selected setting
// (index 1 always differs; paper fields count only for index 0 or a
// setting that carries them).
BOOL IsDriverSettingChanged(UiState* state);

// Combo box 141 of the setup page.
typedef struct HWND__* HWND;
// Creates the section when needed, fills the combo, selects the stored index.
void FillDriverSettingCombo(HWND dialog, UiState* state);
// Stores the chosen index and name; 0 resets every page to the model's
// defaults (1), 1 keeps the current settings (0), 2 and up load the
// setting's file into the pages (the load's result).
BOOL OnDriverSettingSelected(HWND dialog, UiState* state);
// The name dialog, then the new entry, its snapshot and its file; refused
// with a message once 16 entries exist. 1 when the file was written.
BOOL SaveDriverSettingAs(HWND dialog, UiState* state);
// Asks first (when the strings module has the question), then unlists the
// selected setting; entries 0 and 1 stay.
BOOL DeleteDriverSetting(HWND dialog, UiState* state);
// Selects entry 1 (current settings): the pages call it on every change.
void MarkDriverSettingModified(HWND dialog, UiState* state);
