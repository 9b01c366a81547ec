// gdijob: drives a printer graphics module as the graphics engine does, from
// a script, and keeps the job it writes.
//
//   gdijob --printer DIR [--module NAME] [--devmode FILE] SCRIPT -o JOB
//          [--fail-write N] [--abort-at N]
//   gdijob --printer DIR [--module NAME] [--devmode FILE] --devices
//          [--reset-devmode FILE] [--dump FILE]
//
// The printer is the folder DIR (printer.ini, data.ini, driver/); its
// user-interface module is asked for its DEVMODE size first, as the spooler
// would, which leaves the model caches the graphics module reads. The module
// (default: the printer's DriverPath) is loaded by name from the printer's
// driver folder and called in the engine's order: DrvEnableDriver,
// DrvEnablePDEV (with the DEVMODE of FILE, or none), DrvCompletePDEV,
// DrvEnableSurface, the script, DrvDisableSurface, DrvDisablePDEV,
// DrvDisableDriver. The job goes to JOB.part and is renamed to JOB when every
// step succeeded; on failure JOB.part is removed and the exit status is 1.
//
// Script lines ('#' starts a comment):
//   escape CODE [text:TEXT | hex:HEXBYTES | size:N] [out:N]
//       DrvEscape with that input (text without a NUL; size:N passes N as the
//       input size with no input) and an output buffer of N bytes (0: none).
//   drawescape CODE hex:HEXBYTES
//   startdoc [NAME]                 DrvStartDoc (the name runs to the line's end)
//   page                            a page begins; its fills follow
//   fill LEFT TOP RIGHT BOTTOM RRGGBB
//       a solid rectangle in page pixels, drawn into every band it meets
//   image LEFT TOP RIGHT BOTTOM WIDTH HEIGHT RRGGBB RRGGBB
//       a WIDTH x HEIGHT picture of four tiles (the first colour top left
//       and bottom right, the second in the others) stretched onto the
//       rectangle, over the page's fills, by the engine's blits
//   rect LEFT TOP RIGHT BOTTOM RRGGBB [ROP4]
//   hatch LEFT TOP RIGHT BOTTOM STYLE RRGGBB RRGGBB
//   pattern LEFT TOP RIGHT BOTTOM WIDTH HEIGHT HEXROWS RRGGBB RRGGBB
//       a bit-block fill (default ROP4 F0F0) with a solid, hatch (style
//       0..5, line colour then background) or 1-bpp pattern brush (rows top
//       first, each padded to 32 bits; 0 bits the first colour), drawn as
//       the engine issues it: the module's DrvBitBlt on a device surface,
//       the engine's (band by band) on a bitmap
//   bitmap, maskblt, patblt, line, figure, paint
//                                   raster lines (tools/gdijob/raster_lines.h)
//   stroke, fillpath, strokefill, picture: paths and BMP pictures
//       (tools/gdijob/drawings.h)
//   clip [LEFT TOP RIGHT BOTTOM ...] the region of the following shapes
//                                   (none: no clip)
//   endpage                         DrvStartPage, the bands, DrvSendPage
//   enddoc                          DrvEndDoc
//   overlay FILE.bmp X Y            the BMP's DIB by escape 11050 and its
//                                   offsets by escape 11051 (FILE from the
//                                   script's folder)
//   overlayfile FILE.bmp | -        the BMP as the machine's overlay file
//                                   C:\_OVERLAY.BMP, which every job prints
//                                   over its pages; "-" removes it, and so
//                                   does the end of the run
//   text ... | devtext ...          a string (see text_lines.h), drawn with
//                                   the page's shapes under the clip
//   reset                           a new instance with the same DEVMODE takes
//                                   over the old one (DrvResetPDEV), as after
//                                   ResetDC inside a document
// A failed document call ends the document with DrvEndDoc(ED_ABORTDOC) and
// fails the run.
// --fail-write N makes WritePrinter call N and later ones fail; --abort-at N
// makes the engine's abort check answer TRUE from call N.
//
// --ui NAME prints the script through an application's printer DC instead:
// the DC raises the document events in the printer's user-interface module
// NAME (its ConfigFile) and drives the graphics module under them. Script
// lines: startdoc [NAME]; page (StartPage; the page ends at endpage, the
// next page or enddoc); fill LEFT TOP RIGHT BOTTOM RRGGBB (drawn on the DC,
// reaching the module at the page's end with what the events drew);
// picture FILE LEFT TOP RIGHT BOTTOM (a 24-bit BMP, FILE from the script's
// folder, stretched onto the rectangle the same way); escape
// CODE [text:T|wtext:T|hex:H|size:N] [out:N] (ExtEscape, wtext as UTF-16);
// reset (ResetDC with the DC's DEVMODE); enddoc; abortdoc. Each escape that
// reached the graphics module is printed as "device CODE SIZE -> RESULT",
// and the document events each call raised as "events E ...", and what the
// modules wrote to the debug console as "debug TEXT" lines. NAME is the
// ConfigFile, or the plug-in a core driver ConfigFile loads (its export
// XpsCorePluginFile names it). --dump FILE writes the DC's DEVMODE as it is
// after the script's last call.
// --png PREFIX also draws each page's drawing onto the rasterising DC, the
// size of the printable area, and writes it to PREFIX-N.png (N from 1).
// The Strata document road: the settings below change the DEVMODE the job
// starts from (FILE, or the module's own default, which StrataDeviceDevmode
// tells) before the device is enabled; with --ui, the DEVMODE the DC is
// created with (FILE, or the user interface's document default):
//   --model banding|device   the drawing model
//   --colour | --mono        colour or black-only
//   --quality Q              dmPrintQuality (300, 600, 1200 or a mode -1..-4)
//   --nup N                  N pages a side (1, 2, 4, 6, 8, 9, 16); --booklet;
//   --poster N               a poster of N sheets
//   --duplex N               dmDuplex (1 simplex, 2 long, 3 short edge)
//   --skip-blank             the blank-page option
//   --dm OFFSET:SIZE=VALUE   any DEVMODE field of 2 or 4 bytes
//
// --devices drives only the device lifecycle: DrvEnableDriver (its function
// table is printed), DrvEnablePDEV and DrvCompletePDEV, then with
// --reset-devmode a second device from that DEVMODE and DrvResetPDEV from
// the first, the disables and DrvDisableDriver. It prints each device's
// GDIINFO, DEVINFO and, when the module tells it (StrataDeviceDevmode), the
// merged DEVMODE's public fields; --dump writes the last device's DEVMODE.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/files/profile.h"
#include "platform/gdi/engine.h"
#include "platform/gdi/engine_objects.h"
#include "platform/spooler/printer_dc.h"
#include "platform/ui/raster_dc.h"
#include "platform/ui/replay.h"
#include "platform/module/module.h"
#include "platform/spooler/devmode.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"
#include "platform/trace/trace.h"
#include "tools/gdijob/raster_lines.h"
#include "tools/gdijob/drawings.h"
#include "tools/gdijob/text_lines.h"

