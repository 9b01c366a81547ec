/*
 * Builds one contiguous byte block describing a FreeType face: a fixed IFIMETRICS header, then
 * four UTF-16 names, then a list of character sets. Header values stay in the face's design units
 * and come from its OS/2 table where there is one, otherwise from the general face fields. The
 * header is filled as a local struct while the variable parts are appended to the block, because
 * its offset fields are known only as each part lands. It is copied over the space reserved at the
 * front last of all.
 */
#include "platform/gdi/engine_text_metrics.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/gdi/engine_text.h"
#include "platform/gdi/gdi_state.h"

namespace ze::gdi::detail {
namespace {

// Pins values outside the signed 16-bit range to its ends instead of letting them wrap: 40000
// becomes 32767.
FWORD Clamp16(long v) { return static_cast<FWORD>(std::clamp<long>(v, -32768, 32767)); }

}  // namespace

std::vector<BYTE> FaceMetrics(FT_Face face, FLONG simulations, const FaceNames& shown) {
  IFIMETRICS ifi{};
  if (!face) return {};
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  const bool fixed = FT_IS_FIXED_WIDTH(face);
  const bool bold = (face->style_flags & FT_STYLE_FLAG_BOLD) || (simulations & FO_SIM_BOLD);
  const bool italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) || (simulations & FO_SIM_ITALIC);
  ifi.jWinCharSet = FaceCharset(face);
  // In the pitch and family bits of gdi.h, 0x31 is FIXED_PITCH with FF_MODERN and 0x22 is
  // VARIABLE_PITCH with FF_SWISS.
  ifi.jWinPitchAndFamily = fixed ? 0x31 : 0x22;
  ifi.usWinWeight = static_cast<USHORT>(os2 ? os2->usWeightClass : (bold ? 700 : 400));
  ifi.flInfo = FM_INFO_TECH_TRUETYPE | FM_INFO_ARB_XFORMS | FM_INFO_RIGHT_HANDED | (fixed ? FM_INFO_OPTICALLY_FIXED_PITCH : 0);
  ifi.fsSelection = static_cast<USHORT>((italic ? FM_SEL_ITALIC : 0) | (bold ? FM_SEL_BOLD : 0) |
                                        (!italic && !bold ? FM_SEL_REGULAR : 0));
  ifi.fsType = static_cast<USHORT>(os2 ? os2->fsType : 0);
  ifi.fwdUnitsPerEm = Clamp16(face->units_per_EM);
  ifi.fwdLowestPPEm = 1;
  ifi.fwdWinAscender = Clamp16(os2 ? os2->usWinAscent : face->ascender);
  // The Windows descent is a positive distance below the baseline, while FreeType's descender is
  // negative there, hence the sign change in the fallback.
  ifi.fwdWinDescender = Clamp16(os2 ? os2->usWinDescent : -face->descender);
  ifi.fwdMacAscender = Clamp16(face->ascender);
  ifi.fwdMacDescender = Clamp16(face->descender);
  // The descender is negative, so this is the line height less the full extent: 2450 - 1900 +
  // (-500) leaves a gap of 50.
  ifi.fwdMacLineGap = Clamp16(face->height - face->ascender + face->descender);
  ifi.fwdTypoAscender = Clamp16(os2 ? os2->sTypoAscender : face->ascender);
  ifi.fwdTypoDescender = Clamp16(os2 ? os2->sTypoDescender : face->descender);
  ifi.fwdTypoLineGap = Clamp16(os2 ? os2->sTypoLineGap : 0);
  ifi.fwdAveCharWidth = Clamp16(os2 ? os2->xAvgCharWidth : face->max_advance_width / 2);
  ifi.fwdMaxCharInc = Clamp16(face->max_advance_width);
  // The OS/2 table holds cap height and x-height only from version 2 on; older tables fall back to
  // the ascender and half of it.
  ifi.fwdCapHeight = Clamp16(os2 && os2->version >= 2 && os2->version != 0xFFFF ? os2->sCapHeight : face->ascender);
  ifi.fwdXHeight = Clamp16(os2 && os2->version >= 2 && os2->version != 0xFFFF ? os2->sxHeight : face->ascender / 2);
  if (os2) {
    ifi.fwdStrikeoutSize = Clamp16(os2->yStrikeoutSize);
    ifi.fwdStrikeoutPosition = Clamp16(os2->yStrikeoutPosition);
    std::memcpy(ifi.achVendId, os2->achVendID, 4);
    std::memcpy(&ifi.panose, os2->panose, sizeof ifi.panose);
  }
  ifi.fwdUnderscoreSize = Clamp16(face->underline_thickness);
  ifi.fwdUnderscorePosition = Clamp16(face->underline_position);
  ifi.chFirstChar = 0x20, ifi.chLastChar = 0xFF, ifi.chDefaultChar = 0x1F, ifi.chBreakChar = 0x20;
  ifi.wcFirstChar = 0x20, ifi.wcLastChar = 0xFFFF, ifi.wcDefaultChar = 0x20, ifi.wcBreakChar = 0x20;
  ifi.ptlBaseline = {1, 0}, ifi.ptlAspect = {1, 1}, ifi.ptlCaret = {0, 1};
  // Corners go in as left, top, right, bottom with y up, so yMax comes before yMin.
  ifi.rclFontBox = {static_cast<LONG>(face->bbox.xMin), static_cast<LONG>(face->bbox.yMax),
                    static_cast<LONG>(face->bbox.xMax), static_cast<LONG>(face->bbox.yMin)};
  ifi.lItalicAngle = italic ? -120 : 0;
  auto name = [face](const std::u16string& instead, FT_UShort id) {
    return instead.empty() ? WindowsName(face, id) : instead;
  };
  // The order must match `fields` below; the family name is stored twice, once as the family and
  // once as the face name.
  const std::u16string names[4] = {name(shown.family, TT_NAME_ID_FONT_FAMILY),
                                   name(shown.style, TT_NAME_ID_FONT_SUBFAMILY),
                                   name(shown.family, TT_NAME_ID_FONT_FAMILY),
                                   name(shown.full, TT_NAME_ID_FULL_NAME)};
  std::vector<BYTE> out(sizeof ifi);
  PTRDIFF* fields[4] = {&ifi.dpwszFamilyName, &ifi.dpwszStyleName, &ifi.dpwszFaceName, &ifi.dpwszUniqueName};
  for (int i = 0; i < 4; ++i) {
    *fields[i] = static_cast<PTRDIFF>(out.size());
    // Each code unit goes out low byte first and a zero unit ends the name, so "Ab" becomes 41 00
    // 62 00 00 00.
    for (char16_t c : names[i]) out.push_back(static_cast<BYTE>(c)), out.push_back(static_cast<BYTE>(c >> 8));
    out.push_back(0), out.push_back(0);
  }
  // The character sets of the code pages the face covers, ended by
  // DEFAULT_CHARSET (1): a face for Latin and East Asian text lists both.
  ifi.dpCharSets = static_cast<PTRDIFF>(out.size());
  {
    static const struct {
      int bit;
      BYTE charset;
    } kSets[] = {{0, 0},    {1, 238},  {2, 204},  {3, 161},  {4, 162},  {5, 177},  {6, 178}, {7, 186},
                 {8, 163},  {16, 222}, {17, 128}, {18, 134}, {19, 129}, {20, 136}, {21, 130}, {31, 2}};
    BYTE sets[16] = {};
    size_t n = 0;
    // Without usable code page bits, only bit 0 is assumed, which lists charset 0 and then the
    // terminator.
    const FT_ULong r = os2 && os2->version != 0xFFFF ? os2->ulCodePageRange1 : 1;
    for (const auto& k : kSets)
      if ((r >> k.bit) & 1 && n < 15) sets[n++] = k.charset;
    // The loop stops at 15 entries, so the terminator has a slot even when the face covers all 16
    // listed code pages.
    sets[n] = 1;
    out.insert(out.end(), sets, sets + 16);
  }
  while (out.size() % 4) out.push_back(0);
  // Taken after the padding, so the recorded size equals the length of the returned block.
  ifi.cjThis = static_cast<ULONG>(out.size());
  std::memcpy(out.data(), &ifi, sizeof ifi);
  return out;
}

}  // namespace ze::gdi::detail
