#include "driver/strata/gdi/job_stream.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "driver/strata/gdi/job_header.h"
#include "driver/strata/gdi/placement.h"
#include "driver/strata/gdi/escapes.h"
#include "jbig/jbiglib.h"
#include "platform/spooler/spooler.h"
#include "platform/system/version.h"
#include "xpsripfilter/records/strata_stream.h"

// The planes' encoders on threads of their own, one a plane, when the
// machine has more than one worker thread: the drawing thread hands each
// finished block over and goes on with the next band. What an encoder makes
// of a block is kept, piece by piece as the encoder hands it over, and goes
// to the printer in the order the blocks were handed over, before anything
// else is written: the job has the same bytes in the same WritePrinter calls
// as when the drawing thread codes the blocks itself.
struct StrataPlaneCoders {
  struct Block {
    DWORD plane = 0;
    HANDLE encoder = nullptr;
    PFN_JBIGlibDoEncode encode = nullptr;
    std::vector<BYTE> lines;
    DWORD bpl = 0, count = 0;
    std::vector<BYTE> coded;
    std::vector<DWORD> pieces;  // the lengths of the printer writes in `coded`
    bool ok = true;
    bool done = false;
  };
  // Blocks a plane may have waiting or in coding: the drawing thread waits
  // beyond them, which bounds the memory held.
  static constexpr size_t kAhead = 2;

  std::mutex lock;
  std::condition_variable changed;
  // The drawing thread owns every block; a plane's thread codes it and
  // touches it no more once it is done.
  std::deque<std::unique_ptr<Block>> order;  // handed over, not yet printed, oldest first
  std::deque<Block*> queue[4];               // per plane, not yet taken by its thread
  size_t open[4] = {};                          // per plane, handed over and not yet coded
  std::thread threads[4];
  bool stop = false;

  void Code(int plane);
};

namespace {

bool Failed(const StrataPdev* p) { return (p->pdevFlags & kPdevWriteFailed) != 0; }

// The block an encoder codes on this thread: its stripes are kept there.
thread_local StrataPlaneCoders::Block* tCoding = nullptr;

bool PrintNow(StrataPdev* p, const void* bytes, DWORD n);

// Prints the coded blocks at the front of the order; with `all`, waits for
// every block handed over. The drawing thread's only.
void PrintCoded(StrataPdev* p, bool all) {
  StrataPlaneCoders* c = p->planeCoders;
  if (!c) return;
  for (;;) {
    std::unique_ptr<StrataPlaneCoders::Block> b;
    {
      std::unique_lock hold(c->lock);
      if (c->order.empty()) return;
      if (!c->order.front()->done) {
        if (!all) return;
        c->changed.wait(hold, [&] { return c->order.front()->done; });
      }
      b = std::move(c->order.front());
      c->order.pop_front();
    }
    size_t at = 0;
    for (const DWORD n : b->pieces) {
      PrintNow(p, b->coded.data() + at, n);
      at += n;
    }
    if (!b->ok) p->pdevFlags |= kPdevWriteFailed;
  }
}

bool PrintNow(StrataPdev* p, const void* bytes, DWORD n) {
  if (Failed(p)) return false;
  DWORD done = 0;
  if (!WritePrinter(p->hPrinter, const_cast<void*>(bytes), n, &done) || done != n) {
    p->pdevFlags |= kPdevWriteFailed;
    return false;
  }
  return true;
}

// Anything written goes after the stripes of the blocks handed over before it.
bool Print(StrataPdev* p, const void* bytes, DWORD n) {
  PrintCoded(p, true);
  return PrintNow(p, bytes, n);
}

bool Spool(StrataPdev* p, const void* bytes, DWORD n) {
  DWORD written = 0;
  return StrataWriteSpool(p, bytes, n, &written) != FALSE;
}

// The JBIG parameters of one plane; YD is the plane height of the header, and
// the band writer hands the encoder exactly that many lines.
void PlaneBih(const StrataPdev* p, BYTE (&bih)[kJBIGlibBihSize]) {
  std::memset(bih, 0, sizeof bih);
  bih[2] = 1;
  zepxps::PutBigEndian32(bih + kJBIGlibBihXD, p->planeWidthPixels);
  zepxps::PutBigEndian32(bih + kJBIGlibBihYD, p->pageBufferLines);
  zepxps::PutBigEndian32(bih + kJBIGlibBihL0, p->blockLines);
  bih[kJBIGlibBihMX] = 16;
  bih[kJBIGlibBihOptions] = kJBIGlibOptions;
}

void WINAPI OutputJbigStripe(const void* data, DWORD total, void* user) {
  auto* p = static_cast<StrataPdev*>(user);
  if (StrataPlaneCoders::Block* b = tCoding) {
    if (!data || !total) return;
    const auto keep = [&](const void* bytes, DWORD n) {
      const BYTE* from = static_cast<const BYTE*>(bytes);
      b->coded.insert(b->coded.end(), from, from + n);
      b->pieces.push_back(n);
    };
    BYTE head[sizeof(zepxps::StrataBandBlock)];
    zepxps::BuildStrataBandBlockHeader(head, b->plane << 24, total);
    try {
      keep(head, sizeof head);
      for (auto* c = static_cast<const JBIGlibChunk*>(data); c; c = c->pNext)
        if (c->cbData) keep(c->abData, c->cbData);
    } catch (const std::bad_alloc&) {
      b->ok = false;  // the job could not hold the stripe: it fails as a failed write would
    }
    return;
  }
  if (data && total) {
    BYTE head[sizeof(zepxps::StrataBandBlock)];
    zepxps::BuildStrataBandBlockHeader(head, p->currentPlane << 24, total);
    bool ok = Print(p, head, sizeof head);
    for (auto* c = static_cast<const JBIGlibChunk*>(data); ok && c; c = c->pNext)
      if (c->cbData) ok = Print(p, c->abData, c->cbData);
  }
  // Whether the page is blank is judged by the band writer from the lines
  // themselves: the size of a coded white stripe is the encoder's business.
}

bool AnyInk(const BYTE* data, DWORD n) {
  for (DWORD i = 0; i < n; ++i)
    if (data[i]) return true;
  return false;
}

DWORD PlanesOfPage(const StrataPdev* p) {
  return StrataColourJob(p) && ((p->pageInkMask & 0xE) || UsesBandingModel(p)) ? 4 : 1;
}

}  // namespace

