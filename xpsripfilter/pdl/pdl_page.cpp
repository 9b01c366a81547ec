/*
 * Keeps a recorded page as one chain of memory blocks per band and reads the records back. Pages,
 * layers and blocks meet in the page's object table: blocks are registered there and chained by
 * handle, so the table must outlive the layers. Recording goes through AllocateInBand, which
 * creates missing bands and hands out space in the band's current block. CloseLayers then ends
 * every list, and NextRecord walks it from the first block. Failures come back as null or false,
 * mostly with a status bit set in the editor when there is one.
 */
#include "xpsripfilter/pdl/pdl_page.h"

#include <atomic>
#include <cstring>

#include "xpsripfilter/pdl/page_editor.h"

namespace {

// Once a 256-byte block had to be used, every later block is 256 bytes.
std::atomic<bool> g_smallBlocks{false};

UINT BlockHandle(const BYTE* block)
{
    UINT h;
    dl::Get(block, h);
    return h;
}

// The size PdlAlloc recorded for the block.
UINT BlockSize(const BYTE* block)
{
    UINT size;
    std::memcpy(&size, block - 8, 4);
    return size;
}

// Blocks are linked by handles: the layer record holds the first block's,
// each block's first 4 bytes the next one's.
void FreeChain(PdlObjectTable& table, UINT handle)
{
    while (handle != 0) {
        auto* block = static_cast<BYTE*>(table.Lookup(handle));
        if (block == nullptr) break;
        // The next handle sits inside the block itself, so it has to be read before the block is
        // freed. A handle that no longer resolves ends the walk.
        const UINT next = BlockHandle(block);
        table.Unregister(handle);
        PdlFree(block);
        handle = next;
    }
}

}  // namespace

void ResetDisplayListBlockSize() { g_smallBlocks = false; }

ZepPage::~ZepPage()
{
    if (shares) {
        // The layers and the information block stay with the parent.
        layers = nullptr;
        info = nullptr;
        bands = nullptr;
    }
    // Layers and image references go in the destructor body because both still use the object
    // table, a member that is destroyed only after the body has run. For a clone the pointer is
    // already null here, so nothing of the parent's is deleted.
    AdoptLayers(nullptr);
    if (bands != nullptr) PdlDelete(bands);
    while (imageRefs != nullptr) {
        PdlImageRefNode* node = imageRefs;
        UnlinkImageRef(node);
        PdlFree(node);
    }
    if (info != nullptr) PdlFree(info);
}

// The clone copies plain pointers, so it must not use the layers or information block once the
// parent has released them. Its object table and image reference list start empty; records added
// through the shared layers register in the table of the page that layers->page names.
ZepPage* ZepPage::ClonePage()
{
    ZepPage* clone = PdlNew<ZepPage>(editor);
    if (clone == nullptr) return nullptr;
    clone->kind = kind;
    clone->mode = mode;
    clone->wordA = wordA;
    clone->wordB = wordB;
    clone->generation = generation;
    clone->resolutionX = resolutionX;
    clone->resolutionY = resolutionY;
    clone->outputKind = outputKind;
    clone->layers = layers;
    clone->info = info;
    clone->shares = true;
    clone->parent = this;
    return clone;
}

Bands::~Bands()
{
    while (first_ != nullptr) {
        Node* n = first_;
        first_ = n->next;
        PdlDelete(n->observer);
        PdlFree(n);
    }
}

// Appends at the tail, so NotifyAll runs in the order of adding. When no node can be had, the
// observer stays with the caller.
bool Bands::Add(Observer* observer)
{
    auto* node = static_cast<Node*>(PdlAlloc(sizeof(Node), kPdlObjectFlags));
    if (node == nullptr) {
        ReportMemPoolGetError();
        return false;
    }
    node->observer = observer;
    node->next = nullptr;
    (last_ != nullptr ? last_->next : first_) = node;
    last_ = node;
    ++count_;
    return true;
}

void Bands::NotifyAll()
{
    // The link is read after Notify returns, so an observer added during the pass is still reached
    // in it.
    for (Node* n = first_; n != nullptr; n = n->next) n->observer->Notify();
}

