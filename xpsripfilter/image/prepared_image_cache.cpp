/*
 * Keeps prepared images in memory under a byte budget, so that a repeated placement can reuse its
 * pixels. Find looks up the key's bytes and wraps the stored planes in a new ImageBuffer that
 * shares ownership of them. Insert stores a copy only on the second offer of a key it still
 * remembers, and evicts the least recently used entries to make room. The lists, their indexes and
 * the byte count are guarded by one lock, while pixel copying and buffer creation happen outside
 * it.
 */
#include "xpsripfilter/image/prepared_image_cache.h"

#include <cstring>
#include <new>

#include "platform/memory/memory.h"

namespace {

// 16 MiB: the page raster and the document's decoded images stay the bulk of
// a job's memory; a logo, a strip or a photo thumbnail repeated on every
// page fits many times over.
constexpr size_t kJobBudget = size_t{16} << 20;

// Keys remembered from their first offer: far more than a job's distinct
// image placements, a few kilobytes.
constexpr size_t kSeenKeys = 512;

constexpr uint64_t kPrime1 = 0x9E3779B185EBCA87ull, kPrime2 = 0xC2B2AE3D27D4EB4Full;

// r must be from 1 to 63, as a shift by 64 would be undefined.
inline uint64_t Rotate(uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

// Each step can be undone, so different inputs never give the same output; the purpose is to
// spread the input bits over the whole word.
inline uint64_t Mix(uint64_t h)
{
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ull;
    return h ^ (h >> 33);
}

// Two independent lanes over the bytes, eight at a time.
void Absorb(ImageDigest* d, const BYTE* data, size_t n)
{
    uint64_t a = d->a, b = d->b;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        a = Rotate(a ^ (w * kPrime1), 31) * kPrime2;
        b = Rotate(b + (w ^ kPrime2), 27) * kPrime1 + 0x52DCE729;
    }
    // The last 0 to 7 bytes share a word with their count in the low byte. The bytes 01 02 03 give
    // 0x03020103, so trailing zero bytes still change the word.
    uint64_t tail = n - i;
    for (size_t k = 0; i + k < n; ++k) tail |= static_cast<uint64_t>(data[i + k]) << (8 * (k + 1));
    a = Rotate(a ^ (tail * kPrime1), 31) * kPrime2;
    b = Rotate(b + (tail ^ kPrime2), 27) * kPrime1;
    // Mixing here closes the call, so absorbing 16 bytes at once differs from absorbing them as
    // two calls of 8.
    d->a = Mix(a ^ n), d->b = Mix(b + n);
}

template <class T>
void AbsorbValue(ImageDigest* d, const T& v)
{
    BYTE bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    Absorb(d, bytes, sizeof(T));
}

// Counts rows without padding between them; an absent plane or one without data counts as 0.
size_t PlaneBytes(const ImagePlane* p)
{
    return p != nullptr && p->data != nullptr
               ? static_cast<size_t>(p->width) * static_cast<size_t>(p->height) * static_cast<size_t>(p->bytesPerPixel)
               : 0;
}

template <class T>
void Append(std::string* s, const T& v)
{
    s->append(reinterpret_cast<const char*>(&v), sizeof(T));
}

}  // namespace

ImageDigest DigestImage(const ImageBuffer& image)
{
    ImageDigest d = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull};
    for (const ImagePlane* p : {image.colorPlane, image.alphaPlane}) {
        const bool present = p != nullptr && p->data != nullptr;
        // Absorbing the presence flag keeps a lone colour plane apart from a lone alpha plane with
        // the same contents.
        AbsorbValue(&d, present);
        if (!present) continue;
        AbsorbValue(&d, p->width);
        AbsorbValue(&d, p->height);
        AbsorbValue(&d, p->bytesPerPixel);
        Absorb(&d, p->data, PlaneBytes(p));
    }
    AbsorbValue(&d, image.alphaKind);
    AbsorbValue(&d, image.resolutionX);
    AbsorbValue(&d, image.resolutionY);
    return d;
}

// Each URI is preceded by its length, so "ab" with "c" and "a" with "bc" give different keys.
// Numbers go in as raw memory, which suits a key that is used only inside the running process.
std::string PreparedImageKey::Bytes() const
{
    std::string s;
    Append(&s, imageUri.size());
    s.append(reinterpret_cast<const char*>(imageUri.data()), imageUri.size() * sizeof(char16_t));
    Append(&s, profileUri.size());
    s.append(reinterpret_cast<const char*>(profileUri.data()), profileUri.size() * sizeof(char16_t));
    for (const auto v : {source.a, source.b}) Append(&s, v);
    for (const INT v : {width, height, edgeMode, orientation, road, firstRow, rowCount, firstColumn, columnCount})
        Append(&s, v);
    return s;
}

