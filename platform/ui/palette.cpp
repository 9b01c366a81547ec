#include "platform/ui/palette.h"

#include <map>
#include <mutex>
#include <vector>

#include "platform/gdi/gdi.h"

namespace {

struct Palette : ze::gdi::TableObject {
  std::vector<PALETTEENTRY> entries;
};

std::mutex g_lock;
std::map<HDC, HPALETTE> g_selected;

}  // namespace

HPALETTE CreatePalette(const LOGPALETTE* p) {
  if (!p || p->palNumEntries == 0 || p->palNumEntries > 1024) return nullptr;
  auto palette = std::make_shared<Palette>();
  palette->entries.assign(p->palPalEntry, p->palPalEntry + p->palNumEntries);
  return reinterpret_cast<HPALETTE>(ze::gdi::AddObject(palette));
}

UINT GetPaletteEntries(HPALETTE handle, UINT start, UINT count, PALETTEENTRY* out) {
  auto p = ze::gdi::FindObjectAs<Palette>(reinterpret_cast<HGDIOBJ>(handle));
  if (!p) return 0;
  const UINT size = static_cast<UINT>(p->entries.size());
  if (!out) return size;
  UINT n = 0;
  for (; n < count && start + n < size; ++n) out[n] = p->entries[start + n];
  return n;
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  std::lock_guard<std::mutex> hold(g_lock);
  HPALETTE before = g_selected.count(dc) ? g_selected[dc] : nullptr;
  if (palette) g_selected[dc] = palette;
  else g_selected.erase(dc);
  return before;
}

UINT RealizePalette(HDC) { return 0; }
