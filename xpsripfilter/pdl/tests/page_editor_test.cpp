// The editor's state machine, its status bits and how commands become
// records, band by band.
#include <algorithm>
#include <climits>

#include "pdl_test_util.h"

namespace {

using namespace pdltest;

using PageEditorTest = PdlTest;

// Command kind 2 is a rectangle given by position and size; the last two numbers and the pointer
// are not used for it here.
PdlCommand Rect(INT x, INT y, INT w, INT h) { return {2, {x, y, w, h, 0, 0}, nullptr}; }

// The way through is StartPage, BeginRecording, RenderPage, ClosePage. A call out of turn returns
// false, leaves the state as it was and adds a bit to the status.
TEST_F(PageEditorTest, StateMachineRefusesOperationsOutOfOrder)
{
    PetitPageEditor e;
    EXPECT_EQ(e.State(), kStateNoPage);
    EXPECT_FALSE(e.BeginRecording(600, 600));
    // Compared as a whole, so the refusal may set this one bit only.
    EXPECT_EQ(e.Status(), static_cast<UINT>(kStatusNoPage));
    EXPECT_FALSE(e.RenderPage());
    EXPECT_FALSE(e.ClosePage());
    EXPECT_TRUE(e.StartPage());
    EXPECT_FALSE(e.StartPage());
    EXPECT_NE(e.Status() & kStatusPageExists, 0u);
    EXPECT_FALSE(e.RenderPage());
    EXPECT_NE(e.Status() & kStatusNotRecording, 0u);
    // Execute before recording: bit 0x80, earlier bits kept.
    EXPECT_FALSE(e.Execute(Rect(0, 0, 1, 1)));
    // The status is a running sum of refusals: the successful StartPage in between has cleared
    // none of the earlier bits.
    EXPECT_EQ(e.Status(), static_cast<UINT>(kStatusNoPage | kStatusPageExists | kStatusNotRecording | kStatusIllegal));
    ASSERT_TRUE(e.SetPageSize(16, 16));
    ASSERT_TRUE(e.BeginRecording(600, 600));
    EXPECT_EQ(e.State(), kStateRecording);
    EXPECT_FALSE(e.BeginRecording(600, 600));
    EXPECT_NE(e.Status() & kStatusRecording, 0u);
    ASSERT_TRUE(e.RenderPage());
    EXPECT_EQ(e.State(), kStateRendered);
    EXPECT_FALSE(e.RenderPage());
    EXPECT_NE(e.Status() & kStatusRendered, 0u);
    // A rendered page takes no more drawing, just as one that is not recording yet.
    EXPECT_FALSE(e.Execute(Rect(0, 0, 1, 1)));
    EXPECT_TRUE(e.ClosePage());
    EXPECT_EQ(e.State(), kStateNoPage);
    EXPECT_EQ(e.Page(), nullptr);
}

TEST_F(PageEditorTest, ClosePageClearsOnlyTheFailureBit)
{
    Recorder rec(16, 16);
    EXPECT_FALSE(rec.editor.Execute({13, {}, nullptr}));
    // EndSources returns 0 on success, so this expects a failure for the argument 4. It sets the
    // inconsistent bit, while the unknown command above sets the failed bit.
    EXPECT_FALSE(rec.editor.EndSources(4) == 0);
    EXPECT_EQ(rec.editor.Status(), static_cast<UINT>(kStatusFailed | kStatusInconsistent));
    EXPECT_TRUE(rec.editor.ClosePage());
    // The inconsistent bit outlives the page, so a caller can still see it after closing.
    EXPECT_EQ(rec.editor.Status(), static_cast<UINT>(kStatusInconsistent));
}

TEST_F(PageEditorTest, UnknownCommandKindRecordsNothing)
{
    Recorder rec(16, 16);
    EXPECT_FALSE(rec.editor.Execute({13, {0, 0, 4, 4, 0, 0}, nullptr}));
    EXPECT_NE(rec.editor.Status() & kStatusFailed, 0u);
    // No block was allocated, so the command was refused before any state records went out.
    // Otherwise the band would hold a clip or a source without a shape.
    EXPECT_EQ(rec.editor.CurrentLayers()->Band(0)->firstBlock, nullptr);
    EXPECT_FALSE(rec.editor.HasDrawn());
}

TEST_F(PageEditorTest, APendingPaintSourceRefusesASecondUntilItEnds)
{
    Recorder rec(16, 16);
    // The recorder already starts with a paint source, so this is the second one and is refused
    // although its numbers are in order.
    EXPECT_FALSE(rec.editor.SetPaintSource(3, Solid(1, 2, 3, 4)));
    EXPECT_NE(rec.editor.Status() & kStatusIllegal, 0u);
    // Kinds 0 to 3 go to the paint slot and 4 to 7 to the mask slot, and the two slots are taken
    // independently.
    EXPECT_TRUE(rec.editor.SetPaintSource(7, Solid(9, 9, 9, 9)));  // the mask slot is free
    EXPECT_EQ(rec.editor.SourceMode(), 3);
    EXPECT_EQ(rec.editor.EndSources(1), 0);
    EXPECT_EQ(rec.editor.SourceMode(), 2);
    EXPECT_TRUE(rec.editor.SetPaintSource(3, Solid(1, 2, 3, 4)));
    // Kind 8 is beyond both slots. That is reported as inconsistent, not as illegal like the
    // pending source above.
    EXPECT_FALSE(rec.editor.SetPaintSource(8, Solid(1, 2, 3, 4)));
    EXPECT_NE(rec.editor.Status() & kStatusInconsistent, 0u);
}

TEST_F(PageEditorTest, DrawingNeedsASourcePatternAndASource)
{
    PetitPageEditor e;
    e.StartPage();
    e.SetPageSize(16, 16);
    e.BeginRecording(600, 600);
    // Two separate conditions guard drawing: first a source pattern, then a source. Each is
    // supplied in turn, so the same rectangle fails twice and then succeeds.
    EXPECT_FALSE(e.Execute(Rect(0, 0, 2, 2)));  // no source pattern yet
    EXPECT_NE(e.Status() & kStatusIllegal, 0u);
    e.ResetSourcePattern();
    EXPECT_FALSE(e.Execute(Rect(0, 0, 2, 2)));  // source mode 0
    e.ResetSources();  // legacy solid colour
    EXPECT_TRUE(e.Execute(Rect(0, 0, 2, 2)));
    const auto recs = Records(*e.CurrentLayers()->Band(0));
    ASSERT_FALSE(OfOpcode(recs, 0x41, 0x41).empty());
    const auto solid = As<dl::LegacySolidRecord>(OfOpcode(recs, 0x41, 0x41)[0]);
    EXPECT_EQ(solid.colour[1], 255u);
}

TEST_F(PageEditorTest, SubEditorModesSetOutputKindAndTracking)
{
    Recorder rec(16, 16);
    const struct {
        INT mode, kind;
        bool tracking;
    } cases[] = {{0, 0, false}, {11, 1, true}, {3, 3, true}};
    // The output kind and the tracking follow from the mode alone; a new sub-editor has no page
    // yet, even though its parent is recording.
    for (const auto& c : cases) {
        PageEditor* sub = nullptr;
        ASSERT_TRUE(rec.editor.CreateSubEditor(c.mode, &sub));
        EXPECT_EQ(sub->OutputKind(), c.kind) << c.mode;
        EXPECT_EQ(sub->TrackingOn(), c.tracking) << c.mode;
        EXPECT_EQ(sub->State(), kStateNoPage);
        // The sub-editor belongs to the caller, who deletes it.
        delete sub;
    }
    EXPECT_EQ(rec.editor.GetFillRowLimit(), 128);
}

TEST_F(PageEditorTest, StateRecordsGoOncePerBandAfterEachChange)
{
    Recorder rec(64, 64);
    PetitPageEditor& e = rec.editor;
    ASSERT_TRUE(e.Execute(Rect(0, 0, 4, 4)));
    ASSERT_TRUE(e.Execute(Rect(8, 0, 4, 4)));
    ASSERT_TRUE(e.SetRule(0x57, 1, 1));
    ASSERT_TRUE(e.Execute(Rect(16, 0, 4, 4)));
    ASSERT_EQ(e.EndSources(1), 0);
    ASSERT_TRUE(e.SetPaintSource(3, Solid(5, 6, 7, 8)));
    ASSERT_TRUE(e.Execute(Rect(24, 0, 4, 4)));
    std::string ops;
    for (const Rec& r : Records(*e.CurrentLayers()->Band(0))) {
        // Two digits, a space and the terminating zero fill the four characters exactly.
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", r.opcode);
        ops += hex;
    }
    // Clip 70, source pattern 50 and solid source 93 come before the first rectangle 30, and the
    // second rectangle needs nothing new. The changed rule adds only 60. Ending the source gives
    // 98 and the new one 93, so unchanged state is not repeated.
    EXPECT_EQ(ops, "70 50 93 30 30 60 30 98 93 30 ");
    const auto rule = As<dl::RuleRecord>(OfOpcode(Records(*e.CurrentLayers()->Band(0)), 0x60, 0x60)[0]);
    EXPECT_EQ(rule.code, 0x57);
    EXPECT_EQ(rule.h.flags, 3);
}

TEST_F(PageEditorTest, RectanglesSplitAtBandEdgesAndClipToTheLayers)
{
    Recorder rec(100, 40, 10);
    // Rows 5 to 24: five in band 0, all ten of band 1, and rows 0 to 4 of band 2.
    ASSERT_TRUE(rec.editor.Execute(Rect(3, 5, 7, 20)));   // bands 0, 1, 2
    // Columns -4 to 5 and rows -5 to 2 are cut to columns 0 to 5 and rows 0 to 2, so the width
    // becomes 6 and the height 3.
    ASSERT_TRUE(rec.editor.Execute(Rect(-4, -5, 10, 8)));  // above the page and left of it
    // Only columns 95 to 99 and rows 38 and 39 are on the page; row 38 is row 8 of band 3.
    ASSERT_TRUE(rec.editor.Execute(Rect(95, 38, 20, 9)));  // past the right and the bottom
    ASSERT_TRUE(rec.editor.Execute(Rect(0, 0, 0, 5)));     // width 0: nothing
    ASSERT_TRUE(rec.editor.RenderPage());
    Layers& layers = rec.Rendered();
    ASSERT_EQ(layers.BandCount(), 4);
    struct Want {
        INT band;
        uint32_t row, rows;
        uint16_t left, width;
    };
    // Ordered by band and then by recording order, as the loops below collect them; rows count
    // from the top of the band.
    const Want want[] = {{0, 5, 5, 3, 7}, {0, 0, 3, 0, 6}, {1, 0, 10, 3, 7}, {2, 0, 5, 3, 7}, {3, 8, 2, 95, 5}};
    std::vector<Want> got;
    for (INT b = 0; b < 4; ++b) {
        for (const Rec& r : Shapes(*layers.Band(b))) {
            ASSERT_EQ(r.opcode, dl::kRect);
            const auto rr = As<dl::RectRecord>(r);
            got.push_back({b, rr.firstRow, rr.rowCount, rr.left, rr.width});
        }
    }
    ASSERT_EQ(got.size(), std::size(want));
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].band, want[i].band) << i;
        EXPECT_EQ(got[i].row, want[i].row) << i;
        EXPECT_EQ(got[i].rows, want[i].rows) << i;
        EXPECT_EQ(got[i].left, want[i].left) << i;
        EXPECT_EQ(got[i].width, want[i].width) << i;
    }
    // Every band got its own state records before its first shape.
    for (INT b = 0; b < 4; ++b) {
        const auto recs = Records(*layers.Band(b));
        ASSERT_GE(recs.size(), 4u);
        // The bands are painted separately, so each has to bring its own clip, pattern and source;
        // it cannot rely on those of the band before.
        EXPECT_EQ(recs[0].opcode, dl::kClip);
        EXPECT_EQ(recs[1].opcode, dl::kSourcePattern);
        EXPECT_EQ(recs[2].opcode, dl::kPaintSolid);
    }
}

