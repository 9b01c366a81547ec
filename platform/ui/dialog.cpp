/*
 * Builds dialogs from templates and, for the modal ones, plays scripted answers in place of a
 * user. MakeDialog does the building for both kinds: it parses the template, measures the font,
 * creates and places the controls, then sends WM_INITDIALOG. DialogBoxIndirectParamW goes on to
 * run the dialog: scripted answer or runner, then the watcher, then cancelling if it is still
 * open, then destruction. The queues, the hooks and the strict flag belong to the whole process,
 * and the functions that set them do so under one mutex.
 */
#include "platform/ui/dialog.h"

#include <deque>
#include <map>
#include <mutex>

#include "platform/base/last_error.h"
#include "platform/module/module_internal.h"
#include "platform/module/resource.h"
#include "platform/strings/wide.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/control_paint.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/paint.h"
#include "platform/ui/spin.h"
#include "platform/ui/window_object.h"

namespace ze::ui {
namespace {

// Allocated once and never freed, like the queues and hooks below, so code that runs during static
// destruction at exit can still use it.
std::mutex& Lock() {
  static auto* m = new std::mutex;
  return *m;
}
using Answer = std::function<void(const ModalDialog&)>;
std::deque<Answer>& Answers() {
  static auto* q = new std::deque<Answer>;
  return *q;
}
// Keyed by template id. A queue that runs empty keeps its entry here, which is why NextAnswer
// tests for an empty queue as well as for a missing key.
std::map<UINT, std::deque<Answer>>& AnswersById() {
  static auto* q = new std::map<UINT, std::deque<Answer>>;
  return *q;
}
bool g_strict = false;
std::function<void(const ModalDialog&)>& Watcher() {
  static auto* f = new std::function<void(const ModalDialog&)>;
  return *f;
}
std::function<void(const ModalDialog&)>& Runner() {
  static auto* f = new std::function<void(const ModalDialog&)>;
  return *f;
}
std::vector<UINT>& Unscripted() {
  static auto* v = new std::vector<UINT>;
  return *v;
}

// The answer for a dialog of template `id`: its own first, then the general
// queue; none is recorded while strict.
Answer NextAnswer(UINT id) {
  std::lock_guard<std::mutex> lock(Lock());
  Answer answer;
  // Id 0 means a template in memory, so it goes straight to the general queue. With one answer
  // queued for id 101 and one general, a dialog 101 takes its own first and a second dialog 101
  // takes the general one.
  if (auto it = AnswersById().find(id); id && it != AnswersById().end() && !it->second.empty()) {
    answer = std::move(it->second.front());
    it->second.pop_front();
  } else if (!Answers().empty()) {
    answer = std::move(Answers().front());
    Answers().pop_front();
  } else if (g_strict) {
    Unscripted().push_back(id);
  }
  // The answer is handed back rather than called here: it may open another dialog, which comes
  // back to this function, and the mutex is not recursive.
  return answer;
}

// Templates handed over by address carry no size: one that came from a
// resource is read within it, any other is the caller's own well-formed
// memory.
constexpr size_t kUnboundedTemplate = 65536;

}  // namespace

void QueueDialogAnswer(std::function<void(const ModalDialog&)> answer) {
  std::lock_guard<std::mutex> lock(Lock());
  Answers().push_back(std::move(answer));
}

void QueueDialogAnswerFor(UINT template_id, std::function<void(const ModalDialog&)> answer) {
  std::lock_guard<std::mutex> lock(Lock());
  AnswersById()[template_id].push_back(std::move(answer));
}

// Both queues are counted before they are cleared: two general answers and one for a template id
// give 3.
size_t ClearDialogAnswers() {
  std::lock_guard<std::mutex> lock(Lock());
  size_t n = Answers().size();
  Answers().clear();
  for (auto& [id, q] : AnswersById()) n += q.size();
  AnswersById().clear();
  return n;
}

void WatchModalDialogs(std::function<void(const ModalDialog&)> watcher) {
  std::lock_guard<std::mutex> lock(Lock());
  Watcher() = std::move(watcher);
}

void RunUnansweredDialogs(std::function<void(const ModalDialog&)> runner) {
  std::lock_guard<std::mutex> lock(Lock());
  Runner() = std::move(runner);
}

// A handle without a window counts as ended, so a host that loops until this is true also stops
// when the dialog has been destroyed.
bool DialogEnded(HWND dialog) {
  auto w = WindowOf(dialog);
  return !w || w->ended;
}

void RequireDialogScripts(bool strict) {
  std::lock_guard<std::mutex> lock(Lock());
  g_strict = strict;
}

// The swap empties the list in the same locked step, so each recorded id is reported once.
std::vector<UINT> TakeUnscriptedDialogs() {
  std::lock_guard<std::mutex> lock(Lock());
  std::vector<UINT> out;
  out.swap(Unscripted());
  return out;
}

}  // namespace ze::ui

