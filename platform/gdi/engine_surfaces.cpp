// The engine's surfaces and palettes: small objects behind handles, over
// memory the driver owns (bitmaps) or none at all (device surfaces).

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gdi/engine.h"

namespace {

// Keeps surfaces and palettes in two maps keyed by made-up handles, with one lock over the maps,
// the handle counter and the failure counters. The creators check their arguments, fill a SURFOBJ
// and let Add store it; later calls find it again by handle. EngLockSurface and BandBitmapOf
// return pointers into the stored entry, which stay good until EngDeleteSurface erases it. Bitmap
// bits stay the caller's: nothing here allocates or frees them. The abort counters are atomics
// outside the lock.
struct Surface {
  SURFOBJ obj{};
  ze::gdi::SurfaceState state{};
};
struct Palette {
  ULONG mode;
};

std::mutex g_lock;
std::map<HSURF, std::unique_ptr<Surface>> g_surfaces;
std::map<HPALETTE, std::unique_ptr<Palette>> g_palettes;
// Surfaces and palettes draw from the same counter, so no handle value names both, and a deleted
// handle's value isn't handed out again. The first handle is 0x1010, as the step comes before the
// use.
uintptr_t g_next = 0x1000;
std::atomic<ULONG> g_abortAt{0}, g_abortCalls{0};
ULONG g_failSkip = 0, g_failCount = 0;

// Call with g_lock held and only once the arguments have passed, since each call uses up a skip or
// a failure. With skip 2 and count 1, two creations succeed, the third fails and later ones
// succeed.
bool CreationFails() {
  if (!g_failCount) return false;
  if (g_failSkip) {
    --g_failSkip;
    return false;
  }
  --g_failCount;
  return true;
}

Surface* Find(HSURF h) {
  auto it = g_surfaces.find(h);
  return it == g_surfaces.end() ? nullptr : it->second.get();
}

// The caller holds g_lock. Moving the unique_ptr leaves the Surface where it is, so &s->obj stays
// the same for as long as the entry lives.
HSURF Add(std::unique_ptr<Surface> s) {
  const HSURF h = reinterpret_cast<HSURF>(g_next += 0x10);
  s->obj.hsurf = h;
  g_surfaces[h] = std::move(s);
  return h;
}

}  // namespace

HPALETTE EngCreatePalette(ULONG mode, ULONG, ULONG*, FLONG, FLONG, FLONG) {
  if (mode != PAL_RGB) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  const HPALETTE h = reinterpret_cast<HPALETTE>(g_next += 0x10);
  g_palettes[h] = std::make_unique<Palette>(Palette{mode});
  return h;
}

BOOL EngDeletePalette(HPALETTE palette) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_palettes.erase(palette) ? TRUE : FALSE;
}

HSURF EngCreateDeviceSurface(DHSURF driverSurface, SIZEL size, ULONG format) {
  if (size.cx <= 0 || size.cy <= 0) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  if (CreationFails()) return nullptr;
  auto s = std::make_unique<Surface>();
  s->obj.dhsurf = driverSurface;
  s->obj.sizlBitmap = size;
  s->obj.iBitmapFormat = format;
  s->obj.iType = STYPE_DEVICE;
  return Add(std::move(s));
}

HSURF EngCreateBitmap(SIZEL size, LONG stride, ULONG format, FLONG flags, PVOID bits) {
  int64_t bits_ = 0;
  switch (format) {
    case BMF_1BPP: bits_ = 1; break;
    case BMF_4BPP: bits_ = 4; break;
    case BMF_8BPP: bits_ = 8; break;
    case BMF_16BPP: bits_ = 16; break;
    case BMF_24BPP: bits_ = 24; break;
    case BMF_32BPP: bits_ = 32; break;
    default: return nullptr;
  }
  if (size.cx <= 0 || size.cy <= 0 || !bits) return nullptr;
  // A negative pitch is a bottom-up bitmap over the same memory, whatever
  // the flags say. Without one, 24-bit rows are packed and other depths'
  // rows end on 32 bits, as in a DIB.
  if (stride < 0) flags &= ~static_cast<FLONG>(BMF_TOPDOWN);
  // Ten pixels at 1 bit need 2 bytes packed but take 4 in a natural row; ten at 24 bits take 30
  // either way.
  const int64_t packed = (static_cast<int64_t>(size.cx) * bits_ + 7) / 8;
  const int64_t natural = format == BMF_24BPP ? packed : (static_cast<int64_t>(size.cx) * bits_ + 31) / 32 * 4;
  // Widened before the sign is dropped, as the lowest LONG has no positive counterpart.
  const int64_t delta = stride ? (stride < 0 ? -static_cast<int64_t>(stride) : stride) : natural;
  const int64_t bytes = delta * size.cy;
  // A row must hold all its pixels, and the total must fit cjBits, a ULONG.
  if (delta < packed || bytes > 0xFFFFFFFFll) return nullptr;
  std::lock_guard<std::mutex> hold(g_lock);
  if (CreationFails()) return nullptr;
  auto s = std::make_unique<Surface>();
  s->obj.sizlBitmap = size;
  s->obj.cjBits = static_cast<ULONG>(bytes);
  s->obj.pvBits = bits;
  s->obj.lDelta = static_cast<LONG>((flags & BMF_TOPDOWN) ? delta : -delta);
  // Row y is found at pvScan0 + y * lDelta in both orders. Bottom-up with three rows of 8 bytes,
  // pvScan0 is bits + 16 and lDelta is -8, so row 2 lands on bits.
  s->obj.pvScan0 = (flags & BMF_TOPDOWN) ? bits : static_cast<BYTE*>(bits) + delta * (size.cy - 1);
  s->obj.iBitmapFormat = format;
  s->obj.iType = STYPE_BITMAP;
  s->obj.fjBitmap = static_cast<USHORT>(flags & BMF_TOPDOWN);
  return Add(std::move(s));
}