TEST_F(PageEditorTest, ATrapezoidOverThreeBandsGivesThreePiecesWithCloseSeams)
{
    Recorder rec(200, 30, 10);
    // A left edge slanting by 3 pixels a row, a vertical right edge.
    ASSERT_TRUE(rec.editor.FillTrapezoid(2, 27, 10 * kPx, 150 * kPx, 85 * kPx, 150 * kPx) == 0);
    ASSERT_TRUE(rec.editor.FillTrapezoid(35, 40, 0, kPx, 0, kPx) == 0);  // wholly below: nothing
    ASSERT_TRUE(rec.editor.RenderPage());
    Layers& layers = rec.Rendered();
    std::vector<std::pair<long long, long long>> tops, bottoms;  // left x per piece
    for (INT b = 0; b < 3; ++b) {
        const auto shapes = Shapes(*layers.Band(b));
        ASSERT_EQ(shapes.size(), 1u) << b;
        ASSERT_EQ(shapes[0].opcode, dl::kTrapezoid) << b;
        const auto t = As<dl::TrapezoidRecord>(shapes[0]);
        // Rows 2 to 27 become 2 to 9, 0 to 9 and 0 to 7, counted within the bands, and the last
        // row is included.
        EXPECT_EQ(t.topRow, b == 0 ? 2u : 0u);
        EXPECT_EQ(t.bottomRow, b == 2 ? 7u : 9u);
        EXPECT_EQ(t.topRight, 150 * kPx);
        tops.push_back({t.topLeft, t.topRight});
        bottoms.push_back({t.bottomLeft, t.bottomRight});
    }
    EXPECT_EQ(tops[0].first, 10 * kPx);
    EXPECT_EQ(bottoms[2].first, 85 * kPx);
    // The left edge moves 75 pixels in 25 rows. Corners taken a full row apart would differ by 3
    // pixels, so a limit of one means that neighbouring pieces meet at nearly the same height.
    for (int b = 0; b < 2; ++b) EXPECT_LE(std::abs(tops[b + 1].first - bottoms[b].first), kPx) << b;
}

