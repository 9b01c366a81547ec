// A recorded page: the ZepPage with its page-information block, its object
// table, and the Layers that hold one layer record (one display list) per band.
#pragma once

#include <climits>

#include "xpsripfilter/pdl/dl_records.h"
#include "xpsripfilter/pdl/pdl_alloc.h"
#include "xpsripfilter/pdl/pdl_object_table.h"

class PageEditor;
class Layers;
class Bands;

// 121 words followed by two 24-character text fields.
struct PageInfoBlock {
    INT words[121];
    CHAR text1[24];
    CHAR text2[24];
};
static_assert(sizeof(PageInfoBlock) == 532 && offsetof(PageInfoBlock, text1) == 484);

// The bounding box of everything drawn; empty when maximum < minimum.
struct PdlBox {
    INT minX, minY, maxX, maxY;
};

class ZepPage {
public:
    explicit ZepPage(PageEditor* editor) : editor(editor) {}
    ~ZepPage();

    // A page that shares this page's layers, page information and objects;
    // null when it cannot be allocated.
    ZepPage* ClonePage();
    bool IsTopPage() const { return parent == nullptr; }
    ZepPage* GetTopPage() { return parent != nullptr ? parent : this; }

    // Once per page: the page-information block; false (status bit 0x100)
    // when it cannot be allocated.
    bool SetupBands();
    // Kinds 0, 1, 7 grey; 2, 3, 4, 6, 8 colour; only after band set-up.
    bool SetOutputKind(INT kind);
    bool FinishPageInfo();
    // Takes ownership of the layers, releasing any it held.
    void AdoptLayers(Layers* newLayers);
    // Links the node into the page's image references; it is freed with the page.
    void LinkImageRef(PdlImageRefNode* node);
    void UnlinkImageRef(PdlImageRefNode* node);

    PageEditor* editor;
    Layers* layers = nullptr;
    PageInfoBlock* info = nullptr;
    Bands* bands = nullptr;
    bool bandsSetUp = false;
    INT outputKind = -1;
    INT resolutionX = 0;
    INT resolutionY = 0;
    PdlBox box{};
    PdlImageRefNode* imageRefs = nullptr;
    INT mode = 0;
    INT kind = 0;
    INT wordA = 0;
    INT wordB = 0;
    INT generation = 1;
    ZepPage* parent = nullptr;
    bool shares = false;  // a clone: the layers and the information block are the parent's
    // Handles of every object and block the page's records refer to.
    PdlObjectTable objects;
};

// Observers notified together; the base of the engines that watch a page.
class Observer {
public:
    virtual ~Observer() = default;
    virtual void Notify() {}
};

class Bands {
public:
    ~Bands();
    Bands() = default;
    Bands(const Bands&) = delete;
    Bands& operator=(const Bands&) = delete;
    // The observer belongs to the list from then on; false when no node.
    bool Add(Observer* observer);
    void NotifyAll();
    INT Count() const { return count_; }

private:
    struct Node {
        Observer* observer;
        Node* next;
    };
    Node* first_ = nullptr;
    Node* last_ = nullptr;
    INT count_ = 0;
};

// One band's display list and the state records already sent to it.
struct LayerRecord {
    INT band = 0;
    // Read cursor of NextRecord: 0 before the first read, -1 when exhausted.
    INT cursorState = 0;
    BYTE* cursorBlock = nullptr;
    UINT cursorOffset = 0;
    // Write side: the current block, its used bytes and free count (the
    // last 4 bytes of every block are kept for the closing record).
    BYTE* firstBlock = nullptr;
    UINT firstHandle = 0;
    BYTE* currentBlock = nullptr;
    UINT writeOffset = 0;
    INT freeCount = 0;
    BYTE legacyRule = 119;
    BYTE legacyMode = 12;
    INT rows = 0;
    Layers* owner = nullptr;
    // Sent flags: what PrepareBand already wrote since the last change.
    bool sourcesSent = false;
    // The source slots whose records this band holds until their 0x98
    // (1 paint, 2 mask): a slot ended on its own still gets its end here.
    BYTE slotsLive = 0;
    bool sourcePatternSent = false;
    bool ruleSent = false;
    bool paintGroup = false;
    bool maskGroup = false;
    bool clipSent = false;
    bool closed = false;
};

class Layers {
public:
    Layers(ZepPage* page, PageEditor* editor) : page(page), editor(editor) {}
    ~Layers();

    // Creates layer records up to the index; false when the table or a record
    // cannot be allocated (status bit 0x1 or 0x100 of the editor).
    bool EnsureBand(INT index);
    LayerRecord* Band(INT index) const { return index >= 0 && index < bandCount ? table_[index] : nullptr; }
    // The record's bytes in the band's list, or null (status bit 0x1).
    BYTE* AllocateInBand(UINT length, INT band);
    INT BandCount() const { return bandCount; }
    void ForEachBand(void (*f)(LayerRecord&)) const
    {
        for (INT i = 0; i < bandCount; ++i) f(*table_[i]);
    }

    INT topRow = 0;  // device row of band 0's first row
    USHORT leftX = 0;
    USHORT width = 0;
    USHORT pageWidth = 0;
    INT rowsPerBand = INT_MAX;
    INT totalRows = INT_MAX;
    ZepPage* page;
    PageEditor* editor;
    INT bandCount = 0;

private:
    LayerRecord** table_ = nullptr;
    INT capacityLess1 = -1;
};

// Blocks of the display list: 1024 bytes, or 512 or 256 when a larger one
// cannot be had; a record longer than that gets a block that holds it.
constexpr UINT kDisplayListBlockSize = 1024;
constexpr UINT kMaxRecordLength = 0xFFFF;
// Test hook: blocks go back to 1024 bytes after a shortage forced 256.
void ResetDisplayListBlockSize();

// A record of `length` bytes at the end of the layer's list; null on failure.
BYTE* AllocateRecord(LayerRecord& layer, UINT length);
// Writes the end record of every band; false (other bands still closed) when
// a band could not be closed.
bool CloseLayers(Layers& layers);
// The next record of the band's list, or null at its end.
BYTE* NextRecord(LayerRecord& layer);
// Frees the band's block chain.
void ResetLayerRecord(LayerRecord& layer);
