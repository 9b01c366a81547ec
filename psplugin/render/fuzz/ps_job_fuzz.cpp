// libFuzzer target: a private DEVMODE part of any content through the
// rendering plug-in's validation and the watermark set-up it feeds, and the
// rest of the input as job bytes through the PostScript text rules and the
// card stream's header scanner, in blocks of the sizes the input chooses.
// The part is padded to its full size, as the driver allocates it.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "psplugin/common/ps_oem_devmode.h"
#include "psplugin/render/card_stream.h"
#include "psplugin/render/ps_snippets.h"
#include "psplugin/render/ps_text.h"

namespace {

// No "(" or ")" of the escaped text may stand without its backslash.
bool BalancedEscapes(std::string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      ++i;
      continue;
    }
    if (s[i] == '(' || s[i] == ')') return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PsOemDevmode in{}, out{};
  std::memcpy(&in, data, size < sizeof in ? size : sizeof in);
  ValidatePsOemDevmode(&in, &out);
  if (out.header.dwSignature.get() == kPsOemSignature &&
      (out.watermarkIndex.get() > 16 || out.nupIndex > 6 || out.orientationIndex > 2 || out.compression.get() > 3 ||
       out.encryptedPasswordLength.get() > 255))
    abort();
  const PsOemDevmode before = out;
  if (auto init = BuildWatermarkInit(kWatermarkInitSnippet, out)) {
    if (init->size() < 100 || init->find("/init_watermark") == std::string::npos) abort();
  }
  if (std::memcmp(&before, &out, sizeof out) != 0) abort();  // read, never written

  const std::string_view job(reinterpret_cast<const char*>(data) + (size < sizeof in ? size : sizeof in),
                             size < sizeof in ? 0 : size - sizeof in);
  const std::string escaped = EscapePsString(job);
  if (escaped.size() > 384 || !BalancedEscapes(escaped)) abort();
  FormatCustomPageItems(job);

  HeaderScanner scanner(out.cryptoTime.get());
  size_t at = 0;
  while (at < job.size()) {
    const size_t n = 1 + static_cast<unsigned char>(job[at]) % 97;
    scanner.Scan(job.substr(at, n), (job[at] & 1) != 0);
    at += n;
  }
  const std::string header = scanner.BuildCardJobHeader(true);
  if (header.compare(0, 9, "\x1B%-12345X") != 0) abort();
  return 0;
}