TEST_F(PageEditorTest, BandPiecesTakeTheShapeTheirCornersMake)
{
    Recorder rec(200, 20, 10);
    PetitPageEditor& e = rec.editor;
    // A triangle with its apex in band 0 and its base in band 1: a triangle
    // piece above, a trapezoid below.
    ASSERT_EQ(e.FillTriangle(5, 14, 50 * kPx, 40 * kPx, 60 * kPx), 0);
    // A parallelogram over both bands stays a parallelogram in each.
    ASSERT_EQ(e.FillParallelogram(8, 11, 100 * kPx, 110 * kPx, 104 * kPx), 0);
    // A vertical strip over both bands: a run in each.
    ASSERT_EQ(e.FillStrip(8, 12, 150 * kPx, 150 * kPx), 0);
    // A one-row strip in one band stays one record.
    ASSERT_EQ(e.FillStrip(3, 3, 170 * kPx, 172 * kPx), 0);
    ASSERT_TRUE(e.RenderPage());
    std::string kinds;
    for (INT b = 0; b < 2; ++b) {
        for (const Rec& r : Shapes(*rec.Rendered().Band(b))) kinds += std::to_string(r.opcode - 0x30) + " ";
        kinds += "| ";
    }
    // The digits are opcodes less 0x30: 1 a trapezoid, 2 a triangle, 3 a parallelogram, 4 a
    // vertical run. Band 0 has the triangle's top, the parallelogram, the long strip and the
    // one-row strip; band 1 has the trapezoid and the rest of the two others.
    EXPECT_EQ(kinds, "2 3 4 4 | 1 3 4 | ");
}

