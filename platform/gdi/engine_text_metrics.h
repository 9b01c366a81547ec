#pragma once
// The font metrics records the engine and the font drivers exchange:
// the device metrics of a realised font (FD_DEVICEMETRICS) and the flags
// of IFIMETRICS the text code reads; and the IFIMETRICS of a FreeType face.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/base/types.h"
#include "platform/gdi/engine.h"

#define FM_INFO_TECH_BITMAP 0x00000002u
#define FM_INFO_CONSTANT_WIDTH 0x00001000u
#define FM_INFO_FAMILY_EQUIV 0x00200000u

struct POINTE {
  FLOAT x;
  FLOAT y;
};

struct FD_XFORM {
  FLOAT eXX;
  FLOAT eXY;
  FLOAT eYX;
  FLOAT eYY;
};

struct FD_DEVICEMETRICS {
  FLONG flRealizedType;
  POINTE pteBase;
  POINTE pteSide;
  LONG lD;
  LONG fxMaxAscender;  // 28.4
  LONG fxMaxDescender;
  POINTL ptlUnderline1;
  POINTL ptlStrikeOut;
  POINTL ptlULThickness;
  POINTL ptlSOThickness;
  ULONG cxMax;
  ULONG cyMax;
  ULONG cjGlyphMax;
  FD_XFORM fdxQuantized;
  LONG lNonLinearExtLeading;
  LONG lNonLinearIntLeading;
  LONG lNonLinearMaxCharWidth;
  LONG lNonLinearAvgCharWidth;
  LONG lMinA;
  LONG lMinC;
  LONG lMinD;
  LONG alReserved[1];
};
static_assert(offsetof(FD_DEVICEMETRICS, lD) == 20 && offsetof(FD_DEVICEMETRICS, ptlUnderline1) == 32);
static_assert(offsetof(FD_DEVICEMETRICS, cxMax) == 64 && offsetof(FD_DEVICEMETRICS, fdxQuantized) == 76);
static_assert(offsetof(FD_DEVICEMETRICS, lNonLinearExtLeading) == 92 && sizeof(FD_DEVICEMETRICS) == 124);

#define QFD_GLYPHANDBITMAP 1u
#define QFD_MAXEXTENTS 3u
#define QFT_KERNPAIRS 2u
#define QFT_GLYPHSET 3u

typedef struct FT_FaceRec_* FT_Face;

namespace ze::gdi::detail {

// The names a face shows in place of its file's own: a Windows face served
// by a metric-compatible file shows the Windows names. An empty one: the
// file's own.
struct FaceNames {
  std::u16string family, style, full;
};

// The IFIMETRICS of a face in its design units, the family, style, face
// and unique names behind it; `simulations` the FO_SIM_* bits.
std::vector<BYTE> FaceMetrics(FT_Face face, FLONG simulations, const FaceNames& shown = {});

}  // namespace ze::gdi::detail