// Opens the span in which SetOutputKind and FinishPageInfo succeed. Bands or an information block
// that already exist are reused, so a call after a failure continues with what was obtained; the
// three words below are reset on every successful call.
bool ZepPage::SetupBands()
{
    if (bands == nullptr) {
        bands = PdlNew<Bands>();
        if (bands == nullptr) {
            if (editor != nullptr) editor->status_ |= kStatusNoObject;
            return false;
        }
    }
    if (info == nullptr) {
        info = static_cast<PageInfoBlock*>(PdlAlloc(sizeof(PageInfoBlock), kPdlObjectFlags));
        if (info == nullptr) {
            ReportMemPoolGetError();
            if (editor != nullptr) editor->status_ |= kStatusNoObject;
            return false;
        }
    }
    info->words[18] = 0;
    info->words[23] = 600;
    info->words[24] = 600;
    bandsSetUp = true;
    return true;
}

bool ZepPage::SetOutputKind(INT kind)
{
    // The flag also guarantees that info is allocated before it is written below. A kind outside
    // the list, such as 5, returns before anything is stored, so the earlier kind and colour word
    // remain.
    if (!bandsSetUp) return false;
    INT colour;
    switch (kind) {
    case 0: case 1: case 7: colour = 0; break;
    case 2: case 3: case 4: case 6: case 8: colour = 1; break;
    default: return false;
    }
    outputKind = kind;
    info->words[33] = colour;
    return true;
}

bool ZepPage::FinishPageInfo()
{
    if (!bandsSetUp) {
        if (editor != nullptr) editor->status_ |= kStatusNotRecording;
        return false;
    }
    bandsSetUp = false;
    return true;
}

void ZepPage::AdoptLayers(Layers* newLayers)
{
    // Adopting the same layers again must not delete them. Deletion comes before the back pointer
    // is set, since the old layers free their blocks through their own page.
    if (layers != nullptr && layers != newLayers) PdlDelete(layers);
    layers = newLayers;
    if (layers != nullptr) layers->page = this;
}

void ZepPage::LinkImageRef(PdlImageRefNode* node)
{
    node->previous = nullptr;
    node->next = imageRefs;
    if (imageRefs != nullptr) imageRefs->previous = node;
    imageRefs = node;
}

// Takes the node out of the list, gives up its handle and drops its use of the image, but does not
// free the node; the caller does that. The handle must come from this page's table.
void ZepPage::UnlinkImageRef(PdlImageRefNode* node)
{
    if (node->previous != nullptr) {
        node->previous->next = node->next;
    } else if (imageRefs == node) {
        // Only the head has no previous node, so the list start moves just in this case; a node
        // that is not linked leaves it alone.
        imageRefs = node->next;
    }
    if (node->next != nullptr) node->next->previous = node->previous;
    node->previous = node->next = nullptr;
    objects.Unregister(node->handle);
    node->handle = 0;
    if (node->image != nullptr) node->image->DropUse();
    node->image = nullptr;
}

Layers::~Layers()
{
    // Each record's blocks are released before the record itself, and that needs the owning page's
    // object table to be alive.
    for (INT i = 0; i < bandCount; ++i) {
        ResetLayerRecord(*table_[i]);
        PdlDelete(table_[i]);
    }
    if (table_ != nullptr) PdlFree(table_);
}

bool Layers::EnsureBand(INT index)
{
    if (index < 0) return false;
    if (index < bandCount) return true;
    // The table grows to exactly the index asked for, while bandCount counts the slots that hold a
    // record. With index 3 on an empty table, four slots are allocated; if the third record fails,
    // bandCount stays 2 and a later call resumes there.
    if (index > capacityLess1) {
        auto* grown = static_cast<LayerRecord**>(
            PdlAlloc(static_cast<UINT>(index + 1) * sizeof(LayerRecord*), kPdlObjectFlags));
        if (grown == nullptr) {
            ReportMemPoolGetError();
            if (editor != nullptr) editor->status_ |= kStatusFailed;
            return false;
        }
        if (table_ != nullptr) {
            std::memcpy(grown, table_, static_cast<size_t>(bandCount) * sizeof(LayerRecord*));
            PdlFree(table_);
        }
        table_ = grown;
        capacityLess1 = index;
    }
    while (bandCount <= index) {
        LayerRecord* record = PdlNew<LayerRecord>();
        if (record == nullptr) {
            if (editor != nullptr) editor->status_ |= kStatusNoObject;
            return false;
        }
        record->band = bandCount;
        record->owner = this;
        table_[bandCount++] = record;
    }
    return true;
}