TEST_F(PageEditorTest, EdgePairEncodingsFollowTheSlopes)
{
    // The record is chosen by which slopes are whole pixels per row: both, only the right one,
    // only the left one, or neither. A slope of 0 counts as whole.
    const struct {
        INT dl, dr;
        BYTE opcode;
    } cases[] = {{kPx, -kPx, dl::kEdgeWhole}, {kPx / 2, 0, dl::kEdgeRightWhole}, {0, kPx / 4, dl::kEdgeLeftWhole},
                 {kPx / 3, kPx / 5, dl::kEdgeFixed}};
    for (const auto& c : cases) {
        Recorder rec(100, 50);
        ASSERT_EQ(rec.editor.FillEdgePair(2, 9, 10 * kPx + 77, 40 * kPx + 5, c.dl, c.dr), 0);
        const auto shapes = Shapes(*rec.editor.CurrentLayers()->Band(0));
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].opcode, c.opcode);
    }
    Recorder rec(100, 50);
    ASSERT_EQ(rec.editor.FillEdgePair(2, 9, 10 * kPx + 77, 40 * kPx + 5, kPx, -kPx), 0);
    const auto e = As<dl::EdgeWholeRecord>(Shapes(*rec.editor.CurrentLayers()->Band(0))[0]);
    EXPECT_EQ(e.firstRow, 2u);
    EXPECT_EQ(e.lastRow, 9u);
    // The start was 10 pixels and a fraction of 77; the whole-pixel record keeps only the 10, and
    // likewise 40 on the right.
    EXPECT_EQ(e.left, 10);
    EXPECT_EQ(e.right, 40);
    EXPECT_EQ(e.leftSlope, 1);
    EXPECT_EQ(e.rightSlope, -1);
}

TEST_F(PageEditorTest, AnEdgePairStartingLeftOfZeroGetsOneClampedRowFirst)
{
    Recorder rec(100, 50);
    ASSERT_EQ(rec.editor.FillEdgePair(0, 9, -3 * kPx, 5 * kPx, kPx, 0), 0);
    const auto shapes = Shapes(*rec.editor.CurrentLayers()->Band(0));
    ASSERT_EQ(shapes.size(), 2u);
    ASSERT_EQ(shapes[0].opcode, dl::kRect);
    const auto first = As<dl::RectRecord>(shapes[0]);
    EXPECT_EQ(first.firstRow, 0u);
    EXPECT_EQ(first.rowCount, 1u);
    EXPECT_EQ(first.left, 0);
    // On row 0 the edges are at -3 and 5. The left one is clamped to 0 and the right column is
    // included, so columns 0 to 5 make a width of 6.
    EXPECT_EQ(first.width, 6);
    ASSERT_EQ(shapes[1].opcode, dl::kEdgeWhole);
    const auto rest = As<dl::EdgeWholeRecord>(shapes[1]);
    EXPECT_EQ(rest.firstRow, 1u);
    // The remaining rows keep the unclamped edge, moved on by one row: -3 + 1 = -2. Clamping it as
    // well would shift the slope in the rows that follow.
    EXPECT_EQ(rest.left, -2);
}

TEST_F(PageEditorTest, EdgePairRowsOutsideThePageAreDroppedFromBothEnds)
{
    Recorder rec(20, 50);
    // Starts right of the page and moves left into it, leaves it at x < 0.
    ASSERT_EQ(rec.editor.FillEdgePair(0, 29, 40 * kPx, 45 * kPx, -2 * kPx, -2 * kPx), 0);
    ASSERT_TRUE(rec.editor.RenderPage());
    INT painted = 0;
    for (const Rec& r : Shapes(*rec.Rendered().Band(0))) {
        if (r.opcode == dl::kRect) {
            painted += static_cast<INT>(As<dl::RectRecord>(r).rowCount);
        } else {
            const auto e = As<dl::EdgeWholeRecord>(r);
            // The last row is part of the record, hence the + 1.
            painted += static_cast<INT>(e.lastRow - e.firstRow + 1);
            EXPECT_GE(e.firstRow, 12u);
        }
    }
    // Rows 11 (x 18 .. 23) to 22 (x -4 .. 1) touch the page.
    EXPECT_EQ(painted, 12);
}