DWORD StrataLineBytes(const StrataPdev* p) { return p->planeWidthPixels / 8; }

bool StrataColourJob(const StrataPdev* p) { return DmGet16(p->devmode, dmo::colourMode) == 1; }

BOOL StrataWriteSpool(StrataPdev* p, const void* bytes, DWORD length, DWORD* written) {
  if (length == 0 && written) {
    *written = 0;
    return TRUE;
  }
  if (!bytes || !written || !p || !p->spoolBuffer) return FALSE;
  *written = length;
  if (Failed(p)) return FALSE;
  const BYTE* from = static_cast<const BYTE*>(bytes);
  while (length) {
    const DWORD room = kSpoolBufferSize - p->spoolFill;
    if (length < room) {
      std::memcpy(p->spoolBuffer + p->spoolFill, from, length);
      p->spoolFill += length;
      break;
    }
    std::memcpy(p->spoolBuffer + p->spoolFill, from, room);
    p->spoolFill = 0;
    if (!Print(p, p->spoolBuffer, kSpoolBufferSize)) return FALSE;
    from += room;
    length -= room;
  }
  return TRUE;
}

BOOL StrataFlushSpool(StrataPdev* p) {
  if (!p) return FALSE;
  if (Failed(p)) return FALSE;
  if (!p->spoolBuffer || !p->spoolFill) return TRUE;
  const DWORD n = p->spoolFill;
  p->spoolFill = 0;
  return Print(p, p->spoolBuffer, n) ? TRUE : FALSE;
}

DWORD StrataResolutionClass(const StrataPdev* p, int* row) {
  const WORD f = p->resolutionFlags;
  DWORD cls;
  int r;
  if (p->resolution == 300) cls = (f & 0x10) ? 0x11 : 0x00, r = (f & 0x10) ? 1 : 0;
  else if (f & 0x2) cls = 16 * static_cast<DWORD>(p->twoBitScreenClass) + 1, r = 3;
  else if (f & 0x1) cls = 0x21, r = 2;
  else cls = 0x11, r = 1;
  if (row) *row = r;
  return cls;
}

