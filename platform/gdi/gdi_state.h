#pragma once
// Inside the GDI font stand-in: the object tables and the font realised on
// FreeType. Every entry point takes GdiLock() for its whole run, so one
// FreeType library serves every thread.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"

namespace ze::gdi {

std::mutex& GdiLock();
// The process's FreeType library; null when it cannot start.
FT_Library Library();

struct FontData {
  std::vector<BYTE> bytes;
};

// One face of a private font resource, with the names it answers to.
struct RegisteredFace {
  std::shared_ptr<const FontData> data;
  FT_Long index = 0;
  std::vector<std::u16string> full_names;    // name ID 4, platform 3
  std::vector<std::u16string> family_names;  // name ID 1, platform 3 (or the face's own family)
  int weight = FW_NORMAL;
  bool italic = false;
  bool fixed_pitch = false;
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
};

struct FontObject {
  int height = 0;
  int escapement = 0;
  int weight = 0;
  bool italic = false;
  std::u16string face_name;
  // Resolved on first use and kept: the face's data lives as long as this.
  std::unique_ptr<RealizedFont> realized;
  bool resolve_failed = false;
};

struct DeviceContext {
  std::shared_ptr<FontObject> font;
  HGDIOBJ font_handle = nullptr;
  std::shared_ptr<DcDrawing> drawing;  // null: a screen DC that cannot draw
};

// The font selected into a DC, realised; null with the last error set when
// the DC is unknown or its font names no loaded face.
RealizedFont* SelectedFont(HDC dc);

}  // namespace ze::gdi
