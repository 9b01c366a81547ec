#pragma once
// Message boxes without a screen: each is recorded and answered by the next
// queued answer, else as a user who closes it would (IDOK for a box with
// only OK, IDNO for a question with No, IDCANCEL otherwise).

#include <string>
#include <vector>

#include "platform/ui/controls.h"

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type);

namespace ze::ui {

struct MessageBoxShown {
  std::u16string text;
  std::u16string caption;
  UINT type;
  int answer;
};

void QueueMessageBoxAnswer(int answer);
// The boxes shown since the last take; unused answers are dropped.
std::vector<MessageBoxShown> TakeMessageBoxes();

}  // namespace ze::ui
