// Objects that display-list records refer to, and the per-page table that
// turns them into the 32-bit references the records store. A record field is
// a handle into the table of the page that owns the list, never a pointer.
#pragma once

#include "xpsripfilter/pdl/pdl_alloc.h"

class PdlObjectTable;

// A reference-counted engine object (pattern, gradient, image, bitmap).
// The creator holds the first use; the last DropUse deletes it.
class PdlRefObject {
public:
    virtual ~PdlRefObject() = default;
    void AddUse()
    {
        if (!builtIn) ++useCount;
    }
    void DropUse();

    INT useCount = 1;
    // Gradient and image sources: non-zero when the source is opaque.
    INT flagWord = 0;
    // Objects that live for the process (the default pattern) are not counted.
    bool builtIn = false;

private:
    friend class PdlObjectTable;
    const PdlObjectTable* table_ = nullptr;
    UINT handle_ = 0;
};

// A legacy or source pattern: a tile of bytes and the rule code it carries.
class PdlPattern : public PdlRefObject {
public:
    INT width = 0;
    INT height = 0;
    BYTE ruleCode = 0;
    bool plainSolid = false;
    const BYTE* data = nullptr;
};

// The process-wide default pattern of ResetSourcePattern.
PdlPattern* DefaultSourcePattern();

// A 1-bit bitmap, rows of `stride` bytes.
class PdlBitmap : public PdlRefObject {
public:
    USHORT width = 0;
    USHORT height = 0;
    INT stride = 0;
    const BYTE* data = nullptr;
};

// A bitmap held as a chain of horizontal strips; each strip's share of the
// bitmap's rows is rows / divisor.
class PdlStripBitmap : public PdlRefObject {
public:
    struct Strip {
        INT rows = 0;
        const BYTE* data = nullptr;
        Strip* next = nullptr;
    };
    USHORT width = 0;
    USHORT height = 0;
    INT divisor = 0;
    Strip* first = nullptr;
};

// An image placed with PlaceImage, or the object of a gradient or image source.
class PdlImageObject : public PdlRefObject {
public:
    INT width = 0;
    INT height = 0;
};

// The node through which an 0x12 record refers to its image; linked into the
// page's image references.
struct PdlImageRefNode {
    PdlImageRefNode* previous;
    PdlImageRefNode* next;
    PdlRefObject* image;
    UINT handle;
};

class PdlObjectTable {
public:
    enum Kind : BYTE { kFree = 0, kObject = 1, kRaw = 2 };

    PdlObjectTable() = default;
    ~PdlObjectTable();
    PdlObjectTable(const PdlObjectTable&) = delete;
    PdlObjectTable& operator=(const PdlObjectTable&) = delete;

    // The object's handle in this table; a first registration takes one use,
    // held until the table goes, so that every record of the page stays
    // valid. 0 when the table cannot grow.
    UINT Register(PdlRefObject* object);
    // A raw block (display-list block, image node); 0 on failure.
    UINT RegisterRaw(void* block);
    void Unregister(UINT handle);
    void* Lookup(UINT handle) const
    {
        return handle != 0 && handle <= count_ ? entries_[handle - 1].pointer : nullptr;
    }
    PdlRefObject* LookupObject(UINT handle) const
    {
        if (handle == 0 || handle > count_ || entries_[handle - 1].kind != kObject) return nullptr;
        return static_cast<PdlRefObject*>(entries_[handle - 1].pointer);
    }
    UINT Count() const { return count_; }

private:
    struct Entry {
        void* pointer;
        UINT nextFree;
        BYTE kind;
    };
    UINT Insert(void* pointer, Kind kind);

    Entry* entries_ = nullptr;
    UINT count_ = 0;
    UINT capacity_ = 0;
    UINT freeHead_ = 0;  // 1-based; 0 none
};