BOOL EngAssociateSurface(HSURF surface, HDEV device, FLONG hooks) {
  // Looked up before g_lock is taken, so the lock isn't held across that call. A null result
  // leaves dhpdev as it was, while the device and hooks are still set.
  const DHPDEV pdev = ze::gdi::EngineDevicePdev(device);
  std::lock_guard<std::mutex> hold(g_lock);
  Surface* s = Find(surface);
  if (!s) return FALSE;
  s->obj.hdev = device;
  if (pdev) s->obj.dhpdev = pdev;
  s->state.device = device;
  s->state.hooks = hooks;
  return TRUE;
}

SURFOBJ* EngLockSurface(HSURF surface) {
  std::lock_guard<std::mutex> hold(g_lock);
  Surface* s = Find(surface);
  if (!s) return nullptr;
  ++s->state.locks;
  return &s->obj;
}

VOID EngUnlockSurface(SURFOBJ* surface) {
  if (!surface) return;
  std::lock_guard<std::mutex> hold(g_lock);
  // The handle is read out of the object, so the surface must still exist here. Extra unlocks stop
  // at zero.
  if (Surface* s = Find(surface->hsurf); s && s->state.locks > 0) --s->state.locks;
}

BOOL EngDeleteSurface(HSURF surface) {
  std::lock_guard<std::mutex> hold(g_lock);
  // The lock count isn't consulted: pointers from EngLockSurface end here.
  return g_surfaces.erase(surface) ? TRUE : FALSE;
}

BOOL EngEraseSurface(SURFOBJ* surface, RECTL* rect, ULONG colour) {
  if (!surface || surface->iType != STYPE_BITMAP || surface->iBitmapFormat != BMF_24BPP) return FALSE;
  const RECTL all = {0, 0, surface->sizlBitmap.cx, surface->sizlBitmap.cy};
  RECTL r = rect ? *rect : all;
  // Clipped to the bitmap, so a rectangle partly or wholly outside is not an error; it just paints
  // less or nothing.
  r.left = std::max<LONG>(r.left, 0), r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, all.right), r.bottom = std::min<LONG>(r.bottom, all.bottom);
  const BYTE b = colour & 0xFF, g = (colour >> 8) & 0xFF, red = (colour >> 16) & 0xFF;
  for (LONG y = r.top; y < r.bottom; ++y) {
    BYTE* row = static_cast<BYTE*>(surface->pvScan0) + static_cast<int64_t>(y) * surface->lDelta;
    // A grey has three equal bytes, so a row can be filled in one go. Other colours are stored
    // lowest byte first: 0x112233 becomes 33 22 11.
    if (b == g && g == red) {
      std::memset(row + 3 * r.left, b, 3 * static_cast<size_t>(std::max<LONG>(0, r.right - r.left)));
      continue;
    }
    for (LONG x = r.left; x < r.right; ++x) row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = red;
  }
  return TRUE;
}

BOOL EngMarkBandingSurface(HSURF surface) {
  std::lock_guard<std::mutex> hold(g_lock);
  Surface* s = Find(surface);
  if (!s) return FALSE;
  s->state.banding = true;
  return TRUE;
}

BOOL EngCheckAbort(SURFOBJ*) {
  // Counted before the test, so 3 aborts the third call and every later one; 0 never aborts,
  // though calls are still counted.
  const ULONG n = ++g_abortCalls;
  const ULONG at = g_abortAt;
  return at && n >= at;
}

namespace ze::gdi {

bool SurfaceStateOf(HSURF surface, SurfaceState* out) {
  std::lock_guard<std::mutex> hold(g_lock);
  Surface* s = Find(surface);
  if (!s) return false;
  *out = s->state;
  return true;
}

void SetAbortAt(ULONG at) {
  g_abortAt = at;
  g_abortCalls = 0;
}

void FailSurfaceCreation(ULONG skip, ULONG count) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_failSkip = skip;
  g_failCount = count;
}

SURFOBJ* BandBitmapOf(HSURF surface) {
  std::lock_guard<std::mutex> hold(g_lock);
  Surface* s = Find(surface);
  if (!s) return nullptr;
  if (s->obj.iType == STYPE_BITMAP) return &s->obj;
  if (!s->state.banding) return nullptr;
  // For a banding device surface, the band is the first bitmap in handle order that is marked for
  // banding and associated with the same device. No lock is counted for the returned pointer.
  for (auto& [handle, other] : g_surfaces)
    if (other->obj.iType == STYPE_BITMAP && other->state.banding && other->state.device == s->state.device)
      return &other->obj;
  return nullptr;
}

ULONG LiveEngineObjects() {
  std::lock_guard<std::mutex> hold(g_lock);
  // LiveTextObjects takes the text code's own lock while this one is held. Text code must
  // therefore not call into the surfaces with its lock held, or the two could deadlock.
  return static_cast<ULONG>(g_surfaces.size() + g_palettes.size()) + LiveDrawingObjects() + LivePathObjects() + LiveTextObjects();
}

}  // namespace ze::gdi
