// The watermark edit dialog (template 1000): one definition's text, font,
// size, angle, colour, placement, offsets, frame and information items,
// with the preview following every change.

#include <algorithm>
#include <cstring>

#include "driver/common/dialogs/context_help.h"
#include "driver/common/dialogs/watermark_fields.h"
#include "driver/core/language.h"
#include "platform/gdi/gdi.h"
#include "platform/spooler/printer_dc.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/controls.h"
#include "platform/ui/help.h"
#include "platform/ui/input_method.h"
#include "platform/ui/property_sheet.h"
#include "platform/ui/spin.h"
#include "xpsplugin/controls/xps_dialog_functions.h"
#include "xpsplugin/watermark/xps_watermark_dialog.h"
#include "xpsplugin/watermark/xps_watermarks.h"

namespace {

constexpr int kText = 1011, kSize = 1013, kSizeSlider = 1014, kSizeSpin = 2717, kAngle = 1016, kAngleSlider = 1017,
              kAngleSpin = 2718, kFont = 1018, kColour = 1019, kPosition = 1031, kOffsetX = 1034, kOffsetXSpin = 1035,
              kOffsetY = 1037, kOffsetYSpin = 1038, kTrimFirst = 1021, kTrimLast = 1024,
              kInfoFirst = 1041, kInfoLast = 1044;

// Pairs a control with its string resource. InitDialog walks the table, and a string that does not
// load leaves the template's own text in place.
struct ItemText {
  int item;
  UINT text;
};
const ItemText kTexts[] = {{1010, 2700},  {2716, 2704},  {1012, 2707},  {1015, 2708},  {1018, 2705},  {1019, 2709},
                           {1030, 2711},  {1032, 2710},  {1033, 2714},  {1036, 2715},  {2719, 2712},  {1020, 10401},
                           {1021, 10402}, {1022, 10403}, {1023, 10404}, {1024, 10405}, {1040, 11600}, {1041, 11601},
                           {1042, 11602}, {1043, 11603}, {1044, 11604}, {140, 9601},   {142, 9602},   {143, 9603},
                           {2728, 10400}, {50, 2209},    {IDOK, 2210},  {IDCANCEL, 2211}};
// Control and help topic in pairs, closed by the zero pair, which has to stay last.
const ContextHelpId kHelp[] = {{2716, 5200}, {1011, 5200}, {1012, 5201}, {1013, 5201}, {1014, 5201}, {1015, 5202},
                               {1016, 5202}, {1017, 5202}, {1018, 5203}, {1019, 5204}, {912, 5181},  {1030, 5206},
                               {1031, 5206}, {1032, 5206}, {1033, 5206}, {1034, 5206}, {1035, 5206}, {1036, 5206},
                               {1037, 5206}, {1038, 5206}, {1020, 5205}, {1021, 5205}, {1022, 5205}, {1023, 5205},
                               {1024, 5205}, {1040, 5208}, {1041, 5208}, {1042, 5208}, {1043, 5208}, {1044, 5208},
                               {50, 5047},   {IDOK, 5011}, {IDCANCEL, 5012}, {0, 0}};

// An edit run, kept on the dialog's window from WM_INITDIALOG on.
struct EditRun {
  // Neither pointer is owned. Both belong to the caller of XpsRunWatermarkEditDialog and have to
  // outlive the modal run.
  XpsSheetState* state = nullptr;
  WatermarkListEntry* entry = nullptr;
  // EditChanged passes one row to each number edit's handler by these indexes; the text edit works
  // with keptText instead.
  WCHAR kept[5][kXpsKeptEditChars] = {};  // text, size, angle, offset X, offset Y
  WCHAR keptText[64] = {};
};
// Null until WM_INITDIALOG has stored the run, so the dialog procedure tests it before any handler
// dereferences it.
EditRun* Of(HWND dialog) { return reinterpret_cast<EditRun*>(GetWindowLongPtrW(dialog, DWLP_USER)); }

// Puts two signed numbers into the 16-bit halves of one parameter. The cast through WORD cuts off
// the sign extension, which would otherwise overwrite the high half: Pack(-5, 10) gives
// 0x000AFFFB.
LPARAM Pack(LONG lo, LONG hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(lo)) | (static_cast<DWORD>(static_cast<WORD>(hi)) << 16));
}