BYTE* Layers::AllocateInBand(UINT length, INT band)
{
    if (!EnsureBand(band)) return nullptr;
    return AllocateRecord(*table_[band], length);
}

namespace {

// A cleared block of at least `need` bytes; its next-block handle (the
// first 4 bytes) is 0.
BYTE* TakeBlock(UINT need, UINT* sizeOut)
{
    // The need includes 8 bytes of framing. A record of 1020 bytes needs 1028, so it gets a block
    // of its own that it fills exactly.
    if (need > kDisplayListBlockSize) {
        // A record longer than a block: a block that holds it and its framing.
        const UINT size = (need + 3) & ~3u;
        auto* block = static_cast<BYTE*>(PdlAlloc(size, kPdlObjectFlags));
        if (block == nullptr) ReportMemPoolGetError();
        *sizeOut = size;
        return block;
    }
    const UINT sizes[] = {1024, 512, 256};
    for (UINT size : sizes) {
        if (g_smallBlocks && size != 256) continue;
        // Sizes descend, so the first one that is too small ends the search: with the flag clear,
        // a need of 600 tries 1024 and stops at 512.
        if (size < need) break;
        auto* block = static_cast<BYTE*>(PdlAlloc(size, kPdlObjectFlags));
        if (block != nullptr) {
            // With the flag clear, 256 is reached only after 1024 and 512 have both failed;
            // setting it spares later calls those attempts.
            if (size == 256) g_smallBlocks = true;
            *sizeOut = size;
            return block;
        }
        ReportMemPoolGetError();
    }
    return nullptr;
}

}  // namespace

// Returns space only; the caller must fill in the record, including its length, because NextRecord
// steps by it. Lengths are multiples of 4, so the largest accepted is 65532.
BYTE* AllocateRecord(LayerRecord& layer, UINT length)
{
    Layers* layers = layer.owner;
    PageEditor* editor = layers != nullptr ? layers->editor : nullptr;
    if (length < 4 || length > kMaxRecordLength || (length & 3) != 0 || layers == nullptr ||
        layers->page == nullptr) {
        if (editor != nullptr) editor->status_ |= kStatusInconsistent;
        return nullptr;
    }
    // The first record of 100 bytes takes a 1024-byte block: 1016 bytes are free, the record lies
    // at offset 4, and 916 remain. A following record of 916 bytes already starts a new block, as
    // the test includes equality.
    if (layer.currentBlock == nullptr || static_cast<INT>(length) >= layer.freeCount) {
        // Block layout: next-block handle, records, 4 bytes kept for the
        // closing record.
        UINT size = 0;
        BYTE* block = TakeBlock(length + 8, &size);
        if (block == nullptr) {
            if (editor != nullptr) editor->status_ |= kStatusFailed;
            return nullptr;
        }
        // Until the handle is obtained the layer is unchanged, so a failure leaves the existing
        // chain intact.
        const UINT handle = layers->page->objects.RegisterRaw(block);
        if (handle == 0) {
            PdlFree(block);
            if (editor != nullptr) editor->status_ |= kStatusFailed;
            return nullptr;
        }
        if (layer.currentBlock != nullptr) {
            // Uses the 4 bytes kept back at the end of the block, so it fits even when freeCount
            // is 0. The record tells the reader to follow the handle in the block's first 4 bytes.
            dl::Write(layer.currentBlock + layer.writeOffset, dl::ShortRecord{}, dl::kNextBlock, 0, 4);
            dl::Put(layer.currentBlock, handle);
        } else {
            layer.firstBlock = block;
            layer.firstHandle = handle;
        }
        layer.currentBlock = block;
        layer.writeOffset = 4;
        layer.freeCount = static_cast<INT>(size) - 8;
    }
    BYTE* record = layer.currentBlock + layer.writeOffset;
    layer.writeOffset += length;
    layer.freeCount -= static_cast<INT>(length);
    return record;
}

