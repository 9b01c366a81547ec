/*
 * Gathers what a fixed page registers (colours, images, fonts, gradient stop tables) and hands
 * back device colour words and decoded images. XPSDrvPPM keeps its own log of registrations and
 * passes colours and images on to PageResourceManager, which holds the profiles, transforms, image
 * cache and colour table. Colours wait in the table until one is read, and that read converts the
 * pending batch. Whether the page prints grey depends on the settings, the registered colours and
 * a scan of the images, so registration should come before the first grey test or image fetch.
 */
#include "xpsripfilter/page/page_part_manager.h"

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>
#include <new>

#include "xpsripfilter/image/image_part_stream.h"
#include "xpsripfilter/page/gradient_stop_table.h"

namespace wdkw {
namespace {

// The cast is valid because BatchPage stores a PageResourceManager pointer as monochromeData.
bool MonochromeOf(void* resources) { return static_cast<PageResourceManager*>(resources)->IsPageMonochrome(); }

// An ICM transform as the image stages call it.
class IcmImageTransform final : public ImageColorTransform {
 public:
  explicit IcmImageTransform(HTRANSFORM t) : transform_(t) {}
  bool TranslateBitmapBits(const BYTE* source, INT sourceFormat, INT width, INT rows, DWORD sourceStride,
                           BYTE* destination, INT destinationFormat, DWORD destinationStride) override {
    // A negative size has to be refused before the casts: as a DWORD, -1 would become 4294967295
    // pixels or rows.
    return width >= 0 && rows >= 0 &&
           ::TranslateBitmapBits(transform_, const_cast<BYTE*>(source), static_cast<BMFORMAT>(sourceFormat),
                                 static_cast<DWORD>(width), static_cast<DWORD>(rows), sourceStride, destination,
                                 static_cast<BMFORMAT>(destinationFormat), destinationStride, nullptr, 0);
  }

 private:
  HTRANSFORM transform_;
};

}  // namespace

// The image decode's view of the page's profiles and transforms. Where no
// transform can be made (a profile missing, a chain that does not link) the
// image is decoded without colour management, through the layout-only
// transform.
class PageImageProfiles final : public ImageProfileServices {
 public:
  explicit PageImageProfiles(PageResourceManager* page) : page_(page) {}
  HPROFILE OpenProfileFromMemory(const BYTE* data, DWORD size) override {
    return wdkw::OpenProfileFromMemory(data, size, &page_->profilePaths[kPathD50], &page_->profilePaths[kPathD65]);
  }
  void CloseProfile(HPROFILE profile) override {
    if (profile) CloseColorProfile(profile);
  }
  bool GetProfileHeader(HPROFILE profile, DWORD* deviceClass, DWORD* colorSpace) override {
    PROFILEHEADER h;
    // On failure the two outputs are left untouched, so a caller may read them only after true.
    if (!GetColorProfileHeader(profile, &h)) return false;
    *deviceClass = h.phClass;
    *colorSpace = h.phDataColorSpace;
    return true;
  }
  bool IsWcsProfile(HPROFILE profile) override { return wdkw::IsWcsProfile(profile); }
  HRESULT OpenProfilePart(const std::u16string& uri, HPROFILE* profile) override {
    *profile = nullptr;
    // Without a part source the call succeeds with a null profile, so callers must test the
    // profile as well as the result.
    if (!page_->partSource) return S_OK;
    return wdkw::OpenProfilePart(page_->partSource, uri, &page_->profilePaths[kPathD50],
                                 &page_->profilePaths[kPathD65], profile);
  }
  // Answers from the page's transform cache, or links the source to the image destination and
  // caches the result under the key. It returns S_OK even when no transform can be made. The
  // transform put in the job belongs to this object, so a job must not outlive it.
  HRESULT GetImageTransform(const std::u16string& key, HPROFILE source, ImageTransformJob* job) override {
    job->doneEvent = nullptr;
    HTRANSFORM t = nullptr;
    if (!page_->transforms->Find(key, &t)) {
      ProfileSet* set = page_->profiles;
      // A null source means that the key itself may name one of the page's standard sources. With
      // another key the source stays null.
      if (!source) {
        if (key == u":IsRGB") source = set->GetSrgbSource();
        else if (key == u":IscRGB") source = set->GetScRgbSource();
        else if (key == u":ICMYK") source = set->GetFourChannelSource();
      }
      const bool wcs = source && wdkw::IsWcsProfile(source);
      // The destination follows the source's kind, so that a WCS source is paired with a WCS
      // device profile and an ICC source with an ICC one.
      HPROFILE destination = wcs ? set->GetImageDeviceWcs() : set->GetImageDeviceIcc();
      // A failed link is not cached, so the next request for the same key tries again.
      if (SUCCEEDED(CreateProfilePairTransform(source, destination, page_->imageIntent, page_->imageFlags, &t)) && t)
        page_->transforms->Insert(key, t, true);
    }
    if (!t) {
      job->transform = &layoutOnly_;
      return S_OK;
    }
    // One wrapper is kept per transform handle. The map holds pointers, so wrappers already handed
    // out stay where they are when more are added.
    auto& wrapper = wrappers_[t];
    if (!wrapper) wrapper = std::make_unique<IcmImageTransform>(t);
    job->transform = wrapper.get();
    return S_OK;
  }

