#pragma once
// Saved driver settings of the Strata sheet: named copies of the model's
// capability record and default block with the user's settings written in
// as defaults. The names are listed per user and data file in the machine
// INI ("numDefine", "Entry", "FILE%d", numbers 1..16, 1 and 2 the model
// defaults and the current settings); each setting is a file "<base>.B<n>".
// Also the colour setting records that the apply step loads.

#include <cstddef>
#include <string>
#include <vector>

#include "driver/strata/ui/strata_ui.h"
#include "platform/base/little_endian.h"

constexpr int kMaxStrataSettings = 16;
constexpr DWORD kStrataSettingFileSize = 4546;

// The file, little-endian.
struct StrataSettingFile {
  ze::Le16 count;     // 2
  ze::Le16 capsType;  // 1
  ze::Le16 capsSize;  // 2112
  StrataModelCaps caps;
  ze::Le16 defaultsType;  // 2
  ze::Le16 defaultsSize;  // 2424
  StrataModelDefaults defaults;
};
static_assert(sizeof(StrataModelCaps) == 2112 && sizeof(StrataModelDefaults) == 2424);
static_assert(sizeof(StrataSettingFile) == kStrataSettingFileSize);
static_assert(offsetof(StrataSettingFile, caps) == 6 && offsetof(StrataSettingFile, defaultsType) == 2118);
static_assert(offsetof(StrataSettingFile, defaultsSize) == 2120 && offsetof(StrataSettingFile, defaults) == 2122);

// DEVMODE fields of the chosen setting.
constexpr size_t kSettingIndexOffset = 1116;
constexpr size_t kSettingNameOffset = 1118;  // 32 characters with the NUL
constexpr size_t kSettingCountOffset = 1182;

// "<user>, <base>, Driver Setting File" (the user from the token's profile
// folder, else the login name; only the base when neither is known); the
// base is the model's "DefaultFile" item up to its first '.'.
std::u16string StrataBuildDriverSettingSection(const StrataUiState* s, std::u16string* base);
// The numbers of "Entry" in list order, at most 16, each 1..16.
std::vector<int> StrataSettingEntryNumbers(const std::u16string& section);
// Creates the section when it has no "numDefine" (FILE1, FILE2, "1,2,",
// "2", index 0); the combo's texts (the two fixed ones, then FILE<n> of
// each listed n above 2); stores the count and puts a stray index to 0.
std::vector<std::u16string> StrataDriverSettingList(StrataUiState* s);
BOOL StrataDriverSettingNameExists(const StrataUiState* s, LPCWSTR name);
// Lists the DEVMODE's setting name under the lowest free number (16 when
// all are taken) at the end of Entry; that number.
int StrataAddDriverSettingEntry(StrataUiState* s);
// Unlists the DEVMODE's setting name (its FILE key and file stay).
BOOL StrataRemoveDriverSettingEntry(StrataUiState* s);
// The file of the DEVMODE's setting name; empty when it is not listed.
std::u16string StrataGetDriverSettingFilePath(const StrataUiState* s);

// Reads the setting's file into the saved copies: 1 read (or no path), 0
// when the model's own records stand in (no file, a short file, a block of
// another type or size). A block of another model stops the walk.
BOOL StrataLoadDriverSettingFile(StrataUiState* s);
BOOL StrataWriteDriverSettingFile(const StrataUiState* s);
// The model's records with the working settings written in.
void StrataCaptureDriverSetting(StrataUiState* s);
BOOL StrataDriverSettingHasPaperInfo(const StrataUiState* s);
// The saved setting's combo operations without the combo: choose item
// `index` named `name` (the resets run; the load's result), save the
// working settings as `name` (0 when 16 entries exist), delete the chosen.
BOOL StrataChooseDriverSetting(StrataUiState* s, int index, LPCWSTR name);
BOOL StrataSaveDriverSettingNamed(StrataUiState* s, LPCWSTR name, BOOL withPaper);
BOOL StrataDeleteChosenDriverSetting(StrataUiState* s);

// The check byte of a colour setting record: 0x55 less the data's sum.
BYTE StrataColorCheckByte(const BYTE* data, size_t n);
// A hexadecimal text into a record of at most 255 data bytes and its
// check byte (`out` 256 bytes); the length, -1 for bad text.
int StrataDecodeColorRecord(const WCHAR* hex, BYTE* out);
// "CCMNT%d"/"CCMNV%d" of the colour information file into records 1 and 2.
BOOL StrataLoadColorMatchingIni(StrataUiState* s);
// The colour setting file's records of the balance choice into records 1
// and 2: 1 when both were read; a record the file lacks (or a file that
// cannot be read) gets length 0.
BOOL StrataLoadColorMatchingFile(StrataUiState* s);
// Whether the working settings differ from what the chosen saved setting
// (the model's defaults for entry 0) would set; always for entry 1.
BOOL StrataIsDriverSettingChanged(StrataUiState* s);
// The "NewLogo" value of the model's capability section.
extern "C" int ReadNewLogoCapability(HANDLE printer, LPCWSTR model);
