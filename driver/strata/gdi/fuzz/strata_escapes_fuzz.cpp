// libFuzzer target: any sequence of escapes of any sizes and contents on one
// device, then the job header that reads what they stored: every code takes
// only the sizes it reads, stored copies stay bounded, and the header's texts
// never end their PJL values early.
//
// Input: records of code index (1 byte, into the served codes), input size
// (2 bytes), output size (1 byte), then the input bytes (cut at the end).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/strata/gdi/escapes.h"
#include "driver/strata/gdi/job_header.h"
#include "driver/strata/gdi/job_stream.h"
#include "driver/strata/gdi/pdev.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const ULONG kCodes[] = {8,     17,    19,    4800,  4801,  4802,  10000, 10001, 11000, 11001, 11020, 11021,
                                 11023, 11024, 11025, 11030, 11031, 11032, 11033, 11034, 11036, 11037, 11038, 11046,
                                 11050, 11051, 11052, 11060, 11100, 11200, 11300, 11042, 11044, 11080, 11081, 12345};
  auto p = std::make_unique<StrataPdev>();
  std::memset(p.get(), 0, sizeof *p);
  p->signature = p->signature2 = kPdevTag;
  p->appEscapeMode = 1;
  p->resolution = 600;
  std::vector<BYTE> spool(kSpoolBufferSize);
  p->spoolBuffer = spool.data();
  size_t at = 0;
  while (at + 4 <= size) {
    const ULONG code = kCodes[data[at] % (sizeof kCodes / sizeof kCodes[0])];
    const size_t n = std::min<size_t>(data[at + 1] | data[at + 2] << 8, size - at - 4);
    const ULONG outSize = data[at + 3];
    std::vector<BYTE> in(data + at + 4, data + at + 4 + n);
    std::vector<BYTE> out(outSize + 1, 0xA5);
    StrataEscape(p.get(), code, static_cast<ULONG>(n), in.empty() ? nullptr : in.data(), outSize,
                 outSize ? out.data() : nullptr);
    if (out[outSize] != 0xA5) abort();  // written past the output
    at += 4 + n;
  }
  for (const StoredBlock& b : p->texts)
    if (b.data && b.size > kEscapeCopyCap) abort();
  // The header into the spool buffer (the printer is missing: the first
  // full buffer fails, as a lost write does).
  // (Passthrough bytes before it are the application's own.)
  const DWORD before = p->spoolFill;
  WriteStrataJobHeader(p.get());
  auto release = [&] {
    FreeStrataEscapeData(p.get());
    for (ScreenSet& set : p->screenSets) FreeScreenSet(&set);
  };
  if (p->spoolFill < before) {  // a full buffer went out
    release();
    return 0;
  }
  const std::string head(reinterpret_cast<char*>(p->spoolBuffer) + before, p->spoolFill - before);
  // Every line of the job part but the raw block ends where it began: no
  // text of the job brings a line end of its own into a quoted value.
  const size_t raw = p->jobInfoBlock.data ? head.size() - std::min<size_t>(head.size(), p->jobInfoBlock.size) : head.size();
  bool quoted = false;
  for (size_t i = 0; i < raw; ++i) {
    if (head[i] == '"') quoted = !quoted;
    if (quoted && (head[i] == '\n' || head[i] == '\r')) abort();
  }
  release();
  return 0;
}