namespace {

// A dialog and its controls from a template, its owner known to the
// procedure from WM_INITDIALOG on; a modeless dialog is one of its owner's
// children, a modal one is not.
HWND MakeDialog(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure, LPARAM parameter,
                bool modal) {
  size_t size = ze::ui::kUnboundedTemplate;
  ze::module::ResourceSizeAt(dialog_template, size);
  ze::ui::DialogTemplate t;
  if (!procedure || !ze::ui::ParseDialogTemplate(dialog_template, size, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Created without a parent and linked to the owner by hand below, because a modal dialog must
  // know its owner without being listed among its children. A template that names no class gets
  // the system's dialog class, #32770.
  HWND dialog = ze::ui::CreateChild(nullptr, t.window_class.text.empty() && !t.window_class.ordinal
                                                 ? std::u16string(u"#32770")
                                                 : ze::ui::ClassName(t.window_class),
                                    t.title, 0, t.style);
  auto w = ze::ui::WindowOf(dialog);
  w->ex_style = t.ex_style;
  w->parent = owner;
  if (auto o = ze::ui::WindowOf(owner); o && !modal) o->children.push_back(dialog);
  w->procedure = procedure;
  w->instance = instance;
  // The DWLP_ offset counts bytes while the array holds eight-byte slots, hence the division.
  w->words[DWLP_DLGPROC / 8] = reinterpret_cast<LONG_PTR>(procedure);
  // The template's font, and every window in its place in the font's
  // dialog units, so that dialogs can lay themselves out.
  w->dialog_font = (t.style & DS_SETFONT) ? ze::ui::CreateTemplateFont(t.face, t.point_size, t.weight, t.italic != 0,
                                                                        t.charset)
                                          : ze::ui::CreateSystemDialogFont();
  // The base units must be stored before the first call of pixels, since MapDialogRect converts
  // with the dialog's own units.
  const ze::ui::BaseUnits units = ze::ui::MeasureBaseUnits(w->dialog_font);
  w->base_x = units.x;
  w->base_y = units.y;
  w->font = reinterpret_cast<WPARAM>(w->dialog_font);
  // Maps both corners rather than the size. With base units of 8 by 16, an item at 10,20 sized 50
  // by 14 has the corners 10,20 and 60,34, which become 20,40 and 120,68 in pixels.
  const auto pixels = [&](int x, int y, int cx, int cy) {
    RECT r{x, y, x + cx, y + cy};
    MapDialogRect(dialog, &r);
    return r;
  };
  const auto place = [](HWND window, const RECT& r) {
    MoveWindow(window, r.left, r.top, r.right - r.left, r.bottom - r.top, FALSE);
  };
  place(dialog, pixels(t.x, t.y, t.cx, t.cy));
  HWND first = nullptr, previous = nullptr;
  for (const ze::ui::DialogItem& item : t.items) {
    const std::u16string cls = ze::ui::ClassName(item.window_class);
    HWND c = ze::ui::CreateChild(dialog, cls, item.title.text, item.id, item.style);
    if (!first) first = c;
    RECT r = pixels(item.x, item.y, item.cx, item.cy);
    auto cw = ze::ui::WindowOf(c);
    cw->ex_style = item.ex_style;
    // A drop-down combo box is as tall as its selection field; the
    // template's height is that of its dropped list.
    if (ze::EqualsNoCase(cls, u"ComboBox") && (item.style & 0x3u) != CBS_SIMPLE) {
      // The full height has to be saved before the rectangle is cut down to the selection field.
      cw->list_height = r.bottom - r.top;
      r.bottom = r.top + ze::ui::ComboFieldHeight(reinterpret_cast<HFONT>(w->font));
    }
    place(c, r);
    // The buddy is the control just before this one in template order, so that order matters. The
    // class is checked too, because the same style bit has other meanings in other classes.
    if ((item.style & UDS_AUTOBUDDY) && previous && ze::EqualsNoCase(cls, UPDOWN_CLASSW))
      SendMessageW(c, UDM_SETBUDDY, reinterpret_cast<WPARAM>(previous), 0);
    previous = c;
    // A control of a registered class (a custom control) is told of its
    // creation as CreateWindowExW tells it.
    if (cw->window_procedure) {
      // The structure lists height before width and y before x, and the menu field carries the
      // control's id.
      CREATESTRUCTW cs{nullptr, instance, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(item.id)), dialog,
                       r.bottom - r.top, r.right - r.left, r.top, r.left, static_cast<LONG>(item.style),
                       item.title.text.c_str(), cls.c_str(), item.ex_style};
      // A zero answer to WM_NCCREATE withholds WM_CREATE; the control itself stays in the dialog.
      if (SendMessageW(c, 0x0081 /* WM_NCCREATE */, 0, reinterpret_cast<LPARAM>(&cs)))
        SendMessageW(c, 0x0001 /* WM_CREATE */, 0, reinterpret_cast<LPARAM>(&cs));
      InvalidateRect(c, nullptr, TRUE);
    }
    SendMessageW(c, WM_SETFONT, w->font, FALSE);
  }
  // Sent last, when every control exists with its place and font, since procedures fill in their
  // controls here. The first control goes along as the one to get the focus, null if the template
  // has no items. The procedure may already end the dialog in this call.
  SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), parameter);
  return dialog;
}

}  // namespace

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure,
                                LPARAM parameter) {
  return MakeDialog(instance, dialog_template, owner, procedure, parameter, false);
}