namespace {

constexpr ULONG kEnablePdev = 0, kCompletePdev = 1, kDisablePdev = 2, kEnableSurface = 3, kDisableSurface = 4;
constexpr ULONG kEscape = 24, kDrawEscape = 25, kResetPdev = 7;

typedef BOOL(WINAPI* PFN_EnableDriver)(ULONG, ULONG, DRVENABLEDATA*);
typedef VOID(WINAPI* PFN_DisableDriver)();
typedef DHPDEV(WINAPI* PFN_EnablePdev)(DEVMODEW*, LPWSTR, ULONG, HSURF*, ULONG, ULONG*, ULONG, DEVINFO*, HDEV,
                                       LPWSTR, HANDLE);
typedef VOID(WINAPI* PFN_CompletePdev)(DHPDEV, HDEV);
typedef VOID(WINAPI* PFN_DisablePdev)(DHPDEV);
typedef HSURF(WINAPI* PFN_EnableSurface)(DHPDEV);
typedef VOID(WINAPI* PFN_DisableSurface)(DHPDEV);
typedef ULONG(WINAPI* PFN_Escape)(SURFOBJ*, ULONG, ULONG, PVOID, ULONG, PVOID);
typedef ULONG(WINAPI* PFN_DrawEscape)(SURFOBJ*, ULONG, void*, RECTL*, ULONG, PVOID);
typedef BOOL(WINAPI* PFN_ResetPdev)(DHPDEV, DHPDEV);
typedef BOOL(WINAPI* PFN_DeviceDevmode)(DHPDEV, BYTE*);
typedef BOOL(WINAPI* PFN_StartDoc)(SURFOBJ*, LPWSTR, DWORD);
typedef BOOL(WINAPI* PFN_Surface)(SURFOBJ*);
typedef BOOL(WINAPI* PFN_EndDoc)(SURFOBJ*, FLONG);
typedef BOOL(WINAPI* PFN_Band)(SURFOBJ*, POINTL*);
constexpr ULONG kStartDoc = 35, kStartPage = 33, kSendPage = 32, kEndDoc = 34, kStartBanding = 57,
                kNextBand = 58;
constexpr FLONG kAbortDoc = 1;

struct Fill {
  RECTL r;
  ULONG colour;
};

bool Hex(const std::string& s, std::vector<BYTE>& out);

// A bit-block fill of the script and the clip it was given under.
struct Shape {
  enum Kind { kSolid, kHatch, kPattern } kind;
  RECTL r;
  ULONG colour, background, style;
  ROP4 rop;
  LONG width, height;
  std::vector<BYTE> rows;
  std::vector<RECTL> clip;
};

// RRGGBB of the script as a device colour (red in the low byte).
ULONG DeviceColour(const std::string& text) {
  const ULONG v = static_cast<ULONG>(std::strtoul(text.c_str(), nullptr, 16));
  return (v >> 16 & 0xFF) | (v & 0xFF00) | (v & 0xFF) << 16;
}

bool ParseShape(const std::string& verb, std::istringstream& in, const std::vector<RECTL>& clip, Shape* s) {
  s->kind = verb == "rect" ? Shape::kSolid : verb == "hatch" ? Shape::kHatch : Shape::kPattern;
  s->clip = clip;
  s->rop = 0xF0F0;
  if (!(in >> s->r.left >> s->r.top >> s->r.right >> s->r.bottom)) return false;
  std::string a, b, hex;
  if (s->kind == Shape::kSolid) {
    if (!(in >> a) || a.size() != 6) return false;
    s->colour = DeviceColour(a);
    std::string rop;
    if (in >> rop) s->rop = static_cast<ROP4>(std::strtoul(rop.c_str(), nullptr, 16));
    return true;
  }
  if (s->kind == Shape::kHatch) {
    if (!(in >> s->style >> a >> b) || s->style >= HS_DDI_MAX || a.size() != 6 || b.size() != 6) return false;
  } else {
    if (!(in >> s->width >> s->height >> hex >> a >> b) || s->width <= 0 || s->height <= 0 || s->width > 256 ||
        s->height > 256 || !Hex(hex, s->rows) ||
        s->rows.size() != static_cast<size_t>((s->width + 31) / 32 * 4 * s->height))
      return false;
  }
  s->colour = DeviceColour(a);
  s->background = DeviceColour(b);
  return true;
}

// The shape through the engine's dispatch, offset by the band's origin.
bool DrawShape(SURFOBJ* so, const Shape& s, POINTL origin) {
  BRUSHOBJ* brush = nullptr;
  XLATEOBJ* xlate = nullptr;
  if (s.kind == Shape::kSolid) {
    brush = ze::gdi::MakeSolidBrush(s.colour);
  } else if (s.kind == Shape::kHatch) {
    brush = ze::gdi::MakeHatchBrush(s.style, s.colour, s.background);
  } else {
    SURFOBJ pattern{};
    pattern.sizlBitmap = {s.width, s.height};
    pattern.iBitmapFormat = BMF_1BPP;
    pattern.lDelta = (s.width + 31) / 32 * 4;
    pattern.pvBits = pattern.pvScan0 = const_cast<BYTE*>(s.rows.data());
    pattern.cjBits = static_cast<ULONG>(s.rows.size());
    pattern.fjBitmap = BMF_TOPDOWN;
    const ULONG colours[2] = {(s.colour & 0xFF) << 16 | (s.colour & 0xFF00) | s.colour >> 16,
                              (s.background & 0xFF) << 16 | (s.background & 0xFF00) | s.background >> 16};
    xlate = ze::gdi::MakeXlate({PAL_INDEXED, colours, 2, {}}, PAL_RGB);
    brush = ze::gdi::MakePatternBrush(&pattern, nullptr, xlate);
  }
  std::vector<RECTL> clipRects;
  for (const RECTL& c : s.clip)
    clipRects.push_back({c.left - origin.x, c.top - origin.y, c.right - origin.x, c.bottom - origin.y});
  CLIPOBJ* clip = s.clip.empty() ? nullptr : ze::gdi::MakeClipRegion(clipRects.data(), static_cast<ULONG>(clipRects.size()));
  RECTL r{s.r.left - origin.x, s.r.top - origin.y, s.r.right - origin.x, s.r.bottom - origin.y};
  POINTL brushOrigin{-origin.x, -origin.y};
  const BOOL ok = brush && ze::gdi::DrawBitBlt(so, nullptr, nullptr, clip, nullptr, &r, nullptr, nullptr, brush,
                                               &brushOrigin, s.rop);
  if (clip) EngDeleteClip(clip);
  if (brush) ze::gdi::DeleteBrush(brush);
  if (xlate) ze::gdi::DeleteXlate(xlate);
  return ok;
}

// A picture of the script: top-down 24-bit pixels, blue first.
struct Image {
  RECTL r;
  LONG width, height;
  std::vector<BYTE> bgr;
};

bool ParseImage(std::istringstream& in, Image* image) {
  std::string a, b;
  if (!(in >> image->r.left >> image->r.top >> image->r.right >> image->r.bottom >> image->width >> image->height >> a >>
        b) ||
      a.size() != 6 || b.size() != 6 || image->width <= 0 || image->height <= 0 || image->width > 4096 ||
      image->height > 4096)
    return false;
  const ULONG colours[2] = {static_cast<ULONG>(std::strtoul(a.c_str(), nullptr, 16)),
                            static_cast<ULONG>(std::strtoul(b.c_str(), nullptr, 16))};
  image->bgr.resize(static_cast<size_t>(image->width) * image->height * 3);
  for (LONG y = 0; y < image->height; ++y)
    for (LONG x = 0; x < image->width; ++x) {
      const ULONG c = colours[(2 * x >= image->width) != (2 * y >= image->height)];
      BYTE* px = image->bgr.data() + (static_cast<size_t>(y) * image->width + x) * 3;
      px[0] = static_cast<BYTE>(c), px[1] = static_cast<BYTE>(c >> 8), px[2] = static_cast<BYTE>(c >> 16);
    }
  return true;
}

// The picture stretched into the band at its origin, as the engine plays a
// recorded StretchBlt into each band: the band's bounds clip it.
bool DrawImage(SURFOBJ* target, const Image& image, POINTL origin) {
  HSURF source = EngCreateBitmap(SIZEL{image.width, image.height}, 0, BMF_24BPP, BMF_TOPDOWN,
                                 const_cast<BYTE*>(image.bgr.data()));
  if (!source) return false;
  SURFOBJ* so = EngLockSurface(source);
  RECTL dest{image.r.left - origin.x, image.r.top - origin.y, image.r.right - origin.x, image.r.bottom - origin.y};
  RECTL from{0, 0, image.width, image.height};
  const BOOL ok = so && EngStretchBlt(target, so, nullptr, nullptr, nullptr, nullptr, nullptr, &dest, &from, nullptr,
                                      COLORONCOLOR);
  if (so) EngUnlockSurface(so);
  EngDeleteSurface(source);
  return ok;
}

void Usage(FILE* f) {
  std::fputs(
      "usage: gdijob --printer DIR [--module NAME] [--devmode FILE] SCRIPT -o JOB\n"
      "              [--fail-write N] [--abort-at N]\n"
      "Drives a printer graphics module through the engine's entry order from SCRIPT\n"
      "(lines: escape CODE [text:T|hex:H|size:N] [out:N]; drawescape CODE hex:H;\n"
      " startdoc [NAME]; page; fill L T R B RRGGBB; rect|hatch|pattern ...; clip [L T R B ...];\n"
      " bitmap|maskblt|patblt ...;\n"
      " endpage; enddoc; reset)\n"
      "and writes the job to JOB (through JOB.part).\n"
      "       gdijob --printer DIR [--module NAME] [--devmode FILE] --devices\n"
      "              [--reset-devmode FILE] [--dump FILE]\n"
      "Enables, optionally resets and disables devices, printing each one's GDIINFO,\n"
      "DEVINFO and merged DEVMODE.\n"
      "       gdijob --printer DIR --ui NAME [--devmode FILE] [--png PREFIX] SCRIPT -o JOB\n"
      "Prints SCRIPT (startdoc [NAME]; page; fill ...; picture FILE L T R B; endpage; escape ...;\n"
      " reset; enddoc)\n"
      "through an application's printer DC, whose document events run in NAME; --png\n"
      "writes each page's drawing to PREFIX-N.png; --dump FILE the DC's last DEVMODE.\n"
      "Strata settings: --model banding|device, --colour, --mono, --quality Q, --nup N,\n"
      "  --booklet, --poster N, --duplex N, --skip-blank, --dm OFFSET:SIZE=VALUE\n",
      f);
}

// What the modules wrote to the debug console and no line printed yet: it
// says why their call failed (a damaged data file, a module that cannot be
// loaded).
void PrintModuleWords() {
  std::istringstream said(ze::debug::TakeOutput());
  for (std::string line; std::getline(said, line);)
    if (!line.empty()) std::fprintf(stderr, "gdijob: the module says: %s\n", line.c_str());
}

int Fail(const std::string& why) {
  PrintModuleWords();
  std::fprintf(stderr, "gdijob: %s\n", why.c_str());
  return 1;
}

bool Hex(const std::string& s, std::vector<BYTE>& out) {
  if (s.size() % 2) return false;
  for (size_t i = 0; i < s.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = s.substr(i, 2);
    const long v = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    out.push_back(static_cast<BYTE>(v));
  }
  return true;
}

class Host {
 public:
  DRVENABLEDATA data{};
  HDEV engine = nullptr;  // the engine's device of the instance in use
  template <typename F>
  F Entry(ULONG index) const {
    for (ULONG i = 0; i < data.c; ++i)
      if (data.pdrvfn[i].iFunc == index) return reinterpret_cast<F>(reinterpret_cast<void (*)()>(data.pdrvfn[i].pfn));
    return nullptr;
  }
};

// One script line; false on a malformed line or a failed call.
bool RunEscape(const Host& host, SURFOBJ* so, std::istringstream& in, const std::string& verb, int number) {
  unsigned long code = 0;
  if (!(in >> code)) {
    std::fprintf(stderr, "gdijob: line %d: a code is missing\n", number);
    return false;
  }
  std::vector<BYTE> input;
  ULONG inputSize = 0, outSize = 0;
  bool sizeOnly = false;
  for (std::string arg; in >> arg;) {
    if (arg.rfind("text:", 0) == 0) {
      input.assign(arg.begin() + 5, arg.end());
    } else if (arg.rfind("hex:", 0) == 0) {
      if (!Hex(arg.substr(4), input)) {
        std::fprintf(stderr, "gdijob: line %d: bad hex\n", number);
        return false;
      }
    } else if (arg.rfind("size:", 0) == 0) {
      inputSize = static_cast<ULONG>(std::strtoul(arg.c_str() + 5, nullptr, 10));
      sizeOnly = true;
    } else if (arg.rfind("out:", 0) == 0) {
      outSize = static_cast<ULONG>(std::strtoul(arg.c_str() + 4, nullptr, 10));
    } else {
      std::fprintf(stderr, "gdijob: line %d: unknown argument %s\n", number, arg.c_str());
      return false;
    }
  }
  if (!sizeOnly) inputSize = static_cast<ULONG>(input.size());
  std::vector<BYTE> out(outSize);
  ULONG result;
  if (verb == "escape") {
    result = host.Entry<PFN_Escape>(kEscape)(so, static_cast<ULONG>(code), inputSize, input.empty() ? nullptr : input.data(),
                                             outSize, outSize ? out.data() : nullptr);
  } else if (verb == "drawescape") {
    result = host.Entry<PFN_DrawEscape>(kDrawEscape)(so, static_cast<ULONG>(code), nullptr, nullptr, inputSize,
                                                     input.empty() ? nullptr : input.data());
  } else {
    std::fprintf(stderr, "gdijob: line %d: unknown call %s\n", number, verb.c_str());
    return false;
  }
  std::printf("%s %lu -> %u\n", verb.c_str(), code, result);
  return true;
}

// One DEVMODE change of the Strata road, applied in order.
struct DevmodeEdit {
  size_t offset;
  size_t size;  // 2 or 4
  long value;
  long mask;  // 0: the value replaces the field; else only these bits change
};

void ApplyDevmodeEdits(std::vector<BYTE>& dm, const std::vector<DevmodeEdit>& edits) {
  for (const DevmodeEdit& e : edits) {
    if (e.offset + e.size > dm.size()) continue;
    uint32_t old = 0;
    std::memcpy(&old, dm.data() + e.offset, e.size);
    const uint32_t v = e.mask ? (old & ~static_cast<uint32_t>(e.mask)) | (static_cast<uint32_t>(e.value) & e.mask)
                              : static_cast<uint32_t>(e.value);
    std::memcpy(dm.data() + e.offset, &v, e.size);
  }
}

// The Strata settings of the command line as DEVMODE changes; false for one
// it does not know.
bool StrataSetting(const std::string& a, const std::string& value, std::vector<DevmodeEdit>& out) {
  constexpr size_t kFields = 72, kOrientation = 76, kQuality = 90, kColor = 92, kDuplex = 94;
  constexpr long DM_COLOR_BIT = 0x800, DM_DUPLEX_BIT = 0x1000, DM_QUALITY_BIT = 0x400;
  if (a == "--model") {
    if (value == "banding") out.push_back({1066, 2, 0x100, 0x100});
    else if (value == "device") out.push_back({1066, 2, 0, 0x100}), out.push_back({1732, 4, 1, 0});
    else return false;
  } else if (a == "--colour") {
    out.push_back({kFields, 4, DM_COLOR_BIT, DM_COLOR_BIT}), out.push_back({kColor, 2, 2, 0});
    out.push_back({902, 2, 1, 0});
  } else if (a == "--mono") {
    out.push_back({kFields, 4, DM_COLOR_BIT, DM_COLOR_BIT}), out.push_back({kColor, 2, 1, 0});
    out.push_back({902, 2, 8, 0});
  } else if (a == "--quality") {
    out.push_back({kFields, 4, DM_QUALITY_BIT, DM_QUALITY_BIT});
    out.push_back({kQuality, 2, std::strtol(value.c_str(), nullptr, 10), 0});
  } else if (a == "--nup") {
    // Pages a side by the DEVMODE's grid index.
    static const long kPages[] = {1, 2, 4, 6, 8, 9, 16};
    const long n = std::strtol(value.c_str(), nullptr, 10);
    const long* at = std::find(std::begin(kPages), std::end(kPages), n);
    if (at == std::end(kPages)) return false;
    out.push_back({220, 4, 0, 0}), out.push_back({244, 4, at - kPages, 0});
  } else if (a == "--booklet") {
    out.push_back({220, 4, 1, 0});
  } else if (a == "--poster") {
    out.push_back({220, 4, 2, 0}), out.push_back({224, 4, std::strtol(value.c_str(), nullptr, 10), 0});
  } else if (a == "--duplex") {
    out.push_back({kFields, 4, DM_DUPLEX_BIT, DM_DUPLEX_BIT});
    out.push_back({kDuplex, 2, std::strtol(value.c_str(), nullptr, 10), 0});
  } else if (a == "--landscape") {
    out.push_back({kFields, 4, 1, 1}), out.push_back({kOrientation, 2, 2, 0});
  } else if (a == "--skip-blank") {
    out.push_back({1718, 2, 1, 0});
  } else if (a == "--dm") {
    const size_t colon = value.find(':'), eq = value.find('=');
    if (colon == std::string::npos || eq == std::string::npos || eq < colon) return false;
    const size_t size = std::strtoul(value.c_str() + colon + 1, nullptr, 10);
    if (size != 2 && size != 4) return false;
    out.push_back({std::strtoul(value.c_str(), nullptr, 10), size, std::strtol(value.c_str() + eq + 1, nullptr, 0), 0});
  } else {
    return false;
  }
  return true;
}

bool StrataSettingTakesValue(const std::string& a) {
  return a == "--model" || a == "--quality" || a == "--nup" || a == "--poster" || a == "--duplex" || a == "--dm";
}

std::vector<BYTE> ReadDevmode(const std::string& file) {
  std::ifstream f(file, std::ios::binary);
  return std::vector<BYTE>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void PrintDevice(const char* label, const GDIINFO& g, const DEVINFO& d, DHPDEV pdev, PFN_DeviceDevmode devmodeOf,
                 std::vector<BYTE>& devmode) {
  std::printf("%s gdiinfo version=0x%X technology=%u horzsize=%u vertsize=%u horzres=%u vertres=%u bits=%u "
              "colors=%u logpixels=%u,%u aspect=%u,%u,%u style=%d,%d,%d physoffset=%d,%d physsize=%d,%d "
              "ht=%u,%u,%u,%u\n",
              label, g.ulVersion, g.ulTechnology, g.ulHorzSize, g.ulVertSize, g.ulHorzRes, g.ulVertRes, g.cBitsPixel,
              g.ulNumColors, g.ulLogPixelsX, g.ulLogPixelsY, g.ulAspectX, g.ulAspectY, g.ulAspectXY, g.xStyleStep,
              g.yStyleStep, g.denStyleStep, g.ptlPhysOffset.x, g.ptlPhysOffset.y, g.szlPhysSize.cx,
              g.szlPhysSize.cy, g.ulPrimaryOrder, g.ulHTPatternSize, g.ulHTOutputFormat, g.flHTFlags);
  std::printf("%s devinfo caps=0x%X dither=%ux%u format=%u palette=%s font=%s\n", label, d.flGraphicsCaps, d.cxDither,
              d.cyDither, d.iDitherFormat, d.hpalDefault ? "yes" : "no",
              ze::Utf16ToUtf8(std::u16string(d.lfDefaultFont.lfFaceName)).c_str());
  devmode.assign(1868, 0);
  if (!devmodeOf || !devmodeOf(pdev, devmode.data())) {
    devmode.clear();
    return;
  }
  const auto* dm = reinterpret_cast<const DEVMODEW*>(devmode.data());
  std::printf("%s devmode fields=0x%X orientation=%d paper=%d width=%d length=%d scale=%d copies=%d source=%d "
              "quality=%d color=%d duplex=%d yres=%d collate=%d\n",
              label, dm->dmFields.get(), dm->dmOrientation.get(), dm->dmPaperSize.get(), dm->dmPaperWidth.get(),
              dm->dmPaperLength.get(), dm->dmScale.get(), dm->dmCopies.get(), dm->dmDefaultSource.get(),
              dm->dmPrintQuality.get(), dm->dmColor.get(), dm->dmDuplex.get(), dm->dmYResolution.get(),
              dm->dmCollate.get());
}

// The device lifecycle alone; false when a step failed.
// The DEVMODE a Strata job starts from when only settings are given: the
// module's own default, as its first device holds it.
bool StrataDefaultDevmode(HMODULE module, HANDLE printer, const std::u16string& name, std::vector<BYTE>& out) {
  Host host;
  auto enable = reinterpret_cast<PFN_EnableDriver>(GetProcAddress(module, "DrvEnableDriver"));
  auto disable = reinterpret_cast<PFN_DisableDriver>(GetProcAddress(module, "DrvDisableDriver"));
  auto devmodeOf = reinterpret_cast<PFN_DeviceDevmode>(GetProcAddress(module, "StrataDeviceDevmode"));
  if (!enable || !disable || !devmodeOf || !enable(0x20000, sizeof host.data, &host.data)) return false;
  GDIINFO g{};
  DEVINFO d{};
  DHPDEV pdev = host.Entry<PFN_EnablePdev>(kEnablePdev)(nullptr, nullptr, 0, nullptr, sizeof g,
                                                        reinterpret_cast<ULONG*>(&g), sizeof d, &d,
                                                        reinterpret_cast<HDEV>(0x1000), const_cast<LPWSTR>(name.c_str()),
                                                        printer);
  bool ok = false;
  if (pdev) {
    out.assign(1868, 0);
    ok = devmodeOf(pdev, out.data());
    host.Entry<PFN_DisablePdev>(kDisablePdev)(pdev);
  }
  disable();
  return ok;
}

bool RunDevices(HMODULE module, HANDLE printer, const std::u16string& name, std::vector<BYTE>& devmode,
                const std::string& resetFile, const std::string& dumpFile) {
  Host host;
  auto enable = reinterpret_cast<PFN_EnableDriver>(GetProcAddress(module, "DrvEnableDriver"));
  auto disable = reinterpret_cast<PFN_DisableDriver>(GetProcAddress(module, "DrvDisableDriver"));
  auto devmodeOf = reinterpret_cast<PFN_DeviceDevmode>(GetProcAddress(module, "StrataDeviceDevmode"));
  if (!enable || !disable || !enable(0x20000, sizeof host.data, &host.data)) return false;
  std::printf("table %u:", host.data.c);
  for (ULONG i = 0; i < host.data.c; ++i) std::printf(" %u", host.data.pdrvfn[i].iFunc);
  std::printf("\n");
  auto enablePdev = host.Entry<PFN_EnablePdev>(kEnablePdev);
  auto complete = host.Entry<PFN_CompletePdev>(kCompletePdev);
  auto disablePdev = host.Entry<PFN_DisablePdev>(kDisablePdev);
  auto reset = host.Entry<PFN_ResetPdev>(kResetPdev);
  auto device = [&](std::vector<BYTE>& dm, GDIINFO& g, DEVINFO& d) {
    return enablePdev(dm.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(dm.data()), nullptr, 0, nullptr, sizeof g,
                      reinterpret_cast<ULONG*>(&g), sizeof d, &d, reinterpret_cast<HDEV>(0x1000),
                      const_cast<LPWSTR>(name.c_str()), printer);
  };
  bool ok = false;
  std::vector<BYTE> merged;
  GDIINFO g{};
  DEVINFO d{};
  DHPDEV first = enablePdev && complete && disablePdev ? device(devmode, g, d) : nullptr;
  if (first) {
    complete(first, reinterpret_cast<HDEV>(0x1000));
    PrintDevice("device", g, d, first, devmodeOf, merged);
    ok = true;
    if (!resetFile.empty()) {
      std::vector<BYTE> second = ReadDevmode(resetFile);
      GDIINFO g2{};
      DEVINFO d2{};
      DHPDEV next = second.size() >= 220 ? device(second, g2, d2) : nullptr;
      if (next) {
        complete(next, reinterpret_cast<HDEV>(0x1000));
        const BOOL moved = reset ? reset(first, next) : FALSE;
        std::printf("reset -> %d\n", moved);
        PrintDevice("reset", g2, d2, next, devmodeOf, merged);
        disablePdev(next);
        ok = moved != FALSE;
      } else {
        std::fprintf(stderr, "gdijob: DrvEnablePDEV failed for the reset DEVMODE\n");
        ok = false;
      }
    }
    disablePdev(first);
  } else {
    std::fprintf(stderr, "gdijob: DrvEnablePDEV failed\n");
  }
  disable();
  if (ok && !dumpFile.empty() && !merged.empty()) {
    std::ofstream out(dumpFile, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(merged.data()), static_cast<std::streamsize>(merged.size()));
    ok = static_cast<bool>(out);
  }
  return ok;
}
// The document and page lines, against the instance the script works on
// (a reset replaces it).
class Session {
 public:
  Session(const Host& host, DHPDEV pdev, DEVMODEW* devmode, LPWSTR device, HANDLE printer, DWORD jobId)
      : host_(host), pdev_(pdev), devmode_(devmode), device_(device), printer_(printer), jobId_(jobId) {}
  ~Session() {
    Close();
    std::error_code ec;
    if (!placedOverlay_.empty()) std::filesystem::remove(placedOverlay_, ec);
  }
  void SetScriptDir(const std::string& dir) { scriptDir_ = dir.empty() ? "." : dir; }

  bool Open() {
    surface_ = host_.Entry<PFN_EnableSurface>(kEnableSurface)(pdev_);
    if (!surface_) return false;
    so_ = EngLockSurface(surface_);
    so_->dhpdev = pdev_;
    return true;
  }
  void Close() {
    if (docOpen_) End(kAbortDoc);
    if (so_) EngUnlockSurface(so_);
    so_ = nullptr;
    if (surface_) host_.Entry<PFN_DisableSurface>(kDisableSurface)(pdev_);
    surface_ = nullptr;
    if (pdev_) host_.Entry<PFN_DisablePdev>(kDisablePdev)(pdev_);
    pdev_ = nullptr;
  }

  // The overlay lines: a BMP file's DIB by escape (11050, then its offsets
  // by 11051), or the file put where every job finds it ("-" takes it away;
  // the run takes away what it put there).
  bool RunOverlay(const std::string& verb, std::istringstream& in, int number) {
    std::string file;
    LONG at[2] = {0, 0};
    if (!(in >> file) || (verb == "overlay" && !(in >> at[0] >> at[1]))) {
      std::fprintf(stderr, "gdijob: line %d: overlay FILE.bmp X Y | overlayfile FILE.bmp|-\n", number);
      return false;
    }
    std::string fixed;
    if (verb == "overlayfile") {
      if (!ze::files::ToNativePath(std::u16string_view(u"C:\\_OVERLAY.BMP"), fixed)) return false;
      std::error_code ec;
      if (file == "-") return std::filesystem::remove(fixed, ec) || !ec;
      std::filesystem::create_directories(std::filesystem::path(fixed).parent_path(), ec);
      placedOverlay_ = fixed;
    }
    const std::string path = file[0] == '/' ? file : scriptDir_ + "/" + file;
    // The same check as a picture's: a file whose header, colour table or
    // pixels do not hold together is refused before it reaches the module.
    gdijob::Picture picture;
    std::string error;
    if (!gdijob::ReadPicture(path, &picture, &error)) {
      std::fprintf(stderr, "gdijob: line %d: %s\n", number, error.c_str());
      return false;
    }
    const std::vector<BYTE>& bmp = picture.file;
    if (verb == "overlayfile") {
      std::filesystem::copy_file(path, fixed, std::filesystem::copy_options::overwrite_existing);
      std::printf("overlayfile %s\n", file.c_str());
      return true;
    }
    std::vector<BYTE> dib(bmp.begin() + 14, bmp.end());  // the escape carries the DIB without its file header
    const auto escape = host_.Entry<PFN_Escape>(kEscape);
    const ULONG a = escape(so_, 11050, static_cast<ULONG>(dib.size()), dib.data(), 0, nullptr);
    const ULONG b = escape(so_, 11051, sizeof at, at, 0, nullptr);
    std::printf("overlay %s -> %u %u\n", file.c_str(), a, b);
    return true;
  }

  bool Run(const std::string& line, int number) {
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb) || verb[0] == '#') return true;
    if (verb == "escape" || verb == "drawescape") return RunEscape(host_, so_, in, verb, number);
    if (verb == "overlay" || verb == "overlayfile") return RunOverlay(verb, in, number);
    if (verb == "startdoc") {
      std::string name;
      std::getline(in >> std::ws, name);
      docName_ = ze::Utf8ToUtf16(name);
      const BOOL ok = host_.Entry<PFN_StartDoc>(kStartDoc)(so_, docName_.data(), jobId_);
      std::printf("startdoc -> %d\n", ok);
      docOpen_ = ok;
      return ok || Abort();
    }
    if (verb == "page") {
      fills_.clear();
      images_.clear();
      drawings_.clear();
      return true;
    }
    if (verb == "image") {
      Image image{};
      if (!ParseImage(in, &image)) {
        std::fprintf(stderr, "gdijob: line %d: image LEFT TOP RIGHT BOTTOM WIDTH HEIGHT RRGGBB RRGGBB\n", number);
        return false;
      }
      images_.push_back(std::move(image));
      return true;
    }
    if (verb == "rect" || verb == "hatch" || verb == "pattern") {
      Shape shape{};
      if (!ParseShape(verb, in, clip_, &shape)) {
        std::fprintf(stderr, "gdijob: line %d: malformed %s\n", number, verb.c_str());
        return false;
      }
      drawings_.push_back([shape](SURFOBJ* so, POINTL origin) { return DrawShape(so, shape, origin); });
      return true;
    }
    std::string rasterError;
    if (auto op = gdijob::ParseRasterLine(verb, in, clip_, &rasterError)) {
      drawings_.push_back([op](SURFOBJ* so, POINTL origin) { return gdijob::DrawRasterOp(so, *op, origin); });
      return true;
    }
    if (!rasterError.empty()) {
      std::fprintf(stderr, "gdijob: line %d: %s\n", number, rasterError.c_str());
      return false;
    }
    if (verb == "text" || verb == "devtext") {
      gdijob::TextLine line;
      std::string error;
      if (!gdijob::ParseTextLine(verb, in, clip_, &line, &error)) {
        std::fprintf(stderr, "gdijob: line %d: %s\n", number, error.c_str());
        return false;
      }
      drawings_.push_back([line](SURFOBJ* so, POINTL origin) { return gdijob::DrawTextLine(so, line, origin); });
      return true;
    }
    if (verb == "clip") {
      clip_.clear();
      for (RECTL r; in >> r.left >> r.top >> r.right >> r.bottom;) clip_.push_back(r);
      return true;
    }
    if (verb == "fill") {
      Fill f{};
      std::string colour;
      if (!(in >> f.r.left >> f.r.top >> f.r.right >> f.r.bottom >> colour) || colour.size() != 6) {
        std::fprintf(stderr, "gdijob: line %d: fill LEFT TOP RIGHT BOTTOM RRGGBB\n", number);
        return false;
      }
      f.colour = static_cast<ULONG>(std::strtoul(colour.c_str(), nullptr, 16));
      fills_.push_back(f);
      return true;
    }
    if (verb == "endpage") {
      const bool ok = Page();
      std::printf("page -> %d\n", ok);
      return ok || Abort();
    }
    if (verb == "enddoc") {
      const BOOL ok = End(0);
      std::printf("enddoc -> %d\n", ok);
      return ok;
    }
    if (verb == "reset") return Reset();
    std::string why;
    if (const int drawn = gdijob::ParseDrawing(verb, in, clip_, scriptDir_, &drawings_, &why); drawn >= 0) {
      if (!drawn) std::fprintf(stderr, "gdijob: line %d: %s\n", number, why.c_str());
      return drawn == 1;
    }
    std::fprintf(stderr, "gdijob: line %d: unknown call %s\n", number, verb.c_str());
    return false;
  }