void Preview(HWND dialog, UINT message, LPARAM value) {
  SendDlgItemMessageW(dialog, kWatermarkPreviewItem, message, 1, value);
}

void Enable(HWND dialog, int id, bool on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// Relies on unbroken id runs: 1033 to 1038 are the offset labels, edits and spins, and the trim
// radios follow their own run. A control added inside either run is switched along with them.
void EnablePositionControls(HWND dialog, bool on) {
  for (int id = 1033; id <= 1038; ++id) Enable(dialog, id, on);
  for (int id = kTrimFirst; id <= kTrimLast; ++id) Enable(dialog, id, on);
}

// `range` is true for the first set-up only; later calls just move the thumb. TBM_SETPOS sends no
// scroll message to the parent, so moving a slider from code does not come back through
// SliderMoved.
void SetSlider(HWND dialog, int id, LONG minimum, LONG maximum, LONG position, bool range) {
  HWND slider = GetDlgItem(dialog, id);
  if (!slider) return;
  if (range) {
    SendMessageW(slider, TBM_SETRANGEMIN, FALSE, minimum);
    SendMessageW(slider, TBM_SETRANGEMAX, FALSE, maximum);
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 10);
  }
  SendMessageW(slider, TBM_SETPOS, TRUE, position);
}

// Repairs the entry in place before any control shows it: a size of 0 or 700 becomes 72, an angle
// of 200 becomes 45. These repairs stay in the caller's entry even if the user cancels.
void InitControls(HWND dialog, WatermarkListEntry& e) {
  if (e.size == 0 || e.size > 600) e.size = 72;
  if (e.angle < -180 || e.angle > 180) e.angle = 45;
  if (e.offsetX < -1000 || e.offsetX > 1000) e.offsetX = 0;
  if (e.offsetY < -1000 || e.offsetY > 1000) e.offsetY = 0;
  if (e.basePosition < 0 || e.basePosition > 7) e.basePosition = 3;
  SetSlider(dialog, kSizeSlider, 1, 600, e.size, true);
  SetSlider(dialog, kAngleSlider, -180, 180, e.angle, true);
  SetSlider(dialog, 2721, -1000, 1000, e.offsetX, true);
  SetSlider(dialog, 2722, -1000, 1000, e.offsetY, true);
  // Each edit's text reports back as a change; the entry holds the values
  // already, so nothing moves twice.
  SetDlgItemInt(dialog, kSize, e.size, FALSE);
  // The cast keeps the bit pattern, and TRUE makes the call read it as signed again, so -45 is
  // shown as "-45".
  SetDlgItemInt(dialog, kAngle, static_cast<UINT>(e.angle), TRUE);
  SetDlgItemInt(dialog, kOffsetX, static_cast<UINT>(e.offsetX), TRUE);
  SetDlgItemInt(dialog, kOffsetY, static_cast<UINT>(e.offsetY), TRUE);
  // Setting the edit's text raises EN_CHANGE, and EditChanged then writes into e.text. The local
  // copy keeps the source steady meanwhile and is terminated whatever the entry holds.
  WCHAR text[64] = {};
  std::memcpy(text, e.text, sizeof text);
  text[63] = 0;
  SetDlgItemTextW(dialog, kText, text);
  // 2720 is checked as soon as one offset is non-zero, 2719 when both are zero.
  CheckRadioButton(dialog, 2719, 2720, (e.offsetX || e.offsetY) ? 2720 : 2719);
  // The position is used as a list index here, while a later selection is read from the item data.
  // The two agree only as long as the list is filled in value order from 0.
  SendDlgItemMessageW(dialog, kPosition, CB_SETCURSEL, static_cast<WPARAM>(e.basePosition), 0);
  const bool info = e.infoItems != 0;
  // Information items and position 7 both rule out a trim, so an older value is dropped before the
  // radios are checked.
  if (info || e.basePosition == 7) e.trim = 0;
  // The radio's id is the first id plus the value, so trim 2 checks 1023; a stored value outside 0
  // to 3 lands on the nearest end.
  CheckRadioButton(dialog, kTrimFirst, kTrimLast, kTrimFirst + std::clamp<int>(e.trim, 0, 3));
  // With information items on, the preview shows their joined names, so the typed text is locked.
  Enable(dialog, kText, !info);
  ShowWatermarkItemGroups(dialog, info);
  CheckWatermarkItems(dialog, e.infoItems);
  EnablePositionControls(dialog, e.basePosition != 7);
  if (info) Enable(dialog, 1020, false);
}

