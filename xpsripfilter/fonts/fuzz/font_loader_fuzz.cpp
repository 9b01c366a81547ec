// libFuzzer target: a font part through the loader into the GDI font
// stand-in, then the glyph queries the glyph code makes of it.

#include <vector>

#include "platform/gdi/gdi.h"
#include "xpsripfilter/fonts/font_part_loader.h"
#include "xpsripfilter/fonts/fuzz/font_stream_fuzz.h"

// Inputs that fail to load end quietly; a loaded face goes on to outline, metrics and extent
// queries. The return value is 0 on both paths.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    // The first byte picks the route, the simulations and the face.
    uint8_t choice = data[0];
    // For a first byte of 0x13, bit 0 picks the text route, bits 1 and 2 give simulation 1, and
    // bit 4 gives face 1. The rest is the font part.
    FuzzReadStream raw(data + 1, size - 1);
    // A GUID part name, so obfuscated parts are tried too.
    FontEntry entry{u"/Resources/Fonts/0557AC5E-3AB8-4A7C-9F24-7B0E4EE6C3D2.odttf", uint32_t(choice >> 4 & 1)};
    {
        // The face owns pool memory, so this scope ends before DestroyAllMemPools.
        FontFace face;
        bool textRoute = choice & 1;
        uint32_t simulations = (choice >> 1) & 3;
        if (!Failed(LoadFontPart(&raw, entry, entry.faceIndex, textRoute, simulations, &face))) {
            ResultPair r;
            HFONT font = CreateFaceFont(face.faceName, simulations, textRoute, &r);
            HDC dc = GetDC(nullptr);
            HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(font));
            WORD glyphs[4];
            GetGlyphIndicesW(dc, u"Ag \u4e00", 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS);
            const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
            // 0x5d2c / 65536 is a shear of about 0.364 in eM21.
            const MAT2 italic = {{0, 1}, {0, 0}, {0x5d2c, 0}, {0, 1}};
            for (UINT g = 0; g < 4; ++g) {
                for (UINT format : {GGO_BITMAP, GGO_NATIVE, GGO_BEZIER}) {
                    GLYPHMETRICS gm;
                    const MAT2& m = g & 1 ? italic : identity;
                    DWORD n = GetGlyphOutlineW(dc, g, format | GGO_GLYPH_INDEX, &gm, 0, nullptr, &m);
                    // The first call only asks for the size. Errors, blank glyphs and sizes above
                    // 4 MiB are not fetched.
                    if (n == GDI_ERROR || n == 0 || n > (1u << 22)) continue;
                    std::vector<BYTE> buffer(n);
                    GetGlyphOutlineW(dc, g, format | GGO_GLYPH_INDEX, &gm, n, buffer.data(), &m);
                }
            }
            // A null buffer asks for the byte count, and 0 means failure.
            UINT need = GetOutlineTextMetricsW(dc, 0, nullptr);
            if (need > 0 && need < 65536) {
                std::vector<BYTE> block(need);
                GetOutlineTextMetricsW(dc, need, reinterpret_cast<OUTLINETEXTMETRICW*>(block.data()));
            }
            SIZE extent;
            GetTextExtentPoint32W(dc, u"Ag", 2, &extent);
            // The old font goes back first, since a font should not be deleted while selected.
            SelectObject(dc, old);
            DeleteObject(reinterpret_cast<HGDIOBJ>(font));
            ReleaseDC(nullptr, dc);
        }
    }
    DestroyAllMemPools();
    return 0;
}