TEST_F(PageEditorTest, RunListsRecordInEachEncodingAndFallBackToWords)
{
    // Leading pair, then rows 4..7.
    const USHORT runs[] = {0, 0, 10, 20, 11, 22, 9, 21, 12, 24};
    const struct {
        INT encoding;
        BYTE opcode;
        // Sizes for four rows. Words: a 12-byte head and 4 bytes per row, 28. Bytes: the first row
        // as words up to byte 16 and three rows of 2 make 22, padded to 24. Half bytes: three rows
        // of 1 make 19, padded to 20.
        uint16_t length;
    } cases[] = {{0, 0x39, 12 + 16}, {1, 0x3A, (2 * 4 + 17) & ~3}, {2, 0x3B, (4 + 18) & ~3}};
    for (const auto& c : cases) {
        Recorder rec(100, 50);
        ASSERT_TRUE(rec.editor.Execute({8, {c.encoding, 4, 7, 0, 0, 0}, runs}));
        const auto shapes = Shapes(*rec.editor.CurrentLayers()->Band(0));
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].opcode, c.opcode);
        EXPECT_EQ(shapes[0].bytes.size(), c.length);
        const auto head = As<dl::RunListRecord>(shapes[0]);
        EXPECT_EQ(head.firstRow, 4u);
        EXPECT_EQ(head.lastRow, 7u);
        const BYTE* b = shapes[0].bytes.data();
        if (c.encoding == 0) {
            // Per row: change of left in the low half, change of right in the high.
            EXPECT_EQ(b[12] | b[13] << 8, 10);
            EXPECT_EQ(b[14] | b[15] << 8, 20);
            // The third row starts at 12 + 2 * 4 = 20, and its left edge goes from 11 to 9.
            EXPECT_EQ(static_cast<int16_t>(b[20] | b[21] << 8), -2);
        } else if (c.encoding == 1) {
            EXPECT_EQ(b[12] | b[13] << 8, 10);
            EXPECT_EQ(b[14] | b[15] << 8, 20);
            EXPECT_EQ(static_cast<int8_t>(b[16]), 1);
            EXPECT_EQ(static_cast<int8_t>(b[17]), 2);
            EXPECT_EQ(static_cast<int8_t>(b[18]), -2);
        } else {
            EXPECT_EQ(b[16], 0x21);  // +1 left, +2 right
            // Two signed half bytes, left in the low one: E is -2 (11 to 9) and F is -1 (22 to
            // 21).
            EXPECT_EQ(b[17], 0xFE);  // -2 left, -1 right
        }
        // Run lists are not replayed: the rendered page has no shape.
        ASSERT_TRUE(rec.editor.RenderPage());
        EXPECT_TRUE(Shapes(*rec.Rendered().Band(0)).empty());
    }
    const USHORT wide[] = {0, 0, 10, 20, 50, 90};
    Recorder rec(100, 50);
    ASSERT_TRUE(rec.editor.Execute({8, {2, 0, 1, 0, 0, 0}, wide}));
    // The edges jump by +40 and +70, which a signed half byte cannot hold. The list goes straight
    // to the word form 0x39, not to the byte form in between, although both changes would fit
    // there.
    EXPECT_EQ(Shapes(*rec.editor.CurrentLayers()->Band(0))[0].opcode, 0x39);
}

TEST_F(PageEditorTest, BitmapsRecordPerBandWithTheirClipBits)
{
    Recorder rec(100, 30, 10);
    auto* bitmap = PdlNew<PdlBitmap>();
    bitmap->width = 8;
    bitmap->height = 12;
    // Twelve rows from row 6 reach row 17, so the bitmap is recorded in both bands.
    ASSERT_EQ(rec.editor.DrawBitmap(4, 6, bitmap, 1, 1), 0);   // bands 0 and 1
    // Doubled in x it is 16 pixels wide, and columns 96 to 111 pass the edge at 100.
    ASSERT_EQ(rec.editor.DrawBitmap(96, 2, bitmap, 2, 1), 0);  // crosses the right edge
    ASSERT_EQ(rec.editor.DrawBitmap(200, 2, bitmap, 1, 1), 0);  // outside: nothing
    bitmap->width = 0;
    ASSERT_EQ(rec.editor.DrawBitmap(4, 6, bitmap, 1, 1), 0);  // width 0: nothing
    // The records refer to the bitmap object itself, so its width is put back before the page is
    // rendered from them.
    bitmap->width = 8;
    ASSERT_TRUE(rec.editor.RenderPage());
    const auto b0 = Shapes(*rec.Rendered().Band(0));
    const auto b1 = Shapes(*rec.Rendered().Band(1));
    ASSERT_EQ(b0.size(), 2u);
    ASSERT_EQ(b1.size(), 2u);
    const auto top = As<dl::BitmapRecord>(b0[0]);
    EXPECT_EQ(top.row, 6);
    EXPECT_EQ(top.x, 4);
    EXPECT_EQ(top.h.flags, 2);  // continues into the next band
    EXPECT_EQ(rec.Rendered().page->objects.LookupObject(top.bitmap), bitmap);
    const auto below = As<dl::BitmapRecord>(b1[0]);
    // The row is relative to the band: 6 - 10 = -4. It stays negative, so the painter can tell how
    // many bitmap rows to skip.
    EXPECT_EQ(below.row, -4);  // its top lies in the band above
    // The bitmap ends within this band, so the flag also marks a piece whose top is cut off by the
    // band edge.
    EXPECT_EQ(below.h.flags, 2);
    ASSERT_EQ(b0[1].opcode, dl::kBitmapScaled);
    const auto scaled = As<dl::BitmapScaledRecord>(b0[1]);
    EXPECT_EQ(scaled.scaleX, 2);
    EXPECT_EQ(scaled.h.flags & 1, 1);  // crosses the clip rectangle
    bitmap->DropUse();
}

TEST_F(PageEditorTest, StripBitmapsRecordEachStripInEachBand)
{
    Recorder rec(100, 30);
    PdlStripBitmap::Strip s2{6, nullptr, nullptr};
    PdlStripBitmap::Strip s1{4, nullptr, &s2};
    auto* strip = PdlNew<PdlStripBitmap>();
    strip->width = 16;
    strip->height = 10;
    // The strips are linked from the first to the last and their heights, 4 and 6, add up to the
    // height of 10.
    strip->first = &s1;
    ASSERT_EQ(rec.editor.DrawStripBitmap(3, 5, strip), 0);
    const auto shapes = Shapes(*rec.editor.CurrentLayers()->Band(0));
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(As<dl::StripRecord>(shapes[0]).row, 5);
    // The second strip starts below the first one: 5 + 4 = 9.
    EXPECT_EQ(As<dl::StripRecord>(shapes[1]).row, 9);
    // Strip records are not replayed.
    ASSERT_TRUE(rec.editor.RenderPage());
    EXPECT_TRUE(Shapes(*rec.Rendered().Band(0)).empty());
    strip->DropUse();
}

