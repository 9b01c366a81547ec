// Fixtures shared by the display-list tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/trace/trace.h"
#include "xpsripfilter/pdl/band_painter.h"
#include "xpsripfilter/pdl/dl_playback.h"
#include "xpsripfilter/pdl/page_editor.h"

namespace pdltest {

constexpr INT kPx = 0x8000;  // one pixel in 17.15

// Every test starts and ends with empty pools and no injected failures.
class PdlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPdlAllocFailure(0, 0);
        ResetDisplayListBlockSize();
    }
    void TearDown() override
    {
        SetPdlAllocFailure(0, 0);
        ResetDisplayListBlockSize();
        DestroyAllMemPools();
    }
};

inline PdlSource Solid(BYTE c0, BYTE c1, BYTE c2, BYTE c3, INT alphaFlag = 1)
{
    PdlSource s;
    s.kind = PdlSource::kSolid;
    s.colour[0] = c0;
    s.colour[1] = c1;
    s.colour[2] = c2;
    s.colour[3] = c3;
    s.alphaFlag = alphaFlag;
    return s;
}

// An editor recording a page of the given size, with the default source
// pattern and a solid paint source.
struct Recorder {
    PetitPageEditor editor;
    Recorder(INT width, INT height, INT bandRows = 0, PdlSource paint = Solid(0x11, 0x22, 0x33, 0x80))
    {
        EXPECT_TRUE(editor.StartPage());
        EXPECT_TRUE(editor.SetPageSize(width, height));
        editor.SetBandRows(bandRows);
        EXPECT_TRUE(editor.BeginRecording(600, 600));
        EXPECT_TRUE(editor.ResetSourcePattern());
        EXPECT_TRUE(editor.SetPaintSource(3, paint));
    }
    Layers& Rendered() { return *editor.Page()->layers; }
};

// A record as the tests look at it.
struct Rec {
    BYTE opcode;
    std::vector<BYTE> bytes;
};

// Every record of the band (the cursor is rewound before and after).
inline std::vector<Rec> Records(LayerRecord& layer)
{
    std::vector<Rec> out;
    layer.cursorState = 0;
    for (BYTE* r = NextRecord(layer); r != nullptr; r = NextRecord(layer)) {
        out.push_back({dl::RecordOpcode(r), std::vector<BYTE>(r, r + dl::RecordLength(r))});
    }
    layer.cursorState = 0;
    return out;
}

inline std::vector<Rec> OfOpcode(const std::vector<Rec>& all, BYTE lo, BYTE hi)
{
    std::vector<Rec> out;
    for (const Rec& r : all) {
        if (r.opcode >= lo && r.opcode <= hi) out.push_back(r);
    }
    return out;
}

// The shape records (0x10-0x3F) of a band.
inline std::vector<Rec> Shapes(LayerRecord& layer) { return OfOpcode(Records(layer), 0x10, 0x3F); }

template <class R>
R As(const Rec& r)
{
    return dl::Read<R>(r.bytes.data());
}

// The engine's debug-console messages written while `f` runs.
template <class F>
std::string ConsoleOf(F&& f)
{
    ze::debug::TakeOutput();
    f();
    return ze::debug::TakeOutput();
}

// A band raster with its own pixels.
struct Raster {
    std::vector<BYTE> pixels;
    BandRaster band;
    Raster(INT width, INT height, INT bpp, BYTE fill = 0)
        : pixels(static_cast<size_t>(width) * height * bpp, fill)
    {
        band.data = pixels.data();
        band.width = width;
        band.height = height;
        band.stride = width * bpp;
        band.bytesPerPixel = bpp;
    }
    BYTE* At(INT x, INT y) { return pixels.data() + static_cast<size_t>(y) * band.stride + x * band.bytesPerPixel; }
    // The painted pixels as a picture of '#' and '.', one line per row.
    std::string Picture(BYTE background = 0)
    {
        std::string s;
        for (INT y = 0; y < band.height; ++y) {
            for (INT x = 0; x < band.width; ++x) s += *At(x, y) != background ? '#' : '.';
            s += '\n';
        }
        return s;
    }
};

// 0x80: byte 3 operation, byte 4 buffer, byte 5 flags.
struct ClipMaskRecord {
    dl::Header h;
    uint8_t buffer;
    uint8_t flags;
    uint16_t pad;
    template <class V>
    void Visit(V&& v)
    {
        v(4, buffer), v(5, flags);
    }
};

// A display list of one band on a page of its own.
struct BandList {
    ZepPage* page = PdlNew<ZepPage>(nullptr);
    Layers* layers = PdlNew<Layers>(page, nullptr);
    BandList()
    {
        page->AdoptLayers(layers);
        layers->EnsureBand(0);
    }
    ~BandList() { PdlDelete(page); }
    BandList(const BandList&) = delete;
    BandList& operator=(const BandList&) = delete;
    template <class R>
    void Add(R r, BYTE opcode, BYTE flags = 0)
    {
        dl::Write(AllocateRecord(*layers->Band(0), sizeof(R)), r, opcode, flags);
    }
    void ClipMask(BYTE operation, BYTE buffer, BYTE flags) { Add(ClipMaskRecord{{}, buffer, flags, 0}, 0x80, operation); }
    void Rect(uint32_t row, uint32_t rows, uint16_t left, uint16_t width)
    {
        Add(dl::RectRecord{{}, row, rows, left, width}, dl::kRect);
    }
    // The page's handle of an object; the page takes the caller's use.
    uint32_t Object(PdlRefObject* object)
    {
        const uint32_t handle = page->objects.Register(object);
        object->DropUse();
        return handle;
    }
    LayerRecord& band()
    {
        CloseLayers(*layers);
        return *layers->Band(0);
    }
};

}  // namespace pdltest
