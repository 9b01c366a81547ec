/*
 * Builds the PJL and PCL text that surrounds raster bands, sends it to the spooler, and reads the
 * printer data used when a device is set up. Text is gathered in p->block, which SendBlock writes
 * and empties; a few sequences go straight to the spool. The PCL order is StartRasterPage,
 * StartRasterGraphics, StartRasterBand ahead of a band's rows, EndRasterPage, and
 * WriteRasterJobEnd at the end of the job. Nothing here clears kStatusWriteFailed, so after one
 * failed write the later sends report failure too.
 */
#include "driver/pcl/gdi/raster_header.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "driver/common/gdi/format_text.h"
#include "driver/common/job/pjl_text.h"
#include "driver/pcl/gdi/binding.h"
#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/spool.h"
#include "platform/protect/protect.h"
#include "platform/spooler/spooler.h"
#include "platform/strings/wide.h"

// Each row starts with the DEVMODE paper number, the PCL page size code and the text length in
// lines. A4 must stay first, because FindPclPaper falls back to row 0. PclInitPdev has already
// folded custom numbers into 263, 264 or 278, so those rows serve many papers.
const PclPaper PclPaperTable[kPclPapers] = {
    {9, 26, 68, "A4\n", "A4LONGEDGE\n"},
    {11, 25, 48, "A5\n", "A5\n"},
    {70, 24, 33, "A6\n", "A6\n"},
    {13, 100, 59, "B5\n", "B5LONGEDGE\n"},
    {263, 101, 68, "CUSTOM\n", "CUSTOM\n"},
    {1, 2, 64, "LETTER\n", "LETTERLONGEDGE\n"},
    {5, 3, 82, "LEGAL\n", "LEGAL\n"},
    {14, 9, 76, "LEGAL13\n", "LEGAL13\n"},
    {7, 1, 61, "EXECUTIVE\n", "EXECUTIVE\n"},
    {43, 71, 33, "JPOST\n", "JPOST\n"},
    {82, 72, 45, "JPOSTD\n", "JPOSTD\n"},
    {73, 77, 53, "ENVELOPE1\n", "ENVELOPE1\n"},
    {74, 78, 46, "ENVELOPE2\n", "ENVELOPE2\n"},
    {91, 79, 53, "ENVELOPE3\n", "ENVELOPE3\n"},
    {264, 76, 68, "ENVELOPECUSTOM\n", "ENVELOPECUSTOM\n"},
    {27, 90, 50, "DL\n", "DL\n"},
    {28, 91, 52, "C5\n", "C5\n"},
    {20, 81, 55, "COM10\n", "COM10\n"},
    {37, 80, 43, "MONARCH\n", "MONARCH\n"},
    {256, 101, 68, "CUSTOM\n", "CUSTOM\n"},
    {19, 127, 51, "COM9\n", "COM9\n"},
    {30, 126, 74, "C4\n", "C4\n"},
    {266, 128, 105, "A3NOBI\n", "A3NOBI\n"},
    {8, 27, 97, "A3\n", "A3\n"},
    {12, 46, 84, "B4\n", "B4\n"},
    {267, 130, 104, "A3WIDE\n", "A3WIDE\n"},
    {268, 131, 79, "LEGAL135\n", "LEGAL135\n"},
    {3, 6, 100, "TABLOID\n", "TABLOID\n"},
    {269, 129, 106, "TABLOIDEXTRA\n", "TABLOIDEXTRA\n"},
    {270, 132, 68, "INDEXCARD\n", "INDEXCARD\n"},
    {271, 76, 68, "ENVELOPE4\n", "ENVELOPE4\n"},
    {71, 135, 68, "ENVELOPE5\n", "ENVELOPE5\n"},
    {72, 136, 68, "ENVELOPE6\n", "ENVELOPE6\n"},
    {274, 137, 68, "ENVELOPE7\n", "ENVELOPE7\n"},
    {257, 101, 41, "CUSTOM\n", "CUSTOM\n"},
    {258, 101, 41, "CUSTOM\n", "CUSTOM\n"},
    {259, 138, 68, "ENVELOPE8\n", "ENVELOPE8\n"},
    {260, 26, 68, "A4\n", "A4LONGEDGE\n"},
    {261, 2, 64, "LETTER\n", "LETTERLONGEDGE\n"},
    {262, 100, 59, "B5\n", "B5LONGEDGE\n"},
    {275, 101, 28, "CUSTOM\n", "CUSTOM\n"},
    {276, 101, 34, "CUSTOM\n", "CUSTOM\n"},
    {277, 101, 40, "CUSTOM\n", "CUSTOM\n"},
    {279, 101, 58, "CUSTOM\n", "CUSTOM\n"},
    {278, 102, 66, "CONTINUOUSFORM\n", "CONTINUOUSFORM\n"},
    {280, 89, 59, "SIXTEENK184X260\n", "SIXTEENK184X260\n"},
    {281, 34, 61, "SIXTEENK195X270\n", "SIXTEENK195X270\n"},
    {282, 17, 62, "ROC16K\n", "ROC16K\n"},
};