TEST_F(PageEditorTest, PlacedImagesKeepTheirObjectAliveUntilThePageGoes)
{
    // Created outside the inner scope, so that its use count can still be read after the recorder
    // and its page are gone.
    auto* image = PdlNew<PdlImageObject>();
    {
        Recorder rec(100, 30, 10);
        ASSERT_TRUE(rec.editor.Execute({12, {5, 8, 20, 6, 0x1234, 0}, image}));
        // One use is the test's own and the other belongs to the recorded page.
        EXPECT_EQ(image->useCount, 2);
        ASSERT_TRUE(rec.editor.RenderPage());
        const auto b0 = Shapes(*rec.Rendered().Band(0));
        const auto b1 = Shapes(*rec.Rendered().Band(1));
        ASSERT_EQ(b0.size(), 1u);
        ASSERT_EQ(b1.size(), 1u);
        const auto r = As<dl::ImageRecord>(b1[0]);
        EXPECT_EQ(r.row, -2);
        // The mode 0x1234 is split over two fields: the low byte goes into the flags and the high
        // byte into modeHigh.
        EXPECT_EQ(r.h.flags, 0x34);
        EXPECT_EQ(r.modeHigh, 0x12);
        EXPECT_EQ(r.width, 20);
        EXPECT_EQ(r.height, 6);
        auto* node = static_cast<PdlImageRefNode*>(rec.Rendered().page->objects.Lookup(r.node));
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->image, image);
        // The recording's node went with the replay; the rendered page holds one.
        EXPECT_EQ(image->useCount, 2);
    }
    EXPECT_EQ(image->useCount, 1);
    image->DropUse();
}

TEST_F(PageEditorTest, BoundingBoxFollowsTheShapesAndStopsAtTheRecordingWidth)
{
    Recorder rec(100, 100);
    ASSERT_EQ(rec.editor.FillRectangle(10, 20, 5, 5), 0);
    ASSERT_EQ(rec.editor.FillTrapezoid(30, 40, 2 * kPx, 4 * kPx, 1 * kPx, 50 * kPx), 0);
    ASSERT_EQ(rec.editor.FillRectangle(39990, 0, 20, 1), 0);
    const PdlBox box = rec.editor.Page()->box;
    // From the trapezoid's bottom left corner at 1, its leftmost point; the top of the box comes
    // from the third rectangle and the bottom from the trapezoid's row 40.
    EXPECT_EQ(box.minX, 1);
    EXPECT_EQ(box.minY, 0);
    // The third rectangle reaches column 40009, so the box stops at a limit. That limit is not the
    // page width, which is only 100.
    EXPECT_EQ(box.maxX, 32735);
    EXPECT_EQ(box.maxY, 40);
}

TEST_F(PageEditorTest, RenderingAnEmptyPageGivesOneBandWithOnlyTheEndRecord)
{
    PetitPageEditor e;
    e.StartPage();
    e.SetPageSize(50, 20);
    e.BeginRecording(600, 600);
    ASSERT_TRUE(e.RenderPage());
    Layers& layers = *e.Page()->layers;
    ASSERT_EQ(layers.BandCount(), 1);
    EXPECT_TRUE(Records(*layers.Band(0)).empty());
    const PdlBox box = e.Page()->box;
    // Or-ing the four gives zero only if each of them is zero, so an empty page has an empty box
    // and no leftover start values.
    EXPECT_EQ(box.minX | box.minY | box.maxX | box.maxY, 0);
    // Words 80 and 81 of the page's info hold the page size, and they are filled in although
    // nothing was drawn.
    EXPECT_EQ(e.Page()->info->words[80], 50);
    EXPECT_EQ(e.Page()->info->words[81], 20);
    EXPECT_EQ(e.Info().words[99], 2);
}

TEST_F(PageEditorTest, TransparencyTrackingSetsTheOutputKind)
{
    // An opaque solid paint: bit 0; a translucent one: bits 0 and 1, then
    // tracking stops.
    Recorder opaque(16, 16, 0, Solid(1, 2, 3, 4, 1));
    ASSERT_TRUE(opaque.editor.Execute(Rect(0, 0, 2, 2)));
    EXPECT_EQ(opaque.editor.OutputKind(), 1);
    EXPECT_TRUE(opaque.editor.TrackingOn());
    Recorder translucent(16, 16, 0, Solid(1, 2, 3, 4, 0));
    ASSERT_TRUE(translucent.editor.Execute(Rect(0, 0, 2, 2)));
    // Bits 0 and 1 together. Nothing further can be learnt after that, which fits with tracking
    // being off in the next check.
    EXPECT_EQ(translucent.editor.OutputKind(), 3);
    EXPECT_FALSE(translucent.editor.TrackingOn());
    ASSERT_TRUE(translucent.editor.RenderPage());
    // The kind found while recording is handed to the page when it is rendered.
    EXPECT_EQ(translucent.editor.Page()->outputKind, 3);
    EXPECT_EQ(translucent.editor.Page()->info->words[33], 1);
}

