#pragma once
// The page's colour profiles and transforms: the nine default profiles and
// those the page's parts name, opened once per page; the transforms shared
// by the page's colours and images, cached by key and made on a thread each
// when the machine has more than one processor.

#include <map>
#include <string>
#include <thread>

#include "platform/base/types.h"
#include "platform/com/stream.h"
#include "platform/icm/icm.h"
#include "platform/pipeline/filter_pipeline.h"

namespace wdkw {

// Codes of this area.
constexpr HRESULT kWhitePointOutOfRange = static_cast<HRESULT>(0xA0010022);

// Default profile paths, in this order.
enum DefaultProfile {
  kPathSrgb,
  kPathFourChannelSource,
  kPathScRgb,
  kPathD50,
  kPathD65,
  kPathImageIcc,
  kPathImageWcs,
  kPathColorIcc,
  kPathColorWcs,
  kDefaultProfileCount
};

HRESULT OpenPartReadStream(const std::u16string& uri, IFixedPage* page, IPrintReadStream** stream);
// Null paths open the data as one ICC profile. Data holding an embedded
// device model ("MS10") open as a device-model pair.
HPROFILE OpenProfileFromMemory(const BYTE* data, DWORD size, const std::u16string* d50, const std::u16string* d65);
HPROFILE OpenProfileFromStream(IStream* stream, const std::u16string* d50, const std::u16string* d65);
HRESULT OpenProfilePart(IFixedPage* page, const std::u16string& uri, const std::u16string* d50,
                        const std::u16string* d65, HPROFILE* profile);
HPROFILE OpenWcsProfilePair(const std::u16string& deviceModel, const std::u16string& appearanceModel);
HPROFILE OpenIccProfileFile(const std::u16string& file);

// What a device model's XML says of its white point.
enum class WhitePoint { kNone, kD65, kD50, kModel };
// kModel comes with the text of an appearance model in `model`.
HRESULT AppearanceModelFromDeviceModel(const BYTE* data, size_t size, WhitePoint* kind, std::string* model);

// True when the profile is a colour-system profile (or the test fails).
bool IsWcsProfile(HPROFILE profile);

class ProfileSet {
 public:
  ProfileSet() = default;
  ~ProfileSet() { CloseAll(); }
  ProfileSet(const ProfileSet&) = delete;
  ProfileSet& operator=(const ProfileSet&) = delete;

  HRESULT SetPaths(const std::u16string* paths, bool srgbDestination);
  void SetPartSource(IFixedPage* page) { page_ = page; }
  void CloseAll();

  HPROFILE GetSrgbSource();
  HPROFILE GetScRgbSource();
  HPROFILE GetFourChannelSource();
  HPROFILE GetImageDeviceIcc();
  HPROFILE GetImageDeviceWcs();
  HPROFILE GetColorDeviceIcc();
  HPROFILE GetColorDeviceWcs();
  // The profile part of the page by URI, opened on first request; null
  // (and nothing kept) when it cannot be opened.
  HPROFILE OpenByUri(const std::u16string& uri);

  // How many profiles were opened (what the tests look at).
  int opened = 0;

 private:
  HPROFILE Pair(HPROFILE& slot, int model, int appearance);
  HPROFILE File(HPROFILE& slot, int path);

  std::u16string paths_[kDefaultProfileCount];
  bool srgbDestination_ = false;
  std::map<std::u16string, HPROFILE> parts_;
  IFixedPage* page_ = nullptr;
  HPROFILE srgb_ = nullptr, fourChannel_ = nullptr, scRgb_ = nullptr, imageIcc_ = nullptr, imageWcs_ = nullptr,
           colorIcc_ = nullptr, colorWcs_ = nullptr;
};

// One transform under construction.
struct TransformJob {
  HTRANSFORM transform = nullptr;
  std::thread thread;
  ~TransformJob() { Wait(); }
  void Wait() {
    if (thread.joinable()) thread.join();
  }
  static void Release(TransformJob* job) { delete job; }
};

// S_OK with the transform (null when the chain cannot be linked); E_HANDLE
// without both profiles.
HRESULT CreateProfilePairTransform(HPROFILE source, HPROFILE destination, DWORD intent, DWORD flags,
                                   HTRANSFORM* transform);
// Inline on one processor, else on a thread of the job's own.
HRESULT CreateColorTransformAsync(TransformJob* job, HPROFILE source, HPROFILE destination, DWORD intent,
                                  DWORD flags);
// For tests: the processor count the async creation sees (0: the machine's).
void SetTransformProcessorCount(unsigned count);

class TransformCache {
 public:
  TransformCache() = default;
  ~TransformCache() { DeleteAll(); }
  TransformCache(const TransformCache&) = delete;
  TransformCache& operator=(const TransformCache&) = delete;

  bool Find(const std::u16string& key, HTRANSFORM* transform);
  bool FindWithFlag(const std::u16string& key, HTRANSFORM* transform, bool* wcs);
  void Insert(const std::u16string& key, HTRANSFORM transform, bool wcs);
  // The cache takes the job.
  void InsertPending(const std::u16string& key, TransformJob* job, bool wcs);
  void EvictSome();
  void DeleteAll();
  size_t Size() const { return entries_.size(); }

  static constexpr size_t kLimit = 100;
  static constexpr size_t kEvict = 30;

 private:
  struct Entry {
    HTRANSFORM transform = nullptr;
    bool wcs = true;
    TransformJob* job = nullptr;
  };
  static void Settle(Entry& e);
  std::map<std::u16string, Entry> entries_;
};

}  // namespace wdkw
