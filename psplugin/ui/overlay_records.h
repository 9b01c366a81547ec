#pragma once
// The defined overlays of the plug-in INI: one section per overlay, its
// forms, the pages it goes on, and the history of form names. Edits go to
// shadow sections first and are copied to the live ones the rendering
// plug-in reads when the sheet is applied.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/types.h"

inline constexpr int kMaxOverlays = 32;
inline constexpr int kMaxActiveOverlays = 4;
inline constexpr int kMaxOverlayForms = 3;
inline constexpr int kMaxFormHistory = 10;
inline constexpr int kOverlayNameChars = 63;
inline constexpr int kCustomPageChars = 254;
inline constexpr WORD kNoOverlay = 255;

enum PsOverlayPageMode : WORD { kPagesAll = 0, kPagesFirst = 1, kPagesOdd = 2, kPagesEven = 3, kPagesCustom = 4 };

struct PsOverlayRecord {
  WCHAR name[64];
  WORD formCount;
  WCHAR forms[kMaxOverlayForms][64];
  WORD pageMode;
  WCHAR customPages[255];
};

struct PsOverlayList {
  WORD activeCount;
  WORD activeIds[kMaxActiveOverlays];
  WORD definedCount;
  WORD historyCount;
  WCHAR history[kMaxFormHistory][64];
};

// One dialog session's list and records (records[0..definedCount-1] set).
struct PsOverlaySet {
  PsOverlayList list{};
  std::array<std::unique_ptr<PsOverlayRecord>, kMaxOverlays> records;
};

// Reads the list and records from the shadow or the live sections. A
// missing file or section gives no overlays; counts and texts keep to the
// limits above. False (with what was read) when a record cannot be had.
bool LoadPsOverlays(const std::u16string& ini, bool shadow, PsOverlaySet& set);

// Writes the list and records; nothing without write access to the printer
// data (false). A form name or custom page text the rendering plug-in
// would refuse is not written: such a form is left out, such custom pages
// are written empty with page mode 0.
bool SavePsOverlays(const std::u16string& ini, bool shadow, const PsOverlaySet& set, bool writable);

// The apply step of the sheet: with write access and edits waiting
// (state 1), the shadow sections are copied to the live ones and the state
// becomes 2.
void ApplyPsOverlayEdits(const std::u16string& ini, DWORD& edit_state, bool writable);

// The custom-pages field's filter: single commas between items of 1-4
// digit numbers without a leading zero, one hyphen per item after a digit.
// `removed` counts the characters taken out.
std::u16string FilterCustomPages(std::u16string_view text, int& removed);
// The form-name field's filter: no control, blank, non-ASCII or
// " % ( ) * / : < > ? [ \ ] { | } characters; at most 63 kept.
std::u16string FilterFormName(std::u16string_view text, int& removed);
// A name the filter keeps whole that does not end with a point.
bool IsAcceptableFormName(std::u16string_view name);

// The name becomes the history's first entry (moved up when there).
void UpdateFormHistory(PsOverlayList& list, std::u16string_view name);

// The active ids from the DEVMODE's slots: up to the first empty slot;
// more than there are defined overlays resets them to the first ones.
void ActiveOverlaysFromSlots(PsOverlayList& list, const WORD (&slots)[kMaxActiveOverlays]);
// The DEVMODE's slots from the active ids, 255 in the rest.
void ActiveOverlaysToSlots(const PsOverlayList& list, WORD (&slots)[kMaxActiveOverlays]);

// Removes the defined overlays whose `selected` flag is set; the others
// move up, active entries of removed overlays are dropped and the other
// active ids renumbered.
void DeleteDefinedOverlays(PsOverlaySet& set, const std::vector<bool>& selected);

// A new record: the given name, no forms, all pages.
std::unique_ptr<PsOverlayRecord> NewOverlayRecord(std::u16string_view name);

// The Define Overlays dialog's rules on the record being defined.
inline constexpr UINT kOverlayNameTaken = 10020;
inline constexpr UINT kOverlayNoForms = 10021;
inline constexpr UINT kOverlayNoName = 10023;
// Add is offered for a text not yet among the record's forms while it has
// fewer than three; Rename for such a text with a form chosen.
bool CanAddOverlayForm(const PsOverlayRecord& record, std::u16string_view text);
bool CanRenameOverlayForm(const PsOverlayRecord& record, std::u16string_view text, bool form_selected);
// OK of the dialog for record `id` with the typed name and custom pages:
// the message that keeps the dialog open (an empty name, a name another
// overlay has, no forms), or 0 with the name and pages taken into the
// record and custom pages without any text turned to all pages.
UINT AcceptOverlayDefinition(const PsOverlaySet& set, int id, std::u16string_view name,
                             std::u16string_view custom_pages, PsOverlayRecord& record);
