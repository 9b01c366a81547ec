#pragma once
// The page's registered colours and their batch conversion. Colours are
// numbered as the markup registers them and converted only when the first
// converted value is asked for: grouped by kind and conversion mode (and
// profile for context colours), one transform and one conversion per group.
//
// Conversion modes: 0 device colour (ink bytes C, M, Y, K from bit 0 up; on
// a grey page one grey ink byte in all four bytes), 1 sRGB, 2 linear sRGB.

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/page/colour_profiles.h"
#include "xpsripfilter/records/page_settings.h"
#include "xpsripfilter/image/image_colour_services.h"

namespace wdkw {

// Blue in bits 24-31, green 16-23, red 8-15, alpha 0-7.
using PackedColor = uint32_t;

// A context colour of the page could not be converted: its profile part is
// missing or no profile, or it does not take the colour's values.
constexpr HRESULT kContextColourNotConverted = static_cast<HRESULT>(0xA0010023);

// Colour arithmetic shared with gradients and images.
int ScRgbToSrgbChannel(int v);
uint32_t ScRgbToSrgbColor(uint32_t word);
uint32_t BlendTowardWhiteComplement(uint32_t word);
int ColorToGray(uint32_t word);
float SrgbByteToLinear(uint8_t b);
uint8_t LinearToSrgbByte(float x);
uint32_t LinearizePixelBytes(uint32_t pixel);
std::vector<BYTE> FloatsToBytes(const float* values, size_t n);

// What a batch needs of the page (the page resource manager fills it).
struct ColourBatchPage {
  TransformCache* transforms = nullptr;
  ProfileSet* profiles = nullptr;
  const zepxps::PageColorParams* params = nullptr;
  bool (*isMonochrome)(void* data) = nullptr;
  void* monochromeData = nullptr;
  ImageConversionContext* maker = nullptr;
  DWORD intent = 1;
  DWORD flags = 3;
  bool srgbDestination = false;

  bool Monochrome() const { return isMonochrome && isMonochrome(monochromeData); }
};

// Converts n colours of `channels` channels to device words (4 bytes each
// on a colour copy of the parameters, else 1 byte each). kind: 0 sRGB
// colours (already R, G, B triples), 1 scRGB, 2 context colours and images.
HRESULT ConvertToDevice(const ColourBatchPage& page, const zepxps::PageColorParams& params, HTRANSFORM transform,
                        bool wcs, int channels, int kind, const BYTE* input, int n, BYTE* output);

class ColorResourceTable {
 public:
  ColorResourceTable() = default;
  ~ColorResourceTable();
  ColorResourceTable(const ColorResourceTable&) = delete;
  ColorResourceTable& operator=(const ColorResourceTable&) = delete;

  // `allGrey` is the page flag that a non-grey colour clears.
  int AddColor(uint32_t word, int mode, uint8_t* allGrey) { return AddWord(1, word, mode, allGrey); }
  int AddScRgbColor(uint32_t word, int mode, uint8_t* allGrey) { return AddWord(2, word, mode, allGrey); }
  // `record`: alpha first, then the channel values in the profile's order.
  int AddContextColor(const std::u16string& profileUri, std::vector<double> record, int mode);

  // Converts every pending group. A device conversion that cannot be made
  // gives plain inks; a context colour that cannot be converted is kept as
  // the table's failure.
  bool Convert(const ColourBatchPage& page);
  // S_OK, or kContextColourNotConverted once a batch met such a colour.
  HRESULT Failure() const { return failure_; }
  // The converted word of an index; 0 for an index without a result.
  uint32_t Result(int index) const;
  int Count() const { return static_cast<int>(index_.size()); }
  bool Converted() const { return converted_; }

  // How many transforms the last batch found missing and made inline.
  int madeInline = 0;

 private:
  struct ColorGroup {
    int number, slot, kind, mode;
    std::vector<uint32_t> words;
  };
  struct ContextGroup {
    int number, slot;
    std::u16string uri;
    int mode;
    std::vector<std::vector<double>> records;
  };
  struct IndexRecord {
    int slot;
    int position;
  };

  int AddWord(int kind, uint32_t word, int mode, uint8_t* allGrey);
  int NewSlot();
  HRESULT PrepareColorGroup(const ColourBatchPage& page, const ColorGroup& g);
  HRESULT PrepareContextGroup(const ColourBatchPage& page, const ContextGroup& g);
  // The group's profile and the sRGB source (toSrgb) or the colour
  // destination; E_FAIL when the profile part cannot be opened.
  HRESULT ContextEnds(const ColourBatchPage& page, const ContextGroup& g, bool toSrgb, HPROFILE* source,
                      HPROFILE* destination, bool* wcs);
  // The group's transform from the cache or made now; null when the
  // destination is missing or the two profiles do not link.
  HRESULT ContextTransform(const ColourBatchPage& page, const ContextGroup& g, bool toSrgb, HTRANSFORM* transform,
                           bool* wcs);
  HRESULT GetOrMake(const ColourBatchPage& page, const std::u16string& key, HPROFILE (ProfileSet::*source)(),
                    HTRANSFORM* transform, bool* wcs);
  HRESULT ConvertSrgbColors(const ColourBatchPage& page, int mode, uint32_t* words, size_t count);
  HRESULT ConvertScRgbColors(const ColourBatchPage& page, int mode, uint32_t* words, size_t count);
  HRESULT ConvertContextColors(const ColourBatchPage& page, const ContextGroup& g, uint32_t* out);
  HRESULT DeviceWords(const ColourBatchPage& page, HTRANSFORM t, bool wcs, int channels, int kind,
                      const BYTE* input, uint32_t* words, size_t count);

  std::vector<ColorGroup> colorGroups_;
  std::vector<ContextGroup> contextGroups_;
  std::map<std::pair<std::u16string, int>, int> contextMap_;
  std::map<std::pair<int, int>, int> colorMap_;
  int lastGroup_ = -1;  // the group of the latest colour word
  std::vector<IndexRecord> index_;
  std::vector<std::vector<uint32_t>*> results_;
  bool converted_ = false;
  HRESULT failure_ = S_OK;
};

}  // namespace wdkw
