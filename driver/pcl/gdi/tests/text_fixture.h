/*
 * Builds a complete text-drawing setup on top of the base fixture and gives tests short helpers to
 * draw with and to read the result back. SetUp loads the font directory, the module and the vector
 * buffers, and points the surface at the same instance. A test then makes a font and a string,
 * passes both to Draw, and gets the parsed job from Read, which the static helpers filter into
 * HP-GL/2 commands or escapes. Fonts, strings and the substitution list stay with the fixture
 * until TearDown.
 */
#pragma once
// A vector instance on the colour model with its device fonts loaded, the
// module's glyph sets at hand and the text state of a document start; and
// TrueType faces of Debian's font packages as the engine's font objects.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "driver/pcl/gdi/emitters.h"
#include "driver/pcl/gdi/frame.h"
#include "driver/pcl/gdi/tests/gdi_fixture.h"
#include "tools/gdijob/tests/reader/pcl_reader.h"
#include "driver/pcl/gdi/text.h"
#include "driver/pcl/gdi/vector_road.h"
#include "platform/files/paths.h"
#include "platform/module/module.h"
#include "platform/strings/locale.h"

namespace ze::testing {

inline const char* kSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* kLiberationSansFile = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
inline const char* kZenHeiFile = "/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc";

// A file that cannot be opened gives an empty vector instead of an error, so a missing font shows
// only once the face is used.
inline std::vector<BYTE> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One TrueType face from memory as HFONT and FONTOBJ.
struct Face {
  HANDLE resource = nullptr;
  HFONT font = nullptr;
  FONTOBJ* obj = nullptr;
  std::vector<BYTE> bytes;
  // The face is registered from the member copy, so the caller's vector may be a temporary. The
  // negative height asks for `pixels` per em, not per cell. If registration fails, `obj` stays
  // null, which tests must check before drawing.
  Face(const std::vector<BYTE>& data, const char16_t* name, int pixels, int weight = FW_NORMAL, BOOL italic = FALSE)
      : bytes(data) {
    DWORD count = 0;
    resource = AddFontMemResourceEx(bytes.data(), static_cast<DWORD>(bytes.size()), nullptr, &count);
    font = CreateFontW(-pixels, 0, 0, 0, weight, italic, FALSE, FALSE, DEFAULT_CHARSET, OUT_CHARACTER_PRECIS,
                       CLIP_CHARACTER_PRECIS, DEFAULT_QUALITY, 0, name);
    obj = resource ? ze::gdi::MakeFontObject(font) : nullptr;
  }
  ~Face() {
    if (obj) ze::gdi::DeleteFontObject(obj);
    DeleteObject(reinterpret_cast<HGDIOBJ>(font));
    if (resource) RemoveFontMemResourceEx(resource);
  }
};

class TextTest : public ModelPdevTest {
 protected:
  void SetUp() override {
    ModelPdevTest::SetUp();
    // Set before the directory is loaded; a test that needs the directory of another locale has to
    // free and load it again after the change.
    ze::locale::SetSystemDefaultLocale(system_);
    pdev_->fonts = LoadDeviceFontDirectory(printer_, pdev_->model);
    ASSERT_NE(pdev_->fonts, nullptr);
    InitDeviceFontLists(pdev_);
    const std::u16string path = ze::files::ToWindowsPath(ze::spooler::DriverFolder(printer_) + "/ZEBJ_UM.DLL");
    pdev_->selfModule = LoadLibraryW(path.c_str());
    ASSERT_NE(pdev_->selfModule, nullptr);
    pdev_->printableWidth = 4800;
    pdev_->printableHeight = 6600;
    // The window, the printable area and the surface size must agree. At the 600 dpi implied by
    // 100 pixels for 12 points, 4800 by 6600 is 8 by 11 inches.
    pdev_->vec.pageWindow[2] = 4800, pdev_->vec.pageWindow[3] = 6600;
    ASSERT_TRUE(AllocVectorBuffers(pdev_));
    ResetEmitterCaches(pdev_);
    ResetTextState(pdev_);
    pdev_->vec.directChars = true;
    device_.iType = STYPE_DEVICE;
    device_.dhpdev = reinterpret_cast<DHPDEV>(pdev_);
    device_.dhsurf = reinterpret_cast<DHSURF>(pdev_);
    device_.sizlBitmap = {4800, 6600};
    ink_ = ze::gdi::MakeSolidBrush(0);
  }
  void TearDown() override {
    sans_.reset();
    ze::gdi::DeleteBrush(ink_);
    for (STROBJ* t : texts_) ze::gdi::DeleteTextObject(t);
    for (FONTOBJ* f : devices_) ze::gdi::DeleteFontObject(f);
    FreeSoftFonts(pdev_);
    FreeGlyphSurface(pdev_);
    FreeDeviceFontDirectory(pdev_->fonts);
    if (pdev_->escapes[kEscFontSubst].data) GlobalFree(pdev_->escapes[kEscFontSubst].data);
    FreeLibrary(pdev_->selfModule);
    FreeVectorBuffers(pdev_);
    ASSERT_TRUE(PclAllocSpool(pdev_));  // the base fixture frees it
    ze::locale::SetSystemDefaultLocale(0);
    ModelPdevTest::TearDown();
  }
  // The job so far, back in PCL as a job ends.
  ParsedJob Read() {
    // Leaves HP-GL/2 first, so the reader sees a finished stream. A test that goes on drawing
    // after a read starts a new document with StartDocPrinterW.
    SwitchToPcl(pdev_);
    return ReadJob(Job());
  }
  // 1-based index of a device font by name.
  LONG FontIndex(const char16_t* name) {
    // Array slot 0 comes back as 1, so callers subtract 1 for `fonts[]` and for Substitute. An
    // unknown name gives -1.
    for (DWORD i = 0; i < pdev_->fonts->count; ++i)
      if (std::u16string(pdev_->fonts->fonts[i].name) == name) return static_cast<LONG>(i + 1);
    return -1;
  }
  // A printer font at `pixels` per em (its metrics are 1000 units).
  FONTOBJ* DeviceFont(const char16_t* name, double pixels, double turn = 0) {
    const LONG face = FontIndex(name);
    EXPECT_GT(face, 0) << Utf16ToUtf8(name);
    // 100 pixels give a scale of 0.1, which takes the 1000-unit em to 100 pixels.
    const FLOATL s = static_cast<FLOATL>(pixels / 1000);
    XFORML m{s, 0, 0, s, 0, 0};
    // Only exactly 90 turns the font; another value leaves it upright.
    if (turn == 90) m = {0, -s, s, 0, 0, 0};  // eM11 0, eM21 positive
    FONTOBJ* f = ze::gdi::MakeDeviceFontObject(static_cast<ULONG>(face), m);
    devices_.push_back(f);
    return f;
  }
  // A string of characters at `advance` pixels each from (x, y).
  STROBJ* Text(FONTOBJ* font, const std::u16string& chars, LONG x = 300, LONG y = 600, LONG advance = 50,
               FLONG flags = SO_HORIZONTAL, std::vector<HGLYPH> glyphs = {}) {
    std::vector<POINTL> at;
    // With the defaults, three characters stand at x 300, 350 and 400, and the background box runs
    // from 300 to 450.
    for (size_t i = 0; i < chars.size(); ++i) at.push_back({x + advance * static_cast<LONG>(i), y});
    // Without explicit glyphs the character codes serve as glyph handles. A list passed in needs
    // one glyph per character, since the count comes from `chars`.
    if (glyphs.empty())
      for (char16_t c : chars) glyphs.push_back(c);
    const RECTL bk{x, y - advance, x + advance * static_cast<LONG>(chars.size()), y + advance / 4};
    STROBJ* t = ze::gdi::MakeTextObjectAt(font, chars.data(), glyphs.data(), at.data(), static_cast<ULONG>(chars.size()),
                                          flags, 0, bk);
    texts_.push_back(t);
    return t;
  }
  BOOL Draw(STROBJ* text, FONTOBJ* font, CLIPOBJ* clip = nullptr, RECTL* extra = nullptr) {
    return PclTextOut(&device_, text, font, clip, extra, nullptr, ink_, nullptr, nullptr, 0x0D0D);
  }
  // DejaVu Sans at 100 pixels per em (12 points), and strings of it laid
  // out by the engine from (300, y).
  void UseSans() {
    sans_ = std::make_unique<Face>(FileBytes(kSansFile), u"DejaVu Sans", 100);
    ASSERT_NE(sans_->obj, nullptr);
  }
  STROBJ* Sans(const std::u16string& chars, FONTOBJ* font = nullptr, FLONG flags = 0, LONG y = 600) {
    // Without a `font` this dereferences `sans_`, so UseSans has to come first.
    STROBJ* t = ze::gdi::MakeTextObject(font ? font : sans_->obj, chars.data(), static_cast<ULONG>(chars.size()),
                                        {300, y}, flags, 0);
    texts_.push_back(t);
    return t;
  }
  // A substitution list of (TrueType face, 0-based printer font) pairs.
  void Substitute(const std::vector<std::pair<std::u16string, LONG>>& pairs) {
    // Each entry is 68 bytes: 64 for up to 32 UTF-16 units, then a 32-bit index, both low byte
    // first. Index 300 is stored as 0x2C, 0x01, 0, 0. GPTR zeroes the block, which pads shorter
    // names; a name of 32 units or more fills the field with no terminator.
    auto* b = static_cast<BYTE*>(GlobalAlloc(GPTR, 68 * pairs.size()));
    for (size_t i = 0; i < pairs.size(); ++i) {
      BYTE* e = b + 68 * i;
      for (size_t k = 0; k < pairs[i].first.size() && k < 32; ++k)
        e[2 * k] = static_cast<BYTE>(pairs[i].first[k]), e[2 * k + 1] = static_cast<BYTE>(pairs[i].first[k] >> 8);
      const DWORD v = static_cast<DWORD>(pairs[i].second);
      e[64] = static_cast<BYTE>(v), e[65] = static_cast<BYTE>(v >> 8), e[66] = static_cast<BYTE>(v >> 16),
      e[67] = static_cast<BYTE>(v >> 24);
    }
    // The block now belongs to this slot, and TearDown releases it with GlobalFree.
    pdev_->escapes[kEscFontSubst] = {b, static_cast<DWORD>(68 * pairs.size())};
    pdev_->devmode.usePrinterFonts.set(1);
  }
  static std::vector<std::string> Hpgl(const ParsedJob& job) {
    std::vector<std::string> out;
    for (const JobItem& i : job.items)
      if (i.kind == JobItem::kHpgl) out.push_back(i.text);
    return out;
  }
  static size_t CountPrefix(const std::vector<std::string>& v, const std::string& prefix) {
    size_t n = 0;
    // rfind from position 0 can match only at the start. A prefix holding a zero byte must come as
    // a std::string with its length, or it ends at that byte.
    for (const std::string& s : v) n += s.rfind(prefix, 0) == 0;
    return n;
  }
  static std::vector<const JobItem*> Items(const ParsedJob& job, const std::string& escape) {
    std::vector<const JobItem*> out;
    // The last character of `escape` is matched against the end of the item and the rest against
    // its start, so "/bW" finds "/b5W" whatever the number. `escape` must not be empty. The
    // pointers lead into `job.items`, so the job has to outlive them and cannot be a temporary.
    for (const JobItem& i : job.items)
      if (i.kind == JobItem::kEscape && i.text.size() >= escape.size() &&
          i.text.compare(0, escape.size() - 1, escape, 0, escape.size() - 1) == 0 && i.text.back() == escape.back())
        out.push_back(&i);
    return out;
  }

  DOC_INFO_1W doc_{const_cast<LPWSTR>(u"test"), nullptr, nullptr};
  // Read once by SetUp, so a new value set in a test body has no effect.
  LCID system_ = 1033;
  SURFOBJ device_{};
  BRUSHOBJ* ink_ = nullptr;
  std::vector<STROBJ*> texts_;
  std::vector<FONTOBJ*> devices_;
  std::unique_ptr<Face> sans_;
};

}  // namespace ze::testing
