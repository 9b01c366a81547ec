#pragma once
// Overlay definitions: forms stored in the printer, printed under chosen
// pages. The definitions belong to the machine (one INI section, key "%lu"
// of the id, value "%s!%s!%u!%s": name, form numbers, print mode, page
// list); a job chooses up to four of them by id in its DEVMODE. Each module
// hands its INI file, section and DEVMODE offsets.

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "driver/core/handle_list.h"
#include "platform/base/types.h"

struct OverlayDefinition {
  HandleListLinks links;  // the list's own; never copied with a definition
  DWORD id;               // a single bit 1 << n, unique among the definitions
  WCHAR name[64];         // never holds '!'
  WCHAR forms[32];        // one to three numbers 0-32767, "3,12,40"
  DWORD mode;             // 0-4; 4 prints the listed pages
  WCHAR pages[256];       // canonical page list, only with mode 4
};
static_assert(offsetof(OverlayDefinition, id) == 16 && offsetof(OverlayDefinition, name) == 20);
static_assert(offsetof(OverlayDefinition, forms) == 148 && offsetof(OverlayDefinition, mode) == 212);
static_assert(offsetof(OverlayDefinition, pages) == 216 && sizeof(OverlayDefinition) == 728);

constexpr size_t kOverlaySlots = 4;
constexpr size_t kMaxOverlayDefinitions = 32;
constexpr DWORD kOverlayPageListMode = 4;

// Where a module's DEVMODE keeps the job's overlays.
struct OverlayOffsets {
  size_t slots;           // four 32-bit ids, filled from the first, 0 after the last
  size_t mode;            // 16-bit: 0 off, 1 print the chosen overlays, 2 test print
  size_t watermarkFlags;  // 16-bit, cleared for the test page
  size_t modelName;       // 32 wide characters: the test DC's driver
};
constexpr OverlayOffsets kPclOverlayOffsets{1032, 1048, 472, 816};

struct OverlayStore {
  std::u16string iniFile;  // Windows path of the machine INI
  std::u16string section;  // "Defined Overlay"
};

// Reads the section into the list (item size 728): 0, or 1 when memory or
// an item cannot be had (the items read before stay). Fields longer than
// their record field are cut at it.
int LoadOverlayDefinitions(const OverlayStore& store, HandleList* list);
// Rewrites the section in list order. False, writing nothing, when a
// definition cannot be written back as it is read (a '!' in a field).
bool SaveOverlayDefinitions(const OverlayStore& store, HandleList* list);

// Copies of the list's definitions in order, and the list rebuilt from such
// copies (false when memory runs out; the list then holds those made).
std::vector<OverlayDefinition> OverlayDefinitionsOf(HandleList* list);
bool ReplaceOverlayDefinitions(HandleList* list, const std::vector<OverlayDefinition>& definitions);
const OverlayDefinition* FindOverlayDefinition(const std::vector<OverlayDefinition>& definitions, DWORD id);
// The lowest bit no definition uses as its id; 0 when all 32 are used.
DWORD NewOverlayId(const std::vector<OverlayDefinition>& definitions);

// The checks of the definition dialog: 0, or the message to show.
// Names: 8701 empty, 8702 with '!'. Form numbers (digits, blanks and
// commas): 8704 empty, 8705 another character, 8706 above 32767, 8707 more
// than three, 8708 none; `canonical` gets "3,12,40". Pages: 8710 not
// parsable, 8711 a page above 999, 8712 mode 4 without pages; the list is
// rewritten canonically (256 characters).
UINT CheckOverlayName(LPCWSTR name);
UINT CheckOverlayForms(LPCWSTR forms, std::u16string* canonical);
UINT CheckOverlayPages(LPWSTR pages, DWORD mode);

// The job's chosen ids.
using OverlaySlots = std::array<DWORD, kOverlaySlots>;
OverlaySlots ReadOverlaySlots(const BYTE* devmode, const OverlayOffsets& at);
void WriteOverlaySlots(BYTE* devmode, const OverlayOffsets& at, const OverlaySlots& slots);
// Takes the id out of its slot, the later ones moving up; false when no
// slot held it.
bool RemoveOverlaySlot(OverlaySlots& slots, DWORD id);
WORD ReadOverlayMode(const BYTE* devmode, const OverlayOffsets& at);
void WriteOverlayMode(BYTE* devmode, const OverlayOffsets& at, WORD mode);

// A test page of one definition: a job "Overlay Test Print" on a printer DC
// of its own with only that overlay chosen and the mode 2, whose page holds
// two ESC bytes. 1 when the document, the page and the escape all
// succeeded, else 0; the DEVMODE is as it was afterwards.
int OverlayTestPrint(const OverlayOffsets& at, BYTE* devmode, DWORD id);