void InitDialog(HWND dialog, XpsSheetState* s) {
  WCHAR caption[128] = {};
  if (LoadResString(s->stringModule, 10400, caption, 128) > 0) SetWindowTextW(dialog, caption);
  if (s->dialogFont) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(s->dialogFont), 0);
  for (const ItemText& t : kTexts) {
    WCHAR text[128] = {};
    if (LoadResString(s->stringModule, t.text, text, 128) > 0) SetDlgItemTextW(dialog, t.item, text);
  }
  // OK stays off while the controls are filled. The text edit's own change may switch it on
  // earlier, and the last line of this method settles it from the entry.
  Enable(dialog, IDOK, false);
  WatermarkListEntry& e = *Of(dialog)->entry;
  const WatermarkStoreTable table = XpsWatermarkTable(s);
  // The eighth position is offered only when the information module's file cannot be read and the
  // model's defaults switch job information on.
  const int items = (!table.infoModulePresent && table.jobInfoDefault) ? 8 : 7;
  XpsFillComboFromStringRange(dialog, s, kPosition, items, 10100, e.basePosition);
  // Runs after the position list is filled, because it selects an item in that list, and before
  // the preview is loaded, so that the preview gets the repaired values.
  InitControls(dialog, e);
  XpsShowWatermarkInPreview(dialog, s, e);
  LimitWatermarkEdits(dialog);
  // The spins carry no number of their own. With a range of -1 to 0 their position is just a
  // direction, which SpinPressed reads as up for 0 and down otherwise.
  for (int id : {kSizeSpin, kAngleSpin, kOffsetXSpin, kOffsetYSpin})
    SendDlgItemMessageW(dialog, id, UDM_SETRANGE32, static_cast<WPARAM>(-1), 0);
  // Without an input context no input-method composition can start in the number edits.
  for (int id : {kSize, kAngle, kOffsetX, kOffsetY}) ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
  Enable(dialog, IDOK, e.text[0] != 0);
}

// The number in an edit; false when it does not read as one.
bool ReadNumber(HWND dialog, int id, BOOL signedField, LONG* value) {
  // GetDlgItemInt clears `ok` for empty, non-numeric or overflowing text and returns 0, so *value
  // is 0 on failure. SpinPressed counts on that.
  BOOL ok = FALSE;
  // An unsigned reading is capped at 0x7FFFFFFF before it becomes a LONG. Without the cap
  // 4294967295 would turn into -1, and a later clamp would pick the lower end instead of the
  // upper.
  const UINT v = GetDlgItemInt(dialog, id, &ok, signedField);
  *value = signedField ? static_cast<LONG>(v) : static_cast<LONG>(std::min<UINT>(v, 0x7FFFFFFF));
  return ok != FALSE;
}

// One message carries both offsets, so both are sent even when one changed. The clamp keeps each
// within its 16-bit half; it does not touch the entry.
void SendOffsets(HWND dialog, const WatermarkListEntry& e) {
  Preview(dialog, kWmpOffsets, Pack(std::clamp<LONG>(e.offsetX, -1000, 1000), std::clamp<LONG>(e.offsetY, -1000, 1000)));
}

