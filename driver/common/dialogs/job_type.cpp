/*
 * Edits a stored job's name, PIN and two option bits on top of a DEVMODE addressed through the
 * request's offsets. WM_INITDIALOG copies the fields into g_edits, the state shared by the message
 * handlers. Each notification from the two edits passes through Filter, which keeps the last
 * accepted text or restores it, while the check boxes flip bits in the copied flags. IDOK checks
 * the copies and writes them back as bytes; a cancel only closes the dialog. WM_DESTROY empties
 * the shared state.
 */
#include "driver/common/dialogs/job_type.h"

#include <string>

#include "driver/common/dialogs/dialog_basics.h"
#include "driver/common/dialogs/warning.h"
#include "driver/core/language.h"
#include "platform/ui/controls.h"
#include "platform/ui/input_method.h"
#include "platform/ui/message_box.h"

namespace {

constexpr int kName = 1112, kPin = 1121, kEmptyNameOk = 1113, kOption = 2808;
constexpr size_t kTypedNameChars = 16, kPinDigits = 4;

struct Edits {
  JobTypeRequest* request = nullptr;
  std::u16string name, pin;  // the last accepted texts
  DWORD flags = 0;
};
Edits g_edits;  // one open dialog at a time

// Read and written a byte at a time, low byte first, so the offset needs no alignment.
DWORD Get32(const BYTE* d, size_t at) {
  return static_cast<DWORD>(d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (d[at + 3] << 24));
}
void Set32(BYTE* d, size_t at, DWORD v) {
  for (int i = 0; i < 4; ++i) d[at + i] = static_cast<BYTE>(v >> (8 * i));
}

std::u16string TextOf(HWND dialog, int id) {
  WCHAR text[128] = {};
  GetDlgItemTextW(dialog, id, text, 128);
  return text;
}

void Warn(HWND dialog, const JobTypeRequest& r, UINT textId, int focus) {
  ShowDialogWarning(dialog, r.strings, textId, focus);
}

// The edit filter: a text outside the rules is refused with a beep and the
// last accepted text comes back; an accepted one is remembered.
void Filter(HWND dialog, int id, int code, std::u16string& kept, char16_t low, char16_t high, size_t limit) {
  ImmAssociateContext(GetDlgItem(dialog, id), nullptr);
  const std::u16string text = TextOf(dialog, id);
  // EN_UPDATE comes before the changed text is drawn, so a refused character can be taken back
  // unseen. EN_CHANGE follows it, and there the text is remembered.
  if (code == EN_UPDATE) {
    bool ok = text.size() <= limit;
    for (char16_t c : text) ok = ok && c >= low && c <= high && c != u'"';
    if (!ok) {
      MessageBeep(0);
      SetDlgItemTextW(dialog, id, kept.c_str());
      // Replacing the text moves the caret to the front; this returns it to the end.
      SendDlgItemMessageW(dialog, id, EM_SETSEL, kept.size(), kept.size());
    }
  } else if (code == EN_CHANGE || code == EN_SETFOCUS) {
    kept = text;
  }
}

}  // namespace