DWORD StrataPlaneAttribute(int row, DWORD plane, DWORD planes) {
  static const BYTE kTable[4][5] = {{13, 13, 16, 20, 16}, {13, 13, 16, 20, 16}, {20, 20, 12, 20, 12}, {13, 13, 16, 20, 12}};
  return kTable[row & 3][planes == 1 ? 4 : plane & 3];
}

DWORD StrataAdjustedWidth(const StrataPdev* p) {
  LONG w = p->pageWidthPixels;
  const bool bothTurns = (DmGet16(p->devmode, dmo::rotationFlags) & 3) == 3;
  if (p->resolution == 300) {
    if (p->paperFlag6) w += 307;
    if (p->paperFlag7) w += bothTurns ? 35 : -35;
    if (p->resolutionFlags & 0x10) w *= 2;
  } else if (p->paperFlag6) {
    w += 614;
  } else if (p->paperFlag7) {
    w += bothTurns ? 70 : -70;
  }
  return static_cast<DWORD>(w);
}

BOOL WriteStrataPlaneHeader(StrataPdev* p, DWORD mode, DWORD attribute) {
  zepxps::StrataPlaneHeader h = zepxps::MakeStrataPlaneHeader(mode, StrataAdjustedWidth(p), p->pageBufferLines, attribute);
  h.plane_width = p->planeWidthPixels;
  BYTE bytes[sizeof(zepxps::StrataPlaneHeader)];
  zepxps::BuildStrataPlaneHeader(bytes, h);
  Spool(p, bytes, sizeof bytes);
  const DWORD plane = (mode >> 16) & 0xFF;
  if (plane < 4) p->linesWritten[plane] = 0;
  if (p->jbigEnabled) {
    p->currentPlane = plane & 3;
    if (!p->planeEncoder[plane & 3]) {
      BYTE bih[kJBIGlibBihSize];
      PlaneBih(p, bih);
      auto init = reinterpret_cast<PFN_JBIGlibInitEncode>(p->jbigInit);
      HANDLE e = init ? init(bih, attribute & 0xFF, OutputJbigStripe, p, reinterpret_cast<void*>(1)) : nullptr;
      if (!e) return FALSE;
      p->planeEncoder[plane & 3] = e;
    }
    StrataFlushSpool(p);
  }
  return Failed(p) ? FALSE : TRUE;
}

void StrataPlaneCoders::Code(int plane) {
  for (;;) {
    Block* b;
    {
      std::unique_lock hold(lock);
      changed.wait(hold, [&] { return stop || !queue[plane].empty(); });
      if (queue[plane].empty()) return;
      b = queue[plane].front();
      queue[plane].pop_front();
    }
    tCoding = b;
    const bool ok = b->encode(b->encoder, b->lines.data(), b->bpl, b->count, TRUE) != FALSE;
    tCoding = nullptr;
    std::vector<BYTE>().swap(b->lines);
    {
      std::lock_guard hold(lock);
      b->ok = b->ok && ok;
      b->done = true;
      --open[plane];
    }
    changed.notify_all();
  }
}

