/*
 * Turns a text script into user input on an open property sheet. ReadSheetScript splits the file
 * into Actions, and PlaySheetScript carries them out in order, finding a control through the page
 * that holds it and stopping at the first action that cannot be done. Modal dialogs are answered
 * by callbacks queued ahead of time: "save" and "delete" queue an answer and then press the
 * button, while "dialog" and "conflict" only queue one and so belong before the action that opens
 * the dialog. Steps that fail inside a "dialog" callback cannot stop the script and are gathered
 * in DialogErrors.
 */
#include "tools/drvui/drvui_script.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/strings/wide.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/list_view.h"
#include "platform/ui/message_box.h"
#include "tools/drvui/drvui_host.h"

namespace drvui {

namespace {

// A sheet script: outside input, bounded and parsed whole before the
// sheet opens.
constexpr size_t kMaxScriptFile = 1 << 20;

// Keep this list in step with the branches of PlaySheetScript. A verb listed here without a branch
// there would count as done while doing nothing, and a branch whose verb is not listed is never
// reached, since reading the script fails first.
const char* const kVerbs[] = {"paper", "tray", "bin",    "staple", "setting", "save",   "delete", "conflict", "select",
                              "press", "type", "option", "accept", "cancel",  "dialog", "page",   "choose", "drop"};

// A word of the script as a message may show it: bytes that are not
// printable ASCII as \xNN, at most 40 of them.
std::string Printable(const std::string& word) {
  std::string out;
  for (size_t i = 0; i < word.size() && i < 40; ++i) {
    // Without the unsigned cast a byte from 0x80 up could be negative, and the shift below would
    // index before the digits. Byte 0x1B becomes "\x1b".
    const unsigned char c = static_cast<unsigned char>(word[i]);
    if (c >= 0x20 && c < 0x7F) {
      out += static_cast<char>(c);
    } else {
      static const char digits[] = "0123456789abcdef";
      out += "\\x";
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  // The limit counts bytes of the word, not of the output, which can reach 160 characters plus the
  // dots when each byte is escaped.
  return word.size() > 40 ? out + "..." : out;
}

}  // namespace

std::vector<Action> ReadSheetScript(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) Fail(2, "cannot read " + path);
  std::vector<Action> actions;
  std::string text;
  size_t total = 0;
  int line = 0;
  while (std::getline(in, text)) {
    ++line;
    // The added 1 stands for the newline that getline removed, so a file of nothing but empty
    // lines also runs into the limit.
    total += text.size() + 1;
    if (total > kMaxScriptFile) Fail(2, path + ": too large for a sheet script");
    // Files with CRLF line ends leave a carriage return here, which would otherwise become part of
    // the last word.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    Action a{line, {}, {}};
    size_t at = 0;
    // Gives the next word and moves `at` past it; an empty result means the line is used up, which
    // is what ends the word loop below.
    auto next = [&]() {
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      const size_t from = at;
      while (at < text.size() && text[at] != ' ' && text[at] != '\t') ++at;
      return text.substr(from, at - from);
    };
    a.verb = next();
    if (a.verb.empty() || a.verb[0] == '#') continue;
    bool known = false;
    for (const char* v : kVerbs) known = known || a.verb == v;
    if (!known) Fail(2, path + ":" + std::to_string(line) + ": unknown action " + Printable(a.verb));
    // "type" and "save" take the rest of the line as their text, "dialog"
    // its steps.
    if (a.verb == "type" || a.verb == "dialog") {
      // For "type 141 two  words" the words are "141" and "two  words", with the inner blanks
      // kept. The second word is pushed even when empty, and PlaySheetScript relies on that when
      // it reads words[1] of a "type" action.
      a.words.push_back(next());
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      a.words.push_back(text.substr(at));
    } else {
      for (std::string w = next(); !w.empty(); w = next()) a.words.push_back(w);
    }
    actions.push_back(std::move(a));
  }
  return actions;
}

namespace {

std::string Where(const Action& a) { return "script line " + std::to_string(a.line) + " (" + a.verb + ")"; }

// Both a missing word and one that is not a number end the run with status 2, unlike an id that no
// open page has, which only stops the script.
int ControlId(const Action& a, size_t i) {
  if (a.words.size() <= i) Fail(2, Where(a) + ": missing control id");
  return static_cast<int>(Number(a.words[i], "control id"));
}

// Chooses the entry of a combo box whose item data is `value`.
bool ChooseByData(const ze::ui::OpenSheet& s, int id, LONG_PTR value) {
  HWND page = s.PageWith(id);
  if (!page) return false;
  // An error answer is -1, and as n is signed the loop then simply does not run. The first entry
  // with matching data wins.
  const LRESULT n = SendDlgItemMessageW(page, id, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i)
    if (SendDlgItemMessageW(page, id, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value)
      return ze::ui::ChooseComboItem(page, id, static_cast<int>(i));
  return false;
}

bool ChooseByText(const ze::ui::OpenSheet& s, int id, const std::u16string& text) {
  HWND page = s.PageWith(id);
  if (!page) return false;
  // Starting at -1 searches the list from its first entry. The whole text has to match, though not
  // its case, and no match gives a negative index.
  const LRESULT at = SendDlgItemMessageW(page, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(text.c_str()));
  return at >= 0 && ze::ui::ChooseComboItem(page, id, static_cast<int>(at));
}

bool Press(const ze::ui::OpenSheet& s, int id) {
  HWND page = s.PageWith(id);
  return page && ze::ui::PressButton(page, id);
}

// The user opens the combo box's list: CBN_DROPDOWN to its dialog, then
// the list shows below it.
bool DropList(HWND dialog, int id) {
  HWND combo = GetDlgItem(dialog, id);
  // A disabled combo box is refused because a user could not open it either.
  if (!combo || !IsWindowEnabled(combo) || !ze::EqualsNoCase(ze::ui::ClassOf(combo), u"ComboBox")) return false;
  // The notification goes first so that a dialog which fills its list on CBN_DROPDOWN has done so
  // before the list shows.
  SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_DROPDOWN), reinterpret_cast<LPARAM>(combo));
  SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
  return true;
}

// A script's text replaces what the edit (or a combo's edit) holds, as a
// user selecting it all and typing does; no text empties it.
bool ReplaceText(HWND dialog, int id, const std::string& text) {
  HWND control = GetDlgItem(dialog, id);
  if (!control) return false;
  if (ze::EqualsNoCase(ze::ui::ClassOf(control), u"ComboBox"))
    SendMessageW(control, CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
  else
    SendMessageW(control, EM_SETSEL, 0, static_cast<LPARAM>(-1));
  // Typing nothing would leave the selected text in place, so an empty text is typed as a
  // backspace, which deletes the selection.
  return ze::ui::TypeText(dialog, id, text.empty() ? std::u16string(u"\b") : ze::Utf8ToUtf16(text));
}

// One step inside a nested dialog: "type ID TEXT" (the edit's text
// replaced as a user selecting it all and typing), "press ID", "select ID
// INDEX". False when it cannot be done.
bool DialogStep(HWND dialog, const std::string& step) {
  // Extraction skips leading blanks, so steps may be written with a space after the semicolon, as
  // in "press 5; press 1".
  std::istringstream in(step);
  std::string verb, id;
  in >> verb >> id;
  if (id.empty()) return false;
  // Ids inside a step are decimal only: atoi reads "0x10" as 0, whereas Number, used for the
  // script's own ids, reads it as 16.
  const int control = std::atoi(id.c_str());
  if (verb == "press") return ze::ui::PressButton(dialog, control);
  if (verb == "drop") return DropList(dialog, control);
  if (verb == "select") {
    // Stays -1 when the step ends after the id.
    int index = -1;
    in >> index;
    // A combo's entry, a list box's line, or a list view's row clicked.
    return ze::ui::ChooseComboItem(dialog, control, index) || ze::ui::ChooseListItem(dialog, control, index) ||
           ze::ui::ClickListRow(dialog, control, index);
  }
  if (verb != "type") return false;
  std::string text;
  // The text runs to the end of the step, inner blanks included, but cannot hold a semicolon,
  // since that already split the steps. Without text the edit is emptied.
  std::getline(in >> std::ws, text);
  return ReplaceText(dialog, control, text);
}

}  // namespace

// One list serves the whole run and nothing here clears it, so the errors of a second script would
// follow those of the first.
std::vector<std::string>& DialogErrors() {
  static std::vector<std::string> errors;
  return errors;
}

// False has two meanings: after "cancel" `error` is left untouched, after an action that could not
// be done it holds the message. A malformed argument does not return at all but ends the run
// through Fail.
bool PlaySheetScript(ze::ui::OpenSheet& s, const std::vector<Action>& actions, std::string& error) {
  for (const Action& a : actions) {
    bool done = true;
    // An action without words sees an empty string here, which Number and the word checks below
    // turn into a status 2 failure.
    const std::string& w0 = a.words.empty() ? std::string() : a.words[0];
    if (a.verb == "accept") return true;
    if (a.verb == "cancel") return false;
    if (a.verb == "paper" || a.verb == "tray" || a.verb == "bin") {
      const int id = a.verb == "paper" ? 112 : a.verb == "tray" ? 114 : 242;
      done = ChooseByData(s, id, static_cast<LONG_PTR>(Number(w0, "id")));
    } else if (a.verb == "staple") {
      if (w0 != "on" && w0 != "off") Fail(2, Where(a) + ": on or off");
      done = ChooseByData(s, 245, w0 == "on" ? 1 : 0);
    } else if (a.verb == "setting") {
      std::string name;
      for (const std::string& w : a.words) name += (name.empty() ? "" : " ") + w;
      done = ChooseByText(s, 141, ze::Utf8ToUtf16(name));
    } else if (a.verb == "save") {
      std::vector<std::string> words = a.words;
      // A last word "paper" is a switch, not part of the name: "save Draft paper" saves "Draft"
      // with the box checked.
      const bool paper = !words.empty() && words.back() == "paper";
      if (paper) words.pop_back();
      std::string name;
      // The line was split at blanks, so a run of several blanks inside the name comes back as one
      // space.
      for (const std::string& w : words) name += (name.empty() ? "" : " ") + w;
      const std::u16string wide = ze::Utf8ToUtf16(name);
      // Queued before the press, because the dialog opens as a result of it. The captures are
      // copies, as the callback outlives this branch's locals if it runs later.
      ze::ui::QueueDialogAnswer([wide, paper](const ze::ui::ModalDialog& d) {
        ze::ui::TypeText(d.window, 2111, wide);
        // Pressing toggles the box, so it is pressed only when its state differs from the one
        // wanted.
        if (paper != (IsDlgButtonChecked(d.window, 2112) == BST_CHECKED)) ze::ui::PressButton(d.window, 2112);
        ze::ui::PressButton(d.window, IDOK);
      });
      done = Press(s, 142);
    } else if (a.verb == "delete") {
      if (w0 != "yes" && w0 != "no") Fail(2, Where(a) + ": yes or no");
      ze::ui::QueueMessageBoxAnswer(w0 == "yes" ? IDYES : IDNO);
      done = Press(s, 143);
    } else if (a.verb == "conflict") {
      if (w0 != "ok" && w0 != "cancel") Fail(2, Where(a) + ": ok or cancel");
      const int button = w0 == "ok" ? IDOK : IDCANCEL;
      ze::ui::QueueDialogAnswer([button](const ze::ui::ModalDialog& d) { ze::ui::PressButton(d.window, button); });
    } else if (a.verb == "select") {
      const int id = ControlId(a, 0);
      HWND page = s.PageWith(id);
      done = page && a.words.size() == 2 &&
             ze::ui::ChooseComboItem(page, id, static_cast<int>(Number(a.words[1], "index")));
    } else if (a.verb == "dialog") {
      // The next dialog of that template plays the steps.
      const UINT id = static_cast<UINT>(Number(w0, "template id"));
      std::vector<std::string> steps;
      std::istringstream in(a.words.size() > 1 ? a.words[1] : std::string());
      for (std::string step; std::getline(in, step, ';');) steps.push_back(step);
      // Steps and position are copied into the callback, which may run during a later action when
      // these locals are gone.
      const std::string where = Where(a);
      ze::ui::QueueDialogAnswerFor(id, [steps, where](const ze::ui::ModalDialog& d) {
        for (const std::string& step : steps)
          if (!DialogStep(d.window, step)) DialogErrors().push_back(where + ": cannot " + step);
      });
    } else if (a.verb == "page") {
      // Pages count from 0, the same index SheetViews::ShowSheet passes.
      done = ze::ui::ActivatePage(s, Number(w0, "page number"));
    } else if (a.verb == "choose") {
      if (a.words.size() != 2) Fail(2, Where(a) + ": choose ID DATA");
      done = ChooseByData(s, ControlId(a, 0), static_cast<LONG_PTR>(Number(a.words[1], "item data")));
    } else if (a.verb == "drop") {
      const int id = ControlId(a, 0);
      HWND page = s.PageWith(id);
      done = page && DropList(page, id);
    } else if (a.verb == "press") {
      done = Press(s, ControlId(a, 0));
    } else if (a.verb == "type") {
      const int id = ControlId(a, 0);
      HWND page = s.PageWith(id);
      done = page && ReplaceText(page, id, a.words[1]);
    } else if (a.verb == "option") {
      const int id = w0 == "duplex" ? 414 : w0 == "storage" ? 415 : w0 == "finisher" ? 417 : 0;
      if (!id) Fail(2, Where(a) + ": duplex, storage or finisher");
      done = Press(s, id);
    }
    if (!done) {
      error = Where(a) + ": no such control or entry on the open pages";
      return false;
    }
  }
  return true;
}

void FailOnRefusedOk(const ze::ui::SheetOutcome& outcome) {
  if (outcome.ok_refused)
    Fail(1, "accept: page " + std::to_string(outcome.active) + " refused it and kept the sheet open (then cancelled)");
}

}  // namespace drvui