TEST_F(PageEditorTest, ClipRectanglesGoToTheBandsTheyCover)
{
    Recorder rec(100, 40, 10);
    ASSERT_EQ(rec.editor.SetClip(0, 10, 12, 30, 5), 0);  // rows 12..16: band 1 only
    // The rectangle covers the whole page, so only the clip can keep it out of a band.
    ASSERT_TRUE(rec.editor.Execute(Rect(0, 0, 100, 40)));
    ASSERT_TRUE(rec.editor.RenderPage());
    Layers& layers = rec.Rendered();
    // The replayed clip keeps the rectangle to band 1.
    for (INT b = 0; b < layers.BandCount(); ++b) {
        const auto shapes = Shapes(*layers.Band(b));
        EXPECT_EQ(shapes.size(), b == 1 ? 1u : 0u) << b;
    }
    // The last clip record is taken, since a band may hold an earlier one from before the change.
    const auto clip = As<dl::ClipRecord>(OfOpcode(Records(*layers.Band(1)), 0x70, 0x70).back());
    // Counted from the top of the band: row 12 of the page is row 2 of band 1.
    EXPECT_EQ(clip.firstRow, 2);
    EXPECT_EQ(clip.rows, 5);
    EXPECT_EQ(clip.left, 10);
    EXPECT_EQ(clip.width, 30);
}

TEST_F(PageEditorTest, SourceGroupsWriteTheirControlRecords)
{
    Recorder rec(32, 32);
    // The first argument is the operation, which ends up in the record's flags: 0 begins, 2 opens
    // and 255 ends. The second is the slot and the third the mode.
    ASSERT_EQ(rec.editor.ControlSources(0, 1, 1 | 4), 0);  // begin the mask group, enabled and opaque
    EXPECT_EQ(rec.editor.ClipKind(), 8);
    ASSERT_TRUE(rec.editor.Execute(Rect(0, 0, 4, 4)));
    ASSERT_EQ(rec.editor.ControlSources(2, 0, 2), 0);  // open, with the edge flag
    ASSERT_EQ(rec.editor.ControlSources(255, 0, 0), 0);
    EXPECT_EQ(rec.editor.ClipKind(), 7);
    const auto groups = OfOpcode(Records(*rec.editor.CurrentLayers()->Band(0)), 0x80, 0x80);
    ASSERT_EQ(groups.size(), 3u);
    const auto begin = As<dl::GroupRecord>(groups[0]);
    EXPECT_EQ(begin.h.flags, 0);
    EXPECT_EQ(begin.slot, 1);
    EXPECT_EQ(begin.mode, 5);
    const auto open = As<dl::GroupRecord>(groups[1]);
    EXPECT_EQ(open.h.flags, 2);
    // Slot 0 was passed to the open call, but the record has 1: the slot comes from the group that
    // was begun.
    EXPECT_EQ(open.slot, 1);
    EXPECT_EQ(open.mode, 2);
    EXPECT_EQ(As<dl::GroupRecord>(groups[2]).h.flags, 255);
}

TEST_F(PageEditorTest, EverySourceKindRecordsAndReplaysItsNumbers)
{
    auto* gradient = PdlNew<PdlImageObject>();
    for (INT kind = 0; kind < 8; ++kind) {
        PetitPageEditor e;
        e.StartPage();
        e.SetPageSize(32, 32);
        e.BeginRecording(600, 600);
        e.ResetSourcePattern();
        PdlSource s = Solid(1, 2, 3, 4);
        s.words[0] = 7;
        s.words[1] = -8;
        s.words[2] = 9;
        for (int i = 0; i < 4; ++i) s.matrix[i] = 0.25 * (i + 1);
        s.tx = 3.5;
        s.ty = -1.5;
        for (int i = 0; i < 8; ++i) s.values[i] = 10.0 + i;
        s.object = gradient;
        // Kinds 4 to 7 fill the mask slot only, so a paint source is added for the rectangle to be
        // drawn with.
        if (kind >= 4) { ASSERT_TRUE(e.SetPaintSource(3, Solid(0, 0, 0, 0))); }
        ASSERT_TRUE(e.SetPaintSource(kind, s)) << kind;
        ASSERT_TRUE(e.Execute(Rect(0, 0, 4, 4))) << kind;
        ASSERT_TRUE(e.RenderPage()) << kind;
        // The opcode is 0x90 plus the kind, so asking for exactly one opcode leaves the extra
        // solid source 0x93 out of the count.
        const auto recs = OfOpcode(Records(*e.Page()->layers->Band(0)), static_cast<BYTE>(0x90 + kind),
                                   static_cast<BYTE>(0x90 + kind));
        ASSERT_EQ(recs.size(), 1u) << kind;
        const BYTE* b = recs[0].bytes.data();
        const PdlObjectTable& table = e.Page()->objects;
        // A mask source uses the same record layout as the paint source four kinds lower, so kinds
        // 1 and 5 share a case.
        switch (kind & 3) {
        case 0: {
            const auto r = dl::Read<dl::LinearSourceRecord>(b);
            EXPECT_EQ(r.words[1], -8);
            EXPECT_EQ(r.matrix[3], 1.0);
            EXPECT_EQ(r.tx, 3.5);
            // The eight values are 10 to 17, so a field tells where it was taken from: 13 is
            // values[3].
            EXPECT_EQ(r.endY, 13.0);
            EXPECT_EQ(table.LookupObject(r.object), gradient);
            break;
        }
        case 1: {
            const auto r = dl::Read<dl::RadialSourceRecord>(b);
            EXPECT_EQ(r.ty, -1.5);
            EXPECT_EQ(r.radiusY, 15.0);
            EXPECT_EQ(table.LookupObject(r.object), gradient);
            break;
        }
        case 2: {
            const auto r = dl::Read<dl::ImageSourceRecord>(b);
            EXPECT_EQ(r.values[3], 13.0);
            // The first four values stay together, the next ones fill the position from values[4]
            // on, and values2[1] is values[7].
            EXPECT_EQ(r.positionX, 14.0);
            EXPECT_EQ(r.values2[1], 17.0);
            EXPECT_EQ(r.word0, 7);
            EXPECT_EQ(r.word1, -8);
            EXPECT_EQ(r.word2, 9);
            EXPECT_EQ(table.LookupObject(r.object), gradient);
            break;
        }
        default: {
            const auto r = dl::Read<dl::SolidSourceRecord>(b);
            EXPECT_EQ(r.h.flags, 1);
            EXPECT_EQ(r.colour3, 4);
            EXPECT_EQ(r.alphaFlag, 1);
            break;
        }
        }
    }
    // The editors of all eight rounds are gone, and with them their uses; only the test's own is
    // left.
    EXPECT_EQ(gradient->useCount, 1);
    gradient->DropUse();
}

