/*
 * Keeps one entry per pair of image and profile part, opens the parts on a background thread and
 * decodes on demand. RegisterImage adds an entry and wakes the thread; GetEntry waits until the
 * part is open; GetImage decodes it and counts a reader, which ReleaseImage takes back. The lock
 * covers only the entry array, the one container both threads use. An entry's stream and kind pass
 * from the prefetch thread to the consumer through its ready event.
 */
#include "xpsripfilter/image/image_cache.h"

#include "platform/com/com.h"

namespace {

void DestroyEntry(ImageCacheEntry* e)
{
    // Does nothing when the image was never decoded or has been purged.
    ImageBuffer::Delete(&e->decoded);
    // Still open only if no consumer ever waited for this entry.
    if (e->ready != nullptr) CloseHandle(e->ready);
    if (e->partStream != nullptr) e->partStream->Release();
    delete e;
}

}  // namespace

ImageCache::ImageCache(IFixedPage* partSource) : partSource_(partSource)
{
    InitializeCriticalSection(&lock_);
    // The prefetch thread starts with the first image: a page without images
    // runs none. Without an event or thread, parts open on the calling thread.
    wake_ = CreateEventW(nullptr, FALSE, FALSE, nullptr);
}

ImageCache::~ImageCache()
{
    // The flag must be set before the wake event, or the thread could wake, find no stop and sleep
    // again. The thread is joined before the entries go, because it works on them outside the
    // lock.
    stop_.store(1);
    if (wake_ != nullptr) SetEvent(wake_);
    if (thread_ != nullptr) {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
    }
    if (wake_ != nullptr) CloseHandle(wake_);
    for (ImageCacheEntry* e : entries_) DestroyEntry(e);
    entries_.clear();
    keys_.clear();
    DeleteCriticalSection(&lock_);
}

DWORD WINAPI ImageCache::PrefetchThread(LPVOID cache)
{
    // The part interfaces are COM objects of the pipeline.
    const HRESULT com = CoInitialize(nullptr);
    static_cast<ImageCache*>(cache)->Prefetch();
    // Only a successful CoInitialize may be balanced, and S_FALSE counts as success.
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}

void ImageCache::Prefetch()
{
    while (!stop_.load()) {
        ImageCacheEntry* entry = nullptr;
        EnterCriticalSection(&lock_);
        // Only the pointer is fetched under the lock. Opening a part may take long and must not
        // hold up Add; the entry itself stays valid because entries live until the thread has
        // ended.
        if (nextToPrefetch_ < entries_.size()) entry = entries_[nextToPrefetch_];
        LeaveCriticalSection(&lock_);
        if (entry == nullptr) {
            // The wake event is auto-reset: an Add since the count was read
            // has left it set.
            WaitForSingleObject(wake_, INFINITE);
            continue;
        }
        if (entry->ready == nullptr) {
            // No event could be made: the consumer opens the part itself.
            ++nextToPrefetch_;
            continue;
        }
        IPrintReadStream* stream = nullptr;
        INT kind = kImageKindUnknown;
        if (FAILED(OpenImagePartWithKind(entry->partSource, entry->imageUri.c_str(), &stream, &kind))) stream = nullptr;
        entry->partStream = stream;
        entry->kind = kind;
        SetEvent(entry->ready);  // the last touch of the entry by this thread
        ++nextToPrefetch_;
    }
}

INT ImageCache::Count()
{
    EnterCriticalSection(&lock_);
    const INT n = static_cast<INT>(entries_.size());
    LeaveCriticalSection(&lock_);
    return n;
}

INT ImageCache::Find(const std::u16string& key) const
{
    const auto it = keys_.find(key);
    return it == keys_.end() ? -1 : it->second;
}

INT ImageCache::Add(ImageCacheEntry* entry, const std::u16string& key)
{
    // Entries are never removed before the destructor, so an index stays valid for the life of the
    // cache.
    const INT index = static_cast<INT>(entries_.size());
    if (thread_ == nullptr && wake_ != nullptr) thread_ = CreateThread(nullptr, 0, PrefetchThread, this, 0, nullptr);
    // Must be set before the entry enters the array, since the prefetch thread may look at it from
    // that moment on.
    entry->ready = thread_ != nullptr ? CreateEventW(nullptr, TRUE, FALSE, nullptr) : nullptr;
    // The prefetch thread reads the array under the lock; growing it moves it.
    bool added = true;
    EnterCriticalSection(&lock_);
    try {
        entries_.push_back(entry);
    } catch (const std::bad_alloc&) {
        added = false;
    }
    LeaveCriticalSection(&lock_);
    if (!added) {
        if (entry->ready != nullptr) CloseHandle(entry->ready);
        entry->ready = nullptr;
        return -1;
    }
    // The key map needs no lock, as the prefetch thread does not use it.
    keys_[key] = index;
    if (wake_ != nullptr) SetEvent(wake_);
    return index;
}

