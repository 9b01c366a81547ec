#include "driver/pcl/gdi/font_directory.h"

#include <cstring>
#include <vector>

#include "driver/pcl/gdi/printer_info.h"
#include "driver/pcl/gdi/text.h"
#include "platform/base/little_endian.h"
#include "platform/files/paths.h"
#include "platform/gdi/engine_fonts.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"
#include "platform/strings/locale.h"

namespace {

DWORD Read32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<DWORD>(p[3]) << 24; }
uint64_t Read64(const BYTE* p) { return Read32(p) | static_cast<uint64_t>(Read32(p + 4)) << 32; }

bool EqualNoCase(LPCWSTR a, const ze::LeText<64>& b) {
  WCHAR text[64];
  for (int i = 0; i < 64; ++i) text[i] = static_cast<WCHAR>(b.b[2 * i] | b.b[2 * i + 1] << 8);
  text[63] = 0;
  auto lower = [](WCHAR c) { return c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c + 32) : c; };
  size_t i = 0;
  for (; a[i] && text[i]; ++i)
    if (lower(a[i]) != lower(text[i])) return false;
  return a[i] == text[i];
}

const FontSubstRow* ModelRowFor(const ModelEntry* model, LPCWSTR name) {
  if (!model) return nullptr;
  const DWORD rows = std::min<DWORD>(model->fontSubstCount.get(), kFontSubstRows);
  for (DWORD i = 0; i < rows; ++i)
    if (EqualNoCase(name, model->fontSubst[i].deviceFont)) return &model->fontSubst[i];
  return nullptr;
}

// A UTF-16 text at an even offset, terminated inside `bytes`.
bool TextInside(uint64_t offset, DWORD bytes) {
  return offset < bytes && offset % 2 == 0;
}
bool Terminated(const BYTE* data, uint64_t offset, DWORD bytes) {
  for (uint64_t i = offset; i + 1 < bytes; i += 2)
    if (!data[i] && !data[i + 1]) return true;
  return false;
}

// The directory's body (after its header) copied, or null when any record
// points outside it.
BYTE* CopyDirectory(const BYTE* data, DWORD size, DWORD* count, DWORD* bytesOut) {
  if (!data || size < 8) return nullptr;
  const DWORD n = Read32(data), bytes = Read32(data + 4);
  if (static_cast<uint64_t>(bytes) + 8 != size) return nullptr;
  if (static_cast<uint64_t>(n) * sizeof(DeviceFontRecord) > bytes) return nullptr;
  const BYTE* body = data + 8;
  for (DWORD i = 0; i < n; ++i) {
    const BYTE* r = body + i * sizeof(DeviceFontRecord);
    const uint64_t name = Read64(r);
    if (!TextInside(name, bytes) || name < static_cast<uint64_t>(n) * sizeof(DeviceFontRecord) ||
        !Terminated(body, name, bytes))
      return nullptr;
    const DWORD cells = Read32(r + offsetof(DeviceFontRecord, cellTableEntries));
    const uint64_t cellAt = Read64(r + offsetof(DeviceFontRecord, cellTableOffset));
    if (cells && (cellAt > bytes || static_cast<uint64_t>(cells) * 6 > bytes - cellAt)) return nullptr;
    const DWORD vface = Read32(r + offsetof(DeviceFontRecord, verticalFace));
    if (vface != 0xFFFFFFFF && vface >= n && vface != 0) return nullptr;
  }
  BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, bytes ? bytes : 1));
  if (!copy) return nullptr;
  std::memcpy(copy, body, bytes);
  *count = n;
  *bytesOut = bytes;
  return copy;
}

void Link(LoadedFont& f, BYTE* copy, const DeviceFontRecord* r, const ModelEntry* model) {
  f.record = r;
  f.name = reinterpret_cast<LPCWSTR>(copy + r->nameOffset.get());
  f.modelRow = ModelRowFor(model, f.name);
  f.cellTable = r->cellTableEntries.get() ? copy + r->cellTableOffset.get() : nullptr;
}

}  // namespace

bool ValidFontMetrics(const BYTE* data, DWORD size, WORD codePage) {
  if (!data || size < kDoubleByteWidthsOffset) return false;
  if (Read32(data) != kFontMetricsVersion || Read32(data + 4) > size) return false;
  const DWORD nameAt = Read32(data + 8), ifiAt = Read32(data + 12);
  const DWORD pairs = Read32(data + 16), kernAt = Read32(data + 20);
  if (nameAt >= size || !std::memchr(data + nameAt, 0, size - nameAt)) return false;
  if (ifiAt > size || size - ifiAt < sizeof(IFIMETRICS) || ifiAt % 4) return false;
  const DWORD cjThis = Read32(data + ifiAt);
  if (cjThis < sizeof(IFIMETRICS) || cjThis > size - ifiAt) return false;
  for (size_t field : {offsetof(IFIMETRICS, dpwszFamilyName), offsetof(IFIMETRICS, dpwszStyleName),
                       offsetof(IFIMETRICS, dpwszFaceName), offsetof(IFIMETRICS, dpwszUniqueName)}) {
    const DWORD at = Read32(data + ifiAt + field);
    if (at % 2 || at >= cjThis || !Terminated(data + ifiAt, at, cjThis)) return false;
  }
  if (pairs && (kernAt > size || static_cast<uint64_t>(pairs) * sizeof(FD_KERNINGPAIR) > size - kernAt)) return false;
  const DWORD flInfo = Read32(data + ifiAt + offsetof(IFIMETRICS, flInfo));
  if (codePage == 932 && !(flInfo & FM_INFO_DBCS_FIXED_PITCH) &&
      size < kDoubleByteWidthsOffset + 2 * kDoubleByteWidthCount)
    return false;
  return true;
}