 private:
  // The engine draws a fill into the part of it that lies in the band, on
  // the band's bitmap (a banding device surface draws on the bitmap its
  // driver marked for banding); shapes go through the engine's blits.
  bool Draw(SURFOBJ* target, POINTL origin) {
    for (const Fill& f : fills_) {
      RECTL r{f.r.left - origin.x, f.r.top - origin.y, f.r.right - origin.x, f.r.bottom - origin.y};
      EngEraseSurface(target, &r, f.colour);
    }
    for (const Image& image : images_)
      if (!DrawImage(target, image, origin)) return false;
    return DrawShapes(origin);
  }
  // Shapes, paths, pictures and text in the script's order, as an
  // application draws one over another.
  bool DrawShapes(POINTL origin) {
    for (const gdijob::Drawing& d : drawings_)
      if (!d(so_, origin)) return false;
    return true;
  }
  // A device surface: the page's fills and pictures as GDI issues them.
  bool DrawOnDevice() {
    for (const Fill& f : fills_)
      if (!gdijob::DrawDeviceFill(so_, f.r, f.colour)) return false;
    for (const Image& image : images_)
      if (!gdijob::DrawDevicePicture(so_, image.r, image.width, image.height, image.bgr)) return false;
    return DrawShapes({0, 0});
  }
  bool Page() {
    if (!host_.Entry<PFN_Surface>(kStartPage)(so_)) return false;
    ze::gdi::SurfaceState state{};
    ze::gdi::SurfaceStateOf(surface_, &state);
    if (state.banding) {
      SURFOBJ* band = ze::gdi::BandBitmapOf(surface_);
      POINTL o{};
      if (!band || !host_.Entry<PFN_Band>(kStartBanding)(so_, &o)) return false;
      while (o.x != -1) {
        if (!Draw(band, o)) return false;
        if (!host_.Entry<PFN_Band>(kNextBand)(so_, &o)) return false;
      }
    } else if (so_->iType == STYPE_BITMAP) {
      if (!Draw(so_, {0, 0})) return false;
    } else if (!DrawOnDevice()) {
      return false;
    }
    return host_.Entry<PFN_Surface>(kSendPage)(so_);
  }
  BOOL End(FLONG flags) {
    docOpen_ = false;
    return host_.Entry<PFN_EndDoc>(kEndDoc)(so_, flags);
  }
  bool Abort() {
    if (docOpen_) End(kAbortDoc);
    return false;
  }
  bool Reset() {
    GDIINFO gdi{};
    DEVINFO dev{};
    DHPDEV next = host_.Entry<PFN_EnablePdev>(kEnablePdev)(devmode_, nullptr, 0, nullptr, sizeof gdi,
                                                           reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev,
                                                           host_.engine, device_, printer_);
    if (!next) return false;
    host_.Entry<PFN_CompletePdev>(kCompletePdev)(next, host_.engine);
    const BOOL ok = host_.Entry<PFN_ResetPdev>(kResetPdev)(pdev_, next);
    ze::gdi::SetEngineDevicePdev(host_.engine, next);
    std::printf("reset -> %d\n", ok);
    const bool open = docOpen_;
    docOpen_ = false;  // the document goes on in the new instance
    Close();
    pdev_ = next;
    if (!ok || !Open()) return false;
    // The document goes on: the new instance is started on it again.
    if (open) docOpen_ = host_.Entry<PFN_StartDoc>(kStartDoc)(so_, docName_.data(), jobId_);
    return !open || docOpen_;
  }

