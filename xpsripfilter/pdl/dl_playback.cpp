/*
 * Plays recorded bands back into a target editor. PlayLayers takes the records of each band in
 * turn and picks a handler by opcode from a 256-entry table; the handler decodes the record, moves
 * its coordinates into the target's sub-area and passes on a command or a setter call. Shapes,
 * sources, rules and clips reach the target in recorded order. The table must be filled before the
 * first lookup, and the first handler that returns false ends the whole replay.
 */
#include "xpsripfilter/pdl/dl_playback.h"

#include <algorithm>
#include <mutex>

// Null throughout until FillTable runs, which PlayLayers relies on to tell whether it is filled.
PdlReplayHandler PdlOpcodeTable[256];

namespace {

// One pixel in 17.15 fixed point, 1 << 15.
constexpr long long kOnePixel = 0x8000;

bool ReturnTrue(const ReplayRecord&) { return true; }

// Layer x to target x: with leftX 100 and subAreaX 40, x 10 becomes 70. The sum is made in 64 bits
// and narrowed last, so the result must fit an INT.
INT X(const ReplayRecord& r, long long x) { return static_cast<INT>(x + r.leftX - r.target->subAreaX); }
INT Row(const ReplayRecord& r, long long row) { return static_cast<INT>(row + r.bandTop - r.target->subAreaY); }
// Like X for a 17.15 value, so the whole-pixel shift is scaled first. With leftX 100 and subAreaX
// 40, one pixel (32768) becomes 61 pixels (61 * 32768).
INT Fx(const ReplayRecord& r, long long x)
{
    return static_cast<INT>(x + (static_cast<long long>(r.leftX) - r.target->subAreaX) * kOnePixel);
}

bool Run(const ReplayRecord& r, PdlCommand c) { return r.target->Execute(c); }

bool ReplayBitmap(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::BitmapRecord>(r.record);
    return Run(r, {0, {X(r, rec.x), Row(r, rec.row), 1, 1, 0, 0}, r.page->objects.LookupObject(rec.bitmap)});
}

bool ReplayBitmapScaled(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::BitmapScaledRecord>(r.record);
    return Run(r, {0, {X(r, rec.x), Row(r, rec.row), rec.scaleX, rec.scaleY, 0, 0},
                   r.page->objects.LookupObject(rec.bitmap)});
}

bool ReplayImage(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::ImageRecord>(r.record);
    auto* node = static_cast<PdlImageRefNode*>(r.page->objects.Lookup(rec.node));
    PdlRefObject* image = nullptr;
    if (node != nullptr) {
        // The image moves out of the record's node into the target's own.
        image = node->image;
        // Taken before the node is unlinked and freed, so this function holds its own use of the
        // image until the command has run.
        if (image != nullptr) image->AddUse();
        r.page->UnlinkImageRef(node);
        PdlFree(node);
        // The node is gone, so the record must not keep a reference to it.
        dl::Put(r.record + offsetof(dl::ImageRecord, node), uint32_t{0});
    }
    // Joins the two halves of the mode: modeHigh 2 with flags 5 gives 517. Multiplying also suits
    // a negative mode, as -1 with flags 255 gives -1.
    const INT mode = rec.modeHigh * 256 + dl::RecordFlags(r.record);
    // Runs even when no node or image was found, then with a null object.
    const bool ok = Run(r, {12, {X(r, rec.x), Row(r, rec.row), rec.width, rec.height, mode, 0}, image});
    if (image != nullptr) image->DropUse();
    return ok;
}

bool ReplayRect(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::RectRecord>(r.record);
    return Run(r, {2, {X(r, rec.left), Row(r, rec.firstRow), rec.width, static_cast<INT>(rec.rowCount), 0, 0}, nullptr});
}

bool ReplayTrapezoid(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::TrapezoidRecord>(r.record);
    // Rows are whole numbers and go through Row, while the corners are 17.15 and go through Fx;
    // mixing them up would be wrong by a factor of 32768.
    return Run(r, {3,
                   {Row(r, rec.topRow), Row(r, rec.bottomRow), Fx(r, rec.topLeft), Fx(r, rec.topRight),
                    Fx(r, rec.bottomLeft), Fx(r, rec.bottomRight)},
                   nullptr});
}

bool ReplayTriangle(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::TriangleRecord>(r.record);
    return Run(r, {6,
                   {Row(r, rec.apexRow), Row(r, rec.baseRow), Fx(r, rec.apexX), Fx(r, rec.baseX1), Fx(r, rec.baseX2), 0},
                   nullptr});
}

bool ReplayParallelogram(const ReplayRecord& r)
{
    // Only three corners are recorded, so the last argument stays 0; the bottom edge has the width
    // of the top one.
    const auto rec = dl::Read<dl::ParallelogramRecord>(r.record);
    return Run(r, {4,
                   {Row(r, rec.topRow), Row(r, rec.bottomRow), Fx(r, rec.topLeft), Fx(r, rec.topRight),
                    Fx(r, rec.bottomLeft), 0},
                   nullptr});
}

bool ReplayLine(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::LineRecord>(r.record);
    return Run(r, {5, {Row(r, rec.topRow), Row(r, rec.bottomRow), Fx(r, rec.xTop), Fx(r, rec.xBottom), 0, 0}, nullptr});
}

// Common end of the four edge records, which differ only in how they store x values and slopes;
// here everything must already be 17.15. Slopes are differences, so they are not shifted with the
// origin. The command takes both x values before both slopes, unlike the parameter list.
bool ReplayEdges(const ReplayRecord& r, uint32_t first, uint32_t last, long long l, long long dl_, long long rx,
                 long long dr)
{
    return Run(r, {7,
                   {Row(r, first), Row(r, last), Fx(r, l), Fx(r, rx), static_cast<INT>(dl_), static_cast<INT>(dr)},
                   nullptr});
}

bool ReplayEdgeFixed(const ReplayRecord& r)
{
    const auto e = dl::Read<dl::EdgeFixedRecord>(r.record);
    return ReplayEdges(r, e.firstRow, e.lastRow, e.left, e.leftSlope, e.right, e.rightSlope);
}

bool ReplayEdgeRightWhole(const ReplayRecord& r)
{
    const auto e = dl::Read<dl::EdgeRightWholeRecord>(r.record);
    // kOnePixel is a long long, so the 16-bit fields widen before the multiplication: 300 becomes
    // 9830400.
    return ReplayEdges(r, e.firstRow, e.lastRow, e.left, e.leftSlope, e.right * kOnePixel, e.rightSlope * kOnePixel);
}

bool ReplayEdgeLeftWhole(const ReplayRecord& r)
{
    const auto e = dl::Read<dl::EdgeLeftWholeRecord>(r.record);
    return ReplayEdges(r, e.firstRow, e.lastRow, e.left * kOnePixel, e.leftSlope * kOnePixel, e.right, e.rightSlope);
}

bool ReplayEdgeWhole(const ReplayRecord& r)
{
    const auto e = dl::Read<dl::EdgeWholeRecord>(r.record);
    return ReplayEdges(r, e.firstRow, e.lastRow, e.left * kOnePixel, e.leftSlope * kOnePixel, e.right * kOnePixel,
                       e.rightSlope * kOnePixel);
}

bool ReplayLegacySolid(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::LegacySolidRecord>(r.record);
    const INT flags = dl::RecordOpcode(r.record) == dl::kLegacySolid2 ? 1 : 0;
    return r.target->SetPatternColour(flags, rec.colour[0], rec.colour[1], rec.colour[2]);
}

bool ReplaySourcePattern(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::SourcePatternRecord>(r.record);
    auto* pattern = static_cast<PdlPattern*>(r.page->objects.LookupObject(rec.pattern));
    // The origin is relative to the layers' top, not to the band.
    const INT x = static_cast<INT>(rec.originX + r.leftX - r.target->subAreaX);
    // Bands of the same layers thus share one origin: a pattern recorded with the same originY in
    // bands 0 and 3 gets the same y, and its phase does not restart at a band edge.
    const INT y = static_cast<INT>(rec.originY + r.layersTop - r.target->subAreaY);
    return r.target->SetSourcePattern(pattern, x, y, dl::RecordFlags(r.record));
}

bool ReplayRule(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::RuleRecord>(r.record);
    const BYTE flags = dl::RecordFlags(r.record);
    return r.target->SetRule(rec.code, flags & 1, (flags >> 1) & 1);
}

bool ReplayClip(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::ClipRecord>(r.record);
    // Only left and firstRow are positions and get shifted; width and rows are sizes and pass
    // unchanged.
    return Run(r, {9, {0, X(r, rec.left), Row(r, rec.firstRow), rec.width, rec.rows, 0}, nullptr});
}

bool ReplayGroup(const ReplayRecord& r)
{
    const auto rec = dl::Read<dl::GroupRecord>(r.record);
    return Run(r, {10, {dl::RecordFlags(r.record), rec.slot, rec.mode, 0, 0, 0}, nullptr});
}

// Rebuilds a paint or mask source from opcodes 0x90 to 0x97. The offset from 0x90 gives the kind:
// 0 to 3 are paints, 4 to 7 masks, and the low two bits choose linear, radial, image or solid.
// Opcode 0x96 gives 6, a mask with an image. This needs the opcodes to stay consecutive and in the
// order of the PdlSource kinds.
bool ReplaySource(const ReplayRecord& r)
{
    const BYTE opcode = dl::RecordOpcode(r.record);
    const INT kind = opcode - dl::kPaintLinear;
    const bool mask = kind >= 4;
    PdlSource s;
    s.kind = kind & 3;
    const double ox = r.target->subAreaX, oy = r.target->subAreaY;
    switch (s.kind) {
    case PdlSource::kLinear: {
        const auto rec = dl::Read<dl::LinearSourceRecord>(r.record);
        s.words[0] = rec.words[0];
        s.words[1] = rec.words[1];
        std::copy(rec.matrix, rec.matrix + 4, s.matrix);
        // Only the sub-area origin is taken off; unlike shapes, sources get neither leftX nor the
        // band top added. The start and end points are copied unshifted.
        s.tx = rec.tx - ox;
        s.ty = rec.ty - oy;
        s.values[0] = rec.startX;
        s.values[1] = rec.startY;
        s.values[2] = rec.endX;
        s.values[3] = rec.endY;
        s.object = r.page->objects.LookupObject(rec.object);
        break;
    }
    case PdlSource::kRadial: {
        const auto rec = dl::Read<dl::RadialSourceRecord>(r.record);
        s.words[0] = rec.words[0];
        s.words[1] = rec.words[1];
        std::copy(rec.matrix, rec.matrix + 4, s.matrix);
        s.tx = rec.tx - ox;
        s.ty = rec.ty - oy;
        const double v[6] = {rec.centreX, rec.centreY, rec.originX, rec.originY, rec.radiusX, rec.radiusY};
        std::copy(v, v + 6, s.values);
        s.object = r.page->objects.LookupObject(rec.object);
        break;
    }
    case PdlSource::kImage: {
        const auto rec = dl::Read<dl::ImageSourceRecord>(r.record);
        std::copy(rec.values, rec.values + 4, s.values);
        s.words[0] = rec.word0;
        // An image source has a position besides its matrix translation, and both must move with
        // the sub-area.
        s.values[4] = rec.positionX - ox;
        s.values[5] = rec.positionY - oy;
        s.values[6] = rec.values2[0];
        s.values[7] = rec.values2[1];
        s.words[1] = rec.word1;
        std::copy(rec.matrix, rec.matrix + 4, s.matrix);
        s.tx = rec.tx - ox;
        s.ty = rec.ty - oy;
        s.words[2] = rec.word2;
        s.object = r.page->objects.LookupObject(rec.object);
        break;
    }
    default: {
        const auto rec = dl::Read<dl::SolidSourceRecord>(r.record);
        s.colour[0] = dl::RecordFlags(r.record);
        s.colour[1] = rec.colour1;
        s.colour[2] = rec.colour2;
        s.colour[3] = rec.colour3;
        // The high byte tells paint (4) from mask (1), the low byte is the recorded flag: flag 1
        // gives 0x401 for a paint and 0x101 for a mask.
        s.alphaFlag = (mask ? 1 : 4) << 8 | rec.alphaFlag;
        // Both solid forms share an opcode, so only the length tells them apart: 12 bytes carry an
        // alpha, 8 bytes do not, and s.alpha then keeps its initial value.
        if (dl::RecordLength(r.record) >= sizeof(dl::SolidAlphaSourceRecord)) {
            s.alpha = dl::Read<dl::SolidAlphaSourceRecord>(r.record).alpha;
        }
        break;
    }
    }
    // The full kind, 0 to 7, goes along because s.kind has lost the difference between paint and
    // mask.
    return r.target->SetPaintSource(kind, s);
}

bool ReplayEndSources(const ReplayRecord& r) { return Run(r, {11, {dl::RecordFlags(r.record), 0, 0, 0, 0, 0}, nullptr}); }

void FillTable()
{
    // Every entry gets a harmless default first, so opcodes without a handler below, such as
    // kStrip, the run lists and the legacy patterns, are skipped and count as success.
    for (auto& entry : PdlOpcodeTable) entry = ReturnTrue;
    PdlOpcodeTable[dl::kBitmap] = ReplayBitmap;
    PdlOpcodeTable[dl::kBitmapScaled] = ReplayBitmapScaled;
    PdlOpcodeTable[dl::kImage] = ReplayImage;
    PdlOpcodeTable[dl::kRect] = ReplayRect;
    PdlOpcodeTable[dl::kTrapezoid] = ReplayTrapezoid;
    PdlOpcodeTable[dl::kTriangle] = ReplayTriangle;
    PdlOpcodeTable[dl::kParallelogram] = ReplayParallelogram;
    PdlOpcodeTable[dl::kLine] = ReplayLine;
    PdlOpcodeTable[dl::kEdgeFixed] = ReplayEdgeFixed;
    PdlOpcodeTable[dl::kEdgeRightWhole] = ReplayEdgeRightWhole;
    PdlOpcodeTable[dl::kEdgeLeftWhole] = ReplayEdgeLeftWhole;
    PdlOpcodeTable[dl::kEdgeWhole] = ReplayEdgeWhole;
    PdlOpcodeTable[dl::kLegacySolid1] = ReplayLegacySolid;
    PdlOpcodeTable[dl::kLegacySolid2] = ReplayLegacySolid;
    // These families own sixteen opcodes each, and the low four bits make no difference to the
    // handler. Sources stop at 0x97 because the low bits do matter there and 0x98 ends the
    // sources.
    for (int op = 0x50; op <= 0x5F; ++op) PdlOpcodeTable[op] = ReplaySourcePattern;
    for (int op = 0x60; op <= 0x6F; ++op) PdlOpcodeTable[op] = ReplayRule;
    for (int op = 0x70; op <= 0x7F; ++op) PdlOpcodeTable[op] = ReplayClip;
    for (int op = 0x80; op <= 0x8F; ++op) PdlOpcodeTable[op] = ReplayGroup;
    for (int op = 0x90; op <= 0x97; ++op) PdlOpcodeTable[op] = ReplaySource;
    PdlOpcodeTable[dl::kEndSources] = ReplayEndSources;
}

}  // namespace

void InitPdlOpcodeTable() { FillTable(); }

bool PlayLayers(Layers& layers, PetitPageEditor& target)
{
    // The page part manager fills the table; a replay before it still finds it filled.
    static std::once_flag once;
    std::call_once(once, [] {
        // FillTable leaves no entry null, so testing entry 0 is enough to see whether it has run.
        if (PdlOpcodeTable[0] == nullptr) FillTable();
    });
    for (INT band = 0; band < layers.BandCount(); ++band) {
        LayerRecord& layer = *layers.Band(band);
        // Widened before multiplying so that tall pages cannot overflow: topRow 1000 with band 3
        // of 256 rows starts at 1768.
        const long long bandTop = static_cast<long long>(layers.topRow) + static_cast<long long>(band) * layers.rowsPerBand;
        for (BYTE* record = NextRecord(layer); record != nullptr; record = NextRecord(layer)) {
            const ReplayRecord r{record, layers.page, bandTop, layers.topRow, layers.leftX, &target};
            // On failure the remaining records and bands are not played, but commands already
            // given to the target are not undone here.
            if (!PdlOpcodeTable[dl::RecordOpcode(record)](r)) return false;
        }
    }
    return true;
}
