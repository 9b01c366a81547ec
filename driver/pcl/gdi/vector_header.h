#pragma once
// The vector road's job header: the access-control block, the UEL, the PJL
// lines of the job (names, comments, paper, trays, media, copies,
// resolution, toner, bins, finishing, colour, code print, compression) and
// the PCL job start. Texts from the job and the DEVMODE that land inside a
// PJL value pass the shared PJL text cleaner; blocks in the printer's own
// format go out as they were delivered.

#include <string>

#include "driver/pcl/gdi/pdev.h"

// (bin, media type id, MP-tray-manual flag) -> what the header and the page
// set-up write for them.
struct MediaMapping {
  WORD kind;           // the bin kind the trays are chosen by
  int source;          // PCL source number (ESC&l#H)
  const char* type;    // media type keyword with its LF, or null
  const char* weight;  // weight keyword with its LF, or null
  const char* name;    // media name ("" when none)
};
MediaMapping PclMediaTypeName(const PclPdev* pdev, WORD bin, WORD media, bool mpTrayManual);
// The printer's tray number of a bin kind, 0 when it has none.
int TrayOfKind(WORD kind);

// Whether the current page takes the cover settings.
bool IsCoverPage(const PclPdev* pdev);
// The page's bin and media: the cover source and media on cover pages, the
// DEVMODE's otherwise (papers 257 and 258 feed from bin 4).
void PageBinAndMedia(const PclPdev* pdev, WORD* bin, WORD* media);

BOOL WriteVectorJobHeader(PclPdev* pdev);
void WriteMediaInTrayPjl(PclPdev* pdev, WORD kind, const char* weight);
// The binding-edge code (bit 0 long edge, bit 1 short edge), also kept in
// the instance for the page set-up.
DWORD WriteFinishingPjl(PclPdev* pdev);
void WriteColorMatchingPjl(PclPdev* pdev);
void WriteValcodeTrust(PclPdev* pdev);
void WriteValcodeFillData(PclPdev* pdev);
void WriteValcodeProtec(PclPdev* pdev);
void WriteNoValcodePass(PclPdev* pdev);

// The colour mode, the raster state, the HP-GL/2 defaults, the foreground
// and the palettes: the start of the PCL job and of every restart in it.
void WritePclStateStart(PclPdev* pdev);
// Copies, duplex and resolution of the PCL job start (also after a restart
// inside the job): the job copy count when the job is not collated by the
// printer, then the duplex mode.
void WriteJobCopiesAndDuplex(PclPdev* pdev);

// The stored text of an escape slot as bytes (up to its first NUL, at most
// `max` bytes), empty when none was delivered.
std::string EscapeText(const PclPdev* pdev, EscapeSlot slot, size_t max = 0xFFFF);
