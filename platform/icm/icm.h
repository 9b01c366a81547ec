#pragma once
// The system's colour management (ICM, and the colour system's profile
// opening), served by Little CMS 2.
//
// Profiles are ICC data from files, memory or the system's own colour
// directory. A handle keeps its own copy of the data, so a transform stays
// usable after the profiles it was made from are closed. A transform is
// made for any pair of bitmap formats on the first translation that asks
// for it. Bare file names are looked up in the colour directory; the
// system's standard profiles ("sRGB Color Space Profile.icm", the sRGB and
// scRGB device models) are built in when the folder lacks them. XML device
// models other than those two, and appearance and gamut-map models, are not
// interpreted: an appearance model is accepted and not used.

#include <cstddef>
#include <string>

#include "platform/base/types.h"

typedef void* HPROFILE;
typedef void* HTRANSFORM;
typedef HPROFILE* PHPROFILE;
typedef DWORD TAGTYPE;
typedef BOOL* PBOOL;

#ifndef FILE_SHARE_READ
#define FILE_SHARE_READ 0x00000001
#endif
#ifndef OPEN_EXISTING
#define OPEN_EXISTING 3
#endif

// PROFILE::dwType
#define PROFILE_FILENAME 1
#define PROFILE_MEMBUFFER 2
// Access
#define PROFILE_READ 1
#define PROFILE_READWRITE 2

// Rendering intents (the ICC numbers)
#define INTENT_PERCEPTUAL 0
#define INTENT_RELATIVE_COLORIMETRIC 1
#define INTENT_SATURATION 2
#define INTENT_ABSOLUTE_COLORIMETRIC 3

// Transform flags
#define PROOF_MODE 0x00000001
#define NORMAL_MODE 0x00000002
#define BEST_MODE 0x00000003
#define ENABLE_GAMUT_CHECKING 0x00010000
#define USE_RELATIVE_COLORIMETRIC 0x00020000
#define FAST_TRANSLATE 0x00040000

#define INDEX_DONT_CARE 0
#define CMM_FROM_PROFILE INDEX_DONT_CARE

// Colour-system profile flags
#define WCS_DEFAULT 0x00000000
#define WCS_ICCONLY 0x00010000

struct PROFILE {
  DWORD dwType;
  PVOID pProfileData;
  DWORD cbDataSize;  // bytes; for a file name, without the terminator
};
typedef PROFILE* PPROFILE;

typedef LONG FXPT2DOT30;
struct CIEXYZ {
  FXPT2DOT30 ciexyzX;
  FXPT2DOT30 ciexyzY;
  FXPT2DOT30 ciexyzZ;
};
static_assert(sizeof(CIEXYZ) == 12);

// The 128-byte ICC header in host byte order.
struct PROFILEHEADER {
  DWORD phSize;
  DWORD phCMMType;
  DWORD phVersion;
  DWORD phClass;
  DWORD phDataColorSpace;
  DWORD phConnectionSpace;
  DWORD phDateTime[3];
  DWORD phSignature;
  DWORD phPlatform;
  DWORD phProfileFlags;
  DWORD phManufacturer;
  DWORD phModel;
  DWORD phAttributes[2];
  DWORD phRenderingIntent;
  CIEXYZ phIlluminant;
  DWORD phCreator;
  BYTE phReserved[44];
};
typedef PROFILEHEADER* PPROFILEHEADER;
static_assert(sizeof(PROFILEHEADER) == 128);
static_assert(offsetof(PROFILEHEADER, phDataColorSpace) == 16);
static_assert(offsetof(PROFILEHEADER, phSignature) == 36);
static_assert(offsetof(PROFILEHEADER, phRenderingIntent) == 64);
static_assert(offsetof(PROFILEHEADER, phIlluminant) == 68);
static_assert(offsetof(PROFILEHEADER, phCreator) == 80);

