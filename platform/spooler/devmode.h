/*
 * Fixes the byte layout of DEVMODEW and names the values its fields take. The size and offset
 * checks stop the build when a member moves, since records from other processes and files are read
 * at these exact offsets. dmFields is a bit mask of DM_ flags that tells which members hold a
 * setting, and groups such as DMORIENT_ and DMDUP_ are the values of single members. A member put
 * in between would shift all that follow it.
 */
#pragma once
// The public part of every printer driver's DEVMODE (the wide form, 220
// bytes) and the constants of its fields. A DEVMODE travels between
// processes and files, so its fields are little-endian numbers
// (platform/base/little_endian.h); a driver's private part follows it,
// dmDriverExtra bytes long.

#include <cstddef>

#include "platform/base/little_endian.h"
#include "platform/base/types.h"

#define CCHDEVICENAME 32
#define CCHFORMNAME 32

struct DEVMODEW {
  ze::LeText<CCHDEVICENAME> dmDeviceName;
  ze::Le16 dmSpecVersion;
  ze::Le16 dmDriverVersion;
  // The length of the public part as the record's writer knew it. The private part starts this
  // many bytes from the record's start, not at sizeof(DEVMODEW), because a record of an older
  // version is shorter.
  ze::Le16 dmSize;
  ze::Le16 dmDriverExtra;
  ze::Le32 dmFields;
  ze::LeI16 dmOrientation;
  ze::LeI16 dmPaperSize;
  // A signed 16-bit count of tenths of a millimetre ends at 32767, about 3.27 m. An A4 sheet is
  // 2970 long and 2100 wide.
  ze::LeI16 dmPaperLength;  // 0.1 mm
  ze::LeI16 dmPaperWidth;
  ze::LeI16 dmScale;  // percent
  ze::LeI16 dmCopies;
  ze::LeI16 dmDefaultSource;
  // The sign tells the two meanings apart: 600 is 600 dpi, while -4 is DMRES_HIGH.
  ze::LeI16 dmPrintQuality;  // dpi, or a DMRES_ level
  ze::LeI16 dmColor;
  ze::LeI16 dmDuplex;
  ze::LeI16 dmYResolution;
  ze::LeI16 dmTTOption;
  ze::LeI16 dmCollate;
  ze::LeText<CCHFORMNAME> dmFormName;
  ze::Le16 dmLogPixels;
  ze::Le32 dmBitsPerPel;
  ze::Le32 dmPelsWidth;
  ze::Le32 dmPelsHeight;
  ze::Le32 dmDisplayFlags;  // dmNup for printers
  ze::Le32 dmDisplayFrequency;
  ze::Le32 dmICMMethod;
  ze::Le32 dmICMIntent;
  ze::Le32 dmMediaType;
  ze::Le32 dmDitherType;
  // The two reserved members fill bytes 204 to 211. They have no offset check of their own, but
  // the one for dmPanningWidth at 212 fails if either is dropped.
  ze::Le32 dmReserved1;
  ze::Le32 dmReserved2;
  ze::Le32 dmPanningWidth;
  ze::Le32 dmPanningHeight;
};
typedef DEVMODEW* PDEVMODEW;
typedef DEVMODEW* LPDEVMODEW;
static_assert(sizeof(DEVMODEW) == 220);
// The device name is 32 characters of two bytes, so the first number lands at byte 64.
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64 && offsetof(DEVMODEW, dmDriverVersion) == 66);
static_assert(offsetof(DEVMODEW, dmSize) == 68 && offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72 && offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78 && offsetof(DEVMODEW, dmPaperLength) == 80);
static_assert(offsetof(DEVMODEW, dmPaperWidth) == 82 && offsetof(DEVMODEW, dmScale) == 84);
static_assert(offsetof(DEVMODEW, dmCopies) == 86 && offsetof(DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90 && offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94 && offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmTTOption) == 98 && offsetof(DEVMODEW, dmCollate) == 100);
// The form name runs from 102 to 166, and the two bytes of dmLogPixels then bring the 32-bit
// members to 168.
static_assert(offsetof(DEVMODEW, dmFormName) == 102 && offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168 && offsetof(DEVMODEW, dmPelsWidth) == 172);
static_assert(offsetof(DEVMODEW, dmPelsHeight) == 176 && offsetof(DEVMODEW, dmDisplayFlags) == 180);
static_assert(offsetof(DEVMODEW, dmDisplayFrequency) == 184 && offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmICMIntent) == 192 && offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200 && offsetof(DEVMODEW, dmPanningWidth) == 212);
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);

// The public sizes of the DEVMODE versions and their dmSpecVersion.
#define DM_SPECVERSION 0x0401
// Each size is the offset where that version's public part ends: 188 stops just before
// dmICMMethod, 212 just before dmPanningWidth, and 220 is the whole struct.
constexpr WORD kDevmodeSize320 = 188;  // spec version 0x320
constexpr WORD kDevmodeSize400 = 212;  // 0x400
constexpr WORD kDevmodeSize401 = 220;  // 0x401

// dmFields.
#define DM_ORIENTATION 0x00000001u
#define DM_PAPERSIZE 0x00000002u
#define DM_PAPERLENGTH 0x00000004u
#define DM_PAPERWIDTH 0x00000008u
#define DM_SCALE 0x00000010u
#define DM_POSITION 0x00000020u
#define DM_NUP 0x00000040u
#define DM_DISPLAYORIENTATION 0x00000080u
#define DM_COPIES 0x00000100u
#define DM_DEFAULTSOURCE 0x00000200u
#define DM_PRINTQUALITY 0x00000400u
#define DM_COLOR 0x00000800u
#define DM_DUPLEX 0x00001000u
#define DM_YRESOLUTION 0x00002000u
#define DM_TTOPTION 0x00004000u
#define DM_COLLATE 0x00008000u
#define DM_FORMNAME 0x00010000u
#define DM_LOGPIXELS 0x00020000u
#define DM_BITSPERPEL 0x00040000u
#define DM_PELSWIDTH 0x00080000u
#define DM_PELSHEIGHT 0x00100000u
#define DM_DISPLAYFLAGS 0x00200000u
#define DM_DISPLAYFREQUENCY 0x00400000u
#define DM_ICMMETHOD 0x00800000u
#define DM_ICMINTENT 0x01000000u
#define DM_MEDIATYPE 0x02000000u
#define DM_DITHERTYPE 0x04000000u
#define DM_PANNINGWIDTH 0x08000000u
#define DM_PANNINGHEIGHT 0x10000000u
#define DM_DISPLAYFIXEDOUTPUT 0x20000000u

// Field values.
#define DMORIENT_PORTRAIT 1
#define DMORIENT_LANDSCAPE 2
#define DMCOLOR_MONOCHROME 1
#define DMCOLOR_COLOR 2
#define DMDUP_SIMPLEX 1
#define DMDUP_VERTICAL 2
#define DMDUP_HORIZONTAL 3
#define DMTT_BITMAP 1
#define DMTT_DOWNLOAD 2
#define DMTT_SUBDEV 3
#define DMTT_DOWNLOAD_OUTLINE 4
#define DMCOLLATE_FALSE 0
#define DMCOLLATE_TRUE 1
#define DMRES_DRAFT (-1)
#define DMRES_LOW (-2)
#define DMRES_MEDIUM (-3)
#define DMRES_HIGH (-4)
#define DMPAPER_LETTER 1
#define DMPAPER_A4 9
#define DMPAPER_USER 256
#define DMBIN_MANUAL 4
#define DMBIN_USER 256