// Call it after the last record, since NextRecord stops at the end record. Bands already closed
// are skipped, so a repeated call handles only those that failed.
bool CloseLayers(Layers& layers)
{
    bool ok = true;
    for (INT i = 0; i < layers.bandCount; ++i) {
        LayerRecord& layer = *layers.Band(i);
        if (layer.closed) continue;
        if (layer.currentBlock == nullptr) {
            // Only the next-block handle and the end record.
            auto* block = static_cast<BYTE*>(PdlAlloc(8, kPdlObjectFlags));
            const UINT handle = block != nullptr ? layers.page->objects.RegisterRaw(block) : 0;
            if (handle == 0) {
                if (block != nullptr) PdlFree(block);
                ReportMemPoolGetError();
                if (layers.editor != nullptr) layers.editor->status_ |= kStatusFailed;
                ok = false;
                continue;
            }
            layer.firstBlock = layer.currentBlock = block;
            layer.firstHandle = handle;
            layer.writeOffset = 4;
            layer.freeCount = 0;
        } else {
            // Counts the reserved 4 bytes back in; a block filled to freeCount 0 thus has exactly
            // room for the end record.
            layer.freeCount += 4;
            if (layer.freeCount < 4) {
                if (layers.editor != nullptr) layers.editor->status_ |= kStatusInconsistent;
                ok = false;
                continue;
            }
        }
        dl::Write(layer.currentBlock + layer.writeOffset, dl::ShortRecord{}, dl::kEnd, 0, 4);
        layer.writeOffset += 4;
        layer.freeCount -= 4;
        layer.closed = true;
    }
    return ok;
}

// Returns a pointer into the block, valid until the chain is freed. After the end it keeps
// returning null while cursorState stays -1.
BYTE* NextRecord(LayerRecord& layer)
{
    if (layer.cursorState < 0) return nullptr;
    if (layer.cursorState == 0) {
        if (layer.firstBlock == nullptr) {
            layer.cursorState = -1;
            return nullptr;
        }
        layer.cursorState = 1;
        layer.cursorBlock = layer.firstBlock;
        layer.cursorOffset = 4;
    }
    const PdlObjectTable& table = layer.owner->page->objects;
    for (;;) {
        BYTE* block = layer.cursorBlock;
        // Blocks in one chain can differ in size, so the limit is taken afresh for each.
        const UINT limit = BlockSize(block);
        if (layer.cursorOffset + 4 > limit) break;
        BYTE* record = block + layer.cursorOffset;
        const BYTE opcode = dl::RecordOpcode(record);
        if (opcode == dl::kEnd) break;
        if (opcode == dl::kNextBlock) {
            auto* next = static_cast<BYTE*>(table.Lookup(BlockHandle(block)));
            if (next == nullptr) break;
            layer.cursorBlock = next;
            layer.cursorOffset = 4;
            continue;
        }
        const UINT length = dl::RecordLength(record);
        // A length below 4 would leave the cursor standing or misplaced, and one past the limit
        // would lead out of the block; either ends the list.
        if (length < 4 || layer.cursorOffset + length > limit) break;
        layer.cursorOffset += length;
        return record;
    }
    layer.cursorState = -1;
    layer.cursorBlock = nullptr;
    return nullptr;
}

void ResetLayerRecord(LayerRecord& layer)
{
    // An empty layer has nothing to look up, so its owner is not touched. Clearing the write
    // fields lets the next AllocateRecord start a new chain, and cursorState 0 makes reading begin
    // at its first block.
    if (layer.firstBlock != nullptr) FreeChain(layer.owner->page->objects, layer.firstHandle);
    layer.firstHandle = 0;
    layer.firstBlock = layer.currentBlock = nullptr;
    layer.writeOffset = 0;
    layer.freeCount = 0;
    layer.cursorState = 0;
    layer.cursorBlock = nullptr;
    layer.closed = false;
}
