/*
 * Gathers printer output in the instance's spool buffer and passes it to the spooler in
 * buffer-sized writes, with a flush for the remainder. The escape, PJL and HP-GL/2 writers all
 * append through PclWriteSpool, so bytes leave in call order. spoolFill is the position in the
 * buffer, while spoolTotal is a running count of bytes accepted, which SwitchPclHpgl uses to tell
 * whether anything followed its last switch. The escape writer also remembers its last prefix and
 * whether that sequence was closed, and a language switch marks it closed.
 */
#include "driver/pcl/gdi/spool.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>

#include "driver/common/gdi/format_text.h"
#include "driver/common/gdi/module_entries.h"
#include "platform/memory/memory.h"
#include "platform/spooler/spooler.h"

namespace {

// WritePrinter may take part of a buffer: go on until all is out, and count
// a write that takes nothing as a failure (a stalled port never ends).
BOOL SendToPrinter(PclPdev* pdev, const BYTE* data, DWORD length) {
  while (length) {
    DWORD written = 0;
    // A count above the request would make the subtraction below wrap around, so it counts as a
    // failure too.
    if (!WritePrinter(pdev->printer, const_cast<BYTE*>(data), length, &written) || !written || written > length) {
      pdev->status |= kStatusWriteFailed;
      return FALSE;
    }
    data += written;
    length -= written;
  }
  return TRUE;
}

}  // namespace

BOOL PclAllocSpool(PclPdev* pdev) {
  // A buffer from an earlier call is kept; only its fill level is reset, which drops bytes not yet
  // sent.
  if (!pdev->spool) pdev->spool = static_cast<BYTE*>(GlobalAlloc(GPTR, kSpoolBufferSize));
  pdev->spoolFill = 0;
  return pdev->spool != nullptr;
}

void PclFreeSpool(PclPdev* pdev) {
  ze::FreeGlobalBlock(pdev->spool);
  pdev->spoolFill = 0;
}

BOOL PclWriteSpool(PclPdev* pdev, const void* data, DWORD length, DWORD* written) {
  // An empty write succeeds before the pointers are checked, so it may come with a null pdev or no
  // buffer.
  if (length == 0) {
    if (written) *written = 0;
    return TRUE;
  }
  if (!data || !written || !pdev || !pdev->spool) return FALSE;
  *written = 0;
  const BYTE* p = static_cast<const BYTE*>(data);
  while (length) {
    // The direct path needs an empty buffer, or these bytes would overtake buffered ones. With 100
    // bytes waiting, a 10000-byte write first copies 3996 to fill the buffer, sends 4096 directly
    // and leaves 1908 buffered.
    if (pdev->spoolFill == 0 && length >= kSpoolBufferSize) {
      // A whole buffer's worth goes out from where it is, with the same
      // writes as through the buffer.
      *written += kSpoolBufferSize;
      // Counted before the send, so both totals include bytes lost to a failed write.
      pdev->spoolTotal += kSpoolBufferSize;
      if (!SendToPrinter(pdev, p, kSpoolBufferSize)) return FALSE;
      p += kSpoolBufferSize;
      length -= kSpoolBufferSize;
      continue;
    }
    const DWORD take = std::min(length, kSpoolBufferSize - pdev->spoolFill);
    std::memcpy(pdev->spool + pdev->spoolFill, p, take);
    pdev->spoolFill += take;
    p += take;
    length -= take;
    *written += take;
    pdev->spoolTotal += take;
    if (pdev->spoolFill == kSpoolBufferSize) {
      // Emptied before the send, so a later call starts at the front even when this write fails.
      pdev->spoolFill = 0;
      if (!SendToPrinter(pdev, pdev->spool, kSpoolBufferSize)) return FALSE;
    }
  }
  return TRUE;
}

BOOL PclFlushSpool(PclPdev* pdev) {
  // Nothing waiting is a success, also for a null pdev.
  if (!pdev || !pdev->spool || !pdev->spoolFill) return TRUE;
  const DWORD fill = pdev->spoolFill;
  pdev->spoolFill = 0;
  return SendToPrinter(pdev, pdev->spool, fill);
}

