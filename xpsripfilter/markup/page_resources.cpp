/*
 * Keeps a page's tables of colours, fonts and images, which other code names by index. The
 * Register methods shown append an entry or find an equal one and answer its position; none of
 * them erases or moves entries, so an index handed out stays good. Colours are appended without a
 * search, while fonts and images are matched first. IsPageMonochrome reads the colour table as it
 * stands, so colours registered after the call are not covered by its answer.
 */
#include "xpsripfilter/markup/page_resources.h"

namespace wdkw {
namespace {

// The channels sit in the upper three bytes and the lowest byte is not compared: 0x80808012 is
// grey, 0x80808100 is not, its red being 0x81.
bool IsGrey(PackedColor c) {
  const uint32_t r = (c >> 8) & 0xFF, g = (c >> 16) & 0xFF, b = c >> 24;
  return r == g && g == b;
}

}  // namespace

XPSDrvPPM::XPSDrvPPM(IFixedPage* page, const zepxps::PageColorParams& color, const zepxps::PageRenderParams& render)
    : page_(page), page_color_(render.color != 0) {}

XPSDrvPPM::~XPSDrvPPM() = default;

bool XPSDrvPPM::IsPageMonochrome() {
  if (!page_color_) return true;
  for (const ColorEntry& e : colors_) {
    if (e.kind == ColorEntry::kContext) {
      // A context colour has 0 in its packed field, so its values are tested instead. values[0]
      // takes no part, and an entry of two values or fewer has nothing to compare and passes.
      for (size_t i = 2; i < e.values.size(); ++i)
        if (e.values[i] != e.values[1]) return false;
    } else if (!IsGrey(e.color)) {
      return false;
    }
  }
  return true;
}

PackedColor XPSDrvPPM::GetColor(int index) {
  if (index < 0) return 0;
  if (static_cast<size_t>(index) >= converted_) converted_ = colors_.size();
  return static_cast<size_t>(index) < colors_.size() ? colors_[static_cast<size_t>(index)].color : 0;
}

int XPSDrvPPM::RegisterColor(PackedColor color, int usage) {
  colors_.push_back({ColorEntry::kSrgb, color, {}, {}, usage});
  return static_cast<int>(colors_.size() - 1);
}

int XPSDrvPPM::RegisterScRgbColor(PackedColor color, int usage) {
  colors_.push_back({ColorEntry::kScRgb, color, {}, {}, usage});
  return static_cast<int>(colors_.size() - 1);
}

int XPSDrvPPM::RegisterContextColor(const std::vector<double>& values, std::u16string_view profile_uri, int usage) {
  colors_.push_back({ColorEntry::kContext, 0, values, std::u16string(profile_uri), usage});
  return static_cast<int>(colors_.size() - 1);
}

int XPSDrvPPM::RegisterFont(std::u16string_view font_uri, int face_index) {
  // Both parts must match: the same font URI with another face index gets an entry of its own.
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].first == font_uri && fonts_[i].second == face_index) return static_cast<int>(i);
  fonts_.emplace_back(std::u16string(font_uri), face_index);
  return static_cast<int>(fonts_.size() - 1);
}

int XPSDrvPPM::RegisterImage(std::u16string_view image_uri, std::u16string_view profile_uri) {
  for (size_t i = 0; i < images_.size(); ++i)
    if (images_[i].image_uri == image_uri && images_[i].profile_uri == profile_uri) {
      ++images_[i].references;
      return static_cast<int>(i);
    }
  images_.push_back({std::u16string(image_uri), std::u16string(profile_uri), 1});
  return static_cast<int>(images_.size() - 1);
}

// Looks up by index alone. The entry stays in the table at zero references, so later indices do
// not shift, and the count cannot drop below zero.
void XPSDrvPPM::ReleaseImage(std::u16string_view, std::u16string_view, int index) {
  if (index >= 0 && static_cast<size_t>(index) < images_.size() && images_[static_cast<size_t>(index)].references > 0)
    --images_[static_cast<size_t>(index)].references;
}

}  // namespace wdkw
