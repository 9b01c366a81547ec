#pragma once
// The PJL set-up of a page, one code for the PCL and Strata render filters
// and the Strata graphics driver: the SET lines of paper checks, copies,
// duplex, tray, media and paper, then the switch into the page language. Each
// road fills a PjlPageSetup from its own settings; the writer keeps the order
// of the lines, which the printers read as one block.

#include <string>

#include "platform/base/types.h"

namespace zepxps {

// A paper's PJL words (each ends in a line feed) by its paper number.
struct PjlPaper {
  WORD code;
  const char* word;
  const char* longEdgeWord;  // fed long edge first
  bool custom;               // the size follows in ZEPUNITOFMEASURE lines
  bool userForm;             // one of the user forms 3x5, 4x6 and 5x7 inches
};
// The row of `code`; null when no row lists it (the graphics driver then
// prints A4, the filters a custom size).
const PjlPaper* FindPjlPaper(WORD code);
const PjlPaper& PjlA4Paper();
const PjlPaper& PjlCustomPaper();

// The tray number of a source in the ZEPMEDIAINTRAY and
// ZEPENHANCEDMEDIATYPEINTRAY lines; 0 for the automatic and other sources.
int PjlMediaTrayOfSource(WORD source);
// The manual feed and the front tray share the first tray.
bool PjlFrontTray(WORD source);

enum class PjlLanguage { kPcl, kStrata };

struct PjlPageSetup {
  PjlLanguage language = PjlLanguage::kStrata;
  WORD source = 0;         // the page's paper source
  bool sizeCheck = false;  // the paper-size check of that source's tray
  bool autoTraySwitch = false;
  DWORD qty = 1, copies = 1;
  // The graphics driver writes DUPLEX only when its DEVMODE carries the
  // duplex field; the filters always do.
  bool writeDuplex = true;
  bool duplex = false;
  bool drumCleaning = false;
  bool manualFeed = false;  // MANUALFEED, written for the front tray
  // The filters feed the lower bins 2 and 258 from TRAY2; the graphics driver
  // writes no feed lines for them.
  bool lowerBinsFeedTray2 = true;
  const char* mediaWeight = nullptr;  // ends in a line feed; null: no weight lines
  // Trays the printer has, for a weight on a source that names no tray: the
  // low nibble counts the extra trays, 0x100 the large-capacity tray.
  DWORD installedTrays = 0;
  const char* enhancedMedia = nullptr;  // the word for the page's tray; null: none
  const PjlPaper* paper = nullptr;      // never null when written
  bool longEdge = false;
  // A custom paper's size, each road rounding from its own units: tenths of an
  // inch when `customInches`, whole millimetres otherwise.
  bool customInches = false;
  LONG customX = 0, customY = 0;
  // Below one inch the graphics driver writes "0.5", the filters ".5".
  bool inchLeadingZero = false;
  // Strata: the monochrome speed line of the graphics driver, and the block size.
  bool fastMono = false;
  DWORD effectiveBlockSize = 0;
  // PCL: the vertical resolution and the raster depth and colour.
  bool v1200 = false;
  bool twoBitsPerPixel = false;
  bool colour = false;
};

// The SET lines of `s` through ENTER LANGUAGE.
std::string PjlPageSetupLines(const PjlPageSetup& s);

}  // namespace zepxps