namespace {

// Hands a block to its plane's thread (started with the plane's first
// block); false when it cannot, and the block is then coded here.
bool HandOver(StrataPdev* p, DWORD plane, PFN_JBIGlibDoEncode encode, const BYTE* bytes, DWORD bpl, DWORD lines) {
  if (!p->planeCoders) {
    if (ZeWorkerThreads() < 2) return false;
    p->planeCoders = new (std::nothrow) StrataPlaneCoders;
    if (!p->planeCoders) return false;
  }
  StrataPlaneCoders& c = *p->planeCoders;
  PrintCoded(p, false);
  std::unique_ptr<StrataPlaneCoders::Block> b;
  try {
    b = std::make_unique<StrataPlaneCoders::Block>();
    b->lines.assign(bytes, bytes + static_cast<size_t>(lines) * bpl);
    if (!c.threads[plane].joinable()) c.threads[plane] = std::thread(&StrataPlaneCoders::Code, &c, static_cast<int>(plane));
  } catch (const std::exception&) {
    // Coded here after what the threads hold, so the order stays.
    PrintCoded(p, true);
    return false;
  }
  b->plane = plane;
  b->encoder = p->planeEncoder[plane];
  b->encode = encode;
  b->bpl = bpl;
  b->count = lines;
  {
    std::unique_lock hold(c.lock);
    // A plane whose thread is behind holds the drawing thread back; what the
    // other planes coded meanwhile waits at the front of the order.
    c.changed.wait(hold, [&] { return c.open[plane] < StrataPlaneCoders::kAhead; });
    c.queue[plane].push_back(b.get());
    c.order.push_back(std::move(b));
    ++c.open[plane];
  }
  c.changed.notify_all();
  return true;
}

// Prints every block handed over and ends the planes' threads.
void StopPlaneCoders(StrataPdev* p) {
  StrataPlaneCoders* c = p->planeCoders;
  if (!c) return;
  PrintCoded(p, true);
  {
    std::lock_guard hold(c->lock);
    c->stop = true;
  }
  c->changed.notify_all();
  for (std::thread& t : c->threads)
    if (t.joinable()) t.join();
  delete c;
  p->planeCoders = nullptr;
}

}  // namespace

BOOL WriteStrataBand(StrataPdev* p, DWORD planeWord, PlaneBuffer* buffer, const BYTE* data, DWORD length) {
  const DWORD plane = (planeWord >> 24) & 3;
  const BYTE* bytes = buffer ? buffer->buffer : data;
  DWORD n = buffer ? buffer->fill : length;
  // Never more lines than the plane header announced.
  const DWORD bpl = std::max<DWORD>(1, StrataLineBytes(p));
  const DWORD left = p->pageBufferLines > p->linesWritten[plane] ? p->pageBufferLines - p->linesWritten[plane] : 0;
  DWORD lines = p->jbigEnabled ? p->blockFill : n / bpl;
  lines = std::min(lines, left);
  if (bytes && lines && AnyInk(bytes, lines * bpl)) p->pageBlank = FALSE;
  if (p->jbigEnabled) {
    p->currentPlane = plane;
    auto encode = reinterpret_cast<PFN_JBIGlibDoEncode>(p->jbigEncode);
    if (!p->planeEncoder[plane] || !encode) {
      p->pdevFlags |= kPdevWriteFailed;
    } else if (lines && bytes && !HandOver(p, plane, encode, bytes, bpl, lines)) {
      if (!encode(p->planeEncoder[plane], bytes, bpl, lines, TRUE)) p->pdevFlags |= kPdevWriteFailed;
    }
  } else if (lines) {
    n = lines * bpl;
    BYTE head[sizeof(zepxps::StrataBandBlock)];
    zepxps::BuildStrataBandBlockHeader(head, planeWord, n);
    if (Spool(p, head, sizeof head) && bytes) Spool(p, bytes, n);
  }
  p->linesWritten[plane] += lines;
  if (buffer) {
    buffer->fill = 0;
    buffer->cursor = buffer->buffer;
    if (buffer->buffer) std::memset(buffer->buffer, 0, buffer->size ? buffer->size : (p->blockLines + 1) * p->bytesPerLine);
  }
  return Failed(p) ? FALSE : TRUE;
}

void EndStrataEncoders(StrataPdev* p) {
  StopPlaneCoders(p);
  auto end = reinterpret_cast<PFN_JBIGlibEndEncode>(p->jbigEnd);
  for (HANDLE& e : p->planeEncoder) {
    if (e && end) end(e, TRUE);
    e = nullptr;
  }
}

BOOL EndStrataPlanes(StrataPdev* p) {
  if (p->jbigEnabled) {
    EndStrataEncoders(p);
    StrataFlushSpool(p);
  }
  const StrataDevmode& dm = p->devmode;
  const bool skip = DmGet32(dm, dmo::layoutMode) != 1 && dm.pub.dmDuplex.get() == 1 &&
                    DmGet16(dm, dmo::skipBlankPages) != 0 && p->pageBlank;
  BYTE end[sizeof(zepxps::StrataEndRecord)];
  zepxps::BuildStrataEndRecord(end, skip ? zepxps::kStrataEndNotPrinted : zepxps::kStrataEndPrinted);
  Spool(p, end, sizeof end);
  if (p->sheetsOutput == 0 && p->colorDownload) RenewColourTransforms(p);
  return Failed(p) ? FALSE : TRUE;
}

