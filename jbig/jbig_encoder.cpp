// The three entry points of the JBIG encoder module and the gathering of the
// caller's lines into stripes.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "jbig/jbig_chunks.h"
#include "jbig/jbig_coder.h"
#include "jbig/jbiglib.h"
#include "platform/memory/memory.h"

struct JBIGlibEncoder;

namespace {

// The module's own line buffers stay well below this; a BIH asking for more is
// refused like a failed allocation.
constexpr uint64_t kMaxLineBuffer = uint64_t{1} << 30;

// Stands in for MessageBoxA(NULL, text, NULL, MB_ICONERROR | MB_SETFOREGROUND)
// until the platform's dialog host serves message boxes.
void ShowErrorBox(const char* text) {
  std::fprintf(stderr, "%s\n", text);
  std::fflush(stderr);
}

void ReportFailure(int code) {
  char text[48];
  std::snprintf(text, sizeof text, "Cannot allocate memory(%d).", code);
  ShowErrorBox(text);
}

uint32_t ReadBE32(const BYTE* p) {
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

struct GlobalDeleter {
  void operator()(BYTE* p) const { GlobalFree(p); }
};
using LineBuffer = std::unique_ptr<BYTE, GlobalDeleter>;

LineBuffer AllocLines(uint64_t bytes) {
  if (bytes > kMaxLineBuffer) return nullptr;
  return LineBuffer(static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes))));
}

// Pins the encoder block for one call; a handle that is not a live block
// cannot be locked.
class LockedEncoder {
 public:
  explicit LockedEncoder(HANDLE h) : h_(h), p_(h ? GlobalLock(h) : nullptr) {}
  ~LockedEncoder() {
    if (p_) GlobalUnlock(h_);
  }
  LockedEncoder(const LockedEncoder&) = delete;
  LockedEncoder& operator=(const LockedEncoder&) = delete;
  JBIGlibEncoder* get() const { return static_cast<JBIGlibEncoder*>(p_); }

 private:
  HANDLE h_;
  void* p_;
};

}  // namespace

// One image being coded: a fixed global-memory block, whose handle is its address.
struct JBIGlibEncoder {
  uint32_t XD = 0;
  uint32_t YD = 0;
  uint32_t L0 = 0;
  size_t bytesPerLine = 0;
  uint32_t stripeCount = 0;
  BYTE options = kJBIGlibOptions;
  BYTE tx = 0;
  uint32_t nextStripe = 0;
  JBIGlibOutputProc output = nullptr;
  void* user = nullptr;

  // Two context lines (the lines above the pending stripe, zero above the
  // image), then the pending stripe's lines received so far.
  LineBuffer work;
  uint32_t workStripeLines = 0;  // min(L0, YD)
  uint32_t heldLines = 0;

  std::optional<jbig::StripeCoder> coder;  // from the first coded stripe on
  bool failed = false;

  BYTE* workLine(size_t row) const { return work.get() + row * bytesPerLine; }
  uint64_t firstLineOf(uint32_t stripe) const { return uint64_t{stripe} * L0; }
  uint32_t linesInStripe(uint32_t stripe) const {
    return static_cast<uint32_t>(std::min<uint64_t>(L0, YD - firstLineOf(stripe)));
  }

  bool deliverStripe(const BYTE* lines, uint32_t count, BOOL compress);
  bool codeStripe(const BYTE* lines, uint32_t count);
  bool sendRawStripe(const BYTE* lines, uint32_t count);
  void keepContext(const BYTE* lines, uint32_t count);
};

bool JBIGlibEncoder::deliverStripe(const BYTE* lines, uint32_t count, BOOL compress) {
  const bool ok = compress ? codeStripe(lines, count) : sendRawStripe(lines, count);
  if (!ok) return false;
  ++nextStripe;
  if (nextStripe < stripeCount) keepContext(lines, count);
  return true;
}

bool JBIGlibEncoder::codeStripe(const BYTE* lines, uint32_t count) {
  try {
    if (!coder) coder.emplace(XD, tx);
    jbig::ChunkList out;
    const jbig::StripeLines stripe{workLine(0), workLine(1), lines, bytesPerLine, count};
    coder->codeStripe(stripe, nextStripe == 0, out);
    output(out.first(), out.total(), user);
    return true;
  } catch (const std::bad_alloc&) {
    failed = true;
    ReportFailure(12);
    return false;
  }
}

// The raw form always has L0 lines; the last stripe is completed with zero lines.
bool JBIGlibEncoder::sendRawStripe(const BYTE* lines, uint32_t count) {
  const uint64_t bytes = uint64_t{L0} * bytesPerLine;
  if (count == L0) {
    output(lines, static_cast<DWORD>(bytes), user);
    return true;
  }
  LineBuffer own;
  BYTE* padded;
  if (workStripeLines == L0) {
    padded = workLine(2);
  } else {
    own = bytes <= 0xFFFFFFFFu ? AllocLines(bytes) : nullptr;
    if (!own) {
      failed = true;
      ReportFailure(7);
      return false;
    }
    padded = own.get();
  }
  std::memmove(padded, lines, count * bytesPerLine);
  std::memset(padded + count * bytesPerLine, 0, (L0 - count) * bytesPerLine);
  output(padded, static_cast<DWORD>(bytes), user);
  return true;
}