// The first matching row wins. A negative number becomes 32768 or more as a WORD, matches nothing
// and gives A4.
const PclPaper& FindPclPaper(SHORT paper) {
  for (const PclPaper& row : PclPaperTable)
    if (row.paper == static_cast<WORD>(paper)) return row;
  return PclPaperTable[0];
}

namespace {

constexpr const char* kUel = "\x1B%-12345X";

// The adaptive block is the build area of the fixed text.
void ClearBlock(PclPdev* p) {
  // Zeroing the whole capacity, not just the used bytes, also wipes a PIN that the job header left
  // in the block.
  if (p->block.data) std::memset(p->block.data, 0, p->block.capacity);
  p->block.count = 0;
}

void Put(PclPdev* p, const void* text, size_t n) {
  AdaptiveBlock& b = p->block;
  // Text that does not fit is dropped whole, never cut in the middle of a command.
  if (!b.data || b.count + n > b.capacity) return;  // the fixed text is far below the block's size
  std::memcpy(b.data + b.count, text, n);
  b.count += static_cast<DWORD>(n);
}
void Put(PclPdev* p, const std::string& text) { Put(p, text.data(), text.size()); }
void Put(PclPdev* p, const char* text) { Put(p, text, std::strlen(text)); }

// With `final` FALSE the sequence stays open, and the next call passes a null prefix to add its
// value and letter to it. The last call of such a chain must leave `final` TRUE.
void Escape(PclPdev* p, const char* prefix, int value, char letter, BOOL final = TRUE) {
  AppendEscapeToBlock(&p->block, prefix, value, letter, final);
}

// Sends the block; a failed write sets the write-failed bit. The block is
// left empty either way.
BOOL SendBlock(PclPdev* p) {
  DWORD written;
  // The status bit is tested as well as the result, so a write that succeeds after an earlier
  // failure still returns FALSE.
  BOOL ok = PclWriteSpool(p, p->block.data, p->block.count, &written) && !(p->status & kStatusWriteFailed);
  if (!ok) p->status |= kStatusWriteFailed;
  ClearBlock(p);
  return ok;
}

DWORD Fields(const PclPdev* p) { return p->devmode.pub.dmFields.get(); }

const char* MediaWord(BYTE media) {
  switch (media) {
    case 1: return "LIGHT";
    case 2: return "MEDIUMLIGHT";
    case 3: return "MEDIUM";
    case 4: return "MEDIUMHEAVY";
    case 5: return "HEAVY";
    case 6: return "TRANSPARENCY";
    default: return "MEDIUMLIGHT";
  }
}

bool EnvelopeRotation(const PclPdev* p) { return p->caps.flags.get() & kCapEnvMode; }

// Returns the PCL orientation: 0 portrait, 1 landscape, 2 and 3 their reverses. On printers with
// kCapEnvMode, three envelope papers are turned further through the tables: an upright page on
// paper 274 goes from 0 to kTurn90[0] = 3, on paper 71 to kTurn180[0] = 2.
int Orientation(const PclPdev* p) {
  const bool reverse = p->devmode.optionBits424.get() & 0x2;
  int o;
  if (!p->rotated) o = reverse ? 2 : 0;
  else o = reverse || p->devmode.landscapeDirection.get() == 0 ? 3 : 1;
  if (EnvelopeRotation(p)) {
    const SHORT paper = p->devmode.pub.dmPaperSize.get();
    static const int kTurn90[4] = {3, 0, 1, 2}, kTurn180[4] = {2, 3, 0, 1};
    if (paper == 274) o = kTurn90[o];
    else if (paper == 71 || paper == 72) o = kTurn180[o];
  }
  return o;
}

// The envelope papers that Orientation turns are tied to source 4, whatever source the DEVMODE
// asks for. Otherwise a source counts only when dmFields marks it as set; unmarked or unlisted
// ones give 1.
int PaperSource(const PclPdev* p) {
  const SHORT paper = p->devmode.pub.dmPaperSize.get();
  if (EnvelopeRotation(p) && (paper == 71 || paper == 72 || paper == 274)) return 4;
  if (!(Fields(p) & DM_DEFAULTSOURCE)) return 1;
  switch (p->devmode.pub.dmDefaultSource.get()) {
    case 4: return 2;
    case 7: return 7;
    case 257: return 4;
    case 258: return 6;
    case 259: return 5;
    case 260: return 9;
    default: return 1;
  }
}

DWORD ReadDword(HANDLE printer, const char16_t* name, DWORD missing) {
  DWORD value = 0, type = 0, needed = 0;
  // A value of any size other than four bytes counts as missing, so a string stored under the name
  // is not read as a number.
  if (GetPrinterDataW(printer, const_cast<LPWSTR>(name), &type, reinterpret_cast<BYTE*>(&value), sizeof value,
                      &needed) != 0 || needed != sizeof value)
    return missing;
  return value;
}

}  // namespace