// Takes the edits' notifications, whether the user typed or code set the text. The entry and
// preview follow while typing, so sliders, spins and the font chooser need only set an edit's text
// to get the preview updated.
void EditChanged(HWND dialog, int id, int code) {
  WatermarkListEntry& e = *Of(dialog)->entry;
  switch (id) {
    case kText: {
      // The filter is given every notification code, while the lines after it act on EN_CHANGE
      // alone.
      XpsFilterEditInput(dialog, code, id, nullptr, 1, 0xFFFF, 63, Of(dialog)->keptText, 64, 8);
      if (code != EN_CHANGE) return;
      WCHAR text[64] = {};
      GetDlgItemTextW(dialog, kText, text, 64);
      // Copies the whole zero-filled buffer, so nothing of a longer earlier text remains behind
      // the terminator.
      std::memcpy(e.text, text, sizeof text);
      if (!e.infoItems) Preview(dialog, kWmpText, reinterpret_cast<LPARAM>(e.text));
      Enable(dialog, IDOK, text[0] != 0);
      return;
    }
    case kSize: {
      if (XpsHandleNumericEditNotify(dialog, code, id, 72, 1, 600, Of(dialog)->kept[1], FALSE) != EN_CHANGE) return;
      // An empty edit is taken as typing in progress: no beep, and the entry keeps its last
      // number, which Confirm also leaves alone.
      if (GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0) return;
      LONG v = 0;
      // Read as signed so that a negative number reaches the test below instead of failing to
      // read.
      if (!ReadNumber(dialog, id, TRUE, &v)) {
        MessageBeep(0xFFFFFFFFu);
        return;
      }
      if (v < 1) {
        if (v < 0) MessageBeep(0xFFFFFFFFu);
        // Clearing the edit raises another EN_CHANGE, which ends at the empty test above, so this
        // does not loop.
        SetDlgItemTextW(dialog, id, u"");
        return;
      }
      // A typed 700 counts as 600 for the preview, slider and entry, unlike an angle out of range,
      // which is refused.
      v = std::min<LONG>(v, 600);
      Preview(dialog, kWmpSize, v);
      // When SliderMoved set this text, the entry already holds the value, so the slider is not
      // moved again under the user's hand.
      if (v != e.size) {
        SetSlider(dialog, kSizeSlider, 1, 600, v, false);
        e.size = static_cast<WORD>(v);
      }
      return;
    }
    case kAngle: {
      if (XpsHandleNumericEditNotify(dialog, code, id, 45, -180, 180, Of(dialog)->kept[2], TRUE) != EN_CHANGE) return;
      if (GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0) return;
      LONG v = 0;
      if (!ReadNumber(dialog, id, TRUE, &v) || v < -180 || v > 180) {
        MessageBeep(0xFFFFFFFFu);
        return;
      }
      // The preview is given a non-negative angle: -45 goes out as 315, while the entry and slider
      // keep -45.
      Preview(dialog, kWmpAngle, v < 0 ? v + 360 : v);
      if (v != e.angle) {
        SetSlider(dialog, kAngleSlider, -180, 180, v, false);
        e.angle = static_cast<SHORT>(v);
      }
      return;
    }
    case kOffsetX:
    case kOffsetY: {
      WCHAR* kept = Of(dialog)->kept[id == kOffsetX ? 3 : 4];
      if (XpsHandleNumericEditNotify(dialog, code, id, 0, -1000, 1000, kept, TRUE) != EN_CHANGE) return;
      if (GetWindowTextLengthW(GetDlgItem(dialog, id)) == 0) return;
      LONG v = 0;
      if (!ReadNumber(dialog, id, TRUE, &v)) {
        MessageBeep(0xFFFFFFFFu);
        return;
      }
      (id == kOffsetX ? e.offsetX : e.offsetY) = v;
      SendOffsets(dialog, e);
      return;
    }
    default: return;
  }
}

