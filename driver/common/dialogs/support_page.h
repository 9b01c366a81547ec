#pragma once
// The support page a model's support module adds to the document sheet: the
// module's background picture in a sunken frame, its logo drawn with
// magenta transparent, and a button that opens the support address in the
// user's browser. Each module hands the support module and the address.

#include <string>

#include "platform/base/types.h"
#include "platform/ui/window.h"

struct SupportPageRequest {
  HMODULE support = nullptr;  // bitmaps 1100 and 1003
  bool mayChange = true;
  std::u16string helpFile;
  void* context = nullptr;
  std::u16string (*address)(void* context) = nullptr;  // read when the button is pressed
  void (*applied)(void* context, bool applied) = nullptr;  // PSN_APPLY, PSN_RESET
};

constexpr int kSupportBackground = 1001, kSupportButton = 1002, kSupportLogo = 1101;
constexpr int kSupportBackgroundBitmap = 1100, kSupportLogoBitmap = 1003;

// The picture at item `itemId`'s place, 2 pixels in, with its frame: black
// inside, the button shadow outside on the top and left, the highlight on
// the right and bottom. The picture's bits per pixel (above 8: a picture
// without a palette), or -1 when it cannot be drawn.
int PaintSupportPageBackground(HWND page, HMODULE module, int bitmapId, int itemId);
// The logo over item `itemId`, its magenta pixels leaving the page as it is.
bool DrawSupportPageLogo(HWND page, HMODULE module, int itemId, int bitmapId);
// Only web addresses are handed to the shell.
bool IsSupportAddress(const std::u16string& address);

// The parameter of WM_INITDIALOG is the request.
INT_PTR CALLBACK SupportPictureDlgProc(HWND page, UINT message, WPARAM wparam, LPARAM lparam);
