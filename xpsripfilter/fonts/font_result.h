#pragma once
// Results of the font code: a code (0 success, an HRESULT passed on, or one
// of the renderer's 0xA001xxxx codes) and a detail (a Win32 last error).

#include <cstdint>

#include "platform/base/types.h"
// ResultPair, the renderer's result type, is defined once with the vector types.
#include "xpsripfilter/records/vector_types.h"

inline constexpr ResultPair kResultOk = {0, 0};
inline bool Failed(const ResultPair& r) { return r.code != 0; }
inline ResultPair ResultFromHr(HRESULT hr) { return {static_cast<uint32_t>(hr), 0}; }

inline constexpr uint32_t kFontNoMemory = 0xA0010101;
inline constexpr uint32_t kFontGdiFailed = 0xA0010102;
// Not a font, or a font whose structure lies outside the part.
inline constexpr uint32_t kFontNotFont = 0xA0010210;
inline constexpr uint32_t kFontTableMissing = 0xA0010212;
inline constexpr uint32_t kFontBadGuid = 0xA0010221;
inline constexpr uint32_t kFontBadFaceIndex = 0xA0010222;
inline constexpr uint32_t kFontBadSimulation = 0xA0010410;
inline constexpr uint32_t kGlyphIndicesMalformed = 0xA0010418;
inline constexpr uint32_t kFontObfuscated = 0xA0010810;

#define FONT_RETURN_IF_FAILED(expr)                  \
    do {                                             \
        ResultPair font_result_ = (expr);            \
        if (Failed(font_result_)) return font_result_; \
    } while (0)
