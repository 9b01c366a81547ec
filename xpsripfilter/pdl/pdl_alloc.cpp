/*
 * Hands out blocks of the PDL pool behind a small header and builds the owning list on them.
 * Allocation records how far the returned pointer lies from the start of its pool block, and
 * freeing reads that distance back, so PdlFree may only be given pointers from PdlAlloc. List
 * nodes are such blocks too.
 */
#include "xpsripfilter/pdl/pdl_alloc.h"

#include <cstring>

namespace {

int g_failSkip = 0;
int g_failCount = 0;

bool InjectedFailure()
{
    if (g_failCount <= 0) return false;
    if (g_failSkip > 0) {
        --g_failSkip;
        return false;
    }
    --g_failCount;
    return true;
}

// Header fields before the returned pointer.
constexpr int kSizeOffset = -8;
constexpr int kFlagsOffset = -4;
constexpr int kDistanceOffset = -2;
constexpr int kSlackOffset = -1;

}  // namespace

void SetPdlAllocFailure(int skip, int count)
{
    g_failSkip = skip;
    g_failCount = count;
}

void* PdlAlloc(UINT size, UINT flags)
{
    if (InjectedFailure()) return nullptr;
    const bool align = (flags & kPdlAlign32) != 0;
    // Request sizes stay far below 4 GiB; anything near it is a caller's fault.
    if (size > 0x7FFFFF00u) return nullptr;
    // Room for the 8 header bytes and, when aligning, up to 31 bytes of padding. A plain request
    // of 100 becomes 108, rounded up to 128; an aligned one becomes 140, then 160.
    UINT raw = size + (align ? 40 : 8);
    if (raw < 32) raw = 32;
    raw = (raw + 31) & ~31u;
    MemPool* pool = GetMemPool(kPoolPdl);
    if (pool == nullptr) return nullptr;
    auto* block = static_cast<BYTE*>(MemPoolAlloc(pool, raw));
    if (block == nullptr) return nullptr;
    UINT distance = 8;
    if (align) {
        // A block address with remainder 16 gives rem 24 and distance 16, which lands on a
        // multiple of 32.
        const UINT rem = static_cast<UINT>((reinterpret_cast<uintptr_t>(block) + 8) % 32);
        if (rem != 0) distance = 8 + (32 - rem);
    }
    BYTE* p = block + distance;
    const uint32_t requested = size;
    const uint16_t flagWord = static_cast<uint16_t>(flags & 0xFF);
    std::memcpy(p + kSizeOffset, &requested, 4);
    std::memcpy(p + kFlagsOffset, &flagWord, 2);
    p[kDistanceOffset] = static_cast<BYTE>(distance);
    p[kSlackOffset] = static_cast<BYTE>((raw - size - distance) & 0xFF);
    if ((flags & kPdlZero) != 0 && size > 0) std::memset(p, 0, size);
    return p;
}

void* PdlAllocOrMarker(UINT size, UINT flags)
{
    void* p = PdlAlloc(size, flags);
    if (p != nullptr) return p;
    ReportMemPoolGetError();
    return kMemPoolFailureMarker;
}

void PdlFree(void* p)
{
    if (IsPdlFailure(p)) {
        ReportNullPointerFree();
        return;
    }
    auto* bytes = static_cast<BYTE*>(p);
    MemPoolFree(bytes - bytes[kDistanceOffset], GetMemPool(kPoolPdl));
}

int PdlList::Append(PDLCloneableObject* element)
{
    auto* node = static_cast<Node*>(PdlAlloc(sizeof(Node), kPdlObjectFlags));
    if (node == nullptr) {
        ReportMemPoolGetError();
        return -1;
    }
    node->previous = last_;
    node->next = nullptr;
    node->element = element;
    if (last_ != nullptr) {
        last_->next = node;
    } else {
        first_ = node;
    }
    last_ = node;
    ++count_;
    return 1;
}

// Frees the node only; the element lives on, so a caller that must delete it has to fetch it
// first.
void PdlList::RemoveFirst()
{
    Node* node = first_;
    if (node == nullptr) return;
    first_ = node->next;
    if (first_ != nullptr) first_->previous = nullptr;
    PdlFree(node);
    // With the last node gone, last_ would still point at freed memory.
    if (--count_ == 0) {
        first_ = nullptr;
        last_ = nullptr;
    }
}

void PdlList::DeleteAll()
{
    while (first_ != nullptr) {
        PDLCloneableObject* element = first_->element;
        RemoveFirst();
        if (element != nullptr) PDLCloneableObject::Delete(element);
    }
    last_ = nullptr;
    count_ = 0;
}

PdlList* PdlList::Clone() const
{
    PdlList* copy = PdlNew<PdlList>();
    if (copy == nullptr) return nullptr;
    for (Node* n = first_; n != nullptr; n = n->next) {
        PDLCloneableObject* element = n->element != nullptr ? n->element->Clone() : nullptr;
        if (element == nullptr || copy->Append(element) < 0) {
            // This clone is not in the copy yet, so it is deleted separately; deleting the copy
            // destroys those already appended. A null element also fails the whole clone.
            if (element != nullptr) PDLCloneableObject::Delete(element);
            PdlDelete(copy);
            return nullptr;
        }
    }
    return copy;
}

// The iterator walks the live nodes, so the node it stands on must not be removed; its count is a
// snapshot.
PMListIterator* PdlList::CreateIterator() const { return PdlNew<PMListIterator>(first_, count_); }