// The name is converted to the ANSI code page before it is sanitized, so the filter sees the bytes
// that are sent. It lands between quotes on a PJL line, where a raw quote or line break would end
// the string early.
std::string DocumentNameText(const PclPdev* p) {
  return SanitizePjlText(ze::Utf16ToCodePage(CP_ACP, p->docName), PjlTextForm::kBlank);
}

// Appends to the block without clearing or sending it, and returns the number of bytes added. The
// opening escape has to come first, since PJL is recognised only after it, and ENTER LANGUAGE
// last, since what follows is read as PCL.
WORD WriteRasterJobHeader(PclPdev* p) {
  const DWORD start = p->block.count;
  const DriverDevmode& dm = p->devmode;
  char line[96];
  Put(p, kUel);
  // Type 1 does not arrive here with a single copy, as PclInitPdev turns that case into 0.
  const WORD jobType = p->devmode.jobType.get();
  if (jobType == 1 || jobType == 2) {
    // The PIN is a secret: formatted straight into the block, never traced.
    FormatText(line, sizeof line, jobType == 1 ? "@PJL ZEPPROOF PASSWORD=%4d\n" : "@PJL ZEPSECURE PASSWORD=%4d\n",
               static_cast<int>(p->devmode.pin.get()));
    Put(p, line);
    // This wipes only the local copy; the one in the block lasts until SendBlock clears it.
    SecureZeroMemory(line, sizeof line);
  }
  Put(p, "@PJL JOB NAME = \"" + DocumentNameText(p) + "\"\n");
  Put(p, "GOOD\n");
  Put(p, "@PJL SET ZEPPAPERSIZECHECK=ENABLE\n");
  Put(p, dm.pub.dmDefaultSource.get() == 4 ? "@PJL SET MANUALFEED=ON\n" : "@PJL SET MANUALFEED=OFF\n");
  const WORD density = p->devmode.densitySelector.get();
  // Settings 0 to 4 become 1 to 5, and anything higher becomes the middle value 3.
  FormatText(line, sizeof line, "@PJL SET DENSITY=%d\n", density <= 4 ? density + 1 : 3);
  Put(p, line);
  const BYTE media = p->devmode.mediaType;
  // Media 6 is announced for trays 1 to 4 only, other media for all five.
  for (int tray = 1; tray <= (media == 6 ? 4 : 5); ++tray) {
    FormatText(line, sizeof line, "@PJL SET ZEPMEDIAINTRAY%d=%s\n", tray, MediaWord(media));
    Put(p, line);
  }
  Put(p, p->devmode.autoTray.get() ? "@PJL SET ZEPAUTOTRAYSWITCH=ON\n" : "@PJL SET ZEPAUTOTRAYSWITCH=OFF\n");
  const char* resolution = "600";
  // dmYResolution holds the resolution PclInitPdev settled on. Values other than 300 and 600 are
  // told apart by the low bit of resolutionClass: odd gives V1200, even 1200. StartRasterGraphics
  // must choose the matching number, and uses 1200 for both.
  if (Fields(p) & DM_PRINTQUALITY) {
    const SHORT y = dm.pub.dmYResolution.get();
    resolution = y == 300 ? "300" : y == 600 ? "600" : (p->resolutionClass & 1) ? "V1200" : "1200";
  }
  Put(p, std::string("@PJL SET RESOLUTION=") + resolution + "\n\n");
  FormatText(line, sizeof line, "@PJL SET COPIES=%d\n", static_cast<int>(p->copies));
  Put(p, line);
  Put(p, p->devmode.blackFinishFlag.get() == 1 ? "@PJL SET LPARM:PCL ZEPTRUEBLACK=OFF\n"
                                                : "@PJL SET LPARM:PCL ZEPTRUEBLACK=ON\n");
  Put(p, "@PJL ENTER LANGUAGE=PCL\n");
  return static_cast<WORD>(p->block.count - start);
}

