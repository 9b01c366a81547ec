#pragma once
// The cached PCL and HP-GL/2 state writers of the vector road, the seven
// palettes of a job, and the mapping of page pixels to plotter units. Each
// cached writer sends nothing when its value is unchanged, unless the
// instance's refresh flag asks for everything again.

#include "driver/pcl/gdi/pdev.h"

constexpr LONG kUnsent = static_cast<LONG>(0x80000000);

// Every cache empty (the state of the printer unknown).
void ResetEmitterCaches(PclPdev* pdev);
// The cached pen position, fill, screen and line state unknown (after a
// macro call or a PCL restart).
void ResetDrawingCaches(PclPdev* pdev);
// Every palette colour unknown, no palette selected.
void ForgetPalettes(PclPdev* pdev);
BOOL SetPaletteEntry(PclPdev* pdev, DWORD colour, DWORD index, BOOL useCache);
BOOL SelectForeground(PclPdev* pdev);

// Whether the DEVMODE asks for the dark-colour substitution in this mode.
bool DarkSubstitutionOn(const PclPdev* pdev);
// The colour after the DEVMODE's dark-colour substitution (0x00BBGGRR, R in
// the low byte).
DWORD SubstituteDarkColour(const PclPdev* pdev, DWORD colour);
// A page pixel in plotter units.
POINTL PlotterPoint(PclPdev* pdev, LONG x, LONG y);

// HP-GL/2.
BOOL WriteHpglInit(PclPdev* pdev);
BOOL EnterPolygonMode(PclPdev* pdev);
BOOL ExitPolygonMode(PclPdev* pdev);
BOOL SetFillType(PclPdev* pdev, LONG type, LONG a, LONG b);
BOOL FillPolygon(PclPdev* pdev, LONG rule);
BOOL SetScreenedVectors(PclPdev* pdev, LONG type, LONG option);
BOOL SetLineType(PclPdev* pdev, LONG type, LONG length, LONG mode);  // length 24.8
BOOL WriteRelativeRect(PclPdev* pdev, LONG w, LONG h);
BOOL MovePenUp(PclPdev* pdev, LONG x, LONG y);
BOOL FillRectAt(PclPdev* pdev, const RECTL& rect);
BOOL SetAnchorCorner(PclPdev* pdev, LONG y);
BOOL SetRotation(PclPdev* pdev, LONG degrees);
BOOL SetMergeControl(PclPdev* pdev, LONG rop3);
BOOL SetInputWindow(PclPdev* pdev, const RECTL& rect);
// A rectangular clip (the bounds of a DC_RECT clip) becomes the input
// window; without one a window set earlier goes back to the page window.
BOOL SetInputWindowClip(PclPdev* pdev, const RECTL* rectangleClip);
BOOL SetScalingPoints(PclPdev* pdev, LONG p1x, LONG p1y, LONG p2x, LONG p2y);
BOOL SetScale(PclPdev* pdev, LONG x, LONG y);
BOOL SetPenColor(PclPdev* pdev, DWORD colour, DWORD pen);
BOOL SetPenPair(PclPdev* pdev, DWORD colour, BOOL select);

// PCL.
BOOL SetCursorPage(PclPdev* pdev, LONG x, LONG y);
BOOL SetCursorCell(PclPdev* pdev, LONG x, LONG y);
BOOL StartRasterImage(PclPdev* pdev, LONG height, LONG width, LONG mode, DWORD bits);
BOOL EndRasterImage(PclPdev* pdev);
BOOL SetCurrentPattern(PclPdev* pdev, LONG n);
BOOL SetSourceOpaque(PclPdev* pdev);
BOOL SetPatternOpaque(PclPdev* pdev);
BOOL SetPatternId(PclPdev* pdev, LONG id);
BOOL SetPrintDirection(PclPdev* pdev, LONG degrees);
BOOL SetFontId(PclPdev* pdev, LONG id);
BOOL ConfigureImageData(PclPdev* pdev, DWORD cid, LONG render, LONG encoding);
// Height and width in tenths of a decipoint (pixels x 7200 / dpi).
BOOL SetDestinationSize(PclPdev* pdev, LONG height, LONG width);
BOOL SelectPalette(PclPdev* pdev, LONG id);
BOOL LoadGreyPalette(PclPdev* pdev);
BOOL CreatePalette(PclPdev* pdev, LONG id);
BOOL WriteAlphanumericId(PclPdev* pdev, const char* text);
// The cid word of palette 0..6 (byte 0 driver value, 1 bits per index, 2
// colour-space flag).
DWORD PaletteCid(const PclPdev* pdev, LONG id);
// The render algorithm (ESC*t#J) of palette 0..6: the model's UD render
// keys (mono, direct, 1-, 4- and 8-bit indexed, graphics, text); 5 for
// palette 0 and 3 for the others without a model record.
LONG PaletteRenderAlgorithm(const PclPdev* pdev, LONG id);
BOOL InitPalettes(PclPdev* pdev);
