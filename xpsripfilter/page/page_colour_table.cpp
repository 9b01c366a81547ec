/*
 * Collects the colours of a page under integer indexes and turns them into device, sRGB or
 * linear-light words in one batch. Adding a colour files it in a group of equal kind and mode, or
 * of equal profile and mode, and records the group's result slot and the colour's position there.
 * The batch first starts the colour transforms that its groups will need, then converts each group
 * in place into its slot, and a lookup afterwards reads slot and position. The channel arithmetic
 * near the top serves these conversions and the plain inks used when a device conversion fails.
 */
#include "xpsripfilter/page/page_colour_table.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/trace/trace.h"
#include "xpsripfilter/image/image_decode_driver.h"

namespace wdkw {
namespace {

// Process-wide counts that only number the trace lines. They are atomic because they are shared by
// the tables of the whole process.
std::atomic<int> g_convertCount{0};
std::atomic<int> g_destroyCount{0};

// Preparation and conversion must look up the same key. With differing keys the transform started
// ahead would not be found, and a second one would be made inline.
const std::u16string kKeySrgb = u":GsRGB";

// The table's diagnostic lines go to the trace sink: a host may write the
// job to standard output.
void Diagnostic(const char* format, int count) {
  // The format must take exactly one int. A line longer than the buffer is cut by snprintf.
  char line[80];
  std::snprintf(line, sizeof line, format, count);
  ze::trace::Line(line);
}
const std::u16string kKeyScRgb = u":GscRGB";

// The kind here is the input's form, not a group's kind: 0 for sRGB bytes, 1 for scRGB, 2 for
// profile colours. Three channels under a WCS profile, other than sRGB, are floats, so one colour
// takes 3 * 4 = 12 bytes; the other formats take one byte a channel. A channel count outside 3 to
// 8 gives 0, which callers treat as an invalid argument.
int InputFormat(int channels, int kind, bool wcs, DWORD* bytesPerChannel) {
  *bytesPerChannel = 1;
  switch (channels) {
    case 3:
      if (kind != 0 && wcs) {
        *bytesPerChannel = 4;
        return BM_32b_scRGB;
      }
      return kind == 2 ? BM_G3CHTRIPLETS : BM_BGRTRIPLETS;
    case 4: return BM_KYMCQUADS;
    case 5: return BM_5CHANNEL;
    case 6: return BM_6CHANNEL;
    case 7: return BM_7CHANNEL;
    case 8: return BM_8CHANNEL;
    default: return 0;
  }
}

// Creates the conversion on first use and keeps it in the page's context, so later groups reuse
// it. A null result makes ConvertToDevice fail, and colour groups then fall back to plain inks.
ImageMakerConversion* Maker(const ColourBatchPage& page) {
  ImageConversionContext* x = page.maker;
  if (!x) return nullptr;
  if (!x->conversion && x->create) x->conversion = x->create(x->factoryData);
  return x->conversion;
}

// Ink for colours whose conversion failed: the complement of the sRGB
// value, so that a failed batch prints the page's colours as plain inks
// rather than its sRGB words read as ink amounts.
uint32_t FallbackInk(uint32_t word, bool grey) {
  // Grey ink goes into all four bytes, as DeviceWords does for a monochrome page. In colour, cyan
  // is the low byte and black stays 0: sRGB red 0x0000FFFF gives 0x00FFFF00, full magenta and
  // yellow. The clamp matters because the luma weights add up to slightly more than 1.
  if (grey) return static_cast<uint32_t>(std::clamp(ColorToGray(word), 0, 255)) * 0x01010101u;
  const uint32_t r = (word >> 8) & 0xFF, g = (word >> 16) & 0xFF, b = word >> 24;
  return (255 - r) | (255 - g) << 8 | (255 - b) << 16;
}

}  // namespace

// Takes a signed 16-bit fixed-point value in which 8192 is 1.0; values outside 0 to 1 are clamped.
// The result is truncated, not rounded: 2048 is 0.25, which encodes to 136.96 and returns 136.
int ScRgbToSrgbChannel(int v) {
  const double x = static_cast<int16_t>(v) / 8192.0;
  if (x < 0) return 0;
  if (x < 0.00304) return static_cast<int>(x * 12.92 * 255);
  if (x < 1.0) return static_cast<int>((1.055 * std::pow(x, 1 / 2.4) - 0.055) * 255);
  return 255;
}

uint32_t ScRgbToSrgbColor(uint32_t word) {
  uint32_t out = 0xFF;
  for (int shift : {24, 16, 8}) {
    // Scales a byte to the fixed-point range of ScRgbToSrgbChannel: 255 becomes 8192 and 128
    // becomes 4112. The low byte of the input is dropped and the result always carries 0xFF there.
    const int v = static_cast<int>(((word >> shift) & 0xFF) * 8192 / 255);
    out |= static_cast<uint32_t>(ScRgbToSrgbChannel(v) & 0xFF) << shift;
  }
  return out;
}

// Takes a word laid out as DeviceWords writes it, with black in the top byte, to a packed colour.
// Each channel comes out as (1 - black) * (1 - ink), so 0 gives 0xFFFFFFFF, white, and 0xFF000000
// gives 0x000000FF, black. Ink bytes move up by 8 bits to make room for the 0xFF low byte.
uint32_t BlendTowardWhiteComplement(uint32_t word) {
  const double t = (word >> 24) / 255.0;
  uint32_t out = 0xFF;
  for (int shift : {16, 8, 0}) {
    const double x = (1 - t) * ((word >> shift) & 0xFF) / 255.0 + t;
    // Rounding can push x just past 1, and converting a negative double to an unsigned type is
    // undefined, hence the test.
    const uint32_t c = static_cast<uint32_t>((x > 1 ? 0 : 1 - x) * 255);
    out |= (c & 0xFF) << (shift + 8);
  }
  return out;
}

// Returns an ink amount, not a brightness: white gives 0 and black 255.
int ColorToGray(uint32_t word) {
  const double r = (word >> 8) & 0xFF, g = (word >> 16) & 0xFF, b = word >> 24;
  return static_cast<int>(255.0 - (0.298912 * r + 0.586611 * g + 0.114478 * b));
}

float SrgbByteToLinear(uint8_t b) {
  const float c = b / 255.0f;
  if (c < 0) return 0;
  if (c <= 0.04045f) return c / 12.92f;
  if (c < 1) return std::pow((c + 0.055f) / 1.055f, 2.4f);
  return 1.0f;
}

// Rounds to nearest, while LinearizePixelBytes truncates. An sRGB byte of 128 becomes linear 55
// there, and 55 / 255 comes back here as 128.
uint8_t LinearToSrgbByte(float x) {
  if (x < 0) return 0;
  if (x <= 0.0031308f) return static_cast<uint8_t>(x * 12.92f * 255 + 0.5f);
  if (x < 1) return static_cast<uint8_t>((1.055f * std::pow(x, 1 / 2.4f) - 0.055f) * 255 + 0.5f);
  return 255;
}

// The low byte passes through unchanged, since it is not a colour channel.
uint32_t LinearizePixelBytes(uint32_t pixel) {
  uint32_t out = pixel & 0xFF;
  for (int shift : {8, 16, 24})
    out |= (static_cast<uint32_t>(SrgbByteToLinear((pixel >> shift) & 0xFF) * 255) & 0xFF) << shift;
  return out;
}

std::vector<BYTE> FloatsToBytes(const float* values, size_t n) {
  // The extra byte keeps data() non-null even for n = 0, but it also makes size() one larger than
  // the number of values, so callers must count by n. Values are truncated: 0.5 becomes 127.
  std::vector<BYTE> out(n + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    const float x = values[i];
    out[i] = x < 0 ? 0 : x > 1 ? 255 : static_cast<BYTE>(x * 255);
  }
  return out;
}

// Converts n colours, laid out as one row of pixels, to four bytes each in colour or one byte each
// in grey; output must have that room. Depending on the destination, the colours reach the maker
// as RGB triples or as quads and triples made by the transform. An sRGB destination with kind 0
// input needs no transform; every other route returns E_HANDLE without one.
HRESULT ConvertToDevice(const ColourBatchPage& page, const zepxps::PageColorParams& params, HTRANSFORM transform,
                        bool wcs, int channels, int kind, const BYTE* input, int n, BYTE* output) {
  if (!input || !output) return E_POINTER;
  if (n <= 0) return S_OK;
  DWORD bytesPerChannel;
  const int format = InputFormat(channels, kind, wcs, &bytesPerChannel);
  if (!format) return E_INVALIDARG;
  ImageMakerConversion* maker = Maker(page);
  if (!maker) return E_FAIL;
  const DWORD stride = static_cast<DWORD>(n) * channels * bytesPerChannel;
  try {
    std::vector<BYTE> triples;
    auto translate = [&](int outFormat, BYTE* out) -> HRESULT {
      if (!transform) return E_HANDLE;
      return TranslateBitmapBits(transform, const_cast<BYTE*>(input), static_cast<BMFORMAT>(format),
                                 static_cast<DWORD>(n), 1, stride, out, static_cast<BMFORMAT>(outFormat), 0, nullptr, 0)
                 ? S_OK
                 : E_FAIL;
    };
    // R, G, B triples: the input itself for sRGB colours, else translated.
    auto rgb = [&]() -> HRESULT {
      if (kind == 0) {
        triples.assign(input, input + 3 * static_cast<size_t>(n));
        return S_OK;
      }
      triples.resize(3 * static_cast<size_t>(n));
      return translate(BM_BGRTRIPLETS, triples.data());
    };
    HRESULT hr;
    if (params.color) {
      if (page.srgbDestination) {
        if (FAILED(hr = rgb())) return hr;
        return maker->TransformFloatColors(1, triples.data(), n, 1, 3 * static_cast<DWORD>(n), output) ? S_OK : E_FAIL;
      }
      std::vector<BYTE> tags;
      // One tag byte per colour is computed from the untranslated input, so this has to use input
      // rather than quads. Without tags ConvertImage is passed null.
      if (wcs && params.black_finish_a && (channels == 3 || channels == 4)) {
        tags.resize(static_cast<size_t>(n));
        if (!maker->ConvertColors(input, n, 1, channels, tags.data())) return E_FAIL;
      }
      std::vector<BYTE> quads(4 * static_cast<size_t>(n));
      if (FAILED(hr = translate(BM_xBGRQUADS, quads.data()))) return hr;
      // ConvertImage works on the quads in place, so output is written only after it has
      // succeeded.
      if (!maker->ConvertImage(quads.data(), n, 1, tags.empty() ? nullptr : tags.data())) return E_FAIL;
      std::memcpy(output, quads.data(), quads.size());
      return S_OK;
    }
    if (page.srgbDestination) {
      if (FAILED(hr = rgb())) return hr;
      return maker->TransformColors(1, triples.data(), n, 1, 3 * static_cast<DWORD>(n), output) ? S_OK : E_FAIL;
    }
    triples.resize(3 * static_cast<size_t>(n));
    if (FAILED(hr = translate(BM_BGRTRIPLETS, triples.data()))) return hr;
    // The grey conversion reads B, G, R.
    for (size_t i = 0; i < triples.size(); i += 3) std::swap(triples[i], triples[i + 2]);
    return maker->ConvertImageToGray(triples.data(), n, 1, 3 * static_cast<DWORD>(n), output) ? S_OK : E_FAIL;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

ColorResourceTable::~ColorResourceTable() {
  Diagnostic("destroy : %dth---------------------------------------------", ++g_destroyCount);
  for (auto* r : results_) delete r;
}

// Reserves a place for a group's results. It stays null until Convert fills it, and Result reads a
// null slot as 0.
int ColorResourceTable::NewSlot() {
  results_.push_back(nullptr);
  return static_cast<int>(results_.size() - 1);
}

namespace {

// The number of key's group; a new group (number `count`) is made by make
// before it is mapped.
template <typename Map, typename Make>
int GroupNumber(Map& map, const typename Map::key_type& key, size_t count, const Make& make) {
  if (const auto found = map.find(key); found != map.end()) return found->second;
  const int number = static_cast<int>(count);
  make(number);
  map[key] = number;
  return number;
}

}  // namespace

// Returns the index to pass to Result after the next Convert. Three words of kind 1 and mode 0
// followed by one of kind 2 get indexes 0 to 3, with positions 0, 1, 2 in the first slot and 0 in
// the second. allGrey is both read and written: the caller starts it as true, and the first word
// with unequal channels clears it for good.
int ColorResourceTable::AddWord(int kind, uint32_t word, int mode, uint8_t* allGrey) {
  if (allGrey && *allGrey) {
    const uint32_t r = (word >> 8) & 0xFF, g = (word >> 16) & 0xFF, b = word >> 24;
    *allGrey = r == g && g == b;
  }
  converted_ = false;
  const int index = Count();
  // Runs of colours of one kind and mode are the rule: the last group
  // serves without a look-up.
  int number = lastGroup_;
  if (number < 0 || colorGroups_[static_cast<size_t>(number)].kind != kind ||
      colorGroups_[static_cast<size_t>(number)].mode != mode) {
    number = GroupNumber(colorMap_, {kind, mode}, colorGroups_.size(),
                         [&](int n) { colorGroups_.push_back({n, NewSlot(), kind, mode, {}}); });
    lastGroup_ = number;
  }
  ColorGroup& g = colorGroups_[static_cast<size_t>(number)];
  g.words.push_back(word);
  index_.push_back({g.slot, static_cast<int>(g.words.size() - 1)});
  return index;
}

// The channel values start at element 1 of the record; the conversion does not read element 0. All
// records of one profile and mode share a group and must have the same length, or the whole group
// fails to convert.
int ColorResourceTable::AddContextColor(const std::u16string& profileUri, std::vector<double> record, int mode) {
  converted_ = false;
  const int index = Count();
  const int number = GroupNumber(contextMap_, {profileUri, mode}, contextGroups_.size(),
                                 [&](int n) { contextGroups_.push_back({n, NewSlot(), profileUri, mode, {}}); });
  ContextGroup& g = contextGroups_[static_cast<size_t>(number)];
  g.records.push_back(std::move(record));
  index_.push_back({g.slot, static_cast<int>(g.records.size() - 1)});
  return index;
}

// Gives 0 for an index out of range, for a colour not yet converted and for a group whose result
// could not be allocated, so 0 alone does not tell these from a real result of 0.
uint32_t ColorResourceTable::Result(int index) const {
  if (index < 0 || index >= Count()) return 0;
  const IndexRecord& r = index_[static_cast<size_t>(index)];
  const std::vector<uint32_t>* a = results_[static_cast<size_t>(r.slot)];
  return a && static_cast<size_t>(r.position) < a->size() ? (*a)[static_cast<size_t>(r.position)] : 0;
}

// Starts a transform only for groups that will look for it under the same key: sRGB to device
// unless the destination is sRGB, and scRGB to device when os_flag is set. An scRGB group without
// the flag is converted through sRGB and uses that key later.
HRESULT ColorResourceTable::PrepareColorGroup(const ColourBatchPage& page, const ColorGroup& g) {
  const bool os6 = page.params && page.params->os_flag;
  const std::u16string* key = nullptr;
  if (g.kind == 1 && !page.srgbDestination && g.mode == 0)
    key = &kKeySrgb;
  else if (g.kind == 2 && g.mode == 0 && os6)
    key = &kKeyScRgb;
  if (!key) return S_OK;
  HTRANSFORM cached;
  if (page.transforms->Find(*key, &cached)) return S_OK;
  HPROFILE source = g.kind == 1 ? page.profiles->GetSrgbSource() : page.profiles->GetScRgbSource();
  const bool wcs = source && IsWcsProfile(source);
  HPROFILE destination = wcs ? page.profiles->GetColorDeviceWcs() : page.profiles->GetColorDeviceIcc();
  // Without a printer profile there is nothing to prepare: the conversion
  // falls back to plain inks, on one processor as on many.
  if (!source || !destination) return S_OK;
  auto* job = new (std::nothrow) TransformJob;
  if (!job) return E_OUTOFMEMORY;
  const HRESULT hr = CreateColorTransformAsync(job, source, destination, page.intent, page.flags);
  // A job that could not be started is released here; one that started is handed to the transform
  // cache.
  if (FAILED(hr)) {
    TransformJob::Release(job);
    return hr;
  }
  page.transforms->InsertPending(*key, job, wcs || IsWcsProfile(destination));
  return S_OK;
}

// Finds the two profiles for a profile colour. Success with a null destination is possible, so
// callers must test it. A WCS source is paired with the WCS device profile, and the flag is set
// when either end is WCS.
HRESULT ColorResourceTable::ContextEnds(const ColourBatchPage& page, const ContextGroup& g, bool toSrgb,
                                        HPROFILE* source, HPROFILE* destination, bool* wcs) {
  if (g.uri.empty()) return E_FAIL;
  *source = page.profiles->OpenByUri(g.uri);
  if (!*source) return E_FAIL;
  const bool sourceWcs = IsWcsProfile(*source);
  if (toSrgb)
    *destination = page.profiles->GetSrgbSource();
  else
    *destination = sourceWcs ? page.profiles->GetColorDeviceWcs() : page.profiles->GetColorDeviceIcc();
  *wcs = sourceWcs || (*destination && IsWcsProfile(*destination));
  return S_OK;
}

// The suffix keeps the sRGB and device transforms of one profile apart in the cache.
static std::u16string ContextKey(const std::u16string& uri, bool toSrgb) {
  return uri + (toSrgb ? u":CsRGB" : u":CCMYK");
}

HRESULT ColorResourceTable::PrepareContextGroup(const ColourBatchPage& page, const ContextGroup& g) {
  const bool toSrgb = g.mode != 0;
  const std::u16string key = ContextKey(g.uri, toSrgb);
  HTRANSFORM cached;
  if (page.transforms->Find(key, &cached)) return S_OK;
  HPROFILE source, destination;
  bool wcs;
  HRESULT hr = ContextEnds(page, g, toSrgb, &source, &destination, &wcs);
  if (FAILED(hr)) return hr;
  // Without a printer profile the group goes through sRGB when converted.
  if (!destination) return S_OK;
  auto* job = new (std::nothrow) TransformJob;
  if (!job) return E_OUTOFMEMORY;
  hr = CreateColorTransformAsync(job, source, destination, page.intent, page.flags);
  if (FAILED(hr)) {
    TransformJob::Release(job);
    return hr;
  }
  page.transforms->InsertPending(key, job, wcs);
  return S_OK;
}

// S_OK does not promise a transform: without a destination profile it comes back null, and the
// caller must check before using it.
HRESULT ColorResourceTable::ContextTransform(const ColourBatchPage& page, const ContextGroup& g, bool toSrgb,
                                             HTRANSFORM* transform, bool* wcs) {
  const std::u16string key = ContextKey(g.uri, toSrgb);
  if (page.transforms->FindWithFlag(key, transform, wcs)) return S_OK;
  HPROFILE source, destination;
  const HRESULT hr = ContextEnds(page, g, toSrgb, &source, &destination, wcs);
  if (FAILED(hr)) return hr;
  *transform = nullptr;
  if (!destination) return S_OK;
  CreateProfilePairTransform(source, destination, page.intent, page.flags, transform);
  ++madeInline;
  page.transforms->Insert(key, *transform, *wcs);
  return S_OK;
}

// Uses a cached transform, including one started by PrepareColorGroup, or makes it on the spot. A
// failure is not cached.
HRESULT ColorResourceTable::GetOrMake(const ColourBatchPage& page, const std::u16string& key,
                                      HPROFILE (ProfileSet::*sourceOf)(), HTRANSFORM* transform, bool* wcs) {
  if (page.transforms->FindWithFlag(key, transform, wcs)) return S_OK;
  HPROFILE source = (page.profiles->*sourceOf)();
  const bool sourceWcs = source && IsWcsProfile(source);
  HPROFILE destination = sourceWcs ? page.profiles->GetColorDeviceWcs() : page.profiles->GetColorDeviceIcc();
  const HRESULT hr = CreateProfilePairTransform(source, destination, page.intent, page.flags, transform);
  if (FAILED(hr)) return hr;
  ++madeInline;
  *wcs = sourceWcs || (destination && IsWcsProfile(destination));
  page.transforms->Insert(key, *transform, *wcs);
  return S_OK;
}

// Writes words only after the whole conversion has succeeded, so on failure they still hold what
// they held before. This lets the input words and the results share one array, as
// ConvertSrgbColors does.
HRESULT ColorResourceTable::DeviceWords(const ColourBatchPage& page, HTRANSFORM t, bool wcs, int channels, int kind,
                                        const BYTE* input, uint32_t* words, size_t count) {
  // A copy, because a monochrome page clears the colour setting for this call alone.
  zepxps::PageColorParams p = *page.params;
  const bool grey = page.Monochrome();
  if (grey) p.color = 0;
  std::vector<BYTE> out(count * (p.color ? 4 : 1));
  const HRESULT hr = ConvertToDevice(page, p, t, wcs, channels, kind, input, static_cast<int>(count), out.data());
  if (FAILED(hr)) return hr;
  for (size_t i = 0; i < count; ++i) {
    if (!p.color)
      words[i] = out[i] * 0x01010101u;
    else
      std::memcpy(&words[i], &out[4 * i], 4);  // C, M, Y, K from the low byte up
  }
  return S_OK;
}

// Converts in place: mode 0 to device words, mode 2 to linear light, and mode 1 leaves the sRGB
// words as they are.
HRESULT ColorResourceTable::ConvertSrgbColors(const ColourBatchPage& page, int mode, uint32_t* words, size_t count) {
  if (mode == 2)
    for (size_t i = 0; i < count; ++i) words[i] = LinearizePixelBytes(words[i]);
  if (mode != 0) return S_OK;
  HTRANSFORM t = nullptr;
  bool wcs = false;
  if (!page.srgbDestination) {
    const HRESULT hr = GetOrMake(page, kKeySrgb, &ProfileSet::GetSrgbSource, &t, &wcs);
    if (FAILED(hr)) return hr;
  }
  std::vector<BYTE> rgb(3 * count);
  for (size_t i = 0; i < count; ++i) {
    rgb[3 * i] = (words[i] >> 8) & 0xFF;
    rgb[3 * i + 1] = (words[i] >> 16) & 0xFF;
    rgb[3 * i + 2] = words[i] >> 24;
  }
  return DeviceWords(page, t, wcs, 3, 0, rgb.data(), words, count);
}

HRESULT ColorResourceTable::ConvertScRgbColors(const ColourBatchPage& page, int mode, uint32_t* words, size_t count) {
  if (mode == 2) return S_OK;
  const bool os6 = page.params && page.params->os_flag;
  if (mode == 0 && os6) {
    HTRANSFORM t = nullptr;
    bool wcs = false;
    const HRESULT hr = GetOrMake(page, kKeyScRgb, &ProfileSet::GetScRgbSource, &t, &wcs);
    if (FAILED(hr)) return hr;
    std::vector<float> f(3 * count);
    for (size_t i = 0; i < count; ++i)
      for (int c = 0; c < 3; ++c) f[3 * i + c] = ((words[i] >> (8 * (c + 1))) & 0xFF) / 255.0f;
    // A WCS transform reads the floats as they are, while others need bytes. This must agree with
    // the format that InputFormat picks for kind 1.
    if (wcs) return DeviceWords(page, t, true, 3, 1, reinterpret_cast<const BYTE*>(f.data()), words, count);
    const std::vector<BYTE> b = FloatsToBytes(f.data(), f.size());
    return DeviceWords(page, t, false, 3, 1, b.data(), words, count);
  }
  // Mode 1, and mode 0 without os_flag, re-encode the words as sRGB first. The words are
  // overwritten here, so if the device step then fails the linear values survive only in the
  // group.
  for (size_t i = 0; i < count; ++i) {
    uint32_t w = words[i] & 0xFF;
    for (int shift : {8, 16, 24}) w |= uint32_t{LinearToSrgbByte(((words[i] >> shift) & 0xFF) / 255.0f)} << shift;
    words[i] = w;
  }
  return mode == 1 ? S_OK : ConvertSrgbColors(page, 0, words, count);
}

HRESULT ColorResourceTable::ConvertContextColors(const ColourBatchPage& page, const ContextGroup& g, uint32_t* out) {
  if (g.records.empty() || g.records[0].size() < 2) return E_INVALIDARG;
  if (g.mode < 0 || g.mode > 2) return E_FAIL;
  const size_t channels = g.records[0].size() - 1, count = g.records.size();
  // The values must fit the profile (four for a CMYK profile): any other
  // count reads past or short of each colour.
  PROFILEHEADER header;
  HPROFILE source = page.profiles->OpenByUri(g.uri);
  // The check is skipped when the profile or its header cannot be read, or when the colour space
  // gives no channel count.
  if (source && GetColorProfileHeader(source, &header)) {
    const INT expected = ChannelsOfColorSpace(header.phDataColorSpace);
    if (expected && static_cast<size_t>(expected) != channels) return E_INVALIDARG;
  }
  std::vector<float> f(channels * count, 0.0f);
  for (size_t i = 0; i < count; ++i) {
    if (g.records[i].size() != channels + 1) return E_INVALIDARG;
    for (size_t c = 0; c < channels; ++c) f[i * channels + c] = static_cast<float>(g.records[i][c + 1]);
  }
  const std::vector<BYTE> bytes = FloatsToBytes(f.data(), f.size());
  // Must make the same choice as InputFormat does for kind 2, or the transform would read floats
  // as bytes or the reverse.
  auto input = [&](bool wcs) {
    return wcs && channels == 3 ? reinterpret_cast<const BYTE*>(f.data()) : bytes.data();
  };
  HTRANSFORM t = nullptr;
  bool wcs = false;
  HRESULT hr;
  if (g.mode == 0) {
    if (FAILED(hr = ContextTransform(page, g, false, &t, &wcs))) return hr;
    // A failed device conversion does not return; it falls through to the sRGB route below.
    if (t && SUCCEEDED(DeviceWords(page, t, wcs, static_cast<int>(channels), 2, input(wcs), out, count))) return S_OK;
    // No device conversion (no printer profile, or one that failed): the
    // colours go through sRGB and on as the page's sRGB colours do.
  }
  if (FAILED(hr = ContextTransform(page, g, true, &t, &wcs))) return hr;
  if (!t) return E_HANDLE;
  DWORD bpc;
  const int format = InputFormat(static_cast<int>(channels), 2, wcs, &bpc);
  if (!format) return E_INVALIDARG;
  std::vector<BYTE> rgb(3 * count);
  if (!TranslateBitmapBits(t, const_cast<BYTE*>(input(wcs)), static_cast<BMFORMAT>(format), static_cast<DWORD>(count),
                           1, static_cast<DWORD>(count * channels * bpc), rgb.data(), BM_BGRTRIPLETS, 0, nullptr, 0))
    return E_FAIL;
  for (size_t i = 0; i < count; ++i) {
    out[i] = uint32_t{rgb[3 * i + 2]} << 24 | uint32_t{rgb[3 * i + 1]} << 16 | uint32_t{rgb[3 * i]} << 8;
    if (g.mode == 2) out[i] = LinearizePixelBytes(out[i]);
  }
  if (g.mode != 0) return S_OK;
  // The next call uses out as both input and output, so the sRGB values are kept for the plain
  // inks.
  const std::vector<uint32_t> srgb(out, out + count);
  if (FAILED(ConvertSrgbColors(page, 0, out, count))) {
    const bool mono = page.Monochrome();
    for (size_t i = 0; i < count; ++i) out[i] = FallbackInk(srgb[i], mono);
  }
  return S_OK;
}

// Returns true even when colours failed; a failed profile colour is reported through failure_
// instead. Repeated calls do nothing until another colour is added.
bool ColorResourceTable::Convert(const ColourBatchPage& page) {
  if (converted_) return true;
  madeInline = 0;
  HRESULT hr = S_OK;
  for (const ColorGroup& g : colorGroups_)
    if (FAILED(hr = PrepareColorGroup(page, g))) break;
  // Groups past the first 100 are not prepared ahead; ContextTransform makes their transforms
  // inline.
  for (size_t i = 0; SUCCEEDED(hr) && i < contextGroups_.size() && i < 100; ++i)
    hr = PrepareContextGroup(page, contextGroups_[i]);
  if (SUCCEEDED(hr)) Diagnostic("convert count=%d", ++g_convertCount);
  // A colour group whose device conversion fails (no printer profile, a
  // failing maker call), or that a stopped batch does not reach, gets plain
  // inks; its sRGB and linear results need no transform and are always made.
  // Neither stops the batch.
  for (ColorGroup& g : colorGroups_) {
    // The result starts as a copy of the words, since the conversions work in place.
    auto* result = new (std::nothrow) std::vector<uint32_t>(g.words);
    if (!result) {
      hr = E_OUTOFMEMORY;
      continue;
    }
    results_[static_cast<size_t>(g.slot)] = result;
    HRESULT converted = hr;
    if (SUCCEEDED(hr) || g.mode != 0)
      converted = g.kind == 1 ? ConvertSrgbColors(page, g.mode, result->data(), result->size())
                              : ConvertScRgbColors(page, g.mode, result->data(), result->size());
    if (SUCCEEDED(converted) || g.mode != 0) continue;
    const bool mono = page.Monochrome();
    // Reads the group's own words, not the result, which may already have been re-encoded as sRGB.
    for (size_t i = 0; i < g.words.size(); ++i)
      (*result)[i] = FallbackInk(g.kind == 2 ? ScRgbToSrgbColor(g.words[i]) : g.words[i], mono);
  }
  // A context colour that cannot be converted would print as no ink at all:
  // the page fails instead.
  for (ContextGroup& g : contextGroups_) {
    HRESULT converted = hr;
    if (SUCCEEDED(converted)) {
      auto* result = new (std::nothrow) std::vector<uint32_t>(g.records.size(), 0);
      if (result) {
        results_[static_cast<size_t>(g.slot)] = result;
        converted = ConvertContextColors(page, g, result->data());
      } else {
        converted = E_OUTOFMEMORY;
      }
    }
    // Keeps the first failure recorded; later ones do not replace it.
    if (FAILED(converted) && SUCCEEDED(failure_)) failure_ = kContextColourNotConverted;
  }
  // Evicting waits until here so that transforms prepared for this batch are still cached while
  // its groups convert.
  if (page.transforms->Size() > 99) page.transforms->EvictSome();
  // Only the grouping is reset. index_ and results_ stay, so indexes from earlier batches still
  // resolve, and colours added later get new slots. The maps and lastGroup_ must be reset together
  // with the groups, because they hold positions in the emptied vectors.
  colorGroups_.clear();
  contextGroups_.clear();
  colorMap_.clear();
  lastGroup_ = -1;
  contextMap_.clear();
  converted_ = true;
  return true;
}

}  // namespace wdkw
