/*
 * Simulates a 256-colour palette device, with fixed colours at both ends of its table and free
 * slots between them. SelectPalette ties a palette to a DC, RealizePalette claims slots for its
 * entries, and DevicePixel then maps pixels to the nearest colour held. While the device is off,
 * realising does nothing and pixels pass through unchanged. One lock guards the device and the
 * selections of DCs that do not draw.
 */
#include "platform/ui/palette.h"

#include <array>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi.h"
#include "platform/ui/palette_device.h"

namespace {

DWORD PixelOfEntry(const PALETTEENTRY& e) { return (DWORD(e.peRed) << 16) | (DWORD(e.peGreen) << 8) | e.peBlue; }
// Swaps red and blue, so it converts both ways between a COLORREF and a 0xRRGGBB pixel: 0x0000FF
// becomes 0xFF0000 and back.
DWORD PixelOfColour(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }

// The 20 colours a palette device always holds: entries 0-9 and 246-255.
constexpr DWORD kFixed[20] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                              0xC0C0C0, 0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000,
                              0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
// Free slots are 10 to 245; kEndFree is the first one past them.
constexpr UINT kSlots = 256, kFirstFree = 10, kEndFree = 246;

struct Palette;

// The palette device's entries and which palette holds each free one.
struct Device {
  bool on = false;
  std::array<DWORD, kSlots> colour{};
  // Null for fixed entries and free slots. The pointers do not own, so a palette clears its own
  // when destroyed.
  std::array<const Palette*, kSlots> holder{};
  // Maps a pixel to its nearest held colour, so it must be cleared whenever a slot changes colour
  // or is freed.
  std::unordered_map<DWORD, DWORD> nearest;  // cache

  void Reset() {
    colour.fill(0);
    holder.fill(nullptr);
    for (UINT i = 0; i < 10; ++i) colour[i] = kFixed[i], colour[kEndFree + i] = kFixed[10 + i];
    nearest.clear();
  }
  bool Held(UINT slot) const { return slot < kFirstFree || slot >= kEndFree || holder[slot]; }
  // Frees the slots of the palettes other than p. Their colours stay in the table but do not count
  // as held until claimed again.
  void Release(const Palette* p) {
    for (UINT i = kFirstFree; i < kEndFree; ++i)
      if (holder[i] && holder[i] != p) holder[i] = nullptr;
    nearest.clear();
  }
  // Compares squared RGB distances over the held slots; the lowest slot wins a tie. 0x100000 is
  // 256 from black and 12544 from 0x800000, so black is chosen. The caller holds g_lock.
  DWORD Nearest(DWORD p) {
    if (auto it = nearest.find(p); it != nearest.end()) return it->second;
    long best = -1;
    DWORD at = 0;
    for (UINT i = 0; i < kSlots; ++i) {
      if (!Held(i)) continue;
      const DWORD c = colour[i];
      const long dr = long(c >> 16) - long(p >> 16), dg = long((c >> 8) & 0xFF) - long((p >> 8) & 0xFF),
                 db = long(c & 0xFF) - long(p & 0xFF);
      const long d = dr * dr + dg * dg + db * db;
      if (best < 0 || d < best) best = d, at = c;
      if (d == 0) break;
    }
    nearest[p] = at;
    return at;
  }
};

std::mutex g_lock;
Device& TheDevice() {
  static Device* d = [] {
    auto* device = new Device;
    device->Reset();
    return device;
  }();
  return *d;
}

struct Palette : ze::gdi::TableObject {
  std::vector<PALETTEENTRY> entries;
  // Without this, a new palette allocated at the same address would pass for the holder of the old
  // one's slots.
  ~Palette() override {
    std::lock_guard<std::mutex> hold(g_lock);
    Device& d = TheDevice();
    for (UINT i = kFirstFree; i < kEndFree; ++i)
      if (d.holder[i] == this) d.holder[i] = nullptr, d.nearest.clear();
  }
};

// The palettes of DCs that do not draw (the screen DC, printer DCs).
std::map<HDC, std::pair<HPALETTE, bool>> g_selected;

// Takes g_lock for DCs that do not draw, so callers must not hold it. A DC with nothing selected
// gives a null palette.
bool SelectedOf(HDC dc, HPALETTE* palette, bool* background) {
  if (ze::ui::DrawingPalette(dc, palette, background)) return true;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_selected.find(dc);
  *palette = it == g_selected.end() ? nullptr : it->second.first;
  *background = it != g_selected.end() && it->second.second;
  return true;
}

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

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL background) {
  HPALETTE before = nullptr;
  if (ze::ui::SelectDrawingPalette(dc, palette, background != FALSE, &before)) return before;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_selected.find(dc);
  before = it == g_selected.end() ? nullptr : it->second.first;
  if (palette) g_selected[dc] = {palette, background != FALSE};
  else g_selected.erase(dc);
  return before;
}

