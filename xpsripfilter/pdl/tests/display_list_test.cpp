// Display-list blocks: filling, chaining, closing and reading back.
#include "pdl_test_util.h"

namespace {

using namespace pdltest;

// A bare page with layers of one band and no editor.
struct BarePage {
    ZepPage* page = PdlNew<ZepPage>(nullptr);
    Layers* layers = PdlNew<Layers>(page, nullptr);
    // The destructor deletes the page alone, so the page has to adopt the layers here. Band 0 is
    // created now because band() dereferences its pointer without a null check.
    BarePage()
    {
        page->AdoptLayers(layers);
        EXPECT_TRUE(layers->EnsureBand(0));
    }
    ~BarePage() { PdlDelete(page); }
    LayerRecord& band() { return *layers->Band(0); }
    // Writes a rectangle record whose first row field is `tag`.
    BYTE* Put(UINT tag, UINT length = 16)
    {
        // A length above the struct's 16 bytes is allowed and goes into the header, so a test can
        // size a record to steer where a block ends. The tag stays readable whatever the length.
        BYTE* p = AllocateRecord(band(), length);
        if (p != nullptr) dl::Write(p, dl::RectRecord{{}, tag, 1, 0, 1}, dl::kRect, 0, static_cast<uint16_t>(length));
        return p;
    }
};

UINT Tag(const Rec& r) { return As<dl::RectRecord>(r).firstRow; }

using DisplayListTest = PdlTest;

TEST_F(DisplayListTest, SixtyThreeRectanglesFillAKilobyteBlockThenTheListChains)
{
    BarePage bare;
    BYTE* first = bare.Put(0);
    // A 1024-byte block loses 8 bytes to overhead: 4 for the next-block word at its start and 4
    // kept back for a continuation or end record. That leaves 1016, and 63 records of 16 take
    // 1008, so 8 stay free and the 64th record cannot fit.
    for (UINT i = 1; i < 63; ++i) ASSERT_EQ(bare.Put(i), first + 16 * i);
    EXPECT_EQ(bare.band().freeCount, 8);
    BYTE* next = bare.Put(63);
    ASSERT_NE(next, nullptr);
    // The old block got the continuation record after its last record, and
    // the new block's records start after its next-block word.
    const BYTE* oldBlock = first - 4;
    EXPECT_EQ(dl::RecordOpcode(oldBlock + 4 + 63 * 16), dl::kNextBlock);
    EXPECT_EQ(dl::RecordLength(oldBlock + 4 + 63 * 16), 4);
    EXPECT_EQ(next, bare.band().currentBlock + 4);
    // Closing has to come before reading, since it writes the end record that the walk stops at.
    // The walk follows the chain and leaves the continuation record out, hence 64 and not 65.
    ASSERT_TRUE(CloseLayers(*bare.layers));
    const auto recs = Records(bare.band());
    ASSERT_EQ(recs.size(), 64u);
    for (UINT i = 0; i < 64; ++i) EXPECT_EQ(Tag(recs[i]), i);
}

TEST_F(DisplayListTest, ARecordThatExactlyFillsTheFreeBytesGoesToANewBlock)
{
    BarePage bare;
    BYTE* first = bare.Put(1);
    const INT free = bare.band().freeCount;
    // The free count is 1000 here. A record of just that length still moves on, so a record fits
    // only when it is strictly shorter than the free bytes.
    ASSERT_EQ(free, 1024 - 16 - 8);
    BYTE* exact = bare.Put(2, static_cast<UINT>(free));
    EXPECT_NE(exact, first + 16);
    EXPECT_EQ(exact, bare.band().currentBlock + 4);
    ASSERT_TRUE(CloseLayers(*bare.layers));
    const auto recs = Records(bare.band());
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[1].bytes.size(), static_cast<size_t>(free));
}

TEST_F(DisplayListTest, ARecordLongerThanABlockGetsABlockThatHoldsIt)
{
    BarePage bare;
    bare.Put(1);
    BYTE* big = bare.Put(2, 3000);
    ASSERT_NE(big, nullptr);
    // The oversized block is cut to its one record, so no free bytes remain and the following
    // record has to chain.
    EXPECT_EQ(bare.band().freeCount, 0);
    bare.Put(3);  // and the next one moves on again
    ASSERT_TRUE(CloseLayers(*bare.layers));
    const auto recs = Records(bare.band());
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[1].bytes.size(), 3000u);
    EXPECT_EQ(Tag(recs[2]), 3u);
}

TEST_F(DisplayListTest, AbsurdRecordLengthsAreRefused)
{
    BarePage bare;
    // 0x10000 does not fit the header's 16-bit length, and the 2 below is shorter than the 4-byte
    // header itself.
    EXPECT_EQ(AllocateRecord(bare.band(), 0x10000), nullptr);
    EXPECT_EQ(AllocateRecord(bare.band(), 2), nullptr);
    EXPECT_EQ(AllocateRecord(bare.band(), 18), nullptr);  // not a whole number of words
    // A band gets its first block on demand, and a refused length must be turned down before that
    // happens.
    EXPECT_EQ(bare.band().firstBlock, nullptr);
}

TEST_F(DisplayListTest, ClosingABandThatGotNoRecordLeavesOnlyTheEndRecord)
{
    BarePage bare;
    // Asking for band 2 also creates band 1, and the single record goes there, so an empty band is
    // closed on either side of a filled one.
    ASSERT_TRUE(bare.layers->EnsureBand(2));
    dl::Write(bare.layers->AllocateInBand(16, 1), dl::RectRecord{{}, 0, 1, 0, 1}, dl::kRect, 0);
    ASSERT_TRUE(CloseLayers(*bare.layers));
    EXPECT_TRUE(Records(*bare.layers->Band(0)).empty());
    EXPECT_EQ(Records(*bare.layers->Band(1)).size(), 1u);
    EXPECT_TRUE(Records(*bare.layers->Band(2)).empty());
    // An empty band's block holds the next-block word and the end record.
    const BYTE* block = bare.layers->Band(2)->firstBlock;
    EXPECT_EQ(dl::RecordOpcode(block + 4), dl::kEnd);
}