// A slider moved: the entry and the edit follow (the edit's change
// updates the preview).
void SliderMoved(HWND dialog, HWND slider, WPARAM wparam) {
  WatermarkListEntry& e = *Of(dialog)->entry;
  const int code = LOWORD(wparam);
  const bool size = slider == GetDlgItem(dialog, kSizeSlider);
  // Only the size and angle sliders are handled; a scroll message from any other control is
  // dropped.
  if (!size && slider != GetDlgItem(dialog, kAngleSlider)) return;
  // While the thumb is dragged, the message carries the position in its high word, and the SHORT
  // cast restores the sign: 0xFFD3 is -45. Other codes need not carry one, so the control is
  // asked.
  LONG v = code == SB_THUMBTRACK ? static_cast<SHORT>(HIWORD(wparam))
                                 : static_cast<LONG>(SendMessageW(slider, TBM_GETPOS, 0, 0));
  if (size) {
    v = std::clamp<LONG>(v, 1, 600);
    if (v == e.size) return;
    // The entry is set before the edit, so that the edit's change finds them equal and leaves the
    // slider alone.
    e.size = static_cast<WORD>(v);
    SetDlgItemInt(dialog, kSize, static_cast<UINT>(v), FALSE);
  } else {
    v = std::clamp<LONG>(v, -180, 180);
    if (v == e.angle) return;
    e.angle = static_cast<SHORT>(v);
    SetDlgItemInt(dialog, kAngle, static_cast<UINT>(v), TRUE);
  }
}

// An arrow of a spin: the paired number one up or down, wrapping at its
// range's ends.
void SpinPressed(HWND dialog, HWND spin, WPARAM wparam) {
  // Ties a spin to its edit and range; signedField tells how the new number is written back.
  struct Pair {
    int spin, edit;
    LONG minimum, maximum;
    BOOL signedField;
  };
  static const Pair kPairs[] = {{kSizeSpin, kSize, 1, 600, FALSE},
                                {kAngleSpin, kAngle, -180, 180, TRUE},
                                {kOffsetXSpin, kOffsetX, -1000, 1000, TRUE},
                                {kOffsetYSpin, kOffsetY, -1000, 1000, TRUE}};
  const int code = LOWORD(wparam);
  // Sent when the arrow is released; without this test each click would count a further step.
  if (code == SB_ENDSCROLL) return;
  for (const Pair& p : kPairs) {
    if (spin != GetDlgItem(dialog, p.spin)) continue;
    LONG v = 0;
    // An edit that does not read gives 0. For an empty size, up then makes 1, and down wraps to
    // 600 because 0 is below the minimum.
    ReadNumber(dialog, p.edit, TRUE, &v);
    const bool up = code == SB_LINEUP || code == SB_PAGEUP || (code == SB_THUMBPOSITION && static_cast<SHORT>(HIWORD(wparam)) == 0);
    // Size 600 goes up to 1, and angle -180 goes down to 180.
    if (up) v = v >= p.maximum ? p.minimum : v + 1;
    else v = v <= p.minimum ? p.maximum : v - 1;
    // Only the edit is written; its EN_CHANGE brings the entry and preview along.
    SetDlgItemInt(dialog, p.edit, static_cast<UINT>(v), p.signedField);
    return;
  }
}

void ChooseFontFor(HWND dialog) {
  WatermarkListEntry& e = *Of(dialog)->entry;
  HDC dc = GetDC(dialog);
  const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dc) ReleaseDC(dialog, dc);
  LOGFONTW f = WatermarkEntryFont(e, dpi);
  f.lfOutPrecision = 7;
  const LONG size = ChooseWatermarkFont(dialog, &f);
  // Zero means no font was chosen, and nothing has been changed up to here.
  if (!size) return;
  // 31 characters and a terminator fill the 32-character face field.
  std::memcpy(e.faceName, f.lfFaceName, 31 * sizeof(WCHAR));
  e.faceName[31] = 0;
  // Set before e.size, so the edit's change still sees the old size and moves the slider and
  // preview to the new one.
  SetDlgItemInt(dialog, kSize, static_cast<UINT>(size), FALSE);
  e.size = static_cast<WORD>(size);
  Preview(dialog, kWmpFont, reinterpret_cast<LPARAM>(&f));
  SendOffsets(dialog, e);
  e.weight = f.lfWeight;
  e.italic = f.lfItalic;
  e.charSet = f.lfCharSet;
  SetSlider(dialog, kSizeSlider, 1, 600, size, false);
  if (e.infoItems) XpsShowWatermarkInfoItemsText(dialog, Of(dialog)->state, e);
}

