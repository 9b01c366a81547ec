#pragma once
// The fixed text around the raster road's bands: the PJL job header, the
// PCL page set-up of the job's first band, each page's raster start, each
// band's cursor and size, the page end, the job end and the reset of a
// cancelled job; the printer-data values that tune the module; and the
// paper table both roads map DEVMODE papers with.

#include <string>

#include "driver/pcl/gdi/pdev.h"

struct PclPaper {
  WORD paper;     // DEVMODE paper number
  WORD pclCode;   // ESC&l#A
  WORD lines;     // text length at 4 lines per inch
  const char* pjlName;   // each ends in LF, ready to follow "="
  const char* longEdgeName;
};
constexpr size_t kPclPapers = 48;
extern const PclPaper PclPaperTable[kPclPapers];
// The first row of the paper; row 0 (A4) when none has it.
const PclPaper& FindPclPaper(SHORT paper);

// DrvStartDoc's document name as the job's ANSI text, cleaned for a "..."
// PJL value.
std::string DocumentNameText(const PclPdev* pdev);

// The header at the start of the (cleared) adaptive block; answers its
// length.
WORD WriteRasterJobHeader(PclPdev* pdev);
BOOL StartRasterPage(PclPdev* pdev);
BOOL StartRasterGraphics(PclPdev* pdev);
BOOL StartRasterBand(PclPdev* pdev);
// The pixel rows the current band sends.
DWORD PclBandRows(const PclPdev* pdev);
BOOL EndRasterPage(PclPdev* pdev);
BOOL WriteRasterJobEnd(PclPdev* pdev);
BOOL WritePclReset(PclPdev* pdev);
void ReadPclPrinterData(PclPdev* pdev);
