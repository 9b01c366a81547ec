/*
 * Serves the Windows colour-management calls with Little CMS. An opened profile is a handle to a
 * copy of its ICC bytes; creating a transform copies those bytes again, so profiles may be closed
 * while the transform lives on. Translation looks up both pixel formats, builds the lcms transform
 * for that pair on first use, keeps it in the handle and runs the rows through it. Failures give
 * null or FALSE with the last error set. The system's RGB profiles are generated, so they need no
 * file on disk.
 */
#include "platform/icm/icm.h"

#include <lcms2.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/last_error.h"
#include "platform/files/paths.h"

namespace ze::icm {
namespace {

// PT_ANY turns off lcms's check of the buffer's colour space against the profile's, so these three
// channels may be Lab, XYZ or another space.
constexpr cmsUInt32Number kAny3 = COLORSPACE_SH(PT_ANY) | CHANNELS_SH(3) | BYTES_SH(1);

// Pairs a BMFORMAT with its bytes per pixel, from which rows and strides are computed, and its
// lcms layout. The lcms names follow memory order, so the 8-bit RGB and CMYK formats pair with
// names that read backwards. The fourth byte of the RGB quads is an extra channel that lcms skips.
const FormatEntry kFormats[] = {
    {BM_RGBTRIPLETS, 3, TYPE_BGR_8},
    {BM_BGRTRIPLETS, 3, TYPE_RGB_8},
    {BM_xRGBQUADS, 4, TYPE_BGRA_8},
    {BM_xBGRQUADS, 4, TYPE_RGBA_8},
    {BM_16b_RGB, 6, TYPE_RGB_16},
    {BM_CMYKQUADS, 4, TYPE_KYMC_8},
    {BM_KYMCQUADS, 4, TYPE_CMYK_8},
    {BM_G3CHTRIPLETS, 3, kAny3},
    {BM_xG3CHQUADS, 4, kAny3 | EXTRA_SH(1)},
    {BM_16b_G3CH, 6, COLORSPACE_SH(PT_ANY) | CHANNELS_SH(3) | BYTES_SH(2)},
    {BM_5CHANNEL, 5, COLORSPACE_SH(PT_ANY) | CHANNELS_SH(5) | BYTES_SH(1)},
    {BM_6CHANNEL, 6, COLORSPACE_SH(PT_ANY) | CHANNELS_SH(6) | BYTES_SH(1)},
    {BM_7CHANNEL, 7, COLORSPACE_SH(PT_ANY) | CHANNELS_SH(7) | BYTES_SH(1)},
    {BM_8CHANNEL, 8, COLORSPACE_SH(PT_ANY) | CHANNELS_SH(8) | BYTES_SH(1)},
    {BM_GRAY, 1, TYPE_GRAY_8},
    {BM_16b_GRAY, 2, TYPE_GRAY_16},
    {BM_32b_scRGB, 12, TYPE_RGB_FLT},
    {BM_32b_scARGB, 16, TYPE_ARGB_FLT},
};

// ICC data larger than this is refused rather than read.
constexpr size_t kMaxProfileBytes = size_t{64} << 20;
constexpr DWORD kSignatureWcs = 0x4D533030;  // 'MS00'
// The two values must differ, and magic must stay the first member of both structs: that is how a
// handle of one kind passed as the other is refused.
constexpr DWORD kProfileMagic = 0x49434D50;
constexpr DWORD kTransformMagic = 0x49434D54;

// What an HPROFILE points to. FromIcc is its one maker, so data has been opened by lcms once
// before a handle exists.
struct Profile {
  DWORD magic = kProfileMagic;
  std::vector<uint8_t> data;  // ICC bytes
  bool wcs = false;           // opened from an XML device model
};

// What an HTRANSFORM points to. The map is keyed by input and output lcms format, is filled on
// demand under the lock, and owns its transforms. A null entry is a pair that could not be built.
struct Transform {
  DWORD magic = kTransformMagic;
  std::vector<std::vector<uint8_t>> chain;
  cmsUInt32Number intent = 0;
  cmsUInt32Number flags = 0;
  std::mutex lock;
  std::map<std::pair<cmsUInt32Number, cmsUInt32Number>, cmsHTRANSFORM> made;
  ~Transform() {
    for (auto& m : made)
      if (m.second) cmsDeleteTransform(m.second);
  }
};

// Reads a big-endian ICC number: 00 00 02 0C gives 524. The casts come before the shifts because a
// byte would otherwise be promoted to a signed int, which a shift by 24 can overflow.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// Takes ownership of the profile and closes it whatever happens. The first save, without a buffer,
// only asks for the size. A null profile or a failed save gives an empty vector.
std::vector<uint8_t> Save(cmsHPROFILE p) {
  std::vector<uint8_t> out;
  cmsUInt32Number n = 0;
  if (p && cmsSaveProfileToMem(p, nullptr, &n) && n) {
    out.resize(n);
    if (!cmsSaveProfileToMem(p, out.data(), &n)) out.clear();
  }
  if (p) cmsCloseProfile(p);
  return out;
}

// Builds a profile with the sRGB primaries and a D65 white. All three channels share one curve,
// which is freed once here because the profile holds copies of its own.
cmsHPROFILE MakeRgb(double gamma_or_srgb) {
  cmsCIExyY white;
  cmsWhitePointFromTemp(&white, 6504);
  const cmsCIExyYTRIPLE primaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
  cmsToneCurve* curve;
  if (gamma_or_srgb > 0) {
    curve = cmsBuildGamma(nullptr, gamma_or_srgb);
  } else {
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    curve = cmsBuildParametricToneCurve(nullptr, 4, params);
  }
  cmsToneCurve* curves[3] = {curve, curve, curve};
  cmsHPROFILE p = cmsCreateRGBProfile(&white, &primaries, curves);
  cmsFreeToneCurve(curve);
  return p;
}

// The system's own profiles, by file name, for a colour folder without them.
std::vector<uint8_t> BuiltIn(const std::u16string& name) {
  // Compares without regard to case for ASCII letters only; other characters must match exactly.
  auto is = [&](const char* n) {
    if (name.size() != std::strlen(n)) return false;
    for (size_t i = 0; i < name.size(); ++i) {
      char16_t a = name[i], b = static_cast<unsigned char>(n[i]);
      if (a >= 'A' && a <= 'Z') a = static_cast<char16_t>(a + 32);
      if (b >= 'A' && b <= 'Z') b = static_cast<char16_t>(b + 32);
      if (a != b) return false;
    }
    return true;
  };
  if (is("sRGB Color Space Profile.icm") || is("wsRGB.cdmp")) return Save(cmsCreate_sRGBProfile());
  // A gamma of 1.0 makes this the linear-light counterpart of sRGB.
  if (is("wscRGB.cdmp")) return Save(MakeRgb(1.0));
  return {};
}

// BuiltIn must know each name accepted here, since WcsOpenColorProfileW passes its result on
// without looking whether it is empty.
bool IsSystemDeviceModel(const std::u16string& name) {
  std::u16string lower;
  for (char16_t c : name) lower += (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  return lower == u"wsrgb.cdmp" || lower == u"wscrgb.cdmp";
}


// Cuts after the last separator of either kind: C:\a/b.icm gives b.icm. A path without one comes
// back unchanged, which is how LoadDescriptor recognises a bare name.
std::u16string BaseName(const std::u16string& path) {
  const size_t cut = path.find_last_of(u"\\/");
  return cut == std::u16string::npos ? path : path.substr(cut + 1);
}

// On failure the buffer may hold part of the file, so the caller has to replace its contents, as
// LoadDescriptor does.
bool ReadNative(const std::string& native, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(native.c_str(), "rb");
  if (!f) return false;
  bool ok = std::fseek(f, 0, SEEK_END) == 0;
  const long size = ok ? std::ftell(f) : -1;
  // The size is checked before the buffer is allocated, so a huge file costs no memory.
  ok = ok && size >= 0 && static_cast<size_t>(size) <= kMaxProfileBytes && std::fseek(f, 0, SEEK_SET) == 0;
  if (ok) {
    out.resize(static_cast<size_t>(size));
    ok = std::fread(out.data(), 1, out.size(), f) == out.size();
  }
  std::fclose(f);
  return ok;
}

// An ICC profile opens with its own size in big-endian order. Up to the 64 MiB limit that first
// byte is at most 4, so it cannot be mistaken for '<', a space or a byte order mark.
bool LooksLikeXml(const std::vector<uint8_t>& d) {
  size_t i = 0;
  if (d.size() >= 3 && d[0] == 0xEF && d[1] == 0xBB && d[2] == 0xBF) i = 3;
  // A UTF-16 mark settles it at once, because the byte-wise scan below expects one byte per
  // character.
  if (d.size() >= 2 && ((d[0] == 0xFF && d[1] == 0xFE) || (d[0] == 0xFE && d[1] == 0xFF))) return true;
  while (i < d.size() && (d[i] == ' ' || d[i] == '\t' || d[i] == '\r' || d[i] == '\n')) ++i;
  return i < d.size() && d[i] == '<';
}

// The data a PROFILE describes, with the file's bare name (empty for memory).
bool LoadDescriptor(const PROFILE* p, std::vector<uint8_t>& data, std::u16string& name) {
  // The name is left untouched for a memory profile, so one never matches a system device model by
  // name.
  if (!p || !p->pProfileData) return false;
  if (p->dwType == PROFILE_MEMBUFFER) {
    if (p->cbDataSize == 0 || p->cbDataSize > kMaxProfileBytes) return false;
    const auto* b = static_cast<const uint8_t*>(p->pProfileData);
    data.assign(b, b + p->cbDataSize);
    return true;
  }
  if (p->dwType != PROFILE_FILENAME) return false;
  std::u16string path;
  for (const auto* c = static_cast<const char16_t*>(p->pProfileData); *c && path.size() < 32768; ++c) path += *c;
  if (path.empty()) return false;
  name = BaseName(path);
  // A bare name lives in the colour folder; a name from outside must not
  // climb out of it.
  if (name == path) {
    if (!ze::files::IsSafeFileName(name)) return false;
    path = ColourDirectory() + u"\\" + name;
  }
  std::string native;
  // A readable file wins over the generated profile of the same name. The fallback goes by the
  // bare name alone, whatever folder the path gave.
  if (ze::files::ToNativePath(path, native) && ReadNative(native, data)) return true;
  data = BuiltIn(name);
  return !data.empty();
}

// Turns a handle into its object, or null for a null handle or one with another magic; callers
// report the latter as ERROR_INVALID_HANDLE.
Profile* AsProfile(HPROFILE h) {
  auto* p = static_cast<Profile*>(h);
  return p && p->magic == kProfileMagic ? p : nullptr;
}

Transform* AsTransform(HTRANSFORM h) {
  auto* t = static_cast<Transform*>(h);
  return t && t->magic == kTransformMagic ? t : nullptr;
}

// Opens the bytes with lcms once, so that data which is not a profile fails when opened and not
// when a transform is made. It sets the last error itself; callers just return its result.
HPROFILE FromIcc(std::vector<uint8_t> data, bool wcs) {
  cmsHPROFILE check = cmsOpenProfileFromMem(data.data(), static_cast<cmsUInt32Number>(data.size()));
  if (!check) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  cmsCloseProfile(check);
  auto* p = new (std::nothrow) Profile;
  if (!p) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  p->data = std::move(data);
  p->wcs = wcs;
  return p;
}

// The quality mode sits in the low 16 bits; the other bits are dropped. Modes other than best and
// proof get lcms's default precision.
cmsUInt32Number LcmsFlags(DWORD flags) {
  switch (flags & 0xFFFF) {
    case BEST_MODE: return cmsFLAGS_HIGHRESPRECALC;
    case PROOF_MODE: return cmsFLAGS_LOWRESPRECALC;
    default: return 0;
  }
}

// Opens the whole chain, links it and closes the profiles again, since the finished transform does
// not need them. The caller owns the result.
cmsHTRANSFORM Make(const std::vector<std::vector<uint8_t>>& chain, cmsUInt32Number in, cmsUInt32Number out,
                   cmsUInt32Number intent, cmsUInt32Number flags) {
  std::vector<cmsHPROFILE> h;
  for (const auto& d : chain) {
    cmsHPROFILE p = cmsOpenProfileFromMem(d.data(), static_cast<cmsUInt32Number>(d.size()));
    if (!p) break;
    h.push_back(p);
  }
  cmsHTRANSFORM t = nullptr;
  // A profile that failed to open ended the loop early, so the counts differ and null is returned
  // instead of a transform with a link left out.
  if (h.size() == chain.size())
    t = cmsCreateMultiprofileTransform(h.data(), static_cast<cmsUInt32Number>(h.size()), in, out, intent,
                                       flags | cmsFLAGS_NOCACHE);
  for (cmsHPROFILE p : h) cmsCloseProfile(p);
  return t;
}

}  // namespace

const FormatEntry* FindFormat(INT format) {
  for (const FormatEntry& e : kFormats)
    if (e.format == format) return &e;
  return nullptr;
}

std::u16string ColourDirectory() { return u"C:\\Windows\\System32\\spool\\drivers\\color"; }

}  // namespace ze::icm

using namespace ze::icm;

// Only the local machine is served. Sizes are in bytes and include the terminator: 39 characters
// need 80. A null or short buffer stores that size and fails with ERROR_INSUFFICIENT_BUFFER, so a
// caller can ask first and allocate afterwards.
BOOL GetColorDirectoryW(LPCWSTR machine, LPWSTR buffer, PDWORD size) {
  if (machine && *machine) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::u16string dir = ColourDirectory();
  const DWORD need = static_cast<DWORD>((dir.size() + 1) * sizeof(WCHAR));
  if (!buffer || *size < need) {
    *size = need;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, dir.c_str(), need);
  *size = need;
  return TRUE;
}

// Profiles are opened for reading only and must already exist. A descriptor that yields no data
// reports ERROR_FILE_NOT_FOUND; data that lcms rejects reports ERROR_INVALID_DATA from FromIcc.
HPROFILE OpenColorProfileW(const PROFILE* profile, DWORD access, DWORD, DWORD creation) {
  if (!profile || access != PROFILE_READ || (creation != OPEN_EXISTING && creation != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<uint8_t> data;
  std::u16string name;
  if (!LoadDescriptor(profile, data, name)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return FromIcc(std::move(data), false);
}

HPROFILE WcsOpenColorProfileW(const PROFILE* deviceModel, const PROFILE*, const PROFILE*, DWORD access, DWORD share,
                              DWORD creation, DWORD) {
  // WCS_ICCONLY and the appearance model change nothing here: neither model
  // is interpreted beyond the device.
  if (!deviceModel || access != PROFILE_READ) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::vector<uint8_t> data;
  std::u16string name;
  if (!LoadDescriptor(deviceModel, data, name)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  // The one kind of XML device model served: the system's RGB devices.
  if (IsSystemDeviceModel(name)) return FromIcc(BuiltIn(name), true);
  // This test has to follow the one by name: a system device model found on disk may itself be XML
  // and would be refused here.
  if (LooksLikeXml(data)) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  // An ordinary ICC profile is loaded afresh by this call, which also checks the creation mode.
  return OpenColorProfileW(deviceModel, access, share, creation);
}

BOOL CloseColorProfile(HPROFILE profile) {
  Profile* p = AsProfile(profile);
  if (!p) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  p->magic = 0;
  delete p;
  return TRUE;
}

// Needs the full 128-byte ICC header. The loop relies on the fields before phReserved being 32-bit
// values in ICC order.
BOOL GetColorProfileHeader(HPROFILE profile, PPROFILEHEADER header) {
  Profile* p = AsProfile(profile);
  if (!p || !header || p->data.size() < 128) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const uint8_t* d = p->data.data();
  DWORD* w = reinterpret_cast<DWORD*>(header);
  std::memset(header, 0, sizeof(*header));
  // The file's numbers are big-endian, so each is converted to the host's order; the reserved
  // bytes are no numbers and are copied as they are.
  for (size_t i = 0; i < offsetof(PROFILEHEADER, phReserved) / 4; ++i) w[i] = Be32(d + 4 * i);
  std::memcpy(header->phReserved, d + offsetof(PROFILEHEADER, phReserved), sizeof(header->phReserved));
  return TRUE;
}

BOOL IsColorProfileTagPresent(HPROFILE profile, TAGTYPE tag, PBOOL present) {
  Profile* p = AsProfile(profile);
  if (!p || !present) {
    SetLastError(p ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    return FALSE;
  }
  *present = FALSE;
  // The generated data has no such tag; the wcs flag answers for it, so callers can tell a device
  // model from a plain ICC profile.
  if (tag == kSignatureWcs && p->wcs) {
    *present = TRUE;
    return TRUE;
  }
  const auto& d = p->data;
  // Too short to hold a tag count, so the call succeeds with the tag absent.
  if (d.size() < 132) return TRUE;
  const uint64_t count = Be32(d.data() + 128);
  // Entries are 12 bytes from offset 132. The size bounds the walk whatever count the file claims:
  // 156 bytes hold two entries, as 132 + 24 fits and 132 + 36 does not. The 64-bit arithmetic
  // keeps a large count from wrapping.
  for (uint64_t i = 0; i < count && 132 + 12 * (i + 1) <= d.size(); ++i)
    if (Be32(d.data() + 132 + 12 * i) == tag) *present = TRUE;
  return TRUE;
}

HTRANSFORM CreateMultiProfileTransform(PHPROFILE profiles, DWORD profileCount, PDWORD intents, DWORD intentCount,
                                       DWORD flags, DWORD) {
  if (!profiles || profileCount == 0 || !intents || intentCount == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto t = std::make_unique<Transform>();
  for (DWORD i = 0; i < profileCount; ++i) {
    Profile* p = AsProfile(profiles[i]);
    if (!p) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
    t->chain.push_back(p->data);
  }
  // One intent serves the whole chain: the first is used, the rest are ignored, and an unknown
  // value becomes perceptual.
  t->intent = intents[0] <= INTENT_ABSOLUTE_COLORIMETRIC ? intents[0] : INTENT_PERCEPTUAL;
  t->flags = LcmsFlags(flags);
  // Link the chain once at its natural 16-bit ends so that a chain that
  // cannot be linked fails here, not at the first translation. The link is
  // only a check, so it skips the precalculation (as long again as the real
  // transform's build) and is not kept: translations make their own.
  std::vector<cmsHPROFILE> ends;
  // A chain of one profile gives index 0 twice, so ends has two entries in any case.
  for (size_t i : {size_t{0}, t->chain.size() - 1}) {
    const auto& d = t->chain[i];
    ends.push_back(cmsOpenProfileFromMem(d.data(), static_cast<cmsUInt32Number>(d.size())));
  }
  const cmsUInt32Number in = ends[0] ? cmsFormatterForColorspaceOfProfile(ends[0], 2, FALSE) : 0;
  const cmsUInt32Number outDevice = ends[1] ? cmsFormatterForColorspaceOfProfile(ends[1], 2, FALSE) : 0;
  for (cmsHPROFILE e : ends)
    if (e) cmsCloseProfile(e);
  cmsHTRANSFORM probe = in && outDevice ? Make(t->chain, in, outDevice, t->intent, t->flags | cmsFLAGS_NOOPTIMIZE) : nullptr;
  if (!probe) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  cmsDeleteTransform(probe);
  // Ownership passes to the caller, who ends it with DeleteColorTransform; on the failing returns
  // above the unique_ptr frees the object.
  return t.release();
}

// Frees the cached lcms transforms as well. No translation may still be running on the handle,
// because TranslateBitmapBits uses its transform after letting go of the lock.
BOOL DeleteColorTransform(HTRANSFORM transform) {
  Transform* t = AsTransform(transform);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  t->magic = 0;
  delete t;
  return TRUE;
}

BOOL TranslateBitmapBits(HTRANSFORM transform, PVOID source, BMFORMAT sourceFormat, DWORD width, DWORD height,
                         DWORD sourceStride, PVOID destination, BMFORMAT destinationFormat, DWORD destinationStride,
                         PBMCALLBACKFN, ULONG_PTR) {
  Transform* t = AsTransform(transform);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const FormatEntry* in = FindFormat(sourceFormat);
  const FormatEntry* out = FindFormat(destinationFormat);
  if (!in || !out || !source || !destination) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // An empty bitmap succeeds, but only once the handle, formats and pointers have passed their
  // checks.
  if (width == 0 || height == 0) return TRUE;
  const uint64_t inRow = uint64_t{width} * in->bytesPerPixel, outRow = uint64_t{width} * out->bytesPerPixel;
  // A stride of 0 means rows padded to four bytes: five 3-byte pixels take 15 bytes and step by
  // 16. A given stride may be larger than the row but not smaller, or rows would overlap.
  const uint64_t inStride = sourceStride ? sourceStride : (inRow + 3) & ~uint64_t{3};
  const uint64_t outStride = destinationStride ? destinationStride : (outRow + 3) & ~uint64_t{3};
  if (inStride < inRow || outStride < outRow || inRow > 0xFFFFFFFFu || outRow > 0xFFFFFFFFu) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  cmsHTRANSFORM x;
  {
    std::lock_guard<std::mutex> hold(t->lock);
    // The lock is held during the build, so two threads wanting the same pair build it once. A
    // failed build leaves the slot null, and the next call tries again.
    auto& slot = t->made[{in->lcmsType, out->lcmsType}];
    if (!slot) slot = Make(t->chain, in->lcmsType, out->lcmsType, t->intent, t->flags);
    x = slot;
  }
  if (!x) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // A transform is used by one translation at a time only when it has a
  // cache; these are made without one, so rows may run in parallel.
  cmsDoTransformLineStride(x, source, destination, width, height, static_cast<cmsUInt32Number>(inStride),
                           static_cast<cmsUInt32Number>(outStride), 0, 0);
  return TRUE;
}