// Keeps the last two image lines as the context of the next stripe.
void JBIGlibEncoder::keepContext(const BYTE* lines, uint32_t count) {
  if (count >= 2) {
    std::memmove(workLine(0), lines + (count - 2) * bytesPerLine, 2 * bytesPerLine);
  } else {
    std::memmove(workLine(0), workLine(1), bytesPerLine);
    std::memmove(workLine(1), lines, bytesPerLine);
  }
}

static void DestroyEncoder(JBIGlibEncoder* enc) {
  enc->~JBIGlibEncoder();
  GlobalFree(enc);
}

extern "C" ZE_EXPORT HANDLE WINAPI JBIGlibInitEncode(const BYTE* pBih, DWORD tx, JBIGlibOutputProc pfnOutput,
                                                     void* pUser, void* pReserved) {
  if (!pBih || !pfnOutput) {
    ReportFailure(2);
    return nullptr;
  }
  const uint32_t XD = ReadBE32(pBih + kJBIGlibBihXD);
  const uint32_t YD = ReadBE32(pBih + kJBIGlibBihYD);
  const uint32_t L0 = ReadBE32(pBih + kJBIGlibBihL0);
  if (L0 == 0 || XD == 0 || YD == 0) {
    ReportFailure(2);
    return nullptr;
  }

  void* block = GlobalAlloc(GPTR, sizeof(JBIGlibEncoder));
  if (!block) {
    ReportFailure(1);
    return nullptr;
  }
  std::unique_ptr<JBIGlibEncoder, void (*)(JBIGlibEncoder*)> enc(new (block) JBIGlibEncoder, DestroyEncoder);
  enc->XD = XD;
  enc->YD = YD;
  enc->L0 = L0;
  enc->bytesPerLine = (size_t{XD} + 7) / 8;
  enc->stripeCount = static_cast<uint32_t>((uint64_t{YD} + L0 - 1) / L0);
  enc->tx = static_cast<BYTE>(tx & 0xFF);
  enc->output = pfnOutput;
  enc->user = pUser;
  enc->workStripeLines = std::min(L0, YD);
  enc->work = AllocLines((uint64_t{enc->workStripeLines} + 2) * enc->bytesPerLine);
  if (!enc->work) {
    ReportFailure(1);
    return nullptr;
  }
  return enc.release();
}

extern "C" ZE_EXPORT BOOL WINAPI JBIGlibDoEncode(HANDLE hEncoder, const BYTE* pLines, DWORD cbLine, DWORD cLines,
                                                 BOOL fCompress) {
  const LockedEncoder locked(hEncoder);
  if (!locked.get()) {
    ReportFailure(3);
    return 0;
  }
  JBIGlibEncoder& enc = *locked.get();
  if (enc.failed) return 0;
  // Lines of another width, or past the image's last line, would be read out of
  // bounds or coded into no stripe: the call is refused before anything moves.
  if (cbLine != enc.bytesPerLine || (cLines != 0 && !pLines)) return 0;
  const uint64_t received = enc.firstLineOf(enc.nextStripe) + enc.heldLines;
  if (cLines > enc.YD - std::min<uint64_t>(received, enc.YD)) return 0;

  const size_t bpl = enc.bytesPerLine;
  while (cLines != 0) {
    const uint32_t count = enc.linesInStripe(enc.nextStripe);
    if (enc.heldLines == 0 && cLines >= count) {
      // The usual case: a whole stripe in the caller's buffer is coded in place.
      if (!enc.deliverStripe(pLines, count, fCompress)) return 0;
      pLines += count * bpl;
      cLines -= count;
      continue;
    }
    const uint32_t take = std::min(cLines, count - enc.heldLines);
    std::memcpy(enc.workLine(2 + size_t{enc.heldLines}), pLines, take * bpl);
    enc.heldLines += take;
    pLines += take * bpl;
    cLines -= take;
    if (enc.heldLines == count) {
      enc.heldLines = 0;
      if (!enc.deliverStripe(enc.workLine(2), count, fCompress)) return 0;
    }
  }
  return 1;
}

extern "C" ZE_EXPORT HANDLE WINAPI JBIGlibEndEncode(HANDLE hEncoder, BOOL fFree) {
  if (!hEncoder) return nullptr;
  JBIGlibEncoder* enc;
  {
    const LockedEncoder locked(hEncoder);
    enc = locked.get();
  }
  if (!enc) {
    ReportFailure(10);
    return nullptr;
  }
  if (fFree && enc->failed) ReportFailure(13);
  // Everything the encoder owns goes with it, whatever the flag says.
  DestroyEncoder(enc);
  return nullptr;
}
