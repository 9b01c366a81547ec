/*
 * Pairs the forms reported by the core driver with the papers of the model, and publishes those
 * the model lacks as a table for the process. MakeFormPaperList gathers names, ids and sizes
 * through GetDeviceCapabilityArray and builds the paired list; PublishUserPaperTable takes such a
 * list and replaces the table. The two sides meet in the paper id: anything above 355 is a user
 * paper.
 */
#include "xpsplugin/settings/xps_form_lists.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "driver/core/lookups.h"
#include "platform/gdi/gdi.h"
#include "platform/memory/memory.h"
#include "platform/spooler/forms.h"
#include "platform/spooler/printer_interface.h"
#include "platform/strings/wide.h"
#include "xpsplugin/modeldata/xps_lookups.h"

namespace {

// A name that fills its whole field has no terminator, so the search stops at `chars` and never
// runs into the next name.
std::u16string_view Text(const WCHAR* s, size_t chars) {
  return {s, static_cast<size_t>(std::find(s, s + chars, 0) - s)};
}

}  // namespace

HGLOBAL GetDeviceCapabilityArray(const PRINTER_INFO_2W* info, WORD capability, DWORD* count, DWORD elementSize) {
  if (count) *count = 0;
  if (!info || !count || !elementSize) return nullptr;
  // The first call, without a buffer, asks for the element count; the second fills the block. A
  // different count the second time discards the block, and `*count` stays 0.
  const int n = DeviceCapabilitiesW(info->pPrinterName, info->pPortName, capability, nullptr, info->pDevMode);
  if (n < 0) return nullptr;
  // Room for the answer even when the driver reports none.
  ze::GlobalBlock block(GlobalAlloc(GPTR, std::max<SIZE_T>(static_cast<SIZE_T>(n) * elementSize, 1)));
  if (!block) return nullptr;
  // The driver writes no more than the count it gave.
  if (n > 0 && DeviceCapabilitiesW(info->pPrinterName, info->pPortName, capability, static_cast<LPWSTR>(block.get()),
                                   info->pDevMode) != n)
    return nullptr;
  *count = static_cast<DWORD>(n);
  return block.release();
}

HGLOBAL MakeFormPaperList(HANDLE printer, const XpsModelCaps* caps, DWORD* count) {
  if (count) *count = 0;
  if (!caps || !count) return nullptr;
  const ze::GlobalBlock info(AllocPrinterInfo(printer, 2));
  if (!info) return nullptr;
  const auto* pi = static_cast<const PRINTER_INFO_2W*>(info.get());
  DWORD nNames = 0, nIds = 0, nSizes = 0;
  const ze::GlobalBlock names(GetDeviceCapabilityArray(pi, DC_PAPERNAMES, &nNames, 64 * sizeof(WCHAR)));
  const ze::GlobalBlock ids(GetDeviceCapabilityArray(pi, DC_PAPERS, &nIds, sizeof(WORD)));
  const ze::GlobalBlock sizes(GetDeviceCapabilityArray(pi, DC_PAPERSIZE, &nSizes, sizeof(POINT)));
  if (!names || !ids || !sizes) return nullptr;
  // A driver that counts its lists apart: only the forms all three describe.
  const DWORD n = std::min({nNames, nIds, nSizes});
  ze::GlobalBlock list(GlobalAlloc(GPTR, std::max<SIZE_T>(n * sizeof(XpsFormPaperEntry), 1)));
  if (!list) return nullptr;
  auto* out = static_cast<XpsFormPaperEntry*>(list.get());
  const auto* nameAt = static_cast<const WCHAR*>(names.get());
  const auto* idAt = static_cast<const WORD*>(ids.get());
  const auto* sizeAt = static_cast<const POINT*>(sizes.get());
  const LONG papers = std::min<LONG>(caps->papers.count.get(), kMaxPapers);
  // User ids are handed out only to unmatched forms, in list order. If forms 1 and 3 match and
  // forms 2 and 4 do not, form 2 gets 356 and form 4 gets 357.
  WORD nextUser = kFirstUserPaperId;
  for (DWORD i = 0; i < n; ++i) {
    XpsFormPaperEntry& e = out[i];
    e.formId.set(idAt[i]);
    e.width.set(static_cast<WORD>(sizeAt[i].x));
    e.height.set(static_cast<WORD>(sizeAt[i].y));
    // Names lie 64 characters apart with no separator, so form 2 starts at character 128.
    const std::u16string_view form = Text(nameAt + i * 64, 64);
    bool matched = false;
    for (LONG p = 0; p < papers && !matched; ++p) {
      WCHAR paper[64] = {};
      const WORD id = XpsFormatPaperSizeName(caps, p, paper, nullptr, 0, 0, FALSE);
      // Id 0 means that the row gave no usable name, and the search goes on with the next row.
      if (!id || !ze::EqualsNoCase(Text(paper, 64), form)) continue;
      e.paperId.set(id);
      e.name.set(paper, 63);
      matched = true;
    }
    if (!matched) {
      e.paperId.set(nextUser++);
      e.name.set(std::u16string(form).c_str(), 63);
    }
  }
  *count = n;
  return list.release();
}

void FreeUserPaperTable() {
  if (HGLOBAL old = XpsUserPaperList()) {
    // The published pointer is cleared before the block is freed, so that it never refers to
    // released memory.
    XpsSetUserPaperList(nullptr);
    GlobalFree(old);
  }
}

void PublishUserPaperTable(const XpsFormPaperEntry* list, DWORD count) {
  FreeUserPaperTable();
  DWORD users = 0;
  WORD highest = kFirstUserPaperId;
  // This pass only sizes the table. Ids 1, 356 and 357 give two users and a highest id of 357,
  // hence a block of 4 + 2 x 138 = 280 bytes.
  for (DWORD i = 0; list && i < count; ++i)
    if (list[i].paperId.get() > 355) {
      ++users;
      highest = std::max(highest, list[i].paperId.get());
    }
  // GHND memory is movable: it has to be locked for writing, and it is unlocked before the handle
  // is published. With no user papers the block still holds the four-byte header.
  ze::GlobalBlock block(GlobalAlloc(GHND, 4 + sizeof(XpsUserPaperRow) * users));
  auto* b = block ? static_cast<BYTE*>(GlobalLock(block.get())) : nullptr;
  if (!b) return;
  ze::StoreLe<uint16_t>(b, highest);
  ze::StoreLe<uint16_t>(b + 2, static_cast<WORD>(users));
  auto* row = reinterpret_cast<XpsUserPaperRow*>(b + 4);
  for (DWORD i = 0; list && i < count; ++i) {
    // The test must select the same entries as the counting pass above, or `row` would run past
    // the block.
    if (list[i].paperId.get() <= 355) continue;
    row->id.set(static_cast<SHORT>(list[i].paperId.get()));
    WCHAR name[64];
    list[i].name.copy(name, 64);
    row->name.set(name, 63);
    row->width.set(static_cast<SHORT>(list[i].width.get()));
    row->height.set(static_cast<SHORT>(list[i].height.get()));
    row->envelope.set(0);
    row->unit.set(2);
    ++row;
  }
  GlobalUnlock(block.get());
  XpsSetUserPaperList(block.release());
}
