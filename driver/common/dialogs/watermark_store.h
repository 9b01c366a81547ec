#pragma once
// Text watermark definitions kept once per machine in an INI section, one
// key ("W%07lu") per definition, and the list a property sheet holds them
// in while it is open: the entry without id (no watermark) first, then the
// job-information watermark when there is one, then the user's definitions
// in file order. Each module hands its INI file, section and defaults.

#include <cstddef>
#include <string>

#include "driver/core/handle_list.h"
#include "platform/base/types.h"
#include "platform/ui/window.h"

struct WatermarkListEntry {
  HandleListLinks links;  // the list's own; never copied with an entry
  WORD size;              // points, 1-600
  SHORT angle;            // -180..180
  DWORD color;            // 0x00BBGGRR
  LONG offsetX, offsetY;  // -1000..1000
  WCHAR id[64];           // the key; empty for no watermark
  WCHAR faceName[32];
  WCHAR spareText[32];    // field 10: written empty
  WCHAR text[64];         // at most 63 characters, never a comma
  LONG weight;
  BYTE italic, charSet, underline;
  LONG spareValue;        // field 13; 300 in every definition built here
  SHORT basePosition;     // 0-7 (7: no offsets, no trim)
  SHORT trim;             // 0 none, 1 circle, 2 box, 3 double box
  WORD infoItems;         // bits 0-3 information items; 0x1000 the built-in job-information mark
};
static_assert(offsetof(WatermarkListEntry, size) == 16 && offsetof(WatermarkListEntry, color) == 20);
static_assert(offsetof(WatermarkListEntry, id) == 32 && offsetof(WatermarkListEntry, faceName) == 160);
static_assert(offsetof(WatermarkListEntry, spareText) == 224 && offsetof(WatermarkListEntry, text) == 288);
static_assert(offsetof(WatermarkListEntry, weight) == 416 && offsetof(WatermarkListEntry, italic) == 420);
static_assert(offsetof(WatermarkListEntry, spareValue) == 424 && offsetof(WatermarkListEntry, basePosition) == 428);
static_assert(offsetof(WatermarkListEntry, infoItems) == 432 && sizeof(WatermarkListEntry) == 440);

constexpr WORD kJobInfoMark = 0x1000;

// What a module's watermarks are made of.
struct WatermarkStoreTable {
  std::u16string iniFile;  // Windows path of the machine INI
  std::u16string section;  // "Watermark"
  bool infoModulePresent;  // the job-information watermark module exists
  bool jobInfoDefault;     // the model asks for the information watermark
  WatermarkListEntry defaults;  // size, angle, colour, offsets, position, trim, weight, italic, face
  std::u16string jobInfoText;   // the information watermark's text
};

// The next comma-separated field (at most 256 characters kept); `p` moves
// past its comma.
std::u16string GetCommaField(const WCHAR*& p);

// 0 when built, 1 when memory ran out (the list stays as far as built).
// `namedId` (may be null) is compared without case to every key; a match is
// copied to `found` (64 characters).
int LoadWatermarkList(const WatermarkStoreTable& table, HandleList* list, LPCWSTR namedId, WCHAR* found);
// Rewrites the section: every entry that has an id; false when a write
// failed or an entry could not be written whole.
bool SaveWatermarkList(const WatermarkStoreTable& table, HandleList* list);
// 1 when stored (a new id for a definition without one, or a changed entry
// of the list), 0 when unchanged, its id is not listed, or memory ran out.
int StoreWatermarkDefinition(HandleList* list, WatermarkListEntry* definition);
void DefaultWatermarkDefinition(const WatermarkStoreTable& table, WatermarkListEntry* entry);
void BuildJobInfoWatermarkDefinition(const WatermarkStoreTable& table, WatermarkListEntry* entry);
// The 16 custom colours of the colour chooser (0x00BBGGRR), kept in their
// own section ("Custom Colors") as "Color%d" = "%u,%u,%u" (red, green,
// blue). Loading takes the values in file order, each part modulo 256, and
// leaves slots it finds no value for as they were.
void LoadCustomColors(const std::u16string& iniFile, const std::u16string& section, DWORD (&colors)[16]);
bool SaveCustomColors(const std::u16string& iniFile, const std::u16string& section, const DWORD (&colors)[16]);
// The colour chooser on an entry: the custom colours loaded, the picker run
// with the entry's colour, the colour taken on acceptance; the custom
// colours are written back in either case. True when accepted.
bool ChooseWatermarkColor(HWND owner, const std::u16string& iniFile, const std::u16string& section,
                          WatermarkListEntry* entry);

// The INI value of an entry; false for a text or face with a comma or a
// line break, which would split the record.
bool FormatWatermarkValue(const WatermarkListEntry& entry, std::u16string& value);
