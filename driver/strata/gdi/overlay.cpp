#include "driver/strata/gdi/overlay.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "driver/strata/gdi/band_output.h"
#include "driver/strata/gdi/job_stream.h"
#include "platform/base/little_endian.h"
#include "platform/files/paths.h"

namespace {

// The overlay read out of its stored DIB as top-down 24-bit pixels (the
// colour module's band format), turned when asked. A DIB whose header does
// not fit the bytes delivered is no overlay.
struct Overlay {
  LONG width = 0, height = 0, stride = 0;  // stride in pixels
  std::vector<BYTE> bgr;
};

bool ReadOverlay(const StoredBlock& dib, bool turned, Overlay* o) {
  OverlayDib d;
  if (!CheckOverlayDib(dib.data, dib.size, &d)) return false;
  std::vector<BYTE> turnedBits;
  if (turned) turnedBits = TurnDib180(d), d.bits = turnedBits.data();
  const LONG w = d.width, h = d.height;
  o->width = w, o->height = h, o->stride = (w + 3) / 4 * 4;
  o->bgr.assign(static_cast<size_t>(o->stride) * 3 * h, 0xFF);
  const bool topDown = d.topDown;
  for (LONG y = 0; y < h; ++y) {
    const BYTE* row = d.bits + static_cast<size_t>(topDown ? y : h - 1 - y) * d.rowBytes;
    BYTE* out = o->bgr.data() + static_cast<size_t>(y) * o->stride * 3;
    for (LONG x = 0; x < w; ++x) {
      const BYTE* px;
      if (d.bitsPerPixel == 1) px = d.palette + 4 * ((row[x >> 3] >> (7 - (x & 7))) & 1);
      else if (d.bitsPerPixel == 4) px = d.palette + 4 * ((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0xF);
      else if (d.bitsPerPixel == 8) px = d.palette + 4 * row[x];
      else px = row + static_cast<size_t>(x) * (d.bitsPerPixel / 8);
      std::memcpy(out + 3 * x, px, 3);
    }
  }
  return true;
}

// The overlay file, which takes precedence over the escape's DIB, as a
// packed DIB (header, colour table, rows); empty when there is none or it
// is no BMP file. What it holds is checked as the escape's DIB is.
std::vector<BYTE> OverlayFile() {
  std::string native;
  if (!ze::files::ToNativePath(std::u16string_view(u"C:\\_OVERLAY.BMP"), native)) return {};
  std::ifstream f(native, std::ios::binary);
  if (!f) return {};
  f.seekg(0, std::ios::end);
  const std::streamoff size = f.tellg();
  if (size < 14 + 40 || size > (std::streamoff{1} << 28)) return {};
  f.seekg(0);
  std::vector<BYTE> file(static_cast<size_t>(size));
  if (!f.read(reinterpret_cast<char*>(file.data()), size)) return {};
  if (file[0] != 'B' || file[1] != 'M') return {};
  const uint32_t bitsAt = ze::LoadLe<uint32_t>(file.data() + 10), header = ze::LoadLe<uint32_t>(file.data() + 14);
  const WORD bpp = ze::LoadLe<uint16_t>(file.data() + 28);
  const size_t table = bpp <= 8 ? 4 * (size_t{1} << bpp) : 0;
  if (header < 40 || bitsAt > file.size() || 14 + size_t{header} + table > bitsAt) return {};
  // Header and colour table as the escape delivers them, then the rows.
  std::vector<BYTE> dib(file.begin() + 14, file.begin() + 14 + 40);
  ze::StoreLe<uint32_t>(dib.data(), 40);
  dib.insert(dib.end(), file.begin() + 14 + header, file.begin() + 14 + header + static_cast<std::ptrdiff_t>(table));
  dib.insert(dib.end(), file.begin() + bitsAt, file.end());
  return dib;
}

// The overlay of this call: the file's, else (no file, or one that is no
// overlay) the escape's.
bool ChooseOverlay(const StrataPdev* p, bool turned, Overlay* o) {
  std::vector<BYTE> file = OverlayFile();
  if (!file.empty() && ReadOverlay(StoredBlock{file.data(), static_cast<DWORD>(file.size())}, turned, o)) return true;
  return ReadOverlay(p->overlayDib, turned, o);
}

bool Halved(const StrataPdev* p) { return p->devmode.pub.dmYResolution.get() == 300; }
bool BackTurned(const StrataPdev* p) { return p->duplexSide == 0x20000 && p->devmode.pub.dmDuplex.get() == 2; }

// The overlay's place on this side and its height in page lines.
void Place(const StrataPdev* p, const Overlay& o, LONG* x, LONG* y, LONG* h) {
  const bool half = Halved(p);
  *h = half ? o.height / 2 : o.height;
  const LONG ox = half ? p->overlayX / 2 : p->overlayX, oy = half ? p->overlayY / 2 : p->overlayY;
  if (BackTurned(p)) {
    *x = p->printableWidth - ox - (half ? o.width / 2 : o.width);
    *y = p->printableLength - oy - *h;
  } else {
    *x = ox, *y = oy;
  }
}

}  // namespace

bool CheckOverlayDib(const BYTE* d, size_t size, OverlayDib* out) {
  if (!d || size < 40 || ze::LoadLe<uint32_t>(d) != 40) return false;
  const LONG w = ze::LoadLe<int32_t>(d + 4), hRaw = ze::LoadLe<int32_t>(d + 8);
  const WORD bpp = ze::LoadLe<uint16_t>(d + 14);
  const DWORD compression = ze::LoadLe<uint32_t>(d + 16);
  if (compression != 0 || w <= 0 || w > 0x8000 || hRaw == 0 || hRaw < -0x8000 || hRaw > 0x8000) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return false;
  const size_t h = static_cast<size_t>(hRaw < 0 ? -int64_t{hRaw} : hRaw);
  const size_t table = 40 + (bpp <= 8 ? 4 * (size_t{1} << bpp) : 0);
  const size_t rowBytes = ((static_cast<size_t>(bpp) * static_cast<size_t>(w) + 7) / 8 + 3) / 4 * 4;
  if (size < table || (size - table) / rowBytes < h) return false;
  out->width = w, out->height = static_cast<LONG>(h), out->topDown = hRaw < 0;
  out->bitsPerPixel = bpp, out->rowBytes = rowBytes;
  out->palette = bpp <= 8 ? d + 40 : nullptr;
  out->bits = d + table;
  return true;
}

std::vector<BYTE> TurnDib180(const OverlayDib& d) {
  std::vector<BYTE> out(d.rowBytes * static_cast<size_t>(d.height), 0);
  const LONG w = d.width, bpp = d.bitsPerPixel;
  for (LONG y = 0; y < d.height; ++y) {
    const BYTE* from = d.bits + static_cast<size_t>(d.height - 1 - y) * d.rowBytes;
    BYTE* to = out.data() + static_cast<size_t>(y) * d.rowBytes;
    for (LONG x = 0; x < w; ++x) {
      const LONG sx = w - 1 - x;
      if (bpp == 1) {
        if ((from[sx >> 3] >> (7 - (sx & 7))) & 1) to[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      } else if (bpp == 4) {
        const BYTE v = (from[sx >> 1] >> ((sx & 1) ? 0 : 4)) & 0xF;
        to[x >> 1] |= static_cast<BYTE>((x & 1) ? v : v << 4);
      } else {
        std::memcpy(to + static_cast<size_t>(x) * (bpp / 8), from + static_cast<size_t>(sx) * (bpp / 8), bpp / 8);
      }
    }
  }
  return out;
}

void MergeOverlayRows(StrataPdev* p, const BYTE* bgr, LONG stridePixels, LONG ow, LONG oh, LONG x, LONG firstRow,
                      LONG endRow, LONG toLine, LONG rightLimit, const OverlayTarget& t) {
  const bool half = Halved(p);
  const bool fine600 = p->resolution == 600 && (p->resolutionFlags & 0x1);
  // The overlay's first byte on the plane line, and its bit offset inside
  // it, counted from the left of that byte also when x is negative.
  const LONG firstByte = x >= 0 ? x / 8 : -((-x + 7) / 8);
  const LONG s = x - 8 * firstByte;
  const LONG w = half ? ow / 2 : ow;
  LONG height = half ? oh / 2 : oh;
  if (fine600) height *= 2, firstRow *= 2, endRow *= 2, toLine *= 2;
  const LONG width = s + w;
  if (w <= 0 || height <= 0) return;
  const DWORD r = static_cast<DWORD>(((width + 7) / 8 + 3) / 4 * 4);
  std::vector<BYTE> planes(static_cast<size_t>(r) * height * 4, 0);
  StrataPlaneSet set{static_cast<DWORD>(width), static_cast<DWORD>(height), r, 4, 1, 0, {}};
  for (int i = 0; i < 4; ++i) set.planes[i] = planes.data() + static_cast<size_t>(i) * r * height;
  const RECTL dst{s, 0, s + w, height};
  const DWORD mask = TranslateToPlanes(p, bgr, stridePixels, ow, oh, dst, set, dst);
  p->pageInkMask |= mask & 0x1E;
  const LONG limitBytes = std::min<LONG>((rightLimit + 7) / 8, static_cast<LONG>(p->bytesPerLine));
  endRow = std::min(endRow, height);
  for (int i = 0; i < 4; ++i) {
    if (!t.planes[i] || !(mask & (0x2u << i))) continue;
    const BYTE* from = set.planes[i];
    if (!from) continue;  // a plane the conversion was not given, whatever its mask says
    for (LONG row = std::max<LONG>(firstRow, 0), line = toLine; row < endRow; ++row, ++line) {
      BYTE* to = t.planes[i] + static_cast<size_t>(line) * t.rowStride;
      const BYTE* src = from + static_cast<size_t>(row) * r;
      for (LONG j = 0; j < static_cast<LONG>(r); ++j) {
        const LONG at = firstByte + j;
        if (at < 0) continue;
        if (at >= limitBytes) break;
        to[at] |= src[j];
        if (t.bothBitLines) to[p->bytesPerLine + at] |= src[j];
      }
    }
  }
}

bool StrataHasOverlay(const StrataPdev* p) {
  if (p->overlayDib.data) return true;
  std::string native;
  return ze::files::ToNativePath(std::u16string_view(u"C:\\_OVERLAY.BMP"), native) && std::ifstream(native).good();
}

BOOL MergeOverlayBand(StrataPdev* p, LONG a, LONG b, LONG rightLimit, const OverlayTarget& t) {
  Overlay o;
  if (!ChooseOverlay(p, BackTurned(p), &o)) return FALSE;
  LONG x, y, h;
  Place(p, o, &x, &y, &h);
  if (y >= b || y + h <= a) return TRUE;
  MergeOverlayRows(p, o.bgr.data(), o.stride, o.width, o.height, x, std::max<LONG>(0, a - y), std::min<LONG>(h, b - y),
                   std::max<LONG>(0, y - a), rightLimit, t);
  return TRUE;
}

BOOL MergeOverlayPage(StrataPdev* p, const RECTL& rect, const OverlayTarget& t) {
  Overlay o;
  if (!ChooseOverlay(p, BackTurned(p), &o)) return FALSE;
  LONG x, y, h;
  Place(p, o, &x, &y, &h);
  // An overlay starting above the page (a mirrored one taller than the
  // page) prints its rows that reach the page.
  if (y >= rect.bottom || y + h <= rect.top) return TRUE;
  const LONG a = rect.top;
  MergeOverlayRows(p, o.bgr.data(), o.stride, o.width, o.height, x, std::max<LONG>(0, a - y),
                   std::min<LONG>(h, rect.bottom - y), std::max<LONG>(0, y - a), rect.right, t);
  return TRUE;
}
