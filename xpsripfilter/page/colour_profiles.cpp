/*
 * Opens colour profiles from files, memory and page parts, and links pairs of them into transforms
 * that a keyed cache owns. A page part goes from its read stream through a whole copy in memory to
 * OpenProfileFromMemory, which splits data marked "MS10" into a device model and an appearance
 * model, deriving the latter from the white point when none is embedded. ProfileSet keeps the
 * handles until CloseAll, so callers only borrow them. CreateColorTransformAsync may leave the
 * work to a thread, which TransformCache joins before it reads, replaces or deletes an entry.
 * Profiles given to a job must stay open until then.
 */
#include "xpsripfilter/page/colour_profiles.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "xpsripfilter/page/xps_stream_adapter.h"

namespace wdkw {
namespace {

// A profile part larger than this is not read.
constexpr ULONGLONG kMaxProfilePart = ULONGLONG{64} << 20;
// Zero means no override; CreateColorTransformAsync then takes the machine's own count.
std::atomic<unsigned> g_processors{0};

// The descriptor points into `name` and copies nothing, so the string must outlive it. The size is
// in bytes without the terminator: a name of 5 characters gives 10.
PROFILE FileDescriptor(const std::u16string& name) {
  return PROFILE{PROFILE_FILENAME, const_cast<char16_t*>(name.c_str()), static_cast<DWORD>(name.size() * 2)};
}

// A null `b` opens `a` alone; with both, `a` is the device model and `b` the appearance model.
HPROFILE OpenDescriptorPair(const PROFILE* a, const PROFILE* b) {
  return WcsOpenColorProfileW(a, b, nullptr, PROFILE_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
}

// Widening before the shift keeps a first byte of 0x80 or more out of the sign bit of an int.
// Bytes 00 00 01 20 give 288.
uint32_t Be32(const BYTE* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

// An embedded part at [offset, offset + size) from `base`, copied with two
// terminating zero bytes; empty when absent or outside the data.
std::vector<BYTE> EmbeddedPart(const BYTE* data, size_t size, size_t base, uint32_t offset, uint32_t length) {
  // The sum is taken in 64 bits, so an offset and length near 4 GiB cannot wrap round and pass.
  // Offsets count from `base`, not from the start of the data.
  if (offset == 0 || length == 0 || base + uint64_t{offset} + length > size) return {};
  std::vector<BYTE> part(data + base + offset, data + base + offset + length);
  // Two zero bytes end UTF-16 text as well as UTF-8. They count in the vector's size, so a caller
  // that wants the bare part takes 2 off.
  part.push_back(0);
  part.push_back(0);
  return part;
}

size_t FindText(const std::vector<BYTE>& d, size_t from, const char* text) {
  const size_t n = std::strlen(text);
  for (size_t i = from; i + n <= d.size(); ++i)
    if (std::memcmp(d.data() + i, text, n) == 0) return i;
  return std::string::npos;
}

// The quoted number after `key` (from `from`), within [1, 10000].
bool ReadCoordinate(const std::vector<BYTE>& d, size_t from, const char* key, double* value) {
  size_t at = FindText(d, from, key);
  if (at == std::string::npos) return false;
  at += std::strlen(key);
  while (at < d.size() && d[at] != '"' && d[at] != '\'') ++at;
  // Steps past the opening quote. If there was none, `at` now lies beyond the end and the check
  // below refuses the value.
  const size_t start = ++at;
  while (at < d.size() && d[at] != '"' && d[at] != '\'') ++at;
  if (at >= d.size() || at - start > 40) return false;
  const std::string text(d.begin() + static_cast<long>(start), d.begin() + static_cast<long>(at));
  char* end = nullptr;
  *value = std::strtod(text.c_str(), &end);
  // An empty value parses as 0, which the range refuses, and NaN fails the comparisons. Text left
  // after the number, as in "95.0x", is refused too.
  return end && *end == 0 && *value >= 1.0 && *value <= 10000.0;
}

// Leaves the ColorAppearanceModel and ViewingConditions elements open. A white point and a
// background go in next, and kModelTail closes both.
const char kModelHead[] =
    "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    "<cam:ColorAppearanceModel ID=\"Tmp.camp\" xmlns:cam=\"urn:colour-appearance-model\""
    " xmlns:wcs=\"urn:colour-common-profile-types\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<cam:ProfileName><wcs:Text xml:lang=\"en-US\">TmpProfile</wcs:Text></cam:ProfileName>"
    "<cam:Description><wcs:Text xml:lang=\"en-US\">forDriver</wcs:Text></cam:Description>"
    "<cam:Author><wcs:Text xml:lang=\"en-US\">DriverProgram</wcs:Text></cam:Author>"
    "<cam:ViewingConditions>";
const char kModelTail[] =
    "<cam:Surround>Average</cam:Surround><cam:LuminanceOfAdaptingField>16</cam:LuminanceOfAdaptingField>"
    "<cam:DegreeOfAdaptation>1</cam:DegreeOfAdaptation></cam:ViewingConditions></cam:ColorAppearanceModel>";

// UTF-16 text (with a byte-order mark or "<?" in either order) as UTF-8.
std::vector<BYTE> AsUtf8(const BYTE* data, size_t size) {
  std::vector<BYTE> d(data, data + size);
  if (size < 2) return d;
  bool big = data[0] == 0xFE && data[1] == 0xFF, little = data[0] == 0xFF && data[1] == 0xFE;
  if (!big && !little && size >= 4) {
    // Without a byte-order mark the opening "<?" tells the order: 00 3C 00 3F is big-endian, 3C 00
    // 3F 00 little-endian.
    big = data[0] == 0 && data[1] == '<' && data[2] == 0 && data[3] == '?';
    little = data[0] == '<' && data[1] == 0 && data[2] == '?' && data[3] == 0;
  }
  if (!big && !little) return d;
  std::vector<BYTE> out;
  // An odd last byte has no partner and is dropped.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const unsigned c = big ? (unsigned{data[i]} << 8 | data[i + 1]) : (unsigned{data[i + 1]} << 8 | data[i]);
    if (c == 0xFEFF) continue;
    // Markup is ASCII; anything else only has to stay out of the way.
    out.push_back(c < 0x80 ? static_cast<BYTE>(c) : '?');
  }
  // Cuts whatever follows the last '>', terminators included; text without one is kept whole.
  const size_t last = std::string(out.begin(), out.end()).find_last_of('>');
  if (last != std::string::npos) out.resize(last + 1);
  return out;
}


}  // namespace

// On success the caller owns the reference GetStream gave; the part and its base interface are
// released here. A part or interface that comes back null despite a success code is turned into a
// failure.
HRESULT OpenPartReadStream(const std::u16string& uri, IFixedPage* page, IPrintReadStream** stream) {
  if (!page || !stream) return E_POINTER;
  *stream = nullptr;
  IUnknown* part = nullptr;
  HRESULT hr = page->GetPagePart(uri.c_str(), &part);
  if (FAILED(hr) || !part) return FAILED(hr) ? hr : E_FAIL;
  IPartBase* base = nullptr;
  hr = part->QueryInterface(__uuidof(IPartBase), reinterpret_cast<void**>(&base));
  part->Release();
  if (FAILED(hr) || !base) return FAILED(hr) ? hr : E_NOINTERFACE;
  hr = base->GetStream(stream);
  base->Release();
  return hr;
}

// Takes the first usable white point in the text, named or given in coordinates. `model` is
// written only for kModel. Text without one is S_OK with kNone, while coordinates that are missing
// or out of range give kWhitePointOutOfRange.
HRESULT AppearanceModelFromDeviceModel(const BYTE* data, size_t size, WhitePoint* kind, std::string* model) {
  *kind = WhitePoint::kNone;
  std::vector<BYTE> d = AsUtf8(data, size);
  // Unconverted text keeps its size, so this refuses just UTF-16 input that shrank to under 4
  // bytes. Short plain data goes on and ends as kNone.
  if (d.size() < 4 && d.size() != size) return E_INVALIDARG;
  size_t at = 0;
  while (at < d.size()) {
    const size_t named = FindText(d, at, "<cdm:WhitePointName>");
    const size_t given = FindText(d, at, "<cdm:WhitePoint ");
    if (named == std::string::npos && given == std::string::npos) return S_OK;
    // npos is the largest value, so a form that is missing never comes before the one that was
    // found.
    if (named < given) {
      size_t p = named + std::strlen("<cdm:WhitePointName>");
      // Comments may stand between the tag and the name; one that is not closed ends the search
      // with kNone.
      while (p + 4 <= d.size() && std::memcmp(d.data() + p, "<!--", 4) == 0) {
        const size_t close = FindText(d, p + 4, "-->");
        if (close == std::string::npos) return S_OK;
        p = close + 3;
      }
      auto starts = [&](const char* n) { return p + std::strlen(n) <= d.size() && !std::memcmp(d.data() + p, n, std::strlen(n)); };
      if (starts("D65")) {
        *kind = WhitePoint::kD65;
        return S_OK;
      }
      if (starts("D50")) {
        *kind = WhitePoint::kD50;
        return S_OK;
      }
      const char* fixed = nullptr;
      if (starts("A"))
        fixed = "<cam:WhitePointName>A</cam:WhitePointName><cam:Background X=\"21.9708\" Y=\"20.0\" Z=\"7.116\" />";
      else if (starts("F2"))
        fixed = "<cam:WhitePointName>F2</cam:WhitePointName><cam:Background X=\"19.8374\" Y=\"20.0\" Z=\"13.4782\" />";
      if (fixed) {
        *model = std::string(kModelHead) + fixed + kModelTail;
        *kind = WhitePoint::kModel;
        return S_OK;
      }
      // An unlisted name is passed over. `p` lies beyond the tag just found, so the search moves
      // forward and the loop ends.
      at = p;
      continue;
    }
    double x, y, z;
    const size_t from = given + std::strlen("<cdm:WhitePoint ");
    if (!ReadCoordinate(d, from, "X=", &x) || !ReadCoordinate(d, from, "Y=", &y) || !ReadCoordinate(d, from, "Z=", &z))
      return kWhitePointOutOfRange;
    // At the upper limit of 10000 each coordinate takes 12 characters and the point element 69 in
    // all, so it fits.
    char point[80], background[80];
    std::snprintf(point, sizeof point, "<cam:WhitePoint X=\"%.6f\" Y=\"%.6f\" Z=\"%.6f\" />", x, y, z);
    // The background is a fifth of the white point: a Y of 100 gives 20, the Y of the fixed models
    // above.
    std::snprintf(background, sizeof background, "<cam:Background X=\"%.6f\" Y=\"%.6f\" Z=\"%.6f\" />", x / 5, y / 5,
                  z / 5);
    *model = std::string(kModelHead) + point + background + kModelTail;
    *kind = WhitePoint::kModel;
    return S_OK;
  }
  return S_OK;
}

// Opens the data whole whenever it cannot be split: null paths, no marker, a header cut short, no
// device model or no white point to go by.
HPROFILE OpenProfileFromMemory(const BYTE* data, DWORD size, const std::u16string* d50, const std::u16string* d65) {
  if (!data || size == 0) return nullptr;
  PROFILE whole{PROFILE_MEMBUFFER, const_cast<BYTE*>(data), size};
  if (!d50 || !d65) return OpenDescriptorPair(&whole, nullptr);
  size_t p = 0;
  while (p + 4 <= size && std::memcmp(data + p, "MS10", 4) != 0) ++p;
  // Four big-endian words from p + 8 to p + 24 give offset and length of the device model, then of
  // the appearance model. A marker that was not found leaves p within 3 bytes of the end, so this
  // check covers that case too.
  if (p + 24 > size) return OpenDescriptorPair(&whole, nullptr);
  std::vector<BYTE> model = EmbeddedPart(data, size, p, Be32(data + p + 8), Be32(data + p + 12));
  std::vector<BYTE> appearance = EmbeddedPart(data, size, p, Be32(data + p + 16), Be32(data + p + 20));
  if (model.empty()) return OpenDescriptorPair(&whole, nullptr);
  PROFILE dm{PROFILE_MEMBUFFER, model.data(), static_cast<DWORD>(model.size())};
  if (!appearance.empty()) {
    PROFILE cam{PROFILE_MEMBUFFER, appearance.data(), static_cast<DWORD>(appearance.size())};
    return OpenDescriptorPair(&dm, &cam);
  }
  WhitePoint kind = WhitePoint::kNone;
  std::string made;
  // The length leaves out the two zero bytes EmbeddedPart added.
  if (FAILED(AppearanceModelFromDeviceModel(model.data(), model.size() - 2, &kind, &made)) || kind == WhitePoint::kNone)
    return OpenDescriptorPair(&whole, nullptr);
  if (kind == WhitePoint::kModel) {
    PROFILE cam{PROFILE_MEMBUFFER, made.data(), static_cast<DWORD>(made.size())};
    return OpenDescriptorPair(&dm, &cam);
  }
  PROFILE file = FileDescriptor(kind == WhitePoint::kD65 ? *d65 : *d50);
  return OpenDescriptorPair(&dm, &file);
}

HPROFILE OpenProfileFromStream(IStream* stream, const std::u16string* d50, const std::u16string* d65) {
  if (!stream) return nullptr;
  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  if (FAILED(stream->Seek(zero, STREAM_SEEK_END, &end)) || end.QuadPart == 0 || end.QuadPart > kMaxProfilePart)
    return nullptr;
  if (FAILED(stream->Seek(zero, STREAM_SEEK_SET, nullptr))) return nullptr;
  // The limit of 64 MiB lies far below what ULONG and DWORD hold, so the casts below lose nothing.
  std::vector<BYTE> copy(static_cast<size_t>(end.QuadPart));
  ULONG read = 0;
  const HRESULT hr = stream->Read(copy.data(), static_cast<ULONG>(copy.size()), &read);
  // Rewinds before the result is looked at, so that a failed read does not leave the stream
  // midway.
  stream->Seek(zero, STREAM_SEEK_SET, nullptr);
  // A short read counts as a failure: a profile is opened from complete data or not at all.
  if (FAILED(hr) || read != copy.size()) return nullptr;
  return OpenProfileFromMemory(copy.data(), static_cast<DWORD>(copy.size()), d50, d65);
}

HRESULT OpenProfilePart(IFixedPage* page, const std::u16string& uri, const std::u16string* d50,
                        const std::u16string* d65, HPROFILE* profile) {
  *profile = nullptr;
  IPrintReadStream* read = nullptr;
  HRESULT hr = OpenPartReadStream(uri, page, &read);
  if (FAILED(hr)) return hr;
  CXpsStreamToIStream* stream = CXpsStreamToIStream::Create(read);
  // This reference goes on both outcomes of Create, before the null test, so the early return has
  // nothing left to release.
  read->Release();
  if (!stream) return E_OUTOFMEMORY;
  *profile = OpenProfileFromStream(stream, d50, d65);
  stream->Release();
  return *profile ? S_OK : E_FAIL;
}

HPROFILE OpenWcsProfilePair(const std::u16string& deviceModel, const std::u16string& appearanceModel) {
  PROFILE a = FileDescriptor(deviceModel), b = FileDescriptor(appearanceModel);
  return OpenDescriptorPair(&a, &b);
}

HPROFILE OpenIccProfileFile(const std::u16string& file) {
  PROFILE a = FileDescriptor(file);
  return OpenDescriptorPair(&a, nullptr);
}

bool IsWcsProfile(HPROFILE profile) {
  BOOL present = FALSE;
  if (!IsColorProfileTagPresent(profile, 0x4D533030 /* 'MS00' */, &present)) return true;
  return present != FALSE;
}

// `paths` must hold kDefaultProfileCount strings in the order of DefaultProfile. Handles already
// open stay as they are, so new paths reach just the slots still empty; call CloseAll first to
// make them all count.
HRESULT ProfileSet::SetPaths(const std::u16string* paths, bool srgbDestination) {
  if (!paths) return E_POINTER;
  for (int i = 0; i < kDefaultProfileCount; ++i) paths_[i] = paths[i];
  srgbDestination_ = srgbDestination;
  return S_OK;
}

// Nulling the slots lets the set open profiles again and makes a second call, as from the
// destructor, harmless. Jobs still building transforms from these handles must be waited for
// first.
void ProfileSet::CloseAll() {
  for (HPROFILE* h : {&srgb_, &fourChannel_, &scRgb_, &imageIcc_, &imageWcs_, &colorIcc_, &colorWcs_}) {
    if (*h) CloseColorProfile(*h);
    *h = nullptr;
  }
  for (auto& part : parts_)
    if (part.second) CloseColorProfile(part.second);
  parts_.clear();
}

// A failed open leaves the slot null, so the next request tries again; `opened` counts successes
// alone.
HPROFILE ProfileSet::Pair(HPROFILE& slot, int model, int appearance) {
  if (!slot) {
    slot = OpenWcsProfilePair(paths_[model], paths_[appearance]);
    if (slot) ++opened;
  }
  return slot;
}

HPROFILE ProfileSet::File(HPROFILE& slot, int path) {
  if (!slot) {
    slot = OpenIccProfileFile(paths_[path]);
    if (slot) ++opened;
  }
  return slot;
}

HPROFILE ProfileSet::GetSrgbSource() { return Pair(srgb_, kPathSrgb, kPathD65); }
HPROFILE ProfileSet::GetScRgbSource() { return Pair(scRgb_, kPathScRgb, kPathD65); }
HPROFILE ProfileSet::GetFourChannelSource() { return Pair(fourChannel_, kPathFourChannelSource, kPathD50); }
// With an sRGB destination the four device getters return the handle held in srgb_ and leave their
// own slots empty, so CloseAll closes it once.
HPROFILE ProfileSet::GetImageDeviceIcc() { return srgbDestination_ ? GetSrgbSource() : File(imageIcc_, kPathImageIcc); }
HPROFILE ProfileSet::GetImageDeviceWcs() {
  return srgbDestination_ ? GetSrgbSource() : Pair(imageWcs_, kPathImageWcs, kPathD50);
}
HPROFILE ProfileSet::GetColorDeviceIcc() { return srgbDestination_ ? GetSrgbSource() : File(colorIcc_, kPathColorIcc); }
HPROFILE ProfileSet::GetColorDeviceWcs() {
  return srgbDestination_ ? GetSrgbSource() : Pair(colorWcs_, kPathColorWcs, kPathD50);
}

// The set owns the handle and files it under the URI exactly as given. Without a page source the
// open fails and the result is null.
HPROFILE ProfileSet::OpenByUri(const std::u16string& uri) {
  auto found = parts_.find(uri);
  if (found != parts_.end()) return found->second;
  HPROFILE h = nullptr;
  if (FAILED(OpenProfilePart(page_, uri, &paths_[kPathD50], &paths_[kPathD65], &h)) || !h) return nullptr;
  ++opened;
  parts_[uri] = h;
  return h;
}

HRESULT CreateProfilePairTransform(HPROFILE source, HPROFILE destination, DWORD intent, DWORD flags,
                                   HTRANSFORM* transform) {
  *transform = nullptr;
  if (!source || !destination) return E_HANDLE;
  HPROFILE pair[2] = {source, destination};
  *transform = CreateMultiProfileTransform(pair, 2, &intent, 1, flags, INDEX_DONT_CARE);
  return S_OK;
}

void SetTransformProcessorCount(unsigned count) { g_processors = count; }

// A worker writes job->transform, so read it only after job->Wait(); the job and both profiles
// must live until then. The job must be a fresh one, since assigning over a joinable thread ends
// the program. The worker's result code is dropped: on that path a null transform is the sign of
// failure.
HRESULT CreateColorTransformAsync(TransformJob* job, HPROFILE source, HPROFILE destination, DWORD intent,
                                  DWORD flags) {
  // hardware_concurrency may return 0 when the count is unknown; the work is then done inline, as
  // on one processor.
  const unsigned processors = g_processors ? g_processors.load() : std::thread::hardware_concurrency();
  if (processors < 2) return CreateProfilePairTransform(source, destination, intent, flags, &job->transform);
  try {
    job->thread = std::thread([job, source, destination, intent, flags] {
      CreateProfilePairTransform(source, destination, intent, flags, &job->transform);
    });
  } catch (...) {
    // std::thread throws when no thread can be started.
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

// Blocks until the worker is done. The handle is copied out before the job is deleted, and the
// entry owns it from then on, as the job's destructor frees no transform.
void TransformCache::Settle(Entry& e) {
  if (!e.job) return;
  e.job->Wait();
  e.transform = e.job->transform;
  TransformJob::Release(e.job);
  e.job = nullptr;
}

bool TransformCache::Find(const std::u16string& key, HTRANSFORM* transform) {
  bool wcs;
  return FindWithFlag(key, transform, &wcs);
}

// May wait for a pending transform. True with a null transform means that the key is cached but
// has no transform to offer. The cache still owns the handle, and a later eviction or replacement
// deletes it.
bool TransformCache::FindWithFlag(const std::u16string& key, HTRANSFORM* transform, bool* wcs) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return false;
  Settle(found->second);
  *transform = found->second.transform;
  *wcs = found->second.wcs;
  return true;
}

void TransformCache::Insert(const std::u16string& key, HTRANSFORM transform, bool wcs) {
  // Eviction goes before the lookup, because erasing afterwards could leave `e` referring to a
  // removed entry. With 100 entries the first 30 go, and a new key then makes 71.
  if (entries_.size() >= kLimit) EvictSome();
  Entry& e = entries_[key];
  Settle(e);
  // Storing the handle that is already there must not delete it.
  if (e.transform && e.transform != transform) DeleteColorTransform(e.transform);
  e.transform = transform;
  e.wcs = wcs;
}

void TransformCache::InsertPending(const std::u16string& key, TransformJob* job, bool wcs) {
  Entry& e = entries_[key];
  // Joins an earlier job under this key first; overwriting the entry straight away would lose that
  // job and its transform.
  Settle(e);
  if (e.transform) DeleteColorTransform(e.transform);
  e = Entry{nullptr, wcs, job};
}

// Drops the first keys in map order, not the oldest entries. It can block, since a pending job
// must finish before its transform can be deleted.
void TransformCache::EvictSome() {
  for (size_t n = 0; n < kEvict && !entries_.empty(); ++n) {
    auto first = entries_.begin();
    Settle(first->second);
    if (first->second.transform) DeleteColorTransform(first->second.transform);
    entries_.erase(first);
  }
}

// 100 entries take four rounds: 30, 30, 30 and 10.
void TransformCache::DeleteAll() {
  while (!entries_.empty()) EvictSome();
}

}  // namespace wdkw
