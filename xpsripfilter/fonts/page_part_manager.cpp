/*
 * Collects a page's colours, images and fonts as they are registered and delivers converted
 * colours and decoded images on request. XPSDrvPPM keeps its own lists and forwards to
 * PageResourceManager, which owns the caches, the profiles and the flags. Registering a colour can
 * clear the all-grey flag, and IsPageMonochrome combines the flags with a look at the images. That
 * look happens once per Init, so images registered after the first answer no longer influence it.
 */
#include "xpsripfilter/fonts/page_part_manager.h"

#include <algorithm>
#include <new>

#include "xpsripfilter/fonts/font_cache_shapes.h"
#include "xpsripfilter/image/image_part_stream.h"

namespace wdkw {
namespace {

// A plain function with an untyped argument, so that BatchPage can pass the question on instead of
// an answer.
bool MonochromeOf(void* resources) { return static_cast<PageResourceManager*>(resources)->IsPageMonochrome(); }

// The images' profile services until the image side takes the page's
// profile set: layout-only transforms, shared by every page.
LayoutOnlyProfileServices& ImageProfiles() {
  static LayoutOnlyProfileServices services;
  return services;
}

// The maker conversion until the colour engine's page transform is there:
// complementary inks.
ImageMakerConversion* MakeStandInConversion(void*) {
  static ComplementInkConversion conversion;
  return &conversion;
}

}  // namespace

// ---- page resource manager ----

PageResourceManager::~PageResourceManager() {
  delete images;  // stops the prefetch thread
  delete transforms;
  delete profiles;
  delete[] flags;
  delete conversion;
}

// Each intent array holds two values, the rendering intent and then its flags. Objects that
// already exist are kept, so a call after an out-of-memory return creates just those still absent.
// The page may be null; the part source is then left as it was.
HRESULT PageResourceManager::Init(IFixedPage* page, const std::u16string* paths, const DWORD* imageIntent,
                                  const DWORD* colorIntent, const zepxps::PageColorParams& p) {
  if (!paths || !imageIntent || !colorIntent) return E_POINTER;
  try {
    if (!transforms) transforms = new TransformCache;
    if (!profiles) profiles = new ProfileSet;
    if (!flags) flags = new uint8_t[4]{0, 1, 1, 1};
    if (!images) images = new ImageCache(page);
    if (!conversion) conversion = new ImageConversionContext{nullptr, MakeStandInConversion, nullptr};
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  if (page) {
    partSource = page;
    profiles->SetPartSource(page);
  }
  params = p;
  this->imageIntent = imageIntent[0];
  imageFlags = imageIntent[1];
  this->colorIntent = colorIntent[0];
  colorFlags = colorIntent[1];
  // With colour off the adjustment is switched on whatever the settings said, so SetPaths below
  // and srgbDestination in BatchPage both see it active.
  if (!params.color) params.color_adjust_active = 1;
  flags[kImagesEvaluated] = 0;
  flags[kGreyBySettings] = params.color ? 0 : 1;
  return profiles->SetPaths(paths, params.color_adjust_active != 0);
}

bool PageResourceManager::IsPageMonochrome() {
  // Without flags, as when Init has not got that far, the page counts as monochrome.
  if (!flags) return true;
  // Images are opened only while the answer still hangs on them: a page set to grey, or one with a
  // colour that is not grey, needs no look.
  if (!flags[kGreyBySettings] && flags[kAllColorsGrey] && !flags[kImagesEvaluated] && images) {
    for (INT i = 0, n = images->Count(); i < n; ++i) {
      ImageCacheEntry* e = nullptr;
      IStream* stream = nullptr;
      // An image that cannot be opened prints nothing: it neither makes the
      // page colour nor hides the images after it.
      if (FAILED(images->GetEntry(i, &e)) || !e || !e->partStream) continue;
      if (FAILED(OpenImagePartStream(e->partStream, &stream)) || !stream) continue;
      // Only a successful check that reports colour counts; an image whose check fails leaves the
      // page grey.
      BYTE grey = 1;
      const HRESULT hr = IsImageGray(stream, &grey);
      stream->Release();
      if (SUCCEEDED(hr) && !grey) {
        flags[kAllImagesGrey] = 0;
        break;
      }
    }
  }
  flags[kImagesEvaluated] = 1;
  return flags[kGreyBySettings] || (flags[kAllImagesGrey] && flags[kAllColorsGrey]);
}

// The batch points into this manager, its params included, so it must not outlive it.
ColourBatchPage PageResourceManager::BatchPage() {
  ColourBatchPage b;
  b.transforms = transforms;
  b.profiles = profiles;
  b.params = &params;
  b.isMonochrome = MonochromeOf;
  b.monochromeData = this;
  b.maker = conversion;
  b.intent = colorIntent;
  b.flags = colorFlags;
  b.srgbDestination = params.color_adjust_active != 0;
  return b;
}

uint32_t PageResourceManager::GetColorIndexValue(int index) {
  if (registeredCount == 0) return 0;
  // Converts on demand. With three colours registered and none converted, asking for index 1
  // converts the table and sets the count to 3, so index 2 is read directly; a fourth colour has
  // index 3 and triggers another conversion.
  if (index >= convertedCount && transforms && profiles) {
    convertedCount = registeredCount;
    table.Convert(BatchPage());
  }
  return table.Result(index);
}

// ---- page part manager ----

XPSDrvPPM::XPSDrvPPM(IFixedPage* page, const zepxps::PageColorParams& color, const zepxps::PageRenderParams& render)
    : page_(page), page_font_cache_(std::make_unique<FontCacheShapes>(page, this)) {
  font_cache_ = page_font_cache_.get();
  DWORD size = 0;
  // The first call, without a buffer, only yields the size in bytes, hence the division; the extra
  // element keeps the string terminated. If either call yields nothing, the directory stays empty.
  GetColorDirectoryW(nullptr, nullptr, &size);
  if (size) {
    std::vector<WCHAR> dir(size / sizeof(WCHAR) + 1, 0);
    if (GetColorDirectoryW(nullptr, dir.data(), &size)) color_directory_ = dir.data();
  }
  auto path = [&](std::u16string_view name) { return color_directory_ + u"\\" + std::u16string(name); };
  // A name may fill its whole array without a terminator, so the scan stops at the array's length.
  auto field = [](const WCHAR* w) {
    size_t n = 0;
    while (n < zepxps::kMaxPathChars && w[n]) ++n;
    return std::u16string_view(w, n);
  };
  // SetPaths gets a bare array, so a profile is known only by its position and the order must
  // stay.
  const std::u16string paths[kDefaultProfileCount] = {
      path(u"sRGB Color Space Profile.icm"), path(field(render.source_cmyk_profile)), path(u"wscRGB.cdmp"),
      path(u"D50.camp"), path(u"D65.camp"), path(field(render.image_icc_profile)),
      path(field(render.image_wcs_profile)), path(field(render.color_icc_profile)),
      path(field(render.color_wcs_profile))};
  // Without memory the pointer stays null, which the methods below test before they use it.
  resources_.reset(new (std::nothrow) PageResourceManager);
  if (resources_) {
    const DWORD imageIntent[2] = {INTENT_PERCEPTUAL, BEST_MODE};
    const DWORD colorIntent[2] = {INTENT_RELATIVE_COLORIMETRIC, BEST_MODE};
    // A failure leaves the manager usable; later operations report theirs.
    resources_->Init(page, paths, imageIntent, colorIntent, color);
  }
}

XPSDrvPPM::~XPSDrvPPM() {
  page_ = nullptr;
  // Released here, while the other members, the font cache among them, still exist.
  resources_.reset();
}

// The entry is kept in the own list first, so a colour gets an index even when there are no
// resources. Otherwise the table's index is returned, the one GetColor expects.
int XPSDrvPPM::RegisterColor(PackedColor color, int usage) {
  colors_.push_back({ColorEntry::kSrgb, color, {}, {}, usage});
  if (!resources_ || !resources_->flags) return static_cast<int>(colors_.size() - 1);
  const int index = resources_->table.AddColor(color, usage, &resources_->flags[PageResourceManager::kAllColorsGrey]);
  resources_->registeredCount = index + 1;
  return index;
}

int XPSDrvPPM::RegisterScRgbColor(PackedColor color, int usage) {
  colors_.push_back({ColorEntry::kScRgb, color, {}, {}, usage});
  if (!resources_ || !resources_->flags) return static_cast<int>(colors_.size() - 1);
  const int index =
      resources_->table.AddScRgbColor(color, usage, &resources_->flags[PageResourceManager::kAllColorsGrey]);
  resources_->registeredCount = index + 1;
  return index;
}

int XPSDrvPPM::RegisterContextColor(const std::vector<double>& values, std::u16string_view profile_uri, int usage) {
  colors_.push_back({ColorEntry::kContext, 0, values, std::u16string(profile_uri), usage});
  if (!resources_ || !resources_->flags) return static_cast<int>(colors_.size() - 1);
  // Cleared without looking at the values: even a neutral context colour makes the page a colour
  // page, unless the settings ask for grey.
  resources_->flags[PageResourceManager::kAllColorsGrey] = 0;
  const int index = resources_->table.AddContextColor(std::u16string(profile_uri), values, usage);
  resources_->registeredCount = index + 1;
  return index;
}

uint32_t XPSDrvPPM::GetColor(int index) { return resources_ ? resources_->GetColorIndexValue(index) : 0; }

int XPSDrvPPM::RegisterImage(std::u16string_view image_uri, std::u16string_view profile_uri) {
  INT index = -1;
  if (!resources_ || !resources_->images ||
      FAILED(resources_->images->RegisterImage(std::u16string(image_uri), std::u16string(profile_uri), &index)))
    return -1;
  if (index >= 0) {
    if (static_cast<size_t>(index) >= images_.size()) images_.resize(static_cast<size_t>(index) + 1);
    ImageEntry& e = images_[static_cast<size_t>(index)];
    // The first reference fills the entry and sets the count to 1; later ones only raise it. An
    // entry released down to 0 is filled afresh.
    if (e.references++ == 0) e = {std::u16string(image_uri), std::u16string(profile_uri), 1};
  }
  return index;
}

HRESULT XPSDrvPPM::GetImage(int index, ImageBuffer** image) {
  if (!image) return E_POINTER;
  *image = nullptr;
  if (!resources_ || !resources_->images) return E_FAIL;
  ImageCachePage page;
  page.colorParams = resources_->params;
  // This may open the page's images to find whether one has colour, if no earlier call has settled
  // it.
  page.monochrome = IsPageMonochrome();
  page.profiles = &ImageProfiles();
  page.conversion = resources_->conversion;
  const HRESULT hr = resources_->images->GetImage(index, page, image);
  // Success can come with a null image, so both are tested.
  if (SUCCEEDED(hr) && *image) (*image)->planesInImageMemory = 1;
  return hr;
}

// The index alone identifies the image; the URIs are ignored. The own count stops at 0.
void XPSDrvPPM::ReleaseImage(std::u16string_view, std::u16string_view, int index) {
  if (index < 0 || !resources_ || !resources_->images) return;
  resources_->images->ReleaseImage(index);
  if (static_cast<size_t>(index) < images_.size() && images_[static_cast<size_t>(index)].references > 0)
    --images_[static_cast<size_t>(index)].references;
}

// The same URI and face give the same index again; another face of the same file gets its own.
int XPSDrvPPM::RegisterFont(std::u16string_view font_uri, int face_index) {
  for (size_t i = 0; i < fonts_.size(); ++i)
    if (fonts_[i].first == font_uri && fonts_[i].second == face_index) return static_cast<int>(i);
  fonts_.emplace_back(std::u16string(font_uri), face_index);
  return static_cast<int>(fonts_.size() - 1);
}

bool XPSDrvPPM::AddObject(void* object) {
  objects_.push_back(object);
  return true;
}

bool XPSDrvPPM::RemoveObject(void* object) {
  auto found = std::find(objects_.begin(), objects_.end(), object);
  // The slot is emptied, not erased, so the other objects keep their positions. An unknown object
  // is no error.
  if (found != objects_.end()) *found = nullptr;
  return true;
}

bool XPSDrvPPM::ReplaceObject(void* old_object, void* new_object) {
  // An old object that is not found means the new one is appended.
  auto found = std::find(objects_.begin(), objects_.end(), old_object);
  if (found != objects_.end())
    *found = new_object;
  else
    objects_.push_back(new_object);
  return true;
}

bool XPSDrvPPM::ClearObjects() {
  objects_.clear();
  return true;
}

bool XPSDrvPPM::SetGradientMode(int mode) {
  gradient_mode_ = mode;
  return true;
}

}  // namespace wdkw