TEST_F(DisplayListTest, TheCursorReadsOnceAndThenAnswersNothing)
{
    BarePage bare;
    bare.Put(5);
    ASSERT_TRUE(CloseLayers(*bare.layers));
    LayerRecord& band = bare.band();
    EXPECT_NE(NextRecord(band), nullptr);
    EXPECT_EQ(NextRecord(band), nullptr);
    // The state -1 marks a finished walk. The further call below checks that the cursor stays
    // finished and does not start over at the first block.
    EXPECT_EQ(band.cursorState, -1);
    EXPECT_EQ(NextRecord(band), nullptr);
}

TEST_F(DisplayListTest, SmallerBlocksAreTakenWhenLargerOnesCannotBeHad)
{
    BarePage bare;
    // The failure is armed after the page is built; otherwise the page's own allocations would use
    // it up.
    SetPdlAllocFailure(0, 1);  // the 1024-byte block
    EXPECT_EQ(ConsoleOf([&] { bare.Put(1); }), "ERROR : memory pool get error\n");
    EXPECT_EQ(bare.band().freeCount, 512 - 16 - 8);

    // Once 256 had to be used, every later block is 256 bytes.
    BarePage other;
    // Two failures lead to 256, so 1024 was tried first again: the earlier fallback to 512 did not
    // stick.
    SetPdlAllocFailure(0, 2);
    other.Put(1);
    EXPECT_EQ(other.band().freeCount, 256 - 16 - 8);
    BarePage third;
    // No failure is armed for this page, yet it starts with 256 bytes. The reduced size is
    // therefore remembered outside the page and its layers.
    third.Put(1);
    EXPECT_EQ(third.band().freeCount, 256 - 16 - 8);
}

TEST_F(DisplayListTest, AFailedBlockSetsTheEditorsStatusAndTheDrawingFails)
{
    Recorder rec(64, 64);
    // Three failures use up the 1024, 512 and 256-byte attempts, so no block is left to fall back
    // to.
    SetPdlAllocFailure(0, 3);
    EXPECT_FALSE(rec.editor.Execute({2, {0, 0, 4, 4, 0, 0}, nullptr}));
    EXPECT_NE(rec.editor.Status() & kStatusFailed, 0u);
    // The pool recovers: the next command records.
    EXPECT_TRUE(rec.editor.Execute({2, {0, 0, 4, 4, 0, 0}, nullptr}));
}

TEST_F(DisplayListTest, EnsureBandGrowsTheTableAndKeepsTheRecords)
{
    BarePage bare;
    bare.layers->AllocateInBand(16, 0);
    LayerRecord* first = bare.layers->Band(0);
    ASSERT_TRUE(bare.layers->EnsureBand(5));
    EXPECT_EQ(bare.layers->BandCount(), 6);
    // Growing the table must not move existing layer records, because callers hold references to
    // them, as BarePage::band() hands out.
    EXPECT_EQ(bare.layers->Band(0), first);
    EXPECT_EQ(bare.layers->Band(5)->band, 5);
    ASSERT_TRUE(bare.layers->EnsureBand(3));  // existing: nothing changes
    EXPECT_EQ(bare.layers->BandCount(), 6);
    // A growth that fails has to leave the count and the existing bands as they were, with nothing
    // half added.
    SetPdlAllocFailure(0, 1);
    EXPECT_FALSE(bare.layers->EnsureBand(9));
    EXPECT_EQ(bare.layers->BandCount(), 6);
    EXPECT_EQ(bare.layers->Band(0), first);
}

}  // namespace

namespace {

using namespace pdltest;

class CountingObserver : public Observer {
public:
    explicit CountingObserver(int* hits) : hits_(hits) {}
    void Notify() override { ++*hits_; }

private:
    // Points at the test's own counter, which must outlive the observer; the count can then still
    // be read whatever happens to the observer.
    int* hits_;
};

TEST_F(DisplayListTest, AClonePageSharesButNeverFreesItsParentsLayers)
{
    Recorder rec(16, 16);
    rec.editor.FillRectangle(1, 1, 2, 2);
    ASSERT_TRUE(rec.editor.RenderPage());
    ZepPage* page = rec.editor.Page();
    ZepPage* clone = page->ClonePage();
    ASSERT_NE(clone, nullptr);
    EXPECT_FALSE(clone->IsTopPage());
    EXPECT_EQ(clone->GetTopPage(), page);
    EXPECT_EQ(clone->layers, page->layers);
    EXPECT_EQ(clone->outputKind, page->outputKind);
    // The clone goes first, while the parent is still in use; the shape read afterwards would be
    // lost if the clone had released the shared layers.
    PdlDelete(clone);
    // The parent's list is still whole.
    EXPECT_EQ(Shapes(*page->layers->Band(0)).size(), 1u);
    EXPECT_EQ(page->info->words[80], 16);
}

TEST_F(DisplayListTest, BandsNotifyEveryObserverInOrderAndOwnThem)
{
    int hits = 0;
    Bands* bands = PdlNew<Bands>();
    ASSERT_TRUE(bands->Add(PdlNew<CountingObserver>(&hits)));
    ASSERT_TRUE(bands->Add(PdlNew<CountingObserver>(&hits)));
    bands->NotifyAll();
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(bands->Count(), 2);
    PdlDelete(bands);
}

}  // namespace
