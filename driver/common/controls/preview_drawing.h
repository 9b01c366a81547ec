#pragma once
// What the layout previews of every module draw with (the pictures come
// from the module the block names).

#include <climits>
#include <cstddef>
#include <cstdint>

#include "driver/common/controls/picture.h"
#include "platform/ui/window.h"

namespace ze::controls {

// A picture stretched over (x, y, w, h) colour-on-colour by `rop`.
void StretchPicture(HMODULE module, HDC dc, int id, int x, int y, int w, int h, DWORD rop);
// An 8-bit picture at its own size from (x, y), its colour 0 the button face;
// no wider than `maxWidth` and no higher than `maxHeight` (a sheet line
// picture longer than the sheet it crosses stops at its edge).
void DrawBitmapOnButtonFace(HMODULE module, HDC dc, int id, int x, int y, int maxWidth = INT_MAX, int maxHeight = INT_MAX);
// The stepped diagonal across `rect` from the loaded line picture `line`
// (deleted here): `steep` draws it in 4-pixel columns, else in 4-pixel rows;
// direction 1 rises from the bottom-left, others fall from the top-left.
// Every slice is ANDed from the picture's top-left.
void DrawSteppedDiagonal(HDC dc, bool steep, const RECT& rect, int direction, HBITMAP line);

// The layout previews' developer menu (Ctrl+Shift+click) and its commands,
// on the fields every block starts with; the caller repaints.
void ShowLayoutDeveloperMenu(HWND w, LPARAM at);
void ApplyLayoutMenuCommand(UINT id, WORD& nup, WORD& order, DWORD& border, WORD& duplex, WORD& bindingEdge);

// One setter message's effect on a layout preview's block: a part of the
// message's parameters into a field (its low bytes, the part zero-extended).
enum class PreviewPart : BYTE {
  kLow,         // LOWORD(lParam)
  kHigh,        // HIWORD(lParam)
  kWLow,        // LOWORD(wParam)
  kWLowHigh,    // LOWORD(wParam) << 16
  kWParam,      // the whole wParam
  kLParam,      // the whole lParam
};
struct PreviewSetter {
  UINT message;
  PreviewPart part;
  WORD offset, width;  // the field in the block
};
#define ZE_PREVIEW_SETTER(message, part, Block, field) \
  { message, ze::controls::PreviewPart::part, offsetof(Block, field), sizeof(Block::field) }
// Every setter of `message` applied to `block`.
void StorePreviewMessage(BYTE* block, const PreviewSetter* setters, size_t count, UINT message, WPARAM wp, LPARAM lp);

// What a module's layout preview keeps and draws: its block, its paint,
// the setters of its messages (0x1117 up to `lastMessage`, without
// 0x1123-0x1125 and 0x1127) and the developer menu's commands. One window
// procedure serves every module.
struct LayoutPreviewFlavour {
  HGLOBAL (*allocate)();  // a zeroed movable block
  void (*paint)(HWND w, HDC dc);
  const PreviewSetter* setters;
  size_t setterCount;
  void (*menu)(HWND w, UINT id);
  UINT lastMessage;
};
LRESULT LayoutPreviewWindowProc(const LayoutPreviewFlavour& flavour, HWND w, UINT m, WPARAM wp, LPARAM lp);

}  // namespace ze::controls