BOOL StartRasterPage(PclPdev* p) {
  const DriverDevmode& dm = p->devmode;
  ClearBlock(p);
  WriteRasterJobHeader(p);
  // The literal is split because E is a hex digit: written together, \x1BE would be read as one
  // character code.
  Put(p, "\x1B" "E");
  Escape(p, "\x1B*r", 0, 'f');
  Escape(p, "\x1B&l", (Fields(p) & DM_COPIES) ? dm.pub.dmCopies.get() & 0xFFF : 1, 'x');
  const int orientation = Orientation(p);
  Escape(p, "\x1B&l", orientation, 'o');
  Escape(p, "\x1B&l", PaperSource(p), 'h');
  const PclPaper& paper = FindPclPaper(dm.pub.dmPaperSize.get());
  // Four calls form one sequence, for A4 ESC&l26a4d1e68F. The page size leads because setting it
  // resets the margins and text length that the later values establish.
  Escape(p, "\x1B&l", paper.pclCode, 'a', FALSE);
  Escape(p, nullptr, 4, 'd', FALSE);
  Escape(p, nullptr, 1, 'e', FALSE);
  Escape(p, nullptr, paper.lines, 'f');
  // The orientation tested is the one already turned. On paper 274 a reversed upright page goes
  // from 2 to 1 and gets the offset, while a plain one goes from 0 to 3 and does not.
  if (EnvelopeRotation(p) && dm.pub.dmPaperSize.get() == 274 && (orientation == 1 || orientation == 2))
    Escape(p, "\x1B&l", -226, 'z');
  const SHORT duplex = dm.pub.dmDuplex.get();
  // DEVMODE duplex 2 (long edge) is PCL 1 and 3 (short edge) is PCL 2; everything else prints on
  // one side.
  Escape(p, "\x1B&l", duplex == 2 ? 1 : duplex == 3 ? 2 : 0, 's');
  if (!SendBlock(p)) return FALSE;

  SwitchToPcl(p);
  PclEmitEscape(p, "\x1B*r", 'u', "-3", TRUE);
  p->paletteMode = 7;
  DWORD written;
  // The length is given as 8 because the sequence ends in a zero byte, which a string length would
  // miss.
  PclWriteSpool(p, "\x1B*o3W\x06\x04\x00", 8, &written);
  PclEmitEscape(p, "\x1B*t", 'j', "3", TRUE);
  SetPaletteEntry(p, 0xFFFFFF, 0, TRUE);
  SetPaletteEntry(p, 0x000000, 1, TRUE);
  SelectForeground(p);
  // The results of the direct writes above are not looked at one by one; the status bit alone
  // decides.
  return !(p->status & kStatusWriteFailed);
}

BOOL StartRasterGraphics(PclPdev* p) {
  ClearBlock(p);
  int r = 600;
  if (Fields(p) & DM_PRINTQUALITY) {
    const SHORT y = p->devmode.pub.dmYResolution.get();
    r = y == 300 ? 300 : y == 600 ? 600 : 1200;
  }
  // The unit of measure and the raster resolution get the same number, so the cursor positions
  // StartRasterBand sends count raster dots.
  Escape(p, "\x1B&u", r, 'd');
  Escape(p, "\x1B*t", r, 'r');
  if (p->devmode.pub.dmDuplex.get() != 1) {
    // Page 1 names its side, 1 for front or 2 for back; later pages send 0, which moves to the
    // next side.
    const int side = p->pageCount == 1 ? ((p->devmode.firstPageBack.get() & 1) ? 2 : 1) : 0;
    Escape(p, "\x1B&a", side, 'g');
  }
  return SendBlock(p);
}

