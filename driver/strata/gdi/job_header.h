#pragma once
// The PJL around a Strata job of the graphics module: the job part before the
// first page, the settings part before the first page and before any page
// whose settings changed, and the job end. Texts delivered by escape pass
// the PJL text cleaner before they go between quotes.

#include "driver/strata/gdi/pdev.h"
#include "platform/base/types.h"
#include "xpsripfilter/records/pjl_setup.h"

struct StrataPageMedia {
  WORD source;            // the effective source (7: selection by media type)
  const char* mediaName;  // of the media record; "" for none
  const char* weightText;  // for the ZEPMEDIAINTRAY lines; null for none
  bool glossy;
  const zepxps::PjlPaper* paper;  // never null once selected
  bool customSize;
  bool coverPage;  // the first page is taken from the cover source
};

// The longest text of a job string that goes into a PJL line.
constexpr size_t kPjlTextCap = 255;

BOOL WriteStrataJobHeader(StrataPdev* pdev);
BOOL WriteStrataJobSettings(StrataPdev* pdev, const StrataPageMedia& media, BOOL firstPage);
BOOL WriteStrataJobEnd(StrataPdev* pdev);
void MapStrataMediaSelection(WORD source, WORD mediaType, BOOL manualFeed, StrataPageMedia* media,
                             const StrataPdev* pdev);
// The page's source, media and paper, and its settings part when due.
void SelectStrataPageMedia(StrataPdev* pdev, StrataPageMedia* media, BOOL firstPage);
