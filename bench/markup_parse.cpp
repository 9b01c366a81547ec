// Page markup parsing: MB/s of fixed-page markup from the stream through the
// SAX reader into the page builder (element ids, builders, every attribute
// value parsed, path data included), against libxml2's SAX2 push parser with
// empty callbacks on the same bytes. Parse only: the page raster is 8 x 8.
// The SAX reader alone, into a handler that does nothing, is timed too.

#include <libxml/SAX2.h>
#include <libxml/parser.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/xml/msxml.h"
#include "xpsripfilter/frame/tests/page_markup_harness.h"

namespace {

std::string MakePage(size_t target_bytes) {
  std::string page =
      "<FixedPage xmlns=\"http://schemas.microsoft.com/xps/2005/06\" "
      "xmlns:x=\"http://schemas.microsoft.com/xps/2005/06/resourcedictionary-key\" Width=\"816\" Height=\"1056\" "
      "xml:lang=\"en-US\"><FixedPage.Resources><ResourceDictionary>"
      "<SolidColorBrush x:Key=\"b0\" Color=\"#FF336699\"/><MatrixTransform x:Key=\"m0\" Matrix=\"1,0,0,1,0,0\"/>"
      "</ResourceDictionary></FixedPage.Resources>\n";
  unsigned n = 0;
  while (page.size() < target_bytes) {
    const std::string x = std::to_string(n % 700), y = std::to_string((n * 7) % 1000);
    page += "<Canvas RenderTransform=\"1,0,0,1," + x + "," + y + "\">\n";
    page += " <Path Data=\"M " + x + ".5," + y + ".25 L " + y + "," + x + " C 10.5,20.25 30,40 50.125,60 Z\" Fill=\"#FF" +
            std::to_string(100000 + n % 800000) + "\" Stroke=\"{StaticResource b0}\" StrokeThickness=\"0.75\"/>\n";
    page += " <Path Fill=\"sc#1,0.5,0.25\"><Path.Data><PathGeometry FillRule=\"NonZero\"><PathFigure StartPoint=\"" + x +
            "," + y + "\" IsClosed=\"true\"><PolyLineSegment Points=\"1,2 3,4 5.5,6.5 7,8\"/></PathFigure></PathGeometry>"
            "</Path.Data></Path>\n";
    // Invisible, so that the page needs no font: its attributes are parsed
    // all the same.
    page += " <Glyphs Opacity=\"0\" Fill=\"#FF000000\" FontUri=\"/Resources/font.ttf\" FontRenderingEmSize=\"12\" OriginX=\"" + x +
            "\" OriginY=\"" + y + "\" UnicodeString=\"The quick brown fox jumps\" Indices=\";;;;;\"/>\n";
    page += "</Canvas>\n";
    ++n;
  }
  page += "</FixedPage>";
  return page;
}

bool ParseWithBuilder(const std::string& page) {
  const zepxps::testing::ParsedPage parsed = zepxps::testing::ParsePageMarkupBytes(page.data(), page.size());
  if (!parsed.ok()) std::fprintf(stderr, "page failed: hr %08X code %08X\n", unsigned(parsed.hr), unsigned(parsed.failure_code));
  return parsed.ok();
}

bool ParseWithEmptyHandler(const std::string& page) {
  ComPtr<ISAXXMLReader> reader;
  if (FAILED(ZeCreateSaxReader(ISAXXMLReader::iid, reinterpret_cast<void**>(reader.ReleaseAndGetAddressOf())))) return false;
  ComPtr<ISAXContentHandler> handler;
  handler.Attach(new zepxps::CSaxHandler());  // answers every event with S_OK
  reader->putContentHandler(handler.Get());
  ComPtr<ISequentialStream> markup;
  markup.Attach(new zepxps::testing::BorrowedBytesStream(page.data(), page.size()));
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = markup.Get();
  return SUCCEEDED(reader->parse(v));
}

long g_events = 0;
void StartNs(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int, const xmlChar**) {
  ++g_events;
}
void EndNs(void*, const xmlChar*, const xmlChar*, const xmlChar*) { ++g_events; }
void Chars(void*, const xmlChar*, int) {}

bool ParseBareSax(const std::string& page) {
  xmlSAXHandler sax = {};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = StartNs;
  sax.endElementNs = EndNs;
  sax.characters = Chars;
  constexpr size_t kChunk = 64 * 1024;
  xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, page.data(), 4, nullptr);
  xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  for (size_t at = 4; at < page.size(); at += kChunk) {
    const size_t n = std::min(kChunk, page.size() - at);
    xmlParseChunk(ctxt, page.data() + at, static_cast<int>(n), 0);
  }
  xmlParseChunk(ctxt, nullptr, 0, 1);
  const bool ok = ctxt->wellFormed;
  xmlFreeParserCtxt(ctxt);
  return ok;
}

template <class F>
double Seconds(F f) {
  auto t0 = std::chrono::steady_clock::now();
  if (!f()) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::string page = MakePage(size_t{16} << 20);
  // "--profile N" ("--profile-libxml2 N", "--profile-reader N"): our side
  // (libxml2's, the reader's alone) N times, for a profiler's samples.
  if (argc == 3 && (std::string(argv[1]) == "--profile" || std::string(argv[1]) == "--profile-libxml2" ||
                    std::string(argv[1]) == "--profile-reader")) {
    const std::string mode = argv[1];
    for (int i = std::atoi(argv[2]); i > 0; --i)
      if (!(mode == "--profile-libxml2" ? ParseBareSax(page)
            : mode == "--profile"       ? ParseWithBuilder(page)
                                        : ParseWithEmptyHandler(page)))
        return 1;
    return 0;
  }
  const double mb = page.size() / 1e6;
  // Alternating runs, best of each: both see the same machine load.
  double ours = 1e30, bare = 1e30, reader = 1e30;
  for (int i = 0; i < 7; ++i) {
    const double a = Seconds([&] { return ParseWithBuilder(page); });
    const double b = Seconds([&] { return ParseBareSax(page); });
    const double c = Seconds([&] { return ParseWithEmptyHandler(page); });
    if (a < 0 || b < 0 || c < 0) return 1;
    ours = std::min(ours, a);
    bare = std::min(bare, b);
    reader = std::min(reader, c);
  }
  std::printf("page markup: %.1f MB\n", mb);
  std::printf("ours (SAX reader -> page builder): %8.1f MB/s\n", mb / ours);
  std::printf("libxml2 SAX2, empty callbacks:     %8.1f MB/s\n", mb / bare);
  std::printf("ratio (time ours / time libxml2):  %8.2f (goal <= 2)\n", ours / bare);
  std::printf("SAX reader alone, empty handler:   %8.1f MB/s, %.2fx libxml2's speed\n", mb / reader, bare / reader);
  return 0;
}
