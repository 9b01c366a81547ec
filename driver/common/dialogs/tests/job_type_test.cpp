/*
 * Plays a user against the job type dialog and checks what it leaves in a raw devmode buffer.
 * RunDialog queues a callback, then opens the dialog modally over an in-memory template; the
 * callback runs while that call blocks, and the return value is the code the dialog closed with. A
 * callback that leaves the dialog open ends in IDCANCEL. Message boxes and beeps pile up in shared
 * queues, so a test that counts them empties the queues first.
 */
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/common/dialogs/job_type.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/message_box.h"

namespace {

std::vector<BYTE> Template() {
  ze::ui::DialogTemplate t;
  auto item = [](DWORD id, WORD atom, DWORD style) {
    ze::ui::DialogItem i;
    i.id = id;
    i.window_class.ordinal = atom;
    i.style = WS_CHILD | WS_VISIBLE | style;
    return i;
  };
  t.items = {item(1112, ZE_CLASS_EDIT, 0),       item(1121, ZE_CLASS_EDIT, 0), item(1113, ZE_CLASS_BUTTON, BS_CHECKBOX),
             item(2808, ZE_CLASS_BUTTON, BS_CHECKBOX), item(IDOK, ZE_CLASS_BUTTON, 0), item(IDCANCEL, ZE_CLASS_BUTTON, 0)};
  return ze::ui::BuildDialogTemplate(t);
}

struct Devmode {
  std::vector<BYTE> bytes = std::vector<BYTE>(4424, 0);
  // Assembles the value low byte first, so the bytes D2 04 00 00 read as 0x04D2, which is 1234.
  DWORD Get(size_t at) const {
    return static_cast<DWORD>(bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (bytes[at + 3] << 24));
  }
  void Set(size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<BYTE>(v >> (8 * i));
  }
  // Stops at the first zero unit or after 20 units, so a field without a terminator is still read
  // within bounds.
  std::u16string Name() const {
    std::u16string s;
    for (size_t i = 0; i < 20 && (bytes[944 + 2 * i] | bytes[945 + 2 * i]); ++i)
      s += static_cast<char16_t>(bytes[944 + 2 * i] | (bytes[945 + 2 * i] << 8));
    return s;
  }
  // Writes no terminator and relies on the zero-filled buffer to end the string, so call it on a
  // fresh Devmode.
  void SetName(const std::u16string& s) {
    for (size_t i = 0; i < s.size(); ++i) {
      bytes[944 + 2 * i] = static_cast<BYTE>(s[i]);
      bytes[945 + 2 * i] = static_cast<BYTE>(s[i] >> 8);
    }
  }
};

std::u16string Text(HWND d, int id) {
  WCHAR t[64] = {};
  GetDlgItemTextW(d, id, t, 64);
  return t;
}

// Selects the whole text so that typing replaces it. An empty text becomes a backspace, because
// typing nothing would leave the old text in place.
void Retype(HWND d, int id, const std::u16string& text) {
  SendDlgItemMessageW(d, id, EM_SETSEL, 0, -1);
  ze::ui::TypeText(d, id, text.empty() ? u"\b" : text);
}

INT_PTR RunDialog(Devmode& dm, std::function<void(HWND)> user) {
  static const std::vector<BYTE> t = Template();
  JobTypeRequest r{dm.bytes.data(), &kPclJobTypeOffsets, nullptr, 0};
  // Queued before the dialog opens, since the next call returns only once the dialog has closed.
  ze::ui::QueueDialogAnswer([user](const ze::ui::ModalDialog& d) { user(d.window); });
  return DialogBoxIndirectParamW(nullptr, t.data(), nullptr, JobTypeDlgProc, reinterpret_cast<LPARAM>(&r));
}

}  // namespace