TEST_F(PageEditorTest, LegacyPatternsRecordWithTheirPhase)
{
    Recorder rec(64, 64);
    auto* pattern = PdlNew<PdlPattern>();
    pattern->ruleCode = 0xF0;
    ASSERT_TRUE(rec.editor.SetLegacyPattern(pattern, 13, -3, 8, 8));
    EXPECT_EQ(rec.editor.SourceMode(), 4);
    ASSERT_TRUE(rec.editor.Execute(Rect(0, 0, 4, 4)));
    const UINT colour[3] = {1, 2, 3};
    // No pattern is passed along with the colour, and the record below still has opcode 0x44, the
    // coloured kind of 0x40.
    ASSERT_TRUE(rec.editor.SetLegacy(1, nullptr, 1, 0, 0, 0, colour));  // colour mode 2
    ASSERT_TRUE(rec.editor.Execute(Rect(0, 0, 4, 4)));
    EXPECT_FALSE(rec.editor.SetLegacy(2, nullptr, 0, 0, 0, 0, colour));
    EXPECT_NE(rec.editor.Status() & kStatusInconsistent, 0u);
    const auto recs = Records(*rec.editor.CurrentLayers()->Band(0));
    const auto plain = OfOpcode(recs, 0x40, 0x40);
    ASSERT_EQ(plain.size(), 1u);
    const auto p = As<dl::LegacyPatternRecord>(plain[0]);
    // The phase is brought into 0 to 7, also from below zero: 13 - 8 = 5 and -3 + 8 = 5.
    EXPECT_EQ(p.phaseX, 5);
    EXPECT_EQ(p.phaseY, 5);
    EXPECT_EQ(p.width, 8);
    const auto coloured = OfOpcode(recs, 0x44, 0x44);
    ASSERT_EQ(coloured.size(), 1u);
    EXPECT_EQ(As<dl::LegacyPatternRecord>(coloured[0]).colour[2], 3u);
    pattern->DropUse();
}

}  // namespace

namespace {

using namespace pdltest;

TEST_F(PdlTest, AnEdgePairOffThePageForTwoBillionRowsRecordsNothingAtOnce)
{
    Recorder rec(100, 50);
    // Both edges stay to the right of the page for all rows. Dropping them one at a time would
    // take about two billion steps, so the rows have to be worked out from the slopes.
    ASSERT_EQ(rec.editor.FillEdgePair(0, INT_MAX - 1, 40000 * kPx, 40010 * kPx, 0, 0), 0);
    // The same on the left side, where the slopes of 0 mean that the edges do not reach the page
    // at all.
    ASSERT_EQ(rec.editor.FillEdgePair(0, INT_MAX - 1, -20 * kPx, -10 * kPx, 0, 0), 0);
    EXPECT_TRUE(Shapes(*rec.editor.CurrentLayers()->Band(0)).empty());
    // Entering the page late and leaving it early: only the rows on it.
    ASSERT_EQ(rec.editor.FillEdgePair(0, INT_MAX - 1, -1000 * kPx, -990 * kPx, kPx, kPx), 0);
    const auto shapes = Shapes(*rec.editor.CurrentLayers()->Band(0));
    ASSERT_FALSE(shapes.empty());
    EXPECT_EQ(shapes[0].opcode, dl::kRect);
    // The right edge starts at -990 and moves one pixel a row, so it reaches column 0 on row 990.
    // That row comes first, as a rectangle, because the left edge is still at -10 and has to be
    // clamped.
    EXPECT_EQ(As<dl::RectRecord>(shapes[0]).firstRow, 990u);
}

}  // namespace