BOOL StartStrataPage(StrataPdev* p, BOOL firstPage) {
  StrataPageMedia media{};
  SelectStrataPageMedia(p, &media, firstPage);
  p->pageBlank = TRUE;
  BYTE record[zepxps::kStrataMediaRecordMax];
  if (const DWORD n = zepxps::BuildStrataMediaRecord(record, media.mediaName)) Spool(p, record, n);
  int row = 0;
  const DWORD cls = StrataResolutionClass(p, &row);
  const bool jbig = p->jbigEnabled != 0;
  BOOL ok = TRUE;
  if (PlanesOfPage(p) == 4) {
    for (DWORD i = 0; i < 4 && ok; ++i)
      ok = WriteStrataPlaneHeader(p, zepxps::StrataModeWord(4, i, jbig, cls), StrataPlaneAttribute(row, i, 4) | p->duplexSide);
  } else {
    // A failed header fails the page: nothing after it could be decoded.
    ok = WriteStrataPlaneHeader(p, zepxps::StrataModeWord(1, 3, jbig, cls), StrataPlaneAttribute(row, 3, 1) | p->duplexSide);
  }
  const StrataDevmode& dm = p->devmode;
  if (media.coverPage && (dm.pub.dmFields.get() & DM_DUPLEX) && dm.pub.dmDuplex.get() != 1 &&
      DmGet32(dm, dmo::layoutMode) != 1)
    p->duplexSide = 0;
  return ok;
}

BOOL EndStrataPage(StrataPdev* p) {
  const bool colour = StrataColourJob(p) && (PlanesOfPage(p) == 4);
  const DWORD before = p->blockFill;
  if (p->blockFill) {
    // The buffers are zero past their data: the white lines change no byte.
    while (p->blockFill < p->blockLines) {
      for (int i = colour ? 0 : 3; i < 4; ++i) {
        PlaneBuffer& b = p->planes[i];
        if (!b.buffer) continue;
        b.cursor += StrataLineBytes(p);
        b.fill += StrataLineBytes(p);
      }
      ++p->blockFill;
    }
    if (p->resolutionFlags & 0x2) p->blockFill = p->blockLines - before;
    // A failed block fails the page, one plane or four; the encoders end
    // with it.
    for (int i = colour ? 0 : 3; i < 4; ++i)
      if (!WriteStrataBand(p, static_cast<DWORD>(i) << 24, &p->planes[i], nullptr, 0)) {
        EndStrataEncoders(p);
        p->blockFill = 0;
        return FALSE;
      }
  }
  // Every plane gets exactly the lines its header announced.
  p->blockFill = p->blockLines;
  for (int i = colour ? 0 : 3; i < 4; ++i) {
    PlaneBuffer& b = p->planes[i];
    while (p->linesWritten[i] < p->pageBufferLines && b.buffer && !(p->pdevFlags & kPdevWriteFailed)) {
      b.fill = p->blockLines * StrataLineBytes(p);
      WriteStrataBand(p, static_cast<DWORD>(i) << 24, &b, nullptr, 0);
    }
  }
  p->blockFill = 0;
  const BOOL ended = EndStrataPlanes(p);
  ++p->sheetsOutput;
  p->logicalPageIndex = 0;
  p->pageInkMask = 0;
  // The next sheet side: the page starts only set a side that is still 0,
  // so without this every page after the first stayed a front side.
  if (IsDuplexJob(p)) AdvanceDuplexSide(p);
  return ended;
}

BOOL WriteStrataAbortRecord(StrataPdev* p) {
  EndStrataEncoders(p);
  BYTE end[sizeof(zepxps::StrataEndRecord)];
  zepxps::BuildStrataEndRecord(end, zepxps::kStrataEndNotPrinted);
  Spool(p, end, sizeof end);
  if (p->jbigEnabled) StrataFlushSpool(p);
  return TRUE;
}
