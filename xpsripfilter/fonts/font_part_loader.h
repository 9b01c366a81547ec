#pragma once
// The font part loader: one font part of the document (a TrueType or
// OpenType file, or one face of a collection) becomes a private GDI font
// under a face name of its own, with the metrics the glyph code reads from
// the font data.

#include <cstdint>
#include <map>
#include <string>

#include "platform/gdi/gdi.h"
#include "platform/pipeline/filter_pipeline.h"
#include "xpsripfilter/fonts/font_result.h"
#include "xpsripfilter/fonts/truetype_tables.h"

enum FontKind : uint32_t {
    kFontKindNone = 0,
    kFontKindTrueType = 1,
    kFontKindCff = 2,         // "OTTO" or "typ1"
    kFontKindCollection = 3,  // "ttcf"
};

enum FaceStyle : uint32_t {
    kFaceStyleOther = 0,
    kFaceStyleRegular = 1,
    kFaceStyleBold = 2,
    kFaceStyleItalic = 3,
    kFaceStyleBoldItalic = 4,
};

// 32 characters, the last a NUL that is part of the name: 64 bytes.
inline constexpr uint32_t kFaceNameChars = 32;
inline constexpr uint32_t kFaceNameBytes = kFaceNameChars * 2;

struct FontEntry {
    std::u16string uri;  // its last path segment is the part name
    uint32_t faceIndex = 0;
};

struct FontMetricsInfo {
    uint8_t hasVerticalMetrics = 0;
    uint8_t hasVerticalOrigins = 0;
    uint16_t horizontalMetricCount = 0;
    uint16_t verticalMetricCount = 0;
    uint16_t glyphCount = 0;
    uint16_t unitsPerEm = 0;
    int16_t locationFormat = 0;
    int16_t defaultVerticalOrigin = 0;
    int16_t typoAscender = 0;
    int16_t typoDescender = 0;
    uint32_t hmtxOffset = 0;  // positions in the loaded font data
    uint32_t vmtxOffset = 0;
    uint32_t locaOffset = 0;
    uint32_t glyfOffset = 0;
    CodeMap codeMap;  // the preferred CJK encoding's cmap subtable
    std::map<uint16_t, int16_t> verticalOrigins;
};

// One loaded face. Owns its font data (engine pool 13) and its font
// resource until the font cache destroys it.
struct FontFace {
    FontFace() = default;
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    BYTE* fontData = nullptr;
    uint32_t dataSize = 0;
    WCHAR faceName[kFaceNameChars] = {};
    HANDLE fontResource = nullptr;
    uint32_t kind = kFontKindNone;
    uint32_t style = kFaceStyleOther;
    uint32_t charsetPreference = 0;
    uint8_t nameQuirk = 0;  // family "Tahoma" or "Microsoft Sans Serif"
    FontMetricsInfo metrics;
};

struct FontIdentity {
    uint32_t kind = kFontKindNone;
    bool obfuscated = false;
    BYTE key[16] = {};
};

// stream is the part's read stream, positioned anywhere; it is not
// released here. An obfuscated part is de-obfuscated and loaded.
ResultPair LoadFontPart(IPrintReadStream* stream, const FontEntry& entry, uint32_t faceIndex, bool textRoute,
                        uint32_t styleSimulations, FontFace* face);

ResultPair IdentifyFontPart(IPrintReadStream* stream, const FontEntry& entry, FontIdentity* identity);
// key null: a plain part. found reports whether a font signature matched.
ResultPair CheckFontHeader(IPrintReadStream* stream, const BYTE* key, bool* found, uint32_t* kind);
uint64_t WaitForCompleteStream(IPrintReadStream* stream);
void MakeUniqueFaceName(WCHAR name[kFaceNameChars]);
HFONT CreateFaceFont(const WCHAR* faceName, uint32_t styleSimulations, bool textRoute, ResultPair* result);
void ResetFontFace(FontFace* face);

// The key of the XPS font obfuscation from a part name's GUID text
// (32 hex digits, bare or dashed 8-4-4-4-12); false when it is no GUID.
bool ObfuscationKeyFromPartName(std::u16string_view partName, BYTE key[16]);