void ChooseColourFor(HWND dialog) {
  WatermarkListEntry& e = *Of(dialog)->entry;
  DWORD custom[16];
  XpsLoadCustomColors(custom);
  CHOOSECOLORW c{};
  c.lStructSize = sizeof c;
  c.hwndOwner = dialog;
  c.rgbResult = e.color;
  c.lpCustColors = custom;
  c.Flags = CC_RGBINIT | CC_FULLOPEN;
  if (ChooseColorW(&c)) {
    // A colour is 24 bits; anything above that becomes 0xFFFFFF.
    e.color = std::min<DWORD>(c.rgbResult, 0xFFFFFF);
    Preview(dialog, kWmpColour, static_cast<LPARAM>(e.color));
  }
  // Saved after Cancel too, so custom colours mixed in the chooser are not lost when no colour is
  // picked.
  XpsSaveCustomColors(custom);
}

void InfoItemToggled(HWND dialog, int id) {
  WatermarkListEntry& e = *Of(dialog)->entry;
  // The id's distance from the first checkbox is the item's index: 1043 gives 2.
  e.infoItems = ToggleWatermarkItem(e.infoItems, id - kInfoFirst);
  CheckWatermarkItems(dialog, e.infoItems);
  XpsShowWatermarkInfoItemsText(dialog, Of(dialog)->state, e);
  // PSM_CHANGED marks the property sheet as changed, which enables its Apply button. It is sent at
  // each toggle, not on OK, and not at all when the dialog has no owner.
  if (HWND owner = GetParent(dialog))
    if (HWND page = GetParent(owner)) SendMessageW(GetParent(page), PSM_CHANGED, reinterpret_cast<WPARAM>(page), 0);
}

// The last gate before OK: it rereads the edits and clamps what the typing handlers let through.
// On false the dialog stays open and the numbers in the entry are as they were.
bool Confirm(HWND dialog) {
  WatermarkListEntry& e = *Of(dialog)->entry;
  WCHAR text[64] = {};
  GetDlgItemTextW(dialog, kText, text, 64);
  // A comma or line break would split the stored record.
  for (const WCHAR* c = text; *c; ++c)
    if (*c == u',' || *c == u'\r' || *c == u'\n') {
      MessageBeep(0xFFFFFFFFu);
      return false;
    }
  // An edit that does not read, such as an empty one, leaves the entry's last accepted number in
  // place.
  LONG v = 0;
  if (ReadNumber(dialog, kSize, FALSE, &v)) e.size = static_cast<WORD>(std::clamp<LONG>(v, 1, 600));
  if (ReadNumber(dialog, kAngle, TRUE, &v)) e.angle = static_cast<SHORT>(std::clamp<LONG>(v, -180, 180));
  if (ReadNumber(dialog, kOffsetX, TRUE, &v)) e.offsetX = std::clamp<LONG>(v, -1000, 1000);
  if (ReadNumber(dialog, kOffsetY, TRUE, &v)) e.offsetY = std::clamp<LONG>(v, -1000, 1000);
  e.color = std::min<DWORD>(e.color, 0xFFFFFF);
  std::memcpy(e.text, text, sizeof text);
  return true;
}

