// libFuzzer target: any text as a print ticket read into a DEVMODE by the
// XPS plug-in's provider. A ticket that does not parse is left alone; one
// that does leaves every validated field in its range, whatever names,
// numbers and references it holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/module/module.h"
#include "platform/strings/wide.h"
#include "xpsplugin/ticket/fuzz/xps_ticket_root.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ze::xpsticketroot::Root root;
  if (!root.ok()) abort();
  // Held for the whole run: the model data and the validation load and free
  // these, and an instrumented module must not be unmapped under the
  // fuzzer's counters.
  static const HMODULE pinned[] = {LoadLibraryW(u"ZEHSDATA.DLL"), LoadLibraryW(u"ZEXWS511.DLL")};
  (void)pinned;
  if (size > 1 << 16) return 0;
  const std::u16string text = ze::Utf8ToUtf16(std::string(reinterpret_cast<const char*>(data), size));
  auto doc = ze::xpsticketroot::LoadTicket(text);
  if (!doc) return 0;
  ze::xpsticketroot::Devmode d = root.defaults;
  root.provider->ConvertPrintTicketToDevMode(doc.Get(), sizeof d, &d.pub, sizeof d.part, &d.part);
  const LONG pages = d.part.pagesPerSheet.get();
  if (pages < 1 || pages > 16) abort();
  if (d.pub.dmCopies.get() < 1 || d.pub.dmCopies.get() > 999) abort();
  if (d.part.dwSize.get() != 1448 || d.part.dwSignature.get() != kOemDevmodeSignature) abort();
  return 0;
}