HRESULT ImageCache::RegisterImage(const std::u16string& imageUri, const std::u16string& profileUri, INT* index)
{
    *index = -1;
    try {
        // An image without a profile still gets the colon: "a.png" becomes "a.png:", apart from
        // "a.png:b.icc".
        const std::u16string key = imageUri + u":" + profileUri;
        const INT found = Find(key);
        if (found >= 0) {
            // Balanced by one ReleaseImage per registration; a new entry starts at 1.
            ++entries_[found]->references;
            *index = found;
            return S_OK;
        }
        auto* entry = new ImageCacheEntry;
        entry->imageUri = imageUri;
        entry->profileUri = profileUri;
        entry->partSource = partSource_;
        *index = Add(entry, key);
        if (*index < 0) {
            delete entry;
            return E_OUTOFMEMORY;
        }
        return S_OK;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
}

HRESULT ImageCache::GetEntry(INT index, ImageCacheEntry** out)
{
    *out = nullptr;
    if (index < 0 || index >= static_cast<INT>(entries_.size()) || entries_[index] == nullptr) return E_FAIL;
    ImageCacheEntry* e = entries_[index];
    *out = e;
    if (e->ready != nullptr) {
        // After this wait the stream and kind belong to the consumer. With the event closed and
        // cleared, later calls go straight to the stream, or open the part here if prefetching
        // failed.
        WaitForSingleObject(e->ready, INFINITE);
        CloseHandle(e->ready);
        e->ready = nullptr;
        return e->partStream != nullptr ? S_OK : E_FAIL;
    }
    if (e->partStream != nullptr) return S_OK;
    return OpenImagePartWithKind(e->partSource, e->imageUri.c_str(), &e->partStream, &e->kind);
}

HRESULT ImageCache::GetImage(INT index, const ImageCachePage& page, ImageBuffer** image)
{
    *image = nullptr;
    ImageCacheEntry* e = nullptr;
    HRESULT hr = GetEntry(index, &e);
    if (FAILED(hr)) return hr;
    if (e->decoded == nullptr) {
        ImageDecodeRequest request;
        request.imageUri = e->imageUri;
        request.profileUri = e->profileUri;
        request.contentKind = e->kind;
        request.colorParams = page.colorParams;
        // The page's monochrome setting overrides the colour flag that was copied with the
        // parameters.
        request.colorParams.color = page.monochrome ? 0 : 1;
        request.profiles = page.profiles;
        request.conversion = page.conversion;
        if (!e->profileUri.empty() && page.profiles != nullptr) {
            hr = page.profiles->OpenProfilePart(e->profileUri, &request.givenProfile);
            if (FAILED(hr)) return hr;
        }
        // Each attempt opens its own stream over the part, so a retry does not continue where the
        // failed decode stopped.
        auto decode = [&] {
            ComPtr<IStream> stream;
            HRESULT r = OpenImagePartStream(e->partStream, stream.ReleaseAndGetAddressOf());
            if (SUCCEEDED(r)) r = DecodeImagePart(request, stream.Get(), &e->decoded);
            ++decodes;
            return r;
        };
        hr = decode();
        if (hr == E_OUTOFMEMORY) {
            // Frees the decoded images nobody is reading, then tries once more; a second shortage
            // is returned to the caller.
            PurgeDecoded();
            hr = decode();
        }
        if (request.givenProfile != nullptr) page.profiles->CloseProfile(request.givenProfile);
        if (e->decoded == nullptr) return FAILED(hr) ? hr : E_FAIL;
    }
    ++e->readers;
    *image = e->decoded;
    return S_OK;
}

void ImageCache::PurgeDecoded()
{
    for (ImageCacheEntry* e : entries_)
        if (e->readers == 0) ImageBuffer::Delete(&e->decoded);
}

void ImageCache::ReleaseImage(INT index)
{
    if (index < 0 || index >= static_cast<INT>(entries_.size()) || entries_[index] == nullptr) return;
    ImageCacheEntry* e = entries_[index];
    if (e->readers > 0) --e->readers;
    // An image registered twice survives the first release (2 to 1) and is dropped at the second
    // (1 to 0). The entry stays, so a later registration finds it again and GetImage decodes anew.
    if (--e->references <= 0) {
        e->references = 0;
        ImageBuffer::Delete(&e->decoded);
    }
}