INT_PTR CALLBACK XpsWatermarkEditDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* run = reinterpret_cast<EditRun*>(lparam);
      // Without a sheet state and an entry there is nothing to edit, so the dialog ends as if
      // cancelled.
      if (!run || !run->state || !run->entry) {
        EndDialog(dialog, IDCANCEL);
        return TRUE;
      }
      // Must come before InitDialog: filling the edits sends WM_COMMAND back here at once, and
      // those handlers need the run.
      SetWindowLongPtrW(dialog, DWLP_USER, lparam);
      InitDialog(dialog, run->state);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!Of(dialog)) return FALSE;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case kText:
        case kSize:
        case kAngle:
        case kOffsetX:
        case kOffsetY: EditChanged(dialog, id, code); return TRUE;
        case kFont: ChooseFontFor(dialog); return TRUE;
        case kColour: ChooseColourFor(dialog); return TRUE;
        case kPosition:
          if (code == CBN_SELCHANGE) {
            const LRESULT at = SendDlgItemMessageW(dialog, kPosition, CB_GETCURSEL, 0, 0);
            if (at < 0) return TRUE;
            WatermarkListEntry& e = *Of(dialog)->entry;
            // Takes the value from the item data rather than from the list index.
            e.basePosition = static_cast<SHORT>(SendDlgItemMessageW(dialog, kPosition, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
            Preview(dialog, kWmpPlacement, e.basePosition);
            // A new position starts from zero offsets. Setting the edits is enough, as their
            // changes carry the zeros to the entry and preview.
            SetDlgItemInt(dialog, kOffsetX, 0, TRUE);
            SetDlgItemInt(dialog, kOffsetY, 0, TRUE);
            EnablePositionControls(dialog, e.basePosition != 7);
          }
          return TRUE;
        case 50:
          if (Of(dialog)->state->helpFile[0]) HtmlHelpW(dialog, Of(dialog)->state->helpFile, HH_HELP_CONTEXT, 5207);
          return TRUE;
        case IDOK:
          if (Confirm(dialog)) EndDialog(dialog, IDOK);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        default:
          if (id >= kTrimFirst && id <= kTrimLast) {
            Of(dialog)->entry->trim = static_cast<SHORT>(id - kTrimFirst);
            CheckRadioButton(dialog, kTrimFirst, kTrimLast, id);
            Preview(dialog, kWmpFrame, Of(dialog)->entry->trim);
            return TRUE;
          }
          if (id >= kInfoFirst && id <= kInfoLast) {
            InfoItemToggled(dialog, id);
            return TRUE;
          }
          return FALSE;
      }
    }
    case WM_HSCROLL:
      if (Of(dialog)) SliderMoved(dialog, reinterpret_cast<HWND>(lparam), wparam);
      return TRUE;
    case WM_VSCROLL:
      if (Of(dialog)) SpinPressed(dialog, reinterpret_cast<HWND>(lparam), wparam);
      return TRUE;
    case WM_HELP:
    case WM_CONTEXTMENU:
      if (Of(dialog)) {
        // Only WM_HELP passes a HELPINFO here. For WM_CONTEXTMENU lParam holds screen coordinates
        // and the window comes in wParam, so the pointer must not be followed then.
        const auto* info = reinterpret_cast<const HELPINFO*>(lparam);
        HWND control = message == WM_CONTEXTMENU ? reinterpret_cast<HWND>(wparam)
                       : info                    ? static_cast<HWND>(info->hItemHandle)
                                                 : dialog;
        ShowContextHelpPopup(control, kHelp, Of(dialog)->state->helpFile);
      }
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

bool XpsRunWatermarkEditDialog(HWND owner, XpsSheetState* s, WatermarkListEntry* entry) {
  if (!s || !entry) return false;
  // The run can live on the stack because the dialog is modal. A dialog that fails to open also
  // returns something other than IDOK and so counts as not confirmed.
  EditRun run{s, entry};
  return ResDialogBox(s->dialogModule, 1000, owner, XpsWatermarkEditDlgProc, reinterpret_cast<LPARAM>(&run)) == IDOK;
}