 private:
  PageResourceManager* page_;
  LayoutOnlyColorTransform layoutOnly_;
  std::map<HTRANSFORM, std::unique_ptr<ImageColorTransform>> wrappers_;
};

namespace {

// The page's maker conversion over the colour layer, made by the first
// conversion that needs it. A page printed through the sRGB destination
// converts through the maker transform of its conversion context; without
// that transform there is no conversion (the colour batch then falls back to
// plain inks and the image bands fail).
ImageMakerConversion* MakePageConversion(void* data) {
  auto* page = static_cast<PageResourceManager*>(data);
  if (!page || !page->colorContext) return nullptr;
  if (page->params.color_adjust_active && !CMS_GetMakerTransform(page->colorContext)) return nullptr;
  // Image and colour conversions share this one object. The lock makes callers that arrive
  // together agree on a single instance; the null tests come first because the mutex lives in the
  // context.
  std::lock_guard<std::mutex> hold(page->colorContext->creation);
  if (!page->layerConversion)
    page->layerConversion.reset(new (std::nothrow) ColourLayerConversion(page->params, page->colorContext->tables[0]));
  return page->layerConversion.get();
}

}  // namespace

// ---- page resource manager ----

PageResourceManager::~PageResourceManager() {
  // The order matters: the cache goes first because its decodes use the profiles, transforms and
  // conversion deleted below. The layer conversion goes before the colour context over whose
  // tables it was made.
  delete images;  // stops the prefetch thread
  imageProfiles.reset();
  delete transforms;
  delete profiles;
  delete[] flags;
  delete conversion;
  layerConversion.reset();
  delete colorContext;
}

// Expects kDefaultProfileCount paths, and an intent followed by flags in both DWORD arrays.
// Allocations are skipped for members that already exist, so a call after E_OUTOFMEMORY can carry
// on; that early return leaves paths and settings unset.
HRESULT PageResourceManager::Init(IFixedPage* page, const std::u16string* paths, const DWORD* imageIntent,
                                  const DWORD* colorIntent, const zepxps::PageColorParams& p) {
  if (!paths || !imageIntent || !colorIntent) return E_POINTER;
  try {
    if (!transforms) transforms = new TransformCache;
    if (!profiles) profiles = new ProfileSet;
    // In enum order: images not evaluated, then the three grey flags set. The page counts as grey
    // until a setting, a colour or an image clears them.
    if (!flags) flags = new uint8_t[4]{0, 1, 1, 1};
    if (!images) images = new ImageCache(page);
    if (!colorContext) colorContext = new ColorConversionContext;
    // Only the callback and this object are stored here; the layer conversion itself waits for the
    // first use.
    if (!conversion) conversion = new ImageConversionContext{nullptr, MakePageConversion, this};
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  for (int i = 0; i < kDefaultProfileCount; ++i) profilePaths[i] = paths[i];
  if (!imageProfiles) imageProfiles.reset(new (std::nothrow) PageImageProfiles(this));
  if (page) {
    partSource = page;
    profiles->SetPartSource(page);
  }
  params = p;
  this->imageIntent = imageIntent[0];
  imageFlags = imageIntent[1];
  this->colorIntent = colorIntent[0];
  colorFlags = colorIntent[1];
  // A grey page is sent through the sRGB destination as well. This must precede SetPaths and the
  // context setup, which read the changed member and not the caller's p.
  if (!params.color) params.color_adjust_active = 1;
  flags[kImagesEvaluated] = 0;
  flags[kGreyBySettings] = params.color ? 0 : 1;
  const HRESULT hr = profiles->SetPaths(paths, params.color_adjust_active != 0);
  if (params.color_adjust_active) InitColorConversionContext(colorContext, &params);
  return hr;
}

// Images are scanned at most once, on the first call, and only if settings and colours leave the
// answer open. Images registered later are not looked at, while a later non-grey colour can still
// turn the answer from grey to colour.
bool PageResourceManager::IsPageMonochrome() {
  if (!flags) return true;
  if (!flags[kGreyBySettings] && flags[kAllColorsGrey] && !flags[kImagesEvaluated] && images) {
    for (INT i = 0, n = images->Count(); i < n; ++i) {
      ImageCacheEntry* e = nullptr;
      IStream* stream = nullptr;
      // An image that cannot be opened prints nothing: it neither makes the
      // page colour nor hides the images after it.
      if (FAILED(images->GetEntry(i, &e)) || !e || !e->partStream) continue;
      if (FAILED(OpenImagePartStream(e->partStream, &stream)) || !stream) continue;
      BYTE grey = 1;
      const HRESULT hr = IsImageGray(stream, &grey);
      stream->Release();
      // An image whose test fails counts as grey; one proven colour image settles the page, so the
      // scan stops.
      if (SUCCEEDED(hr) && !grey) {
        flags[kAllImagesGrey] = 0;
        break;
      }
    }
  }
  flags[kImagesEvaluated] = 1;
  return flags[kGreyBySettings] || (flags[kAllImagesGrey] && flags[kAllColorsGrey]);
}

ImageProfileServices* PageResourceManager::ImageProfiles() { return imageProfiles.get(); }

// The result borrows this object's pointers and the address of params, so it must not outlive the
// manager.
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

// With five colours registered and none converted, reading index 2 converts all five and sets
// convertedCount to 5, so index 4 is then a plain lookup. A sixth colour, at index 5, starts a
// second batch when it is read.
uint32_t PageResourceManager::GetColorIndexValue(int index) {
  if (registeredCount == 0) return 0;
  if (index >= convertedCount && transforms && profiles) {
    // The count moves before the conversion, whose result is not tested here, so a failed batch is
    // not repeated for the same indexes.
    convertedCount = registeredCount;
    table.Convert(BatchPage());
  }
  return table.Result(index);
}

// ---- page part manager ----

XPSDrvPPM::XPSDrvPPM(IFixedPage* page, const zepxps::PageColorParams& color, const zepxps::PageRenderParams& render)
    : page_(page), page_font_cache_(CreatePageFontCache(page, this)) {
  // This pointer does not own the cache. SetFontCache may redirect it while page_font_cache_ keeps
  // the page's own cache alive.
  font_cache_ = page_font_cache_.get();
  DWORD size = 0;
  // The first call only asks for the size in bytes. A size of 80 gives a buffer of 41 characters,
  // the extra one staying zero as a terminator.
  GetColorDirectoryW(nullptr, nullptr, &size);
  if (size) {
    std::vector<WCHAR> dir(size / sizeof(WCHAR) + 1, 0);
    if (GetColorDirectoryW(nullptr, dir.data(), &size)) color_directory_ = dir.data();
  }
  auto path = [&](std::u16string_view name) { return color_directory_ + u"\\" + std::u16string(name); };
  // The settings fields are fixed arrays that may be full without a terminator, so the scan stops
  // at kMaxPathChars.
  auto field = [](const WCHAR* w) {
    size_t n = 0;
    while (n < zepxps::kMaxPathChars && w[n]) ++n;
    return std::u16string_view(w, n);
  };
  // Init copies these by position, so their order must match the profile path indexes.
  const std::u16string paths[kDefaultProfileCount] = {
      path(u"sRGB Color Space Profile.icm"), path(field(render.source_cmyk_profile)), path(u"wscRGB.cdmp"),
      path(u"D50.camp"), path(u"D65.camp"), path(field(render.image_icc_profile)),
      path(field(render.image_wcs_profile)), path(field(render.color_icc_profile)),
      path(field(render.color_wcs_profile))};
  // If this allocation fails the manager still works as a log: registrations return positions in
  // colors_, GetColor gives 0 and images are refused.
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
  // Released in the body, so the prefetch thread has stopped before the other members are
  // destroyed.
  resources_.reset();
}

int XPSDrvPPM::RegisterColor(PackedColor color, int usage) {
  colors_.push_back({ColorEntry::kSrgb, color, usage, 0});
  if (!resources_ || !resources_->flags) return static_cast<int>(colors_.size() - 1);
  // The table gets the flag's address so that it can clear it when the colour is not grey.
  const int index = resources_->table.AddColor(color, usage, &resources_->flags[PageResourceManager::kAllColorsGrey]);
  resources_->registeredCount = index + 1;
  return index;
}

int XPSDrvPPM::RegisterScRgbColor(PackedColor color, int usage) {
  colors_.push_back({ColorEntry::kScRgb, color, usage, 0});
  if (!resources_ || !resources_->flags) return static_cast<int>(colors_.size() - 1);
  const int index =
      resources_->table.AddScRgbColor(color, usage, &resources_->flags[PageResourceManager::kAllColorsGrey]);
  resources_->registeredCount = index + 1;
  return index;
}

int XPSDrvPPM::RegisterContextColor(const std::vector<double>& values, std::u16string_view profile_uri, int usage) {
  context_colors_.push_back({values, std::u16string(profile_uri)});
  colors_.push_back({ColorEntry::kContext, 0, usage, static_cast<uint32_t>(context_colors_.size() - 1)});
  if (!resources_ || !resources_->flags) return static_cast<int>(colors_.size() - 1);
  // A context colour makes the page a colour page whatever its values are; they are not tested for
  // grey.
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
    // The cache chooses the index, so the log may have to grow by several entries: index 3 on an
    // empty log makes four, the first three with no references.
    if (static_cast<size_t>(index) >= images_.size()) images_.resize(static_cast<size_t>(index) + 1);
    ImageEntry& e = images_[static_cast<size_t>(index)];
    // The first reference writes the whole entry with a count of 1; a further one just raises the
    // count. An index whose count fell to 0 is written afresh.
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
  // This may trigger the image scan, which settles the images' share in the grey decision.
  page.monochrome = IsPageMonochrome();
  page.profiles = resources_->ImageProfiles();
  page.conversion = resources_->conversion;
  const HRESULT hr = resources_->images->GetImage(index, page, image);
  if (SUCCEEDED(hr) && *image) (*image)->planesInImageMemory = 1;
  return hr;
}

// The index alone identifies the image. The log's count stops at 0.
void XPSDrvPPM::ReleaseImage(std::u16string_view, std::u16string_view, int index) {
  if (index < 0 || !resources_ || !resources_->images) return;
  resources_->images->ReleaseImage(index);
  if (static_cast<size_t>(index) < images_.size() && images_[static_cast<size_t>(index)].references > 0)
    --images_[static_cast<size_t>(index)].references;
}

// The same part and face share one index; another face of the same part gets its own.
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

// The slot is emptied, not erased, so the other objects keep their positions. SetGradientMode
// skips empty slots.
bool XPSDrvPPM::RemoveObject(void* object) {
  auto found = std::find(objects_.begin(), objects_.end(), object);
  if (found != objects_.end()) *found = nullptr;
  return true;
}

// The new object takes the old one's slot, or is appended when the old one was not registered.
bool XPSDrvPPM::ReplaceObject(void* old_object, void* new_object) {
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

// Mode 1 builds the grey form and any other value the colour form. Objects are cast from void
// pointers, so AddObject must be given exactly a GradientStopTable pointer.
bool XPSDrvPPM::SetGradientMode(int mode) {
  gradient_mode_ = mode;
  // Every object registered here is a gradient stop table.
  for (void* object : objects_)
    if (object) static_cast<zeprip::GradientStopTable*>(object)->Build(mode == 1 ? zeprip::kTableMono : zeprip::kTableColor);
  return true;
}

// Made on first use and then shared by the page's tables. After a failed allocation this returns
// null, and the next call tries again.
zeprip::RIP_GradientColorHandler* XPSDrvPPM::GetGradientColorHandler() {
  if (!gradient_handler_) gradient_handler_.reset(new (std::nothrow) zeprip::RIP_GradientColorHandlerDrv(this));
  return gradient_handler_.get();
}

}  // namespace wdkw