bool ValidGlyphSet(const BYTE* data, DWORD size) {
  if (!data || size < sizeof(GlyphSetHeader)) return false;
  const DWORD head = Read32(data), glyphs = Read32(data + 8), runs = Read32(data + 12);
  if (static_cast<uint64_t>(runs) * 8 + 16 != head || head > size) return false;
  if (static_cast<uint64_t>(glyphs) * 4 > size - head) return false;
  uint64_t total = 0;
  for (DWORD r = 0; r < runs; ++r) {
    const BYTE* run = data + 16 + 8 * r;
    const DWORD first = run[0] | run[1] << 8, count = run[2] | run[3] << 8;
    if (!count || first + count > 0x10000) return false;
    total += count;
  }
  return total == glyphs;
}

DeviceFontDirectory* ParseDeviceFontDirectory(ResourceReader read, void* context, UINT ansiCodePage,
                                              const ModelEntry* model) {
  auto* d = static_cast<DeviceFontDirectory*>(GlobalAlloc(GPTR, sizeof(DeviceFontDirectory)));
  if (!d) return nullptr;
  auto fail = [&]() -> DeviceFontDirectory* {
    FreeDeviceFontDirectory(d);
    return nullptr;
  };
  DWORD size = 0, total = 0, bytes = 0;
  const BYTE* dir = read(context, kFontDirectoryType, kFontDirectoryId, &size);
  d->records = CopyDirectory(dir, size, &total, &bytes);
  if (!d->records) return fail();
  // Japanese records stay only under the Japanese code page; the kept ones
  // move to the front in their order (their names stay where they are).
  auto* recs = reinterpret_cast<DeviceFontRecord*>(d->records);
  DWORD kept = 0;
  for (DWORD i = 0; i < total; ++i) {
    if (recs[i].codePage.get() == 932 && ansiCodePage != 932) continue;
    if (kept != i) std::memcpy(&recs[kept], &recs[i], sizeof(DeviceFontRecord));
    ++kept;
  }
  d->count = kept;
  d->fonts = static_cast<LoadedFont*>(GlobalAlloc(GPTR, sizeof(LoadedFont) * (kept ? kept : 1)));
  if (!d->fonts) return fail();
  for (DWORD i = 0; i < kept; ++i) {
    LoadedFont& f = d->fonts[i];
    Link(f, d->records, &recs[i], model);
    if (recs[i].attributes.get() & kFontSubstituteOnly) ++d->substituteCount;
    DWORD msize = 0;
    const BYTE* m = read(context, kFontMetricsType, recs[i].metricsId.get(), &msize);
    if (!m || !msize) continue;
    if (!ValidFontMetrics(m, msize, recs[i].codePage.get())) return fail();
    BYTE* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, msize));
    if (!copy) return fail();
    std::memcpy(copy, m, msize);
    f.metrics = copy;
    f.metricsSize = msize;
  }
  DWORD secondSize = 0, secondTotal = 0, secondBytes = 0;
  const BYTE* second = read(context, kOutlineDirectoryType, kOutlineDirectoryId, &secondSize);
  d->secondRecords = CopyDirectory(second, secondSize, &secondTotal, &secondBytes);
  if (!d->secondRecords) return fail();
  d->secondCount = secondTotal;
  d->second = static_cast<LoadedFont*>(GlobalAlloc(GPTR, sizeof(LoadedFont) * (secondTotal ? secondTotal : 1)));
  if (!d->second) return fail();
  auto* srecs = reinterpret_cast<DeviceFontRecord*>(d->secondRecords);
  for (DWORD i = 0; i < secondTotal; ++i) Link(d->second[i], d->secondRecords, &srecs[i], model);
  return d;
}

void FreeDeviceFontDirectory(DeviceFontDirectory* d) {
  if (!d) return;
  if (d->fonts)
    for (DWORD i = 0; i < d->count; ++i)
      if (d->fonts[i].metrics) GlobalFree(const_cast<BYTE*>(d->fonts[i].metrics));
  for (void* p : {static_cast<void*>(d->fonts), static_cast<void*>(d->second), static_cast<void*>(d->records),
                  static_cast<void*>(d->secondRecords)})
    if (p) GlobalFree(p);
  GlobalFree(d);
}

const BYTE* LoadResourceData(HMODULE module, UINT id, UINT type, DWORD* size) {
  if (size) *size = 0;
  HRSRC r = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(type));
  if (!r) return nullptr;
  HGLOBAL loaded = LoadResource(module, r);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  if (data && size) *size = SizeofResource(module, r);
  return static_cast<const BYTE*>(data);
}

DeviceFontDirectory* LoadDeviceFontDirectory(HANDLE printer, const ModelEntry* model) {
  WCHAR path[MAX_PATH];
  GetDriverDataFile(printer, path, MAX_PATH);
  if (!path[0]) return nullptr;
  HMODULE module = LoadLibraryW(path);
  if (!module) return nullptr;
  auto read = [](void* context, UINT type, UINT id, DWORD* size) {
    return LoadResourceData(static_cast<HMODULE>(context), id, type, size);
  };
  DeviceFontDirectory* d = ParseDeviceFontDirectory(read, module, TextCodePage(), model);
  FreeLibrary(module);
  return d;
}
