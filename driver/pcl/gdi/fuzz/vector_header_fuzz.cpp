// libFuzzer target: the vector job header over the data that applications
// hand the module by escape (the coordinate list, the OS version block,
// the texts and blocks that land in PJL lines). Byte 0 chooses the model's
// flags and byte 1 the job's settings; the rest is a list of escape
// payloads, each a slot byte, a 2-byte little-endian length and its bytes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver/pcl/gdi/pdev.h"
#include "driver/pcl/gdi/spool.h"
#include "driver/pcl/gdi/vector_header.h"
#include "driver/pcl/gdi/vector_road.h"
#include "platform/memory/memory.h"
#include "platform/strings/locale.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static const bool japan = (ze::locale::SetUserDefaultLocale(1041), true);
  (void)japan;
  auto* p = static_cast<PclPdev*>(GlobalAlloc(GPTR, sizeof(PclPdev)));
  if (!p) return 0;
  p->signature1 = p->signature2 = kPdevSignature;
  p->lastFinal = TRUE;
  p->copies = 1 + data[1] % 4;
  const BYTE model = data[0], job = data[1];
  p->caps.flags.set((model & 1 ? kCapValCode : 0) | (model & 2 ? kCapShortMenu : 0) | (model & 4 ? kCapEnvMode : 0) |
                    (model & 8 ? kCapA3Printer : 0));
  p->devmode.pub.dmPaperSize.set(model & 0x10 ? 278 : model & 0x20 ? 263 : 9);
  p->devmode.pub.dmPaperWidth.set(2100);
  p->devmode.pub.dmPaperLength.set(model & 0x40 ? 400 : 2970);
  p->devmode.pub.dmOrientation.set(model & 0x80 ? 2 : 1);
  p->devmode.pub.dmYResolution.set(600);
  SetDmWord(p, 898, job & 1 ? 1 : 8);
  SetDmWord(p, 926, (job >> 1) % 3);
  SetDmWord(p, 2452, job & 8 ? 1 : 0);
  SetDmWord(p, 2400, 1);
  SetDmWord(p, 2412, 1);
  SetDmWord(p, 2402, job & 16 ? 1 : 0);
  SetDmWord(p, 2446, job & 32 ? 2 : 0);
  SetDmWord(p, 936, job & 64 ? 1 : 0);
  SetDmWord(p, 908, job & 64 ? 1 : 0);
  for (size_t at = 2; at + 3 <= size;) {
    const EscapeSlot slot = static_cast<EscapeSlot>(data[at] % kEscapeSlots);
    const size_t n = std::min<size_t>(data[at + 1] | data[at + 2] << 8, size - at - 3);
    EscapeBuffer& e = p->escapes[slot];
    if (e.data) GlobalFree(e.data);
    // As the escapes store them: exactly the bytes, or a text with two NULs.
    e.data = static_cast<BYTE*>(GlobalAlloc(GPTR, n + 2));
    if (e.data) std::memcpy(e.data, data + at + 3, n);
    e.size = e.data ? static_cast<DWORD>(n) : 0;
    at += 3 + n;
  }
  if (AllocVectorBuffers(p)) WriteVectorJobHeader(p);  // no printer: every write fails, the header goes on
  FreeVectorBuffers(p);
  for (EscapeBuffer& e : p->escapes)
    if (e.data) GlobalFree(e.data);
  GlobalFree(p);
  return 0;
}