TEST(JobType, ThePinShowsWithFourDigitsAndIsStoredAsANumber) {
  Devmode dm;
  dm.Set(940, 7);
  dm.SetName(u"Report");
  std::u16string shown;
  EXPECT_EQ(RunDialog(dm, [&](HWND d) {
              shown = Text(d, 1121);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(shown, u"0007");
  EXPECT_EQ(dm.Get(940), 7u);
  EXPECT_EQ(dm.Name(), u"Report");
}

TEST(JobType, APinStillToComeIsAskedForUntilFourDigits) {
  Devmode dm;
  dm.Set(940, 1234);
  // With 0x2 set the box starts empty although 1234 is stored. 0x100 is there to show that other
  // bits survive.
  dm.Set(1024, 0x2 | 0x100);
  dm.SetName(u"Old");
  ze::ui::TakeMessageBoxes();
  EXPECT_EQ(RunDialog(dm, [](HWND d) {
              EXPECT_EQ(Text(d, 1121), u"");
              Retype(d, 1112, u"New name");
              Retype(d, 1121, u"12");
              ze::ui::PressButton(d, IDOK);  // 7601: stays open, nothing written
            }),
            IDCANCEL);
  EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);
  EXPECT_EQ(dm.Name(), u"Old");  // a refused PIN leaves the name
  EXPECT_EQ(dm.Get(1024), 0x102u);
  // The refused run stored nothing, so the name is still Old and only the number has to be typed.
  EXPECT_EQ(RunDialog(dm, [](HWND d) {
              Retype(d, 1121, u"4321");
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dm.Get(940), 4321u);
  EXPECT_EQ(dm.Get(1024), 0x100u);  // the pending bit cleared, the others kept
}

TEST(JobType, TheNameRulesAndTheEmptyNameBox) {
  Devmode dm;
  // A valid number is already stored, so the name alone decides whether OK is accepted.
  dm.Set(940, 1111);
  ze::ui::TakeMessageBoxes();
  ze::ui::TakeBeeps();
  // Without the box an empty name is refused (7600).
  EXPECT_EQ(RunDialog(dm, [](HWND d) { ze::ui::PressButton(d, IDOK); }), IDCANCEL);
  EXPECT_EQ(ze::ui::TakeMessageBoxes().size(), 1u);
  // With it the empty name is stored.
  EXPECT_EQ(RunDialog(dm, [](HWND d) {
              ze::ui::PressButton(d, 1113);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(dm.Get(1024) & 0x1, 0x1u);
  // A double quote, a tab and a seventeenth character are refused with a beep.
  std::u16string name;
  EXPECT_EQ(RunDialog(dm, [&](HWND d) {
              // The quote and the tab drop out and leave abc. Of the sixteen letters typed next, d
              // to p fit (3 + 13 = 16); q, r, s and the later t do not.
              Retype(d, 1112, u"a\"b\tc");
              ze::ui::TypeText(d, 1112, u"defghijklmnopqrs");  // the edit takes 16 in all
              ze::ui::TypeText(d, 1112, u"t");
              name = Text(d, 1112);
              ze::ui::PressButton(d, IDOK);
            }),
            IDOK);
  EXPECT_EQ(name, u"abcdefghijklmnop");
  EXPECT_EQ(ze::ui::TakeBeeps(), 2);
  EXPECT_EQ(dm.Name(), u"abcdefghijklmnop");
}

TEST(JobType, CancelWritesNothing) {
  Devmode dm;
  dm.Set(940, 55);
  dm.SetName(u"Keep");
  // The whole buffer is compared, so a stray write at any offset shows, including one caused by
  // the checkbox.
  const std::vector<BYTE> before = dm.bytes;
  EXPECT_EQ(RunDialog(dm, [](HWND d) {
              Retype(d, 1112, u"Other");
              Retype(d, 1121, u"9999");
              ze::ui::PressButton(d, 2808);
              ze::ui::PressButton(d, IDCANCEL);
            }),
            IDCANCEL);
  EXPECT_EQ(dm.bytes, before);
}
