/*
 * Answers message boxes from a script kept in one mutex-guarded state: each box takes the oldest
 * queued answer and is recorded with it. A take hands the records over and drops the leftover
 * answers.
 */
#include "platform/ui/message_box.h"

#include <deque>
#include <mutex>

namespace ze::ui {
namespace {

struct Boxes {
  std::mutex lock;
  std::deque<int> answers;
  std::vector<MessageBoxShown> shown;
};
// Allocated on first use and not deleted, so it stays usable while other statics are destroyed at
// exit.
Boxes& State() {
  static auto* s = new Boxes;
  return *s;
}

int Closed(UINT type) {
  switch (type & 0xF) {
    case MB_OK: return IDOK;
    case MB_YESNO: return IDNO;
    default: return IDCANCEL;
  }
}

}  // namespace

void QueueMessageBoxAnswer(int answer) {
  std::lock_guard<std::mutex> l(State().lock);
  State().answers.push_back(answer);
}

std::vector<MessageBoxShown> TakeMessageBoxes() {
  std::lock_guard<std::mutex> l(State().lock);
  State().answers.clear();
  std::vector<MessageBoxShown> out;
  out.swap(State().shown);
  return out;
}

}  // namespace ze::ui

int MessageBoxW(HWND, LPCWSTR text, LPCWSTR caption, UINT type) {
  auto& s = ze::ui::State();
  std::lock_guard<std::mutex> l(s.lock);
  int answer = ze::ui::Closed(type);
  if (!s.answers.empty()) {
    answer = s.answers.front();
    s.answers.pop_front();
  }
  s.shown.push_back({text ? text : u"", caption ? caption : u"", type, answer});
  return answer;
}
