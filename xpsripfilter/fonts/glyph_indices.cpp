/*
 * Splits the Indices text at semicolons into items and each item at commas into fields, and turns
 * the fields into one GlyphSpec per item. ParseGlyphIndices hands each item to ParseGlyphSpec,
 * which picks a number parser by field position. Left-out fields keep the defaults of a fresh
 * GlyphSpec. The first malformed item stops the parse, and the specs before it stay in the output.
 */
#include "xpsripfilter/fonts/glyph_indices.h"

#include <charconv>
#include <cmath>
#include <string>

namespace {

constexpr ResultPair kMalformed = {kGlyphIndicesMalformed, 0};

bool IsSpace(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

// wcstod in the "C" locale: the longest decimal number at the start of the
// text after white space; 0 when there is none.
double ParseDouble(std::u16string_view text)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    std::string ascii;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ascii.push_back(static_cast<char>(text[i++]));
    // Counts digits on both sides of the point, so ".5" is a number while "." and "-" give 0.
    size_t mantissa = 0;
    while (i < text.size() && IsDigit(text[i])) ascii.push_back(static_cast<char>(text[i++])), ++mantissa;
    if (i < text.size() && text[i] == u'.') {
        ascii.push_back('.');
        ++i;
        while (i < text.size() && IsDigit(text[i])) ascii.push_back(static_cast<char>(text[i++])), ++mantissa;
    }
    if (mantissa == 0) return 0.0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        // The exponent is collected apart and joined only when it has a digit: "3e" and "3e+" both
        // read as 3.
        size_t j = i + 1;
        std::string exponent = "e";
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) exponent.push_back(static_cast<char>(text[j++]));
        size_t digits = 0;
        while (j < text.size() && IsDigit(text[j])) exponent.push_back(static_cast<char>(text[j++])), ++digits;
        if (digits > 0) ascii += exponent;
    }
    const char* first = ascii.data();
    bool negative = *first == '-';
    // from_chars takes no leading plus, so the sign is skipped here and applied at the return.
    if (*first == '+' || *first == '-') ++first;
    double value = 0.0;
    auto [end, error] = std::from_chars(first, ascii.data() + ascii.size(), value);
    if (error == std::errc::result_out_of_range) value = HUGE_VAL;
    (void)end;
    return negative ? -value : value;
}

// wcstol, base 10; false when the text holds no number or it does not fit
// the range.
bool ParseInteger(std::u16string_view text, long low, long high, long* value)
{
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    long v = 0;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) {
        // Growth stops once v reaches 10000000, so v stays at or below 99999999 and fits a 32-bit
        // long. Further digits are still consumed, and the callers' limit of 0xFFFF rejects such a
        // value.
        if (v < 10000000) v = v * 10 + (text[i] - u'0');
        ++i;
        ++digits;
    }
    if (negative) v = -v;
    *value = v;
    return digits > 0 && v >= low && v <= high;
}

}  // namespace

double ParseAdvance(std::u16string_view field)
{
    double x = ParseDouble(field);
    // Zero is ambiguous here: "0" is a real advance of 0, while an empty field or one starting
    // with another character, such as "x", means no advance.
    if (x == 0.0 && (field.empty() || std::u16string_view(u"0123456789+-.eE").find(field[0]) == std::u16string_view::npos))
        return -1.0;
    if (x < 0.0) return -2.0;
    return x;
}

ResultPair ParseClusterAndIndex(std::u16string_view field, GlyphSpec* spec)
{
    size_t indexFrom = 0;
    size_t open = field.find(u'(');
    if (open != std::u16string_view::npos) {
        size_t close = field.find(u')', open + 1);
        size_t colon = field.find(u':', open + 1);
        if (close == std::u16string_view::npos) return kMalformed;
        if (colon != std::u16string_view::npos && colon > close) return kMalformed;
        // In "(2:1)5" the colon is at 2 and the close at 4, so units is 2, glyphs is 1 and the
        // index is searched from 5. Without a colon, as in "(2)5", glyphs stays 1.
        size_t unitsEnd = colon != std::u16string_view::npos ? colon : close;
        long units = 0, glyphs = 1;
        if (!ParseInteger(field.substr(open + 1, unitsEnd - open - 1), 1, 0xFFFF, &units)) return kMalformed;
        if (colon != std::u16string_view::npos &&
            !ParseInteger(field.substr(colon + 1, close - colon - 1), 1, 0xFFFF, &glyphs))
            return kMalformed;
        spec->clusterCodeUnits = static_cast<uint16_t>(units);
        spec->clusterGlyphs = static_cast<uint16_t>(glyphs);
        indexFrom = close + 1;
    }
    // With no digit or plus sign found, glyphIndex stays 0xFFFF and indexGiven 0, so the glyph
    // comes from the text.
    size_t start = field.find_first_of(u"0123456789+", indexFrom);
    if (start != std::u16string_view::npos) {
        // ParseInteger stores its value even when it returns false: 70000 is malformed, while a
        // lone "+" leaves 0 and is taken as glyph 0.
        long index = 0;
        // A glyph ID has 16 bits; a larger number names no glyph.
        if (!ParseInteger(field.substr(start), 0, 0xFFFF, &index) && index != 0) return kMalformed;
        spec->glyphIndex = static_cast<uint16_t>(index);
        spec->indexGiven = 1;
    }
    if (spec->clusterCodeUnits == 0 || spec->clusterGlyphs == 0) return kMalformed;
    return kResultOk;
}

ResultPair ParseGlyphSpec(std::u16string_view item, GlyphSpec* spec)
{
    size_t field = 0;
    size_t from = 0;
    for (;;) {
        size_t comma = item.find(u',', from);
        std::u16string_view text = item.substr(from, comma == std::u16string_view::npos ? std::u16string_view::npos : comma - from);
        switch (field) {
        case 0:
            FONT_RETURN_IF_FAILED(ParseClusterAndIndex(text, spec));
            break;
        case 1:
            spec->advance = ParseAdvance(text);
            // -2 is ParseAdvance's mark for a negative advance; -1 passes as "use the font's".
            if (spec->advance == -2.0) return kMalformed;
            break;
        case 2:
            spec->uOffset = ParseDouble(text);
            break;
        case 3:
            spec->vOffset = ParseDouble(text);
            break;
        default:
            // A fifth field makes the item malformed.
            return kMalformed;
        }
        if (comma == std::u16string_view::npos) return kResultOk;
        from = comma + 1;
        ++field;
    }
}

ResultPair ParseGlyphIndices(std::u16string_view text, std::vector<GlyphSpec>* specs)
{
    specs->clear();
    size_t from = 0;
    // A trailing semicolon adds no item, but an empty item between two does: "5;;6" gives three
    // specs, the middle one all defaults.
    while (from < text.size()) {
        size_t semicolon = text.find(u';', from);
        size_t end = semicolon == std::u16string_view::npos ? text.size() : semicolon;
        GlyphSpec spec;
        FONT_RETURN_IF_FAILED(ParseGlyphSpec(text.substr(from, end - from), &spec));
        specs->push_back(spec);
        from = end + 1;
    }
    return kResultOk;
}