BOOL PclSpoolAppend(void* pdev, const void* data, DWORD length) {
  DWORD written;
  return PclWriteSpool(static_cast<PclPdev*>(pdev), data, length, &written);
}

BOOL PclEmitEscape(PclPdev* pdev, const char* prefix, char letter, const char* value, BOOL final) {
  DWORD written;
  // A prefix is left out only while the last sequence is still open and has the same prefix. ESC*p
  // with "100", x, not final, then ESC*p with "200", y, final, gives ESC*p100x200Y. A prefix over
  // 8 characters never joins, since only 8 are remembered.
  const bool joins = !pdev->lastFinal && prefix && std::strncmp(prefix, pdev->lastPrefix, 8) == 0 &&
                     std::strlen(prefix) <= 8;
  if (!joins && prefix) {
    PclWriteSpool(pdev, prefix, static_cast<DWORD>(std::strlen(prefix)), &written);
    std::memset(pdev->lastPrefix, 0, sizeof pdev->lastPrefix);
    std::strncpy(pdev->lastPrefix, prefix, 8);
  }
  if (value) PclWriteSpool(pdev, value, static_cast<DWORD>(std::strlen(value)), &written);
  if (letter) {
    char c = letter;
    // An upper-case letter ends a PCL sequence and a lower-case one keeps it open; 32 is the ASCII
    // distance between the two cases.
    if (final && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (!final && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    PclWriteSpool(pdev, &c, 1, &written);
  }
  pdev->lastFinal = final ? TRUE : FALSE;
  return TRUE;
}

int AppendEscapeToBlock(AdaptiveBlock* block, const char* prefix, int value, char letter, BOOL final) {
  if (!block || !block->data || letter < 'a' || letter > 'z') return -1;
  char text[24];
  int n = 0;
  // At most 16 prefix characters leave 8 bytes: enough for "-32768", a terminator and the letter
  // that replaces it.
  if (prefix)
    for (const char* p = prefix; *p && n < 16; ++p) text[n++] = *p;
  // The cast wraps values outside 16 bits: 40000 is written as -25536.
  n += FormatText(text + n, sizeof text - n, "%l", static_cast<int>(static_cast<SHORT>(value)));
  if (n + 1 > static_cast<int>(sizeof text)) return -1;
  text[n++] = final ? static_cast<char>(letter - 32) : letter;
  // The block takes the whole escape or none of it; on -1 its count is unchanged.
  if (block->count + n > block->capacity) return -1;
  std::memcpy(block->data + block->count, text, n);
  block->count += n;
  return n;
}

BOOL PclWritePjlLine(PclPdev* pdev, const char* prefix, const char* suffix, const char* value) {
  return WritePjlLine(pdev, PclSpoolAppend, prefix, suffix, value);
}

BOOL SwitchPclHpgl(PclPdev* pdev, DWORD target) {
  if (pdev->language == target) return TRUE;
  // The switch just written the other way is taken back, but only while
  // it is the last thing in the buffer: bytes written since (raster data
  // may end in the same four bytes) or a flush keep it.
  const char* back = target == 1 ? "\x1B%0A" : "\x1B%0B";
  const DWORD fill = pdev->spoolFill;
  // Equal totals show that no byte followed the switch. A switch that straddled the end of a full
  // buffer leaves fewer than 4 bytes here and so stays. The last letter may be in either case.
  const bool ours = pdev->switchTotal && pdev->switchTotal == pdev->spoolTotal && fill >= 4 && pdev->spool &&
                    std::memcmp(pdev->spool + fill - 4, back, 3) == 0 && (pdev->spool[fill - 1] | 0x20) == (back[3] | 0x20);
  pdev->language = target;
  // An escape group can't continue across a switch, so the next escape writes its prefix in full.
  pdev->lastFinal = TRUE;
  if (ours) {
    pdev->spoolFill -= 4;
    pdev->spoolTotal -= 4;
    // Forgets the switch, so the bytes now at the end aren't taken for one.
    pdev->switchTotal = 0;
    return TRUE;
  }
  const BOOL ok = PclSpoolAppend(pdev, target == 1 ? "\x1B%0B" : "\x1B%0A", 4);
  pdev->switchTotal = pdev->spoolTotal;
  return ok;
}

BOOL SwitchToPcl(PclPdev* pdev) { return SwitchPclHpgl(pdev, 0); }

BOOL WriteHpgl(PclPdev* pdev, const char* format, ...) {
  if (!SwitchPclHpgl(pdev, 1)) return FALSE;
  char text[256];
  va_list args;
  va_start(args, format);
  const int n = FormatTextV(text, sizeof text, format, args);
  va_end(args);
  return PclSpoolAppend(pdev, text, static_cast<DWORD>(n));
}

BOOL WritePrePrintInfo(PclPdev* pdev) {
  const DriverDevmode& dm = pdev->devmode;
  const bool secure = dm.jobType.get() == 2;
  const int collate = JobCollate(dm);
  const int copies = static_cast<int>(pdev->copies);
  // Three collated copies give QTY=3 and COPIES=1, three uncollated ones QTY=1 and COPIES=3; a
  // secure job reports 1 for both.
  const bool collated = collate == 1 && copies > 1;
  const LONG layout = dm.layoutMode.get();
  // A sheet count of -1 means columns times rows. With 3 by 2 tiles, 12 counted pages are reported
  // as 2 poster pages.
  const int posterTiles = dm.posterSheets.get() == -1 ? dm.posterColumns.get() * dm.posterRows.get() : dm.posterSheets.get();
  const int pages = layout == 2 && posterTiles > 0 ? static_cast<int>(pdev->pageCount) / posterTiles
                                                   : static_cast<int>(pdev->pageCount);
  const bool mono = dm.colorOutput.get() == 8;
  const char* layoutName = layout == 1 ? "BOOKLET" : layout == 2 ? "POSTER" : "NORMAL";
  const char* duplex = layout == 1 ? "DUPLEX"
                       : layout == 2 ? "SIMPLEX"
                       : (dm.pub.dmDuplex.get() == 2 || dm.pub.dmDuplex.get() == 3) ? "DUPLEX"
                                                                         : "SIMPLEX";
  const int multipage = layout == 1 ? ((dm.bookletFlags.get() & 0x20) ? 2 : 1)
                        : layout == 2 ? 1
                                      : dm.nupColumns.get() * dm.nupRows.get();
  const int spread = layout == 2 ? posterTiles : 1;
  const bool office = !(mono || dm.colorMode.get() || !dm.colorDensity.get());
  const bool tonerSave = !(mono || !dm.tonerSave.get());
  // A non-null word is printed as the value; otherwise the number is.
  struct Line {
    const char* key;
    int number;
    const char* word;
  } lines[] = {
      {"QTY=", secure ? 1 : (collated ? copies : 1), nullptr},
      {"COPIES=", secure || collated ? 1 : copies, nullptr},
      {"RENDERMODE=", 0, dm.pub.dmColor.get() == 1 ? "GRAYSCALE" : "COLOR"},
      {"PAPERSIZE=", pdev->pjlPaper, nullptr},
      {"PRINTPAGES=", pages, nullptr},
      {"PRINTLAYOUT=", 0, layoutName},
      {"DUPLEX=", 0, duplex},
      {"MULTIPAGE=", multipage, nullptr},
      {"SPREADPAGE=", spread, nullptr},
      {"OFFICEMODE=", 0, office ? "ON" : "OFF"},
      {"TONERSAVEMODE=", 0, tonerSave ? "ON" : "OFF"},
  };
  BOOL ok = TRUE;
  for (const Line& l : lines) {
    char text[96];
    const int n = l.word ? FormatText(text, sizeof text, "@PJL COMMENT PREPRINTINFO : %s%s\n", l.key, l.word)
                         : FormatText(text, sizeof text, "@PJL COMMENT PREPRINTINFO : %s%d\n", l.key, l.number);
    // A failed line doesn't stop the rest, but it makes the result FALSE.
    ok &= PclSpoolAppend(pdev, text, static_cast<DWORD>(n));
  }
  return ok;
}
