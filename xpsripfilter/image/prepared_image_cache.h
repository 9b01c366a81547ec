// Prepared images kept across the pages of a job: what the image brushes
// make of a decoded image (resized, re-oriented, a window of it) at the
// size they draw it, so that the same image drawn the same way again, on
// this page or a later one, is not made again. An image is kept from its
// second preparation on: one drawn once (most are) costs no memory. Least
// recently used entries go first once the budget is full; the job's end
// empties the cache.
//
// The planes live on the C heap, not in the engine pools: those are torn
// down after every page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base/types.h"
#include "xpsripfilter/image/image_buffer.h"

// A digest of an image's pixels and how they are described (size, bytes
// per pixel, alpha plane and kind, resolution). Decoded images carry the
// profile, colour set-up and rendering intent they were converted with in
// their pixels, so equal digests stand for equal sources.
struct ImageDigest {
    uint64_t a = 0, b = 0;
    bool operator==(const ImageDigest&) const = default;
};
ImageDigest DigestImage(const ImageBuffer& image);

// Everything that decides the pixels of a prepared image: its source (the
// part and profile names and the decoded pixels' digest) and how it was
// made from it.
struct PreparedImageKey {
    std::u16string imageUri, profileUri;
    ImageDigest source;
    INT width = 0, height = 0;  // the size the whole image is scaled to
    INT edgeMode = 0;           // the resampler's edge mode
    INT orientation = 0;        // mirrors and quarter turns, and whether before or after scaling
    INT road = 0;               // which preparation made it (whole, strip, window)
    INT firstRow = 0, rowCount = 0, firstColumn = 0, columnCount = 0;  // a window of it; 0 counts: whole

    // The key as bytes, for the map.
    std::string Bytes() const;
};

class PreparedImageCache {
public:
    explicit PreparedImageCache(size_t budgetBytes);
    PreparedImageCache(const PreparedImageCache&) = delete;
    PreparedImageCache& operator=(const PreparedImageCache&) = delete;

    // A new buffer over the entry's planes (which stay while it lives, also
    // after the entry is evicted), or null when there is none. The buffer's
    // header comes from the page's pool: it must go with the page.
    std::shared_ptr<ImageBuffer> Find(const PreparedImageKey& key);
    // Keeps a copy of the image when its key was offered before; false
    // (nothing kept) the first time, when it is larger than a quarter of the
    // budget, has no plane, or memory is short. Older entries are evicted to
    // make room.
    bool Insert(const PreparedImageKey& key, const ImageBuffer& image);
    void Clear();
    // A smaller budget evicts at once; 0 keeps nothing.
    void SetBudget(size_t budgetBytes);

    size_t Budget() const;
    size_t Bytes() const;
    size_t Count() const;
    // How often Find found an entry, and did not.
    long long hits = 0, misses = 0;

private:
    struct Pixels;
    struct Entry {
        std::string key;
        std::shared_ptr<const Pixels> pixels;
    };
    void EvictTo(size_t bytes);

    mutable std::mutex lock_;
    size_t budget_;
    size_t bytes_ = 0;
    std::list<Entry> entries_;  // most recently used first
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
    // Keys offered once and not kept, most recent first.
    std::list<std::string> seen_;
    std::unordered_map<std::string, std::list<std::string>::iterator> seenIndex_;
};

// The job's prepared images (a modest budget, counted against the job's
// peak memory), and their release when the job ends.
PreparedImageCache& JobPreparedImages();
void ReleasePreparedImages();
