#pragma once
// Inside the GDI font stand-in: the object tables, the faces fonts are
// looked up among (private resources, the system's fonts) and the font
// realised on FreeType. Every entry point takes GdiLock() for its whole run,
// so one FreeType library serves every thread.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/engine_text_metrics.h"
#include "platform/gdi/gdi.h"

namespace ze::gdi {

std::mutex& GdiLock();
// The process's FreeType library; null when it cannot start.
FT_Library Library();

struct FontData {
  std::vector<BYTE> bytes;
};

// One face of a private font resource or of the system's fonts, with the
// names it answers to.
struct RegisteredFace {
  std::shared_ptr<const FontData> data;  // null for a system face until it is first realised
  std::string file;                      // a system face's file
  FT_Long index = 0;
  std::vector<std::u16string> full_names;    // name ID 4, platform 3
  std::vector<std::u16string> family_names;  // name ID 1, platform 3 (or the face's own family)
  std::u16string style_name;                 // name ID 2
  detail::FaceNames shown;                   // a Windows face served by another file: the Windows names
  int weight = FW_NORMAL;
  bool italic = false;
  bool fixed_pitch = false;
  BYTE charset = ANSI_CHARSET;  // as FaceCharset answers
};

// The face's names, weight, slant and pitch as the file gives them.
RegisteredFace DescribeFace(FT_Face face, std::shared_ptr<const FontData> data, FT_Long index);
bool NameIn(const std::vector<std::u16string>& names, std::u16string_view wanted);
// A name of the face by its ID as Windows reads it: the US English
// platform-3 record, else the first platform-3 one, else FreeType's family
// (IDs 1 and 4) or style (ID 2) name.
std::u16string WindowsName(FT_Face face, FT_UShort id);
// The character set the face answers: one East Asian set for a face that
// covers only that code page, else ANSI_CHARSET.
BYTE FaceCharset(FT_Face face);

// Picks the face a name selects among the faces offered: a full-name match
// at once, else the family member closest in weight and slant.
class FaceChooser {
 public:
  FaceChooser(std::u16string_view name, int weight, bool italic);
  void Offer(const RegisteredFace& face);
  const RegisteredFace* Best() const { return best_; }

 private:
  std::u16string_view name_;
  int weight_;
  bool italic_;
  const RegisteredFace* best_ = nullptr;
  int score_ = 0;
  bool exact_ = false;
};

// An FT_Face at the size a font was created with. Owns the face.
struct RealizedFont {
  RealizedFont() = default;
  RealizedFont(const RealizedFont&) = delete;
  RealizedFont& operator=(const RealizedFont&) = delete;
  ~RealizedFont();

  std::shared_ptr<const FontData> data;  // the face reads it in place
  FT_Face face = nullptr;
  int ppem = 0;
  bool cff = false;        // cubic outlines of its own
  bool embolden = false;   // weight asked well above the face's
  bool shear = false;      // italic asked of an upright face
  bool symbol = false;     // only a symbol code map
  detail::FaceNames shown;  // empty: the file's own names
  std::u16string family;    // the family it serves, as the system link list names it
};

struct FontObject {
  int height = 0;
  int escapement = 0;
  int weight = 0;
  bool italic = false;
  BYTE charset = DEFAULT_CHARSET;
  BYTE pitch_and_family = 0;
  std::u16string face_name;
  // Resolved on first use and kept: the face's data lives as long as this.
  std::unique_ptr<RealizedFont> realized;
  bool resolve_failed = false;
  // The faces of the realised face's link list, realised at the same size
  // when a character first needs them.
  std::vector<std::unique_ptr<RealizedFont>> links;
  bool links_realized = false;
};

struct DeviceContext {
  std::shared_ptr<FontObject> font;
  HGDIOBJ font_handle = nullptr;
  std::shared_ptr<DcDrawing> drawing;  // null: a screen DC that cannot draw
};

// The font selected into a DC, realised; null with the last error set when
// the DC is unknown or no face can be had (the stock font, a machine
// without fonts).
RealizedFont* SelectedFont(HDC dc);
// The faces the selected font falls back on for a character its face has
// no glyph for, in order; empty when its face links to none. Call after
// SelectedFont gave a font.
const std::vector<std::unique_ptr<RealizedFont>>& SelectedFontLinks(HDC dc);

// The system's fonts (system_fonts.cpp), under GdiLock.
// The face a font's name selects among them: a Windows face of the table,
// an installed face of that name, else a substitute (traced). Null only
// when the machine has no face at all.
const RegisteredFace* SystemFace(const FontObject& font);
// The installed faces a system family links to, in the order of its list,
// chosen by the font's weight and slant.
std::vector<const RegisteredFace*> LinkedSystemFaces(std::u16string_view family, const FontObject& font);
// The faces EnumFontFamiliesW lists besides the private ones: the Windows
// faces whose files are installed, then the installed faces.
std::vector<RegisteredFace> EnumeratedSystemFaces();
// A system face's file, read once and kept; null when it cannot be read.
std::shared_ptr<const FontData> SystemFaceData(const std::string& file);

}  // namespace ze::gdi
