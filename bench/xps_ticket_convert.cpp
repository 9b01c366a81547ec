// The XPS plug-in's PrintTicket provider: DEVMODE-to-ticket plus
// ticket-to-DEVMODE pairs per second on a DEVMODE with every private
// feature on, against libxml2 parsing and serialising the resulting ticket
// in the same run. Goal: at least one fifth of libxml2's rate.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "platform/strings/wide.h"
#include "xpsplugin/ticket/fuzz/xps_ticket_root.h"

namespace {

using ze::xpsticketroot::Devmode;
using ze::xpsticketroot::LoadTicket;

// Runs once() in batches of 20 between clock reads, which keeps the cost of the clock small
// against the work. At least one batch runs, even for a zero duration. The result is calls per
// second over the time really taken, or -1 as soon as one call fails.
template <class F>
double Rate(F once, double seconds) {
  long n = 0;
  const auto start = std::chrono::steady_clock::now();
  double elapsed = 0;
  do {
    for (int i = 0; i < 20; ++i, ++n)
      if (!once()) return -1;
    elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  } while (elapsed < seconds);
  return n / elapsed;
}

}  // namespace

int main() {
  ze::xpsticketroot::Root root;
  if (!root.ok()) return std::fprintf(stderr, "no model for the fixture printer\n"), 1;
  OemPtProvider* p = root.provider;
  Devmode d = root.defaults;
  // Every private feature with something to say.
  d.part.watermarkFlags.set(3), d.part.watermarkText.set(u"Confidential"), d.part.watermarkOffsetX.set(5);
  d.part.posterFlags.set(0xE), d.part.enlargeFactor.set(-1), d.part.cstmX.set(3), d.part.cstmY.set(2);
  d.part.coverPrint.set(1), d.part.fitPageFlags.set(1), d.part.tonerSave.set(1), d.part.collate.set(1);
  d.part.manualColor.set(1), d.part.colorAdjust.set(1), d.part.colorAdjustOpt.set(4), d.part.colorBrightness.set(10);
  d.part.bandAreaNup.set(17), d.part.bandWidthNup.set(20), d.part.finishingOption.set(0x11110001);
  d.part.outputBin.set(17), d.part.paperCheckFlags.set(0xB), d.part.superColor.set(1);
  const std::u16string core_ticket =
      u"<psf:PrintTicket xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\" "
      u"xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\" version=\"1\">"
      u"<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA4\"/></psf:Feature></psf:PrintTicket>";

  // The ticket for the libxml2 side is made once, outside the timing, from the same settings, so
  // both sides handle the same content.
  std::string full;
  {
    auto doc = LoadTicket(core_ticket);
    Devmode w = d;
    p->ConvertDevModeToPrintTicket(sizeof w, &w.pub, sizeof w.part, &w.part, doc.Get());
    ZeBstr xml;
    doc->get_xml(xml.ReleaseAndGetAddressOf());
    full = ze::Utf16ToUtf8(std::u16string_view(xml.Get(), xml.Length()));
  }
  const double ours = Rate(
      [&] {
        auto doc = LoadTicket(core_ticket);
        // Each round starts from its own copy, so nothing written through the pointers passed
        // below can reach d and change later rounds.
        Devmode w = d;
        if (!doc || FAILED(p->ConvertDevModeToPrintTicket(sizeof w, &w.pub, sizeof w.part, &w.part, doc.Get())))
          return false;
        // The way back begins from d as well, and the ticket is then applied over it. One count of
        // Rate therefore covers loading the core ticket and both conversions.
        Devmode r = d;
        return SUCCEEDED(p->ConvertPrintTicketToDevMode(doc.Get(), sizeof r, &r.pub, sizeof r.part, &r.part));
      },
      2.0);
  const double peer = Rate(
      [&] {
        xmlDocPtr doc = xmlReadMemory(full.data(), static_cast<int>(full.size()), nullptr, nullptr, XML_PARSE_NONET);
        if (!doc) return false;
        xmlChar* out = nullptr;
        int size = 0;
        xmlDocDumpMemory(doc, &out, &size);
        // Both the text and the document belong to the caller and are freed in each round;
        // otherwise memory would grow for the whole two seconds.
        xmlFree(out);
        xmlFreeDoc(doc);
        return size > 0;
      },
      2.0);
  std::printf("ticket of %zu bytes\n", full.size());
  std::printf("DEVMODE -> ticket -> DEVMODE pairs:  %10.0f /s\n", ours);
  std::printf("libxml2 parse + serialise:          %10.0f /s\n", peer);
  std::printf("ratio (ours / libxml2):             %10.3f (goal >= 0.2)\n", ours / peer);
  // The exit status tells whether both rates could be measured. The goal is printed but does not
  // affect it.
  return ours > 0 && peer > 0 ? 0 : 1;
}
