// libFuzzer target: the TrueType table readers, the font name lookup and the
// Indices parser over the same bytes.

#include <string>
#include <vector>

#include "xpsripfilter/fonts/font_names.h"
#include "xpsripfilter/fonts/fuzz/font_stream_fuzz.h"
#include "xpsripfilter/fonts/glyph_indices.h"
#include "xpsripfilter/fonts/truetype_tables.h"

// Each table is tried on its own: a missing or malformed one skips only its own reader, so later
// tables are still reached.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzReadStream raw(data, size);
    FontStream stream(&raw);
    // The readers get the true size as their bound for Fits.
    stream.SetSize(size);
    uint32_t faces = 0;
    if (!Failed(CountFaces(stream, &faces))) {
        // The face count comes from the input, so the loop stops at four faces to bound the work.
        for (uint32_t face = 0; face < faces && face < 4; ++face) {
            FaceDirectory dir;
            if (Failed(ReadFaceDirectory(stream, face, &dir))) continue;
            TableRecord t;
            if (!Failed(FindFontTable(dir, kTagName, &t)) && !Failed(stream.Seek(t.offset))) {
                NameTable names;
                ReadNameTable(stream, &names);
            }
            if (!Failed(FindFontTable(dir, FontTag('c', 'm', 'a', 'p'), &t)) && !Failed(stream.Seek(t.offset))) {
                CmapIndex index;
                if (!Failed(ReadCmapIndex(stream, &index))) {
                    CodeMap map;
                    for (const auto& r : index.records) {
                        uint16_t format = 0;
                        // Subtable offsets count from the start of the cmap table, and the 64-bit
                        // sum cannot wrap. Reading the format here leaves the stream just past
                        // that field, where ReadCmapSubtable takes over.
                        if (Failed(stream.Seek(uint64_t(t.offset) + r.offset)) || Failed(stream.ReadU16(&format))) continue;
                        ReadCmapSubtable(stream, format, &map);
                    }
                }
            }
            if (!Failed(FindFontTable(dir, FontTag('O', 'S', '/', '2'), &t)) && !Failed(stream.Seek(t.offset))) {
                Os2Record os2;
                ReadOs2(stream, t.length, &os2);
            }
            if (!Failed(FindFontTable(dir, FontTag('h', 'e', 'a', 'd'), &t)) && !Failed(stream.Seek(t.offset))) {
                HeadRecord head;
                ReadHead(stream, &head);
            }
            ReadFullFontName(data, size, face);
        }
    }
    std::u16string text;
    // Little-endian byte pairs become characters, so 41 00 gives U+0041. An odd last byte is
    // dropped.
    for (size_t i = 0; i + 1 < size && i < 4096; i += 2) text.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    std::vector<GlyphSpec> specs;
    ParseGlyphIndices(text, &specs);
    // One character per byte lets plain text such as "(2:1)5" reach the parser too.
    std::u16string ascii(data, data + std::min<size_t>(size, 4096));
    ParseGlyphIndices(ascii, &specs);
    // Pools are torn down after each input so that no allocation carries over to the next.
    DestroyAllMemPools();
    return 0;
}
