#include "tools/drvui/drvui_png.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/controls.h"
#include "platform/ui/paint.h"
#include "platform/ui/palette.h"
#include "platform/ui/raster_dc.h"

namespace drvui {
namespace {

constexpr COLORREF kFace = 0xC0C0C0;  // the classic button face

struct Children {
  std::vector<HWND> windows;
};

BOOL CALLBACK Collect(HWND child, LPARAM to) {
  reinterpret_cast<Children*>(to)->windows.push_back(child);
  return TRUE;
}

// The custom controls are the ones that paint; the standard ones have no
// drawing of their own here.
bool Paints(HWND w) {
  WCHAR name[64] = {};
  GetClassNameW(w, name, 64);
  return std::u16string(name).rfind(u"ZEP", 0) == 0;
}

bool WritePage(HWND page, const std::string& path) {
  // On a palette display the page, as the active window, realizes the
  // palette of its picture first.
  if (ze::ui::PaletteDevice()) SendMessageW(page, WM_QUERYNEWPALETTE, 0, 0);
  RECT origin{};
  GetWindowRect(page, &origin);
  Children children;
  EnumChildWindows(page, Collect, reinterpret_cast<LPARAM>(&children));
  // A page takes no size from its template here: it reaches as far as its
  // drawn controls do.
  RECT area{};
  for (HWND child : children.windows) {
    if (!Paints(child)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    area.right = std::max<LONG>(area.right, r.right - origin.left);
    area.bottom = std::max<LONG>(area.bottom, r.bottom - origin.top);
  }
  const int width = area.right - area.left, height = area.bottom - area.top;
  if (width <= 0 || height <= 0) return true;  // nothing on it to show: no picture
  HDC screen = GetWindowDC(nullptr);
  HDC target = CreateCompatibleDC(screen), source = CreateCompatibleDC(screen);
  HBITMAP picture = CreateBitmap(width, height, 1, 32, nullptr);
  HGDIOBJ was = SelectObject(target, reinterpret_cast<HGDIOBJ>(picture));
  HBRUSH face = CreateSolidBrush(kFace);
  FillRect(target, &area, face);
  DeleteObject(reinterpret_cast<HGDIOBJ>(face));
  for (HWND child : children.windows) {
    if (!IsWindowVisible(child) || !Paints(child)) continue;
    RECT r{};
    GetWindowRect(child, &r);
    // The face shows where a control draws nothing (around a picture).
    if (HDC face = GetWindowDC(child)) {
      const RECT all{0, 0, r.right - r.left, r.bottom - r.top};
      HBRUSH brush = CreateSolidBrush(kFace);
      FillRect(face, &all, brush);
      DeleteObject(reinterpret_cast<HGDIOBJ>(brush));
      ReleaseDC(child, face);
    }
    InvalidateRect(child, nullptr, TRUE);
    UpdateWindow(child);
    HBITMAP surface = ze::ui::WindowSurface(child);
    if (!surface) continue;
    HGDIOBJ old = SelectObject(source, reinterpret_cast<HGDIOBJ>(surface));
    BitBlt(target, r.left - origin.left, r.top - origin.top, r.right - r.left, r.bottom - r.top, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
  }
  SelectObject(target, was);
  DeleteDC(source);
  DeleteDC(target);
  ReleaseDC(nullptr, screen);
  const bool written = ze::ui::WriteBitmapPng(picture, path);
  DeleteObject(reinterpret_cast<HGDIOBJ>(picture));
  return written;
}

}  // namespace

std::string WriteSheetPngs(const ze::ui::OpenSheet& sheet, const std::string& folder) {
  std::error_code e;
  std::filesystem::create_directories(folder, e);
  for (size_t i = 0; i < sheet.pages.size(); ++i) {
    HWND page = sheet.pages[i].window;
    if (!page) continue;
    UpdateWindow(page);
    const std::string path = folder + "/page" + std::to_string(i) + ".png";
    if (!WritePage(page, path)) return path;
  }
  return "";
}

}  // namespace drvui