HWND CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
  HRSRC r = FindResourceW(instance, name, RT_DIALOG);
  if (!r) return nullptr;
  return CreateDialogIndirectParamW(instance, LockResource(LoadResource(instance, r)), owner, procedure, parameter);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND owner, DLGPROC procedure,
                                LPARAM parameter) {
  HWND dialog = MakeDialog(instance, dialog_template, owner, procedure, parameter, true);
  if (!dialog) return -1;
  auto w = ze::ui::WindowOf(dialog);
  UINT id = 0;
  ze::module::ResourceIdAt(dialog_template, id);
  // The title is read after WM_INITDIALOG, so a text set there is the one that answers and
  // watchers see.
  const ze::ui::ModalDialog shown{dialog, w->text, instance, id};
  // A dialog that ended itself during WM_INITDIALOG uses up no answer; the queued one waits for
  // the next dialog.
  if (!w->ended) {
    // The runner gets only dialogs that found no answer. One that an answer leaves open is not
    // passed to it but cancelled below.
    if (auto answer = ze::ui::NextAnswer(id)) answer(shown);
    else if (auto runner = ze::ui::Runner()) runner(shown);
  }
  if (auto watcher = ze::ui::Watcher()) watcher(shown);
  if (!w->ended) SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
  // A procedure that calls EndDialog with 7 on IDCANCEL makes this 7; one that ignores the command
  // gives IDCANCEL. The result is read before the window is destroyed.
  INT_PTR result = w->ended ? w->result : IDCANCEL;
  procedure(dialog, WM_DESTROY, 0, 0);
  ze::ui::Destroy(dialog);
  return result;
}

INT_PTR DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC procedure, LPARAM parameter) {
  HRSRC r = FindResourceW(instance, name, RT_DIALOG);
  if (!r) return -1;
  // The resource's own address is passed on, not a copy, because the size and the template id are
  // looked up by address.
  return DialogBoxIndirectParamW(instance, LockResource(LoadResource(instance, r)), owner, procedure, parameter);
}
