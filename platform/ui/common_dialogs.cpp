/*
 * Answers the font and colour pickers from two queues of scripted functions. The Choose calls
 * check the structure, take the next answer through Next, run it on a copy and write the chosen
 * fields back if it returns true. The queues and the counters of opened pickers share one mutex.
 */
#include "platform/ui/common_dialogs.h"

#include <deque>
#include <mutex>
#include <utility>

#include "platform/base/last_error.h"

namespace ze::ui {
namespace {

struct Pickers {
  std::mutex lock;
  std::deque<std::function<bool(CHOOSEFONTW&)>> fonts;
  std::deque<std::function<bool(CHOOSECOLORW&)>> colours;
  int fontsShown = 0, coloursShown = 0;
};
Pickers& State() {
  static auto* s = new Pickers;
  return *s;
}

// Counts the picker even when no answer is queued, so a cancelled one shows in the Take counters
// too. The answer is moved out and runs after the lock is released, so it may queue further
// answers or open another picker.
template <typename T>
std::function<bool(T&)> Next(std::deque<std::function<bool(T&)>>& q, int& shown) {
  std::lock_guard<std::mutex> l(State().lock);
  ++shown;
  if (q.empty()) return {};
  auto a = std::move(q.front());
  q.pop_front();
  return a;
}

}  // namespace

void QueueFontAnswer(std::function<bool(CHOOSEFONTW&)> answer) {
  std::lock_guard<std::mutex> l(State().lock);
  State().fonts.push_back(std::move(answer));
}

void QueueColorAnswer(std::function<bool(CHOOSECOLORW&)> answer) {
  std::lock_guard<std::mutex> l(State().lock);
  State().colours.push_back(std::move(answer));
}

int TakeFontPickers() {
  std::lock_guard<std::mutex> l(State().lock);
  return std::exchange(State().fontsShown, 0);
}

int TakeColorPickers() {
  std::lock_guard<std::mutex> l(State().lock);
  return std::exchange(State().coloursShown, 0);
}

}  // namespace ze::ui

BOOL ChooseFontW(CHOOSEFONTW* c) {
  // A bad structure returns before Next, so it uses up no answer and is not counted.
  if (!c || c->lStructSize != sizeof(CHOOSEFONTW) || !c->lpLogFont) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The user works on a copy: a cancelled picker changes nothing.
  CHOOSEFONTW work = *c;
  // The font sits behind a pointer, so copying the structure alone would still let the answer
  // write into the caller's font.
  LOGFONTW font = *c->lpLogFont;
  work.lpLogFont = &font;
  auto answer = ze::ui::Next(ze::ui::State().fonts, ze::ui::State().fontsShown);
  if (!answer || !answer(work)) return FALSE;
  *c->lpLogFont = font;
  // These fields and the font come back; other edits to the copy, such as to Flags, are dropped.
  c->iPointSize = work.iPointSize;
  c->rgbColors = work.rgbColors;
  c->nFontType = work.nFontType;
  return TRUE;
}

BOOL ChooseColorW(CHOOSECOLORW* c) {
  if (!c || c->lStructSize != sizeof(CHOOSECOLORW) || !c->lpCustColors) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  CHOOSECOLORW work = *c;
  COLORREF custom[16];
  for (int i = 0; i < 16; ++i) custom[i] = c->lpCustColors[i];
  work.lpCustColors = custom;
  auto answer = ze::ui::Next(ze::ui::State().colours, ze::ui::State().coloursShown);
  if (!answer || !answer(work)) return FALSE;
  // Keeps the low 24 bits, the three colour bytes: 0x02112233 becomes 0x00112233.
  c->rgbResult = work.rgbResult & 0xFFFFFFu;
  // The custom colours come back with the choice.
  for (int i = 0; i < 16; ++i) c->lpCustColors[i] = custom[i];
  return TRUE;
}