INT_PTR CALLBACK JobTypeDlgProc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  Edits& e = g_edits;
  switch (message) {
    case WM_INITDIALOG: {
      e = {};
      e.request = reinterpret_cast<JobTypeRequest*>(lparam);
      if (!e.request || !e.request->devmode || !e.request->offsets) return TRUE;
      const JobTypeRequest& r = *e.request;
      const JobTypeOffsets& o = *r.offsets;
      WCHAR title[128] = {};
      if (LoadResString(r.strings, 7900, title, 128) > 0) SetWindowTextW(dialog, title);
      static const struct {
        int id;
        UINT text;
      } kTexts[] = {{1120, 7901}, {1111, 7902}, {kEmptyNameOk, 7903}, {1122, 7904}, {1110, 7905},
                    {kOption, 7906}, {IDCANCEL, 2211}, {IDOK, 2210}};
      for (const auto& t : kTexts) {
        WCHAR text[128] = {};
        if (GetDlgItem(dialog, t.id) && LoadResString(r.strings, t.text, text, 128) > 0) SetDlgItemTextW(dialog, t.id, text);
      }
      SetFontOnDialog(dialog, r.font);
      e.flags = Get32(r.devmode, o.flags);
      // The name field may lack its terminator: read within it.
      for (size_t i = 0; i < o.nameChars; ++i) {
        const char16_t c = static_cast<char16_t>(r.devmode[o.name + 2 * i] | (r.devmode[o.name + 2 * i + 1] << 8));
        if (!c) break;
        e.name += c;
      }
      if (e.name.size() > kTypedNameChars) e.name.resize(kTypedNameChars);
      // While bit 0x2 is set the stored PIN is not shown. The edit opens blank, and IDOK then
      // insists on four typed digits.
      if (!(e.flags & 0x2)) {
        const DWORD pin = Get32(r.devmode, o.pin) % 10000;
        // Leading zeros are kept, because IDOK refuses fewer than four digits: 42 becomes 0, 0, 4,
        // 2 and shows as 0042.
        const char16_t digits[5] = {static_cast<char16_t>(u'0' + pin / 1000), static_cast<char16_t>(u'0' + pin / 100 % 10),
                                    static_cast<char16_t>(u'0' + pin / 10 % 10), static_cast<char16_t>(u'0' + pin % 10), 0};
        e.pin = digits;
      }
      // The texts are set before the filters listen.
      const std::u16string name = e.name, pin = e.pin;
      SetDlgItemTextW(dialog, kName, name.c_str());
      SetDlgItemTextW(dialog, kPin, pin.c_str());
      // Setting an edit's text can raise notifications that let Filter overwrite the kept texts.
      // The local copies restore what was read from the DEVMODE.
      e.name = name;
      e.pin = pin;
      SendDlgItemMessageW(dialog, kName, EM_LIMITTEXT, kTypedNameChars, 0);
      SendDlgItemMessageW(dialog, kPin, EM_LIMITTEXT, kPinDigits, 0);
      CheckDlgButton(dialog, kEmptyNameOk, (e.flags & 0x1) ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, kOption, (e.flags & 0x4) ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_COMMAND: {
      if (!e.request || !e.request->devmode) return FALSE;
      const JobTypeRequest& r = *e.request;
      const JobTypeOffsets& o = *r.offsets;
      const int id = LOWORD(wparam), code = HIWORD(wparam);
      switch (id) {
        case kName: Filter(dialog, id, code, e.name, 32, 126, kTypedNameChars); return TRUE;
        case kPin: Filter(dialog, id, code, e.pin, u'0', u'9', kPinDigits); return TRUE;
        case kEmptyNameOk:
        case kOption: {
          const DWORD bit = id == kEmptyNameOk ? 0x1 : 0x4;
          // The flag word is the state and the box is drawn from it, so IDOK can store the flags
          // without reading the boxes.
          e.flags ^= bit;
          CheckDlgButton(dialog, id, (e.flags & bit) ? BST_CHECKED : BST_UNCHECKED);
          return TRUE;
        }
        case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDOK: {
          // Everything is checked before anything is written: a refusal
          // leaves the DEVMODE as it was.
          if (e.name.empty() && !(e.flags & 0x1)) {
            Warn(dialog, r, 7600, kName);
            return TRUE;
          }
          if (e.pin.size() < kPinDigits) {
            Warn(dialog, r, 7601, kPin);
            return TRUE;
          }
          BOOL number = FALSE;
          const UINT pin = GetDlgItemInt(dialog, kPin, &number, FALSE);
          if (!number || pin > 9999) {
            MessageBeep(MB_ICONINFORMATION);
            return TRUE;
          }
          std::u16string name = TextOf(dialog, kName);
          if (name.size() > kTypedNameChars) name.resize(kTypedNameChars);
          // One character is held back for the terminator: a field of 20 takes at most 19.
          const size_t chars = std::min(name.size(), o.nameChars - 1);
          for (size_t i = 0; i < o.nameChars; ++i) {
            // The whole field is written, with zeros after the name, so nothing of a longer
            // earlier name remains.
            const char16_t c = i < chars ? name[i] : 0;
            r.devmode[o.name + 2 * i] = static_cast<BYTE>(c);
            r.devmode[o.name + 2 * i + 1] = static_cast<BYTE>(c >> 8);
          }
          Set32(r.devmode, o.pin, pin);
          // A PIN has now been given, so bit 0x2 is dropped and the next opening shows it.
          Set32(r.devmode, o.flags, e.flags & ~0x2u);
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        default: return FALSE;
      }
    }
    case WM_DESTROY: e = {}; return FALSE;
    default: return FALSE;
  }
}