  const Host& host_;
  DHPDEV pdev_;
  DEVMODEW* devmode_;
  LPWSTR device_;
  HANDLE printer_;
  DWORD jobId_;
  HSURF surface_ = nullptr;
  SURFOBJ* so_ = nullptr;
  std::vector<Fill> fills_;
  std::vector<Image> images_;
  std::vector<gdijob::Drawing> drawings_;
  std::string scriptDir_;
  std::string placedOverlay_;
  std::vector<RECTL> clip_;
  std::u16string docName_;
  bool docOpen_ = false;
};

// The script through an application DC; the job id written, 0 on failure.
// The page's drawing on a white printable area (the DC's coordinates), as PNG.
bool WritePagePng(HDC printer, const std::vector<ze::gdi::DrawnMark>& marks, const std::string& path) {
  const int w = GetDeviceCaps(printer, HORZRES), h = GetDeviceCaps(printer, VERTRES);
  if (w <= 0 || h <= 0) return false;
  HDC page = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateBitmap(w, h, 1, 32, nullptr);
  bool ok = page && bitmap;
  if (ok) {
    HGDIOBJ old = SelectObject(page, reinterpret_cast<HGDIOBJ>(bitmap));
    ok = PatBlt(page, 0, 0, w, h, WHITENESS) && ze::ui::ReplayDrawing(page, marks);
    SelectObject(page, old);
    ok = ok && ze::ui::WriteBitmapPng(bitmap, path);
  }
  if (bitmap) DeleteObject(reinterpret_cast<HGDIOBJ>(bitmap));
  if (page) DeleteDC(page);
  return ok;
}