// Bitmap formats. "Triplets" and "quads" are named as the colour word reads
// in a register: BM_RGBTRIPLETS has the bytes B, G, R in memory,
// BM_BGRTRIPLETS R, G, B; BM_xRGBQUADS B, G, R, x; BM_xBGRQUADS R, G, B, x;
// BM_CMYKQUADS K, Y, M, C; BM_KYMCQUADS C, M, Y, K. The n-channel formats
// are 8 bits per channel in the profile's channel order.
enum BMFORMAT : INT {
  BM_RGBTRIPLETS = 0x0002,
  BM_BGRTRIPLETS = 0x0004,
  BM_xRGBQUADS = 0x0008,
  BM_16b_RGB = 0x000A,
  BM_xBGRQUADS = 0x0010,
  BM_CMYKQUADS = 0x0020,
  BM_G3CHTRIPLETS = 0x0204,
  BM_5CHANNEL = 0x0205,
  BM_6CHANNEL = 0x0206,
  BM_7CHANNEL = 0x0207,
  BM_8CHANNEL = 0x0208,
  BM_GRAY = 0x0209,
  BM_xG3CHQUADS = 0x0304,
  BM_KYMCQUADS = 0x0305,
  BM_16b_G3CH = 0x0504,
  BM_16b_GRAY = 0x0505,
  BM_32b_scRGB = 0x0601,  // three floats R, G, B; 1.0 is full light
  BM_32b_scARGB = 0x0602, // four floats A, R, G, B (alpha not converted)
};

typedef BOOL (*PBMCALLBACKFN)(ULONG current, ULONG total, ULONG_PTR data);

// The colour directory ("...\spool\drivers\color") of the local machine.
// `size` is in bytes with the terminator; a null buffer or one too small
// gives FALSE with ERROR_INSUFFICIENT_BUFFER and the size needed.
BOOL GetColorDirectoryW(LPCWSTR machine, LPWSTR buffer, PDWORD size);

HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD access, DWORD share, DWORD creation);
BOOL CloseColorProfile(HPROFILE profile);
BOOL GetColorProfileHeader(HPROFILE profile, PPROFILEHEADER header);
BOOL IsColorProfileTagPresent(HPROFILE profile, TAGTYPE tag, PBOOL present);

// A device model (ICC data, or one of the system's RGB device models) with
// an appearance model and a gamut-map model (both may be null; neither is
// interpreted). Handles opened from an XML device model report the colour
// system's 'MS00' tag as present.
HPROFILE WcsOpenColorProfileW(const PROFILE* deviceModel, const PROFILE* appearanceModel, const PROFILE* gamutMapModel,
                              DWORD access, DWORD share, DWORD creation, DWORD flags);

// One intent for all profiles, or one per profile of which the first is
// used. Null when a profile is missing or the chain cannot be linked.
HTRANSFORM CreateMultiProfileTransform(PHPROFILE profiles, DWORD profileCount, PDWORD intents, DWORD intentCount,
                                       DWORD flags, DWORD preferredCmm);
BOOL DeleteColorTransform(HTRANSFORM transform);

// A stride of 0 means rows padded to a multiple of four bytes. FALSE with
// ERROR_INVALID_PARAMETER for a format without a table entry or one that
// does not fit the transform's ends; the callback is not called.
BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID source, BMFORMAT sourceFormat, DWORD width, DWORD height,
                         DWORD sourceStride, PVOID destination, BMFORMAT destinationFormat, DWORD destinationStride,
                         PBMCALLBACKFN callback, ULONG_PTR callbackData);

namespace ze::icm {

// One row of the format table: the format's pixel size and the Little CMS
// pixel type it maps to.
struct FormatEntry {
  BMFORMAT format;
  DWORD bytesPerPixel;
  unsigned lcmsType;
};
// Null for a format the table does not hold.
const FormatEntry* FindFormat(INT format);
// The colour directory as a Windows path.
std::u16string ColourDirectory();

}  // namespace ze::icm