// Plane memory mapped for itself: evicted, it goes back to the system at
// once instead of staying in the heap between the pages' pool blocks.
class MappedBytes {
public:
    MappedBytes() = default;
    ~MappedBytes()
    {
        if (data_ != nullptr) VirtualFree(data_, 0, MEM_RELEASE);
    }
    MappedBytes(const MappedBytes&) = delete;
    MappedBytes& operator=(const MappedBytes&) = delete;
    // A copy of n bytes (n > 0); false when no memory can be had.
    bool Assign(const BYTE* from, size_t n)
    {
        // VirtualAlloc refuses a size of 0, so an empty plane fails here and Insert then stores
        // nothing.
        data_ = static_cast<BYTE*>(VirtualAlloc(nullptr, n, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        if (data_ == nullptr) return false;
        std::memcpy(data_, from, n);
        size_ = n;
        return true;
    }
    BYTE* data() const { return data_; }
    size_t size() const { return size_; }

private:
    BYTE* data_ = nullptr;
    size_t size_ = 0;
};

// A prepared image's planes and attributes, shared by the cache and every
// buffer handed out over them.
struct PreparedImageCache::Pixels {
    INT width = 0, height = 0, valueBytes = 0;
    MappedBytes value, alpha;
    bool hasAlpha = false;
    INT alphaKind = AlphaOpaque;
    double resolutionX = 96, resolutionY = 96, originX = 0, originY = 0, opacity = 1;
    BYTE uniform = 0;
    // Must agree with the sum Insert adds to bytes_, since eviction subtracts this value.
    size_t Bytes() const { return value.size() + alpha.size() + sizeof(Pixels); }
};

PreparedImageCache::PreparedImageCache(size_t budgetBytes) : budget_(budgetBytes) {}

// Returns null on a miss and also when the buffer cannot be created; the latter has still been
// counted as a hit.
std::shared_ptr<ImageBuffer> PreparedImageCache::Find(const PreparedImageKey& key)
{
    std::shared_ptr<const Pixels> pixels;
    {
        std::lock_guard<std::mutex> hold(lock_);
        const auto it = index_.find(key.Bytes());
        if (it == index_.end()) {
            ++misses;
            return nullptr;
        }
        // Moves the entry to the front as the most recently used. splice keeps list iterators
        // valid, so index_ needs no update.
        entries_.splice(entries_.begin(), entries_, it->second);
        // This reference keeps the planes alive once the lock is released, even if the entry is
        // evicted meanwhile.
        pixels = it->second->pixels;
        ++hits;
    }
    const Pixels& p = *pixels;
    BYTE* value = p.valueBytes > 0 ? p.value.data() : nullptr;
    BYTE* alpha = p.hasAlpha ? p.alpha.data() : nullptr;
    ImageBuffer* b = nullptr;
    try {
        // An image with alpha only has valueBytes 0 and takes the colour branch with a null value
        // plane.
        b = p.valueBytes == 1 ? ImageBuffer::CreateGray(value, alpha, p.width, p.height)
                              : ImageBuffer::CreateColor(value, alpha, p.width, p.height);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (b == nullptr) return nullptr;
    // The planes belong to Pixels, whose MappedBytes release them with VirtualFree, so the buffer
    // must not free them.
    b->planesNotOwned = 1;
    b->alphaKind = p.alphaKind;
    b->resolutionX = p.resolutionX, b->resolutionY = p.resolutionY;
    b->originX = p.originX, b->originY = p.originY;
    b->opacity = p.opacity;
    b->uniform = p.uniform;
    try {
        // The planes stay while the buffer does.
        return std::shared_ptr<ImageBuffer>(b, [pixels](ImageBuffer* buffer) { ImageBuffer::Delete(&buffer); });
    } catch (const std::bad_alloc&) {
        return nullptr;  // the constructor has deleted the buffer
    }
}

// False does not always mean failure: the first offer of a key is only remembered. The image stays
// the caller's, as its planes are copied.
bool PreparedImageCache::Insert(const PreparedImageKey& key, const ImageBuffer& image)
{
    const ImagePlane* v = image.colorPlane != nullptr && image.colorPlane->data != nullptr ? image.colorPlane : nullptr;
    const ImagePlane* a = image.alphaPlane != nullptr && image.alphaPlane->data != nullptr ? image.alphaPlane : nullptr;
    if (v == nullptr && a == nullptr) return false;
    const ImagePlane* size = v != nullptr ? v : a;
    if (v != nullptr && a != nullptr && (a->width != v->width || a->height != v->height)) return false;
    if (v != nullptr && v->bytesPerPixel != 1 && v->bytesPerPixel != 4) return false;
    const size_t bytes = PlaneBytes(v) + PlaneBytes(a) + sizeof(Pixels);
    std::string k;
    try {
        k = key.Bytes();
        std::lock_guard<std::mutex> hold(lock_);
        // One image may take at most a quarter of the budget. With 16 MiB that is 4 MiB, so a 1024
        // x 1024 plane of 4 bytes per pixel is just too large once sizeof(Pixels) is added.
        if (bytes > budget_ / 4) return false;
        const auto seen = seenIndex_.find(k);
        if (seen == seenIndex_.end()) {
            seen_.push_front(k);
            try {
                seenIndex_[k] = seen_.begin();
            } catch (const std::bad_alloc&) {
                // Takes the key out again so that seen_ and seenIndex_ keep matching entries.
                seen_.pop_front();
                throw;
            }
            // The oldest remembered key is dropped, and a key that has fallen out needs two offers
            // again.
            if (seen_.size() > kSeenKeys) {
                seenIndex_.erase(seen_.back());
                seen_.pop_back();
            }
            return false;
        }
        // The key is forgotten before the copy is made, so if a later step fails it starts again
        // from its first offer.
        seen_.erase(seen->second);
        seenIndex_.erase(seen);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::shared_ptr<Pixels> p;
    try {
        p = std::make_shared<Pixels>();
        p->width = size->width, p->height = size->height;
        p->valueBytes = v != nullptr ? v->bytesPerPixel : 0;
    } catch (const std::bad_alloc&) {
        return false;
    }
    p->hasAlpha = a != nullptr;
    if (v != nullptr && !p->value.Assign(v->data, PlaneBytes(v))) return false;
    if (a != nullptr && !p->alpha.Assign(a->data, PlaneBytes(a))) return false;
    p->alphaKind = image.alphaKind;
    p->resolutionX = image.resolutionX, p->resolutionY = image.resolutionY;
    p->originX = image.originX, p->originY = image.originY;
    p->opacity = image.opacity;
    p->uniform = image.uniform;
    std::lock_guard<std::mutex> hold(lock_);
    // Tested again because SetBudget may have lowered the budget while the lock was free. It also
    // keeps budget_ - bytes below from wrapping around.
    if (bytes > budget_ / 4) return false;
    try {
        const auto found = index_.find(k);
        if (found != index_.end()) {
            // Another thread may have stored the same key in the meantime; the old entry is taken
            // out with its bytes so that it isn't counted twice.
            bytes_ -= found->second->pixels->Bytes();
            entries_.erase(found->second);
            index_.erase(found);
        }
        EvictTo(budget_ - bytes);
        entries_.push_front({k, p});
        index_[k] = entries_.begin();
    } catch (const std::bad_alloc&) {
        // Undoes a half-made insertion, so no entry stays in the list without its index. bytes_
        // has not been raised yet.
        if (!entries_.empty() && entries_.front().key == k) entries_.pop_front();
        index_.erase(k);
        return false;
    }
    bytes_ += bytes;
    return true;
}

// The caller must hold lock_. Entries go from the back, the least recently used first, and the
// index is erased while the key in the list still exists.
void PreparedImageCache::EvictTo(size_t bytes)
{
    while (bytes_ > bytes && !entries_.empty()) {
        bytes_ -= entries_.back().pixels->Bytes();
        index_.erase(entries_.back().key);
        entries_.pop_back();
    }
}

// Buffers already handed out keep their planes. Remembered keys go too, so each image needs two
// offers again; hits and misses are left as they are.
void PreparedImageCache::Clear()
{
    std::lock_guard<std::mutex> hold(lock_);
    index_.clear();
    entries_.clear();
    seenIndex_.clear();
    seen_.clear();
    bytes_ = 0;
}

// A lower budget takes effect at once by evicting entries.
void PreparedImageCache::SetBudget(size_t budgetBytes)
{
    std::lock_guard<std::mutex> hold(lock_);
    budget_ = budgetBytes;
    EvictTo(budget_);
}

size_t PreparedImageCache::Budget() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return budget_;
}

// Planes that were evicted but are still held by a handed-out buffer are not included.
size_t PreparedImageCache::Bytes() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return bytes_;
}

size_t PreparedImageCache::Count() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return entries_.size();
}

// Built on the first call and shared by all callers in the process; C++ makes this initialization
// happen once even with several threads.
PreparedImageCache& JobPreparedImages()
{
    static PreparedImageCache cache(kJobBudget);
    return cache;
}

void ReleasePreparedImages() { JobPreparedImages().Clear(); }
