/*
 * Hands out 32-bit handles for counted objects and raw blocks, and reuses the slots of those
 * removed. A handle is the slot's index plus one, which leaves 0 free to mean failure. Every
 * object entry holds one use, given back by Unregister or by the table's destructor. An object
 * remembers a single table, so its back reference is cleared only when it names the table letting
 * go.
 */
#include "xpsripfilter/pdl/pdl_object_table.h"

#include <cstring>

// The object may be gone on return, so a caller must not touch it afterwards.
void PdlRefObject::DropUse()
{
    if (builtIn) return;
    if (--useCount <= 0) PdlDelete(this);
}

PdlPattern* DefaultSourcePattern()
{
    static PdlPattern pattern = [] {
        PdlPattern p;
        // This object has static storage, so DropUse must never reach PdlDelete for it.
        p.builtIn = true;
        p.width = 1;
        p.height = 1;
        p.ruleCode = 0xF0;
        p.plainSolid = true;
        return p;
    }();
    return &pattern;
}

PdlObjectTable::~PdlObjectTable()
{
    for (UINT i = 0; i < count_; ++i) {
        if (entries_[i].kind == kObject) {
            auto* object = static_cast<PdlRefObject*>(entries_[i].pointer);
            // The object may outlive the table through other uses, so it must not keep pointing
            // here. Raw entries are simply forgotten, not freed.
            if (object->table_ == this) {
                object->table_ = nullptr;
                object->handle_ = 0;
            }
            object->DropUse();
        }
    }
    if (entries_ != nullptr) PdlFree(entries_);
}

UINT PdlObjectTable::Insert(void* pointer, Kind kind)
{
    UINT index;
    // Freed slots go first, the latest one leading: after handles 3 and 5 are removed in that
    // order, the next two inserts return 5 and 3.
    if (freeHead_ != 0) {
        index = freeHead_ - 1;
        freeHead_ = entries_[index].nextFree;
    } else {
        if (count_ == capacity_) {
            if (capacity_ >= 0x10000000u) return 0;
            const UINT grown = capacity_ == 0 ? 64 : capacity_ * 2;
            auto* bigger = static_cast<Entry*>(PdlAlloc(grown * sizeof(Entry), kPdlScratchFlags));
            if (bigger == nullptr) {
                ReportMemPoolGetError();
                return 0;
            }
            if (entries_ != nullptr) {
                std::memcpy(bigger, entries_, count_ * sizeof(Entry));
                PdlFree(entries_);
            }
            // The old array is replaced only once the new one is filled, so a failed allocation
            // leaves all handles valid.
            entries_ = bigger;
            capacity_ = grown;
        }
        index = count_++;
    }
    entries_[index] = Entry{pointer, 0, kind};
    return index + 1;
}

UINT PdlObjectTable::Register(PdlRefObject* object)
{
    if (object == nullptr) return 0;
    // Registering again in the same table returns the same handle and takes no further use.
    if (object->table_ == this) return object->handle_;
    const UINT handle = Insert(object, kObject);
    if (handle == 0) return 0;
    object->AddUse();
    // An object listed in several pages keeps the handle of the newest.
    object->table_ = this;
    object->handle_ = handle;
    return handle;
}

UINT PdlObjectTable::RegisterRaw(void* block) { return block == nullptr ? 0 : Insert(block, kRaw); }

void PdlObjectTable::Unregister(UINT handle)
{
    // Skipping a free slot matters: linking it twice would give one handle to two owners.
    if (handle == 0 || handle > count_ || entries_[handle - 1].kind == kFree) return;
    Entry& e = entries_[handle - 1];
    if (e.kind == kObject) {
        auto* object = static_cast<PdlRefObject*>(e.pointer);
        if (object->table_ == this) {
            object->table_ = nullptr;
            object->handle_ = 0;
        }
        object->DropUse();
    }
    e = Entry{nullptr, freeHead_, kFree};
    freeHead_ = handle;
}