BOOL StartRasterBand(PclPdev* p) {
  ClearBlock(p);
  ComputeRasterPageOffsets(p, p->pageCount);
  const SHORT paper = p->devmode.pub.dmPaperSize.get();
  LONG extra = 0;
  // Custom sizes are moved right by half of shiftX, scaled from 300 dpi: at 600 dpi a shiftX of 30
  // gives 600 * 30 / 300 = 60, halved to 30. The product is taken in 64 bits so that it cannot
  // overflow.
  if (paper == 263 || paper == 264 || paper == 256)
    extra = static_cast<LONG>(static_cast<int64_t>(p->devmode.pub.dmYResolution.get()) * p->shiftX / 300) >> 1;
  const LONG offset = p->rotated ? p->bandX : p->bandY;  // the band's place on the sheet
  // Bands advance along x on a rotated page and along y otherwise. Upright, with no offsets or
  // extra, a bandY of 512 gives x = 0 and y = 512.
  const LONG x = extra + (p->rotated ? offset : 0) + p->xOffset;
  const LONG y = (p->rotated ? 0 : offset) + p->yOffset;
  const DWORD rows = PclBandRows(p);
  Escape(p, "\x1B*p", x, 'x', FALSE);
  Escape(p, nullptr, y, 'y');
  // Height and width must precede the start command 'a', because PCL ignores changes to them once
  // raster graphics has begun. Value 1 starts the raster at the cursor just set.
  Escape(p, "\x1B*r", static_cast<int>(rows), 't', FALSE);
  Escape(p, nullptr, static_cast<int>(p->bandWidth), 's', FALSE);
  Escape(p, nullptr, 1, 'a');
  // The band's rows are adaptive blocks: a printer must be told so, the
  // method being unencoded until a job names one.
  Escape(p, "\x1B*b", 5, 'm');
  return SendBlock(p);
}

// StartRasterBand announces this count as the raster height, so the rows sent for the band have to
// agree with it.
DWORD PclBandRows(const PclPdev* p) {
  // Never more rows than the band buffer holds.
  return p->rotated ? p->bandHeight : std::min<DWORD>(p->bandRows, p->bandHeight);
}

BOOL EndRasterPage(PclPdev* p) {
  ClearBlock(p);
  // Raster graphics is ended before the form feed that ejects the page.
  Put(p, "\x1B*r0C\x1B*v0O\f");
  return SendBlock(p);
}

// The reset closes the PCL part, the first escape returns to PJL so that EOJ can be read, and the
// second leaves PJL again.
BOOL WriteRasterJobEnd(PclPdev* p) {
  ClearBlock(p);
  Put(p, "\x1B" "E");
  Put(p, kUel);
  Put(p, "@PJL EOJ NAME = \"End \"\n");
  Put(p, kUel);
  return SendBlock(p);
}

// Bypasses the block, so text already gathered there stays unsent and unchanged.
BOOL WritePclReset(PclPdev* p) {
  DWORD written;
  if (!PclWriteSpool(p, "\x1B" "E", 2, &written) || (p->status & kStatusWriteFailed)) {
    p->status |= kStatusWriteFailed;
    return FALSE;
  }
  return TRUE;
}

// PclEnablePdev calls this after PclInitPdev and before it copies `banding` into bandDivisor.
// Missing or out-of-range values become defaults, so a bad setting never stops the device from
// being made.
void ReadPclPrinterData(PclPdev* p) {
  PclPrinterData& d = p->printerData;
  d.banding = ReadDword(p->printer, u"Banding", 0);
  if (d.banding >= 32) d.banding = 0;
  d.division = ReadDword(p->printer, u"Division", 0x80000);
  // Both bounds are allowed: 0x10000 and 0x100000 are kept, while 0xFFFF becomes 0x80000.
  if (d.division < 0x10000 || d.division > 0x100000) d.division = 0x80000;
  d.defaultFont[0] = 0;
  DWORD type = 0, needed = 0;
  GetPrinterDataW(p->printer, const_cast<LPWSTR>(u"DefaultFont"), &type, nullptr, 0, &needed);
  // A name too large for the buffer is treated as no name, not shortened.
  if (needed && needed <= sizeof d.defaultFont &&
      GetPrinterDataW(p->printer, const_cast<LPWSTR>(u"DefaultFont"), &type, reinterpret_cast<BYTE*>(d.defaultFont),
                      sizeof d.defaultFont, &needed) == 0) {
    d.defaultFont[32] = 0;
    // Stored strings may lack their null. Twelve bytes are six characters, so index 6 is zeroed;
    // 33 characters or more are cut to 32.
    d.defaultFont[needed / sizeof(WCHAR) < 33 ? needed / sizeof(WCHAR) : 32] = 0;
  } else {
    d.defaultFont[0] = 0;
  }
  d.fallDownType = ReadDword(p->printer, u"FallDownType", 0);
  d.speed = ReadDword(p->printer, u"Speed", 1);
  if (d.speed > 1) d.speed = 1;
  d.charRotate = ReadDword(p->printer, u"CharRotate", 0);
  d.charState[0] = 0;
  d.charState[1] = 0;
  d.charState[2] = -1;
}