UINT RealizePalette(HDC dc) {
  HPALETTE handle = nullptr;
  bool background = false;
  SelectedOf(dc, &handle, &background);
  // Found before the lock and so let go after it: if this is the last reference, ~Palette takes
  // g_lock itself and would otherwise deadlock.
  auto p = ze::gdi::FindObjectAs<Palette>(reinterpret_cast<HGDIOBJ>(handle));
  std::lock_guard<std::mutex> hold(g_lock);
  Device& d = TheDevice();
  if (!d.on || !p) return 0;
  // The foreground palette takes the free entries from every other one.
  if (!background) d.Release(p.get());
  // Slots given to reserved or no-collapse entries during this call, so two such entries of the
  // same colour still get separate slots.
  std::array<bool, kSlots> claimed{};
  UINT changed = 0;
  for (const PALETTEENTRY& e : p->entries) {
    const DWORD want = PixelOfEntry(e);
    const bool own = (e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE)) != 0;
    UINT slot = kSlots;
    // First look for a slot already showing the colour. An ordinary entry may share any held one,
    // fixed ones included, so plain black settles on slot 0; the others need a slot this palette
    // holds.
    for (UINT i = 0; i < kSlots && slot == kSlots; ++i) {
      if (!d.Held(i) || d.colour[i] != want || claimed[i]) continue;
      if (!own || d.holder[i] == p.get()) slot = i;
    }
    for (UINT i = kFirstFree; i < kEndFree && slot == kSlots; ++i)
      if (!d.holder[i]) slot = i;
    if (slot == kSlots) continue;  // the device is full: the entry maps to its nearest
    if (own) claimed[slot] = true;
    // Fixed entries are matched but not recoloured or held. A slot already showing this colour for
    // this palette does not count as changed.
    if (slot >= kFirstFree && slot < kEndFree) {
      if (d.colour[slot] != want || d.holder[slot] != p.get()) ++changed;
      d.colour[slot] = want;
      d.holder[slot] = p.get();
    }
  }
  if (changed) d.nearest.clear();
  return changed;
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
  HPALETTE handle = nullptr;
  bool background = false;
  SelectedOf(dc, &handle, &background);
  // A top byte of 1 marks a palette index in the low word: 0x01000003 means entry 3 of the
  // selected palette. Otherwise the low 24 bits are the colour.
  const DWORD pixel = (colour >> 24) == 1 ? ze::ui::palette::EntryPixel(reinterpret_cast<HGDIOBJ>(handle), colour & 0xFFFF)
                                          : PixelOfColour(colour & 0xFFFFFF);
  return PixelOfColour(ze::ui::palette::DevicePixel(pixel));
}

UINT GetSystemPaletteEntries(HDC, UINT start, UINT count, PALETTEENTRY* out) {
  std::lock_guard<std::mutex> hold(g_lock);
  const Device& d = TheDevice();
  if (!d.on) return 0;
  if (!out) return kSlots;
  UINT n = 0;
  for (; n < count && start + n < kSlots; ++n) {
    const DWORD c = d.colour[start + n];
    out[n] = {BYTE(c >> 16), BYTE(c >> 8), BYTE(c), 0};
  }
  return n;
}

namespace ze::ui {

void UsePaletteDevice(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  Device& d = TheDevice();
  // Switching either way starts from the fixed colours alone, so palettes must be realised again.
  d.Reset();
  d.on = on;
}

bool PaletteDevice() {
  std::lock_guard<std::mutex> hold(g_lock);
  return TheDevice().on;
}

namespace palette {

DWORD EntryPixel(HGDIOBJ handle, UINT index) {
  if (auto p = ze::gdi::FindObjectAs<Palette>(handle)) {
    if (p->entries.empty()) return 0;
    return PixelOfEntry(p->entries[index < p->entries.size() ? index : 0]);
  }
  // Without a palette the index counts through the 20 fixed colours in a row: 10 gives the colour
  // the device keeps at slot 246.
  return kFixed[index < 20 ? index : 0];
}

DWORD DevicePixel(DWORD pixel) {
  std::lock_guard<std::mutex> hold(g_lock);
  Device& d = TheDevice();
  return d.on ? d.Nearest(pixel & 0xFFFFFF) : pixel;
}

bool On() { return PaletteDevice(); }

}  // namespace palette
}  // namespace ze::ui
