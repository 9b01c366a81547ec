// The page's image cache: every image part the page's brushes name, keyed
// by image and profile part. Registration is cheap and wakes a prefetch
// thread that opens the parts while parsing goes on; an image is decoded
// once, on first use, and shared by every brush that names it.
#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "platform/base/handles.h"
#include "platform/pipeline/filter_pipeline.h"
#include "platform/sync/sync.h"
#include "xpsripfilter/image/image_buffer.h"
#include "xpsripfilter/image/image_decode_driver.h"

struct ImageCacheEntry {
    std::u16string imageUri;
    std::u16string profileUri;
    ImageBuffer* decoded = nullptr;
    LONG references = 1;
    // Images handed out by GetImage and not yet released: a purge leaves
    // them alone.
    LONG readers = 0;
    HANDLE ready = nullptr;               // manual-reset; closed by the first consumer
    IPrintReadStream* partStream = nullptr;
    IFixedPage* partSource = nullptr;     // not owned
    INT kind = kImageKindUnknown;
};

// What the page resource manager gives a decode.
struct ImageCachePage {
    zepxps::PageColorParams colorParams;
    bool monochrome = false;
    ImageProfileServices* profiles = nullptr;
    ImageConversionContext* conversion = nullptr;
};

class ImageCache {
public:
    explicit ImageCache(IFixedPage* partSource);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // S_OK with the index of a new or existing entry; E_OUTOFMEMORY.
    HRESULT RegisterImage(const std::u16string& imageUri, const std::u16string& profileUri, INT* index);
    // The decoded image of the entry (decoded now when needed, retried once
    // after freeing the decoded images when memory runs out).
    HRESULT GetImage(INT index, const ImageCachePage& page, ImageBuffer** image);
    void ReleaseImage(INT index);

    INT Find(const std::u16string& key) const;
    // The new index, or -1 without memory (the entry stays the caller's).
    INT Add(ImageCacheEntry* entry, const std::u16string& key);
    HRESULT GetEntry(INT index, ImageCacheEntry** entry);
    void PurgeDecoded();

    INT Count();
    // How many decodes ran (what the tests look at).
    INT decodes = 0;

private:
    static DWORD WINAPI PrefetchThread(LPVOID cache);
    void Prefetch();

    std::vector<ImageCacheEntry*> entries_;
    std::map<std::u16string, INT> keys_;
    size_t nextToPrefetch_ = 0;
    HANDLE thread_ = nullptr;
    HANDLE wake_ = nullptr;
    std::atomic<int> stop_{0};
    CRITICAL_SECTION lock_;
    IFixedPage* partSource_;
};