// A 24-bit BMP of the script as a picture mark, its rows top first.
bool PictureMark(const std::string& path, RECT r, ze::gdi::DrawnMark* mark, std::string* error) {
  gdijob::Picture p;
  if (!gdijob::ReadPicture(path, &p, error)) return false;
  if (p.format != BMF_24BPP || p.masks[0]) return *error = path + ": not a 24-bit BMP", false;
  mark->kind = ze::gdi::DrawnMark::kPicture;
  mark->points = {{r.left, r.top}, {r.right, r.bottom}};
  mark->pictureSize = {p.size.cx, p.size.cy};
  const size_t stride = static_cast<size_t>(p.stride), rows = static_cast<size_t>(p.size.cy);
  mark->pixels.resize(stride * rows);
  for (size_t y = 0; y < rows; ++y)
    std::memcpy(mark->pixels.data() + y * stride, p.file.data() + p.bitsAt + (p.topDown ? y : rows - 1 - y) * stride,
                stride);
  return true;
}

DWORD RunThroughDc(const std::u16string& printerName, const std::vector<BYTE>& devmode, std::istream& script,
                   const std::string& scriptDir, const std::string& pngPrefix, const std::string& dumpFile) {
  ze::gdi::RecordDeviceEscapes(true);
  HDC dc = CreateDCW(nullptr, printerName.c_str(), nullptr,
                     devmode.empty() ? nullptr : reinterpret_cast<const DEVMODEW*>(devmode.data()));
  if (!dc) {
    std::fprintf(stderr, "gdijob: CreateDC failed (error %lu)\n", static_cast<unsigned long>(GetLastError()));
    return 0;
  }
  auto report = [] {
    for (const auto& e : ze::gdi::TakeDeviceEscapes())
      std::printf("device %d %zu -> %d\n", e.code, e.input.size(), e.result);
  };
  report();
  auto debug = [] {
    std::istringstream text(ze::debug::TakeOutput());
    for (std::string line; std::getline(text, line);) std::printf("debug %s\n", line.c_str());
  };
  auto events = [&] {
    const std::vector<int> raised = ze::gdi::TakeDocumentEvents();
    if (!raised.empty()) {
      std::printf("events");
      for (int e : raised) std::printf(" %d", e);
      std::printf("\n");
    }
    debug();
  };
  events();
  DWORD job = 0;
  bool ok = true, open = false, pageOpen = false;
  int pages = 0;
  std::u16string docName;
  int number = 0;
  auto endPage = [&] {
    pageOpen = false;
    const bool ended = EndPage(dc) > 0;
    std::printf("page -> %d\n", ended);
    const std::vector<ze::gdi::DrawnMark> marks = ze::gdi::TakePrinterDcDrawing(dc);
    ++pages;
    if (ended && !pngPrefix.empty() && !WritePagePng(dc, marks, pngPrefix + "-" + std::to_string(pages) + ".png")) {
      std::fprintf(stderr, "gdijob: cannot write %s-%d.png\n", pngPrefix.c_str(), pages);
      return false;
    }
    return ended;
  };
  for (std::string line; ok && std::getline(script, line);) {
    ++number;
    std::istringstream in(line);
    std::string verb;
    if (!(in >> verb) || verb[0] == '#') continue;
    if (pageOpen && (verb == "page" || verb == "enddoc" || verb == "startdoc" || verb == "reset")) ok = endPage();
    if (!ok) break;
    if (verb == "endpage") {
      if (pageOpen) ok = endPage();
    } else if (verb == "fill") {
      RECT r{};
      std::string colour;
      if (!pageOpen || !(in >> r.left >> r.top >> r.right >> r.bottom >> colour) || colour.size() != 6 ||
          colour.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        std::fprintf(stderr, "gdijob: line %d: a fill inside a page: LEFT TOP RIGHT BOTTOM RRGGBB\n", number);
        ok = false;
        break;
      }
      ze::gdi::DrawnMark fill{};
      fill.kind = ze::gdi::DrawnMark::kFill;
      fill.colour = DeviceColour(colour);
      fill.points = {{r.left, r.top}, {r.right, r.bottom}};
      ze::gdi::DrawOnPrinterDc(dc, std::move(fill));
    } else if (verb == "picture") {
      std::string file, error;
      RECT r{};
      ze::gdi::DrawnMark picture{};
      if (!pageOpen || !(in >> file >> r.left >> r.top >> r.right >> r.bottom)) {
        std::fprintf(stderr, "gdijob: line %d: a picture inside a page: FILE LEFT TOP RIGHT BOTTOM\n", number);
        ok = false;
        break;
      }
      if (!PictureMark(file[0] == '/' ? file : scriptDir + "/" + file, r, &picture, &error)) {
        std::fprintf(stderr, "gdijob: line %d: %s\n", number, error.c_str());
        ok = false;
        break;
      }
      ze::gdi::DrawOnPrinterDc(dc, std::move(picture));
    } else if (verb == "startdoc") {
      std::string name;
      std::getline(in >> std::ws, name);
      docName = ze::Utf8ToUtf16(name);
      DOCINFOW doc{sizeof(DOCINFOW), docName.empty() ? nullptr : docName.c_str(), nullptr, nullptr, 0};
      const int id = StartDocW(dc, &doc);
      std::printf("startdoc -> %d\n", id);
      ok = id > 0;
      if (ok) job = static_cast<DWORD>(id), open = true;
    } else if (verb == "page") {
      ok = StartPage(dc) > 0;
      report();
      pageOpen = ok;
      if (!ok) std::printf("page -> 0\n");
    } else if (verb == "escape") {
      unsigned long code = 0;
      in >> code;
      std::vector<BYTE> input;
      int size = -1, outSize = 0;
      for (std::string arg; in >> arg;) {
        if (arg.rfind("text:", 0) == 0) input.assign(arg.begin() + 5, arg.end());
        else if (arg.rfind("wtext:", 0) == 0) {
          std::u16string w = ze::Utf8ToUtf16(arg.substr(6));
          input.assign(reinterpret_cast<const BYTE*>(w.data()), reinterpret_cast<const BYTE*>(w.data() + w.size()));
        } else if (arg.rfind("hex:", 0) == 0) ok = Hex(arg.substr(4), input);
        else if (arg.rfind("size:", 0) == 0) size = std::atoi(arg.c_str() + 5);
        else if (arg.rfind("out:", 0) == 0) outSize = std::atoi(arg.c_str() + 4);
        else ok = false;
      }
      if (!ok) {
        std::fprintf(stderr, "gdijob: line %d: bad escape\n", number);
        break;
      }
      std::vector<char> out(static_cast<size_t>(outSize));
      const int r = ExtEscape(dc, static_cast<int>(code), size >= 0 ? size : static_cast<int>(input.size()),
                              input.empty() ? nullptr : reinterpret_cast<LPCSTR>(input.data()), outSize,
                              outSize ? out.data() : nullptr);
      std::printf("escape %lu -> %d\n", code, r);
      ze::gdi::TakeDeviceEscapes();
    } else if (verb == "reset") {
      const DEVMODEW* current = ze::gdi::PrinterDcDevmode(dc);
      std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(current),
                             reinterpret_cast<const BYTE*>(current) + ze::spooler::DevmodeSize(current));
      ok = ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(copy.data())) != nullptr;
      std::printf("reset -> %d\n", ok);
      report();
    } else if (verb == "enddoc") {
      ok = EndDoc(dc) > 0;
      open = false;
      std::printf("enddoc -> %d\n", ok);
    } else if (verb == "abortdoc") {
      AbortDoc(dc);
      open = pageOpen = false;
      ok = false;
      std::printf("abortdoc\n");
    } else {
      std::fprintf(stderr, "gdijob: line %d: unknown call %s\n", number, verb.c_str());
      ok = false;
    }
    events();
  }
  if (ok && pageOpen) ok = endPage();
  if (ok && !dumpFile.empty()) {
    const DEVMODEW* current = ze::gdi::PrinterDcDevmode(dc);
    const auto* bytes = reinterpret_cast<const char*>(current);
    const std::string partial = dumpFile + ".part";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    const bool written =
        current && out.write(bytes, static_cast<std::streamsize>(ze::spooler::DevmodeSize(current))).flush();
    out.close();
    std::error_code ec;
    if (written) std::filesystem::rename(partial, dumpFile, ec);
    if (!written || ec) {
      std::remove(partial.c_str());
      std::fprintf(stderr, "gdijob: cannot write %s\n", dumpFile.c_str());
      ok = false;
    }
  }
  if (open) AbortDoc(dc);
  DeleteDC(dc);
  debug();
  ze::gdi::RecordDeviceEscapes(false);
  return ok ? job : 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string printerDir, moduleName, devmodeFile, script, job, resetFile, dumpFile, uiModule, pngPrefix;
  bool devices = false;
  DWORD failWrite = 0, abortAt = 0;
  std::vector<DevmodeEdit> edits;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--help") {
      Usage(stdout);
      return 0;
    } else if (a == "--printer") printerDir = value();
    else if (a == "--module") moduleName = value();
    else if (a == "--devmode") devmodeFile = value();
    else if (a == "--devices") devices = true;
    else if (a == "--ui") uiModule = value();
    else if (a == "--png") pngPrefix = value();
    else if (a == "--reset-devmode") resetFile = value();
    else if (a == "--dump") dumpFile = value();
    else if (a == "-o") job = value();
    else if (a == "--fail-write") failWrite = static_cast<DWORD>(std::strtoul(value().c_str(), nullptr, 10));
    else if (a == "--abort-at") abortAt = static_cast<DWORD>(std::strtoul(value().c_str(), nullptr, 10));
    else if (a.rfind("--", 0) == 0 && StrataSetting(a, StrataSettingTakesValue(a) ? value() : std::string(), edits)) {}
    else if (!a.empty() && a[0] != '-' && script.empty()) script = a;
    else {
      Usage(stderr);
      return 2;
    }
  }
  if (printerDir.empty() || (!devices && (script.empty() || job.empty()))) {
    Usage(stderr);
    return 2;
  }
  std::ifstream scriptFile(script);
  if (!devices && !scriptFile) return Fail("cannot read " + script);
  const std::string folder = std::filesystem::absolute(printerDir).lexically_normal().string();
  const std::u16string name = ze::Utf8ToUtf16(std::filesystem::path(folder).filename().string());
  if (!ze::spooler::RegisterPrinterFolder(name, folder)) return Fail("not a printer folder: " + printerDir);
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer, nullptr)) return Fail("cannot open the printer");
  // What the driver's installer leaves: the common data folder of the
  // driver family (the printer's graphics module name up to its "_"), where
  // the user interface keeps the model caches that the graphics module
  // reads. Then, as the spooler does before printing, the user interface is
  // asked for its DEVMODE size (and writes the caches).
  {
    std::string family = moduleName.empty() ? "ZEBJ" : moduleName.substr(0, moduleName.find('_'));
    std::vector<BYTE> info(16384);
    DWORD needed = 0;
    if (GetPrinterDriverW(printer, nullptr, 2, info.data(), static_cast<DWORD>(info.size()), &needed))
      if (LPCWSTR path = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pDriverPath) {
        std::string file = ze::Utf16ToUtf8(path);
        file = file.substr(file.find_last_of("\\/") + 1);
        if (const size_t cut = file.find('_'); cut != std::string::npos && cut > 0) family = file.substr(0, cut);
      }
    WCHAR common[1024];
    std::string native;
    if (SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)) &&
        ze::files::ToNativePath(std::u16string(common) + u"\\Zepdata\\Drv\\" + ze::Utf8ToUtf16(family), native))
      ze::files::MakeFolders(native);
  }
  DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(name.c_str()), nullptr, nullptr, 0);
  // A user interface without property sheets yet loads its model through
  // its host export (which writes the caches as the sheets would).
  {
    std::vector<BYTE> info(16384);
    DWORD needed = 0;
    if (GetPrinterDriverW(printer, nullptr, 2, info.data(), static_cast<DWORD>(info.size()), &needed)) {
      const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
      if (HMODULE ui = driver->pConfigFile ? LoadLibraryW(driver->pConfigFile) : nullptr) {
        using BuildDefault = int(WINAPI*)(LPCWSTR, LPCWSTR, BYTE*, void*);
        if (auto build = reinterpret_cast<BuildDefault>(GetProcAddress(ui, "StrataBuildModelDefault"))) {
          std::vector<BYTE> scratch(1868);
          build(driver->pName, name.c_str(), scratch.data(), nullptr);
        }
        FreeLibrary(ui);
      }
    }
  }

  std::vector<BYTE> devmode;
  if (!devmodeFile.empty()) {
    std::ifstream f(devmodeFile, std::ios::binary);
    devmode.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    if (devmode.size() < 220) return Fail("not a DEVMODE: " + devmodeFile);
  }
  if (!uiModule.empty()) {
    // The DC loads the printer's own modules: --ui names the one expected.
    std::vector<BYTE> info(16384);
    DWORD needed = 0;
    std::u16string config;
    if (GetPrinterDriverW(printer, nullptr, 2, info.data(), static_cast<DWORD>(info.size()), &needed))
      if (LPCWSTR c = reinterpret_cast<const DRIVER_INFO_2W*>(info.data())->pConfigFile) config = c;
    auto stem = [](const std::u16string& file) {
      std::string base = ze::Utf16ToUtf8(file.substr(file.find_last_of(u"\\/") + 1));
      return base.substr(0, base.find('.'));
    };
    std::string base = stem(config);
    const std::string wanted = uiModule.substr(0, uiModule.find('.'));
    // A core driver's ConfigFile names the plug-in it hands the events to.
    if (!ze::EqualsNoCase(std::string_view(base), std::string_view(wanted)))
      if (HMODULE core = config.empty() ? nullptr : LoadLibraryW(config.c_str())) {
        using PluginFile = DWORD(WINAPI*)(HANDLE, LPWSTR, DWORD);
        WCHAR plugin[MAX_PATH] = {};
        if (auto named = reinterpret_cast<PluginFile>(GetProcAddress(core, "XpsCorePluginFile")))
          if (named(printer, plugin, MAX_PATH) && ze::EqualsNoCase(std::string_view(stem(plugin)), std::string_view(wanted)))
            base = wanted;
        FreeLibrary(core);
      }
    if (!ze::EqualsNoCase(std::string_view(base), std::string_view(wanted))) {
      ClosePrinter(printer);
      return Fail("the printer's user-interface module is " + base + ", not " + uiModule);
    }
    // The settings change the DEVMODE the DC is created with: FILE, or the
    // document default the user interface gives an application. They are
    // the Strata DEVMODE's fields, so another family's DEVMODE is refused.
    if (!edits.empty()) {
      if (devmode.empty()) {
        const LONG size = DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(name.c_str()), nullptr, nullptr, 0);
        if (size > 0) devmode.assign(static_cast<size_t>(size), 0);
        if (size <= 0 || DocumentPropertiesW(nullptr, printer, const_cast<LPWSTR>(name.c_str()),
                                             reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, DM_OUT_BUFFER) != 1) {
          ClosePrinter(printer);
          return Fail("no default DEVMODE to apply the settings to");
        }
      }
      const auto* h = reinterpret_cast<const DEVMODEW*>(devmode.data());
      if (h->dmSize.get() != sizeof(DEVMODEW) || h->dmDriverExtra.get() != 1648 || devmode.size() < 1868) {
        ClosePrinter(printer);
        return Fail("the Strata settings apply to a Strata DEVMODE only (this one has " +
                    std::to_string(h->dmSize.get()) + " + " + std::to_string(h->dmDriverExtra.get()) + " bytes)");
      }
      ApplyDevmodeEdits(devmode, edits);
    }
    ClosePrinter(printer);
    const std::string part = job + ".part";
    const std::string scriptDir = std::filesystem::path(script).parent_path().string();
    const DWORD id = RunThroughDc(name, devmode, scriptFile, scriptDir.empty() ? "." : scriptDir, pngPrefix, dumpFile);
    std::error_code ec;
    if (id) {
      std::filesystem::copy_file(ze::spooler::SpoolFilePath(id), part,
                                 std::filesystem::copy_options::overwrite_existing, ec);
      if (!ec) std::filesystem::rename(part, job, ec);
    }
    if (!id || ec) {
      PrintModuleWords();
      std::remove(part.c_str());
      return 1;
    }
    return 0;
  }
  if (moduleName.empty()) {
    WCHAR path[1024];
    GetPrivateProfileStringW(u"Driver", u"DriverPath", u"ZEBJ_UM.DLL", path, 1024,
                             ze::files::ToWindowsPath(folder + "/printer.ini").c_str());
    moduleName = ze::Utf16ToUtf8(path);
  }
  if (moduleName.find('.') == std::string::npos) moduleName += ".DLL";
  const std::u16string modulePath = ze::files::ToWindowsPath(ze::spooler::DriverFolder(printer) + "/" + moduleName);
  HMODULE module = LoadLibraryW(modulePath.c_str());
  if (!module) return Fail("cannot load " + moduleName);

  if (!edits.empty()) {
    if (devmode.empty() && !StrataDefaultDevmode(module, printer, name, devmode))
      return Fail("no default DEVMODE to apply the settings to");
    ApplyDevmodeEdits(devmode, edits);
  }
  if (devices) {
    const bool ok = RunDevices(module, printer, name, devmode, resetFile, dumpFile);
    FreeLibrary(module);
    ClosePrinter(printer);
    return ok ? 0 : 1;
  }
  ze::spooler::SetWriteFaults({failWrite, failWrite != 0, 0});
  ze::gdi::SetAbortAt(abortAt);
  const std::string part = job + ".part";
  bool ok = false;
  Host host;
  auto enable = reinterpret_cast<PFN_EnableDriver>(GetProcAddress(module, "DrvEnableDriver"));
  auto disable = reinterpret_cast<PFN_DisableDriver>(GetProcAddress(module, "DrvDisableDriver"));
  DOC_INFO_1W doc{const_cast<LPWSTR>(u"gdijob"), nullptr, nullptr};
  const DWORD jobId = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
  if (enable && disable && jobId && enable(0x20000, sizeof host.data, &host.data) &&
      (host.engine = ze::gdi::CreateEngineDevice(&host.data)) != nullptr) {
    GDIINFO gdi{};
    DEVINFO dev{};
    DHPDEV pdev = host.Entry<PFN_EnablePdev>(kEnablePdev)(
        devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()), nullptr, 0, nullptr, sizeof gdi,
        reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, host.engine, const_cast<LPWSTR>(name.c_str()), printer);
    if (!pdev) {
      std::fprintf(stderr, "gdijob: DrvEnablePDEV failed\n");
    } else {
      std::printf("pdev %ux%u at %u dpi, caps 0x%08X\n", gdi.ulHorzRes, gdi.ulVertRes, gdi.ulLogPixelsX,
                  dev.flGraphicsCaps);
      ze::gdi::SetEngineDevicePdev(host.engine, pdev);
      host.Entry<PFN_CompletePdev>(kCompletePdev)(pdev, host.engine);
      Session session(host, pdev, devmode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devmode.data()),
                      const_cast<LPWSTR>(name.c_str()), printer, jobId);
      session.SetScriptDir(std::filesystem::path(script).parent_path().string());
      if (!session.Open()) {
        std::fprintf(stderr, "gdijob: DrvEnableSurface failed\n");
      } else {
        ok = true;
        int number = 0;
        for (std::string line; ok && std::getline(scriptFile, line);) ok = session.Run(line, ++number);
      }
    }
    ze::gdi::DeleteEngineDevice(host.engine);
    disable();
  }
  if (jobId) EndDocPrinter(printer);
  FreeLibrary(module);
  gdijob::ReleaseTextFaces();
  ClosePrinter(printer);
  if (ok) {
    std::error_code ec;
    std::filesystem::copy_file(ze::spooler::SpoolFilePath(jobId), part, std::filesystem::copy_options::overwrite_existing,
                               ec);
    if (!ec) std::filesystem::rename(part, job, ec);
    ok = !ec;
  }
  if (!ok) {
    PrintModuleWords();
    std::remove(part.c_str());
    return 1;
  }
  return 0;
}
