// The picture controls under the Strata table: face and focus rules, the
// themed face through the theme functions, region palettes and the
// registration beside an open sheet.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "driver/common/controls/bitmap_control.h"
#include "driver/common/controls/picture.h"
#include "driver/common/controls/region_control.h"
#include "driver/common/controls/sheet_preview.h"
#include "driver/common/controls/theme_functions.h"
#include "platform/memory/memory.h"
#include "platform/module/module.h"
#include "platform/module/resource.h"

namespace {

// The layout test passes this set in directly, with both rules on, so it needs neither a window
// nor a registered class.
const BitmapCtlRules kStrata{true, true};

// Each row gives a style, a picture size and a caption size for a 50 x 50 control, with the
// rectangles expected back. The classic face stands 2 pixels outside the picture. The classic
// focus mark lies 2 pixels inside it with style 0x200 and 1 without; the themed mark lies 1 pixel
// outside.
TEST(PictureRules, LayoutPlacesClipsAndFramesThePicture) {
  struct Case {
    const char* what;
    DWORD style;
    int w, h, cx, cy;
    bool themed;
    RECT picture, face, frame, focus;
    // The point of the picture where its shown part begins, nonzero only when centring clips it.
    // In the first row the classic face leaves 46 of 50 pixels, so x is (100 - 46) / 2 = 27 and y
    // is (50 - 46) / 2 = 2; in the second row y is (90 - 50) / 2 = 20.
    POINT source;
  } cases[] = {
      // 100 x 50 centred in 50 x 50 with a classic face: the middle shows.
      {"wider, centred", 0x200 | 0x8 | 0x2, 100, 50, 0, 0, false, {2, 2, 48, 48}, {0, 0, 50, 50}, {0, 0, 50, 50},
       {4, 4, 46, 46}, {27, 2}},
      {"taller, centred", 0x8 | 0x2, 20, 90, 0, 0, false, {15, 0, 35, 50}, {13, -2, 37, 52}, {15, 0, 35, 50},
       {16, 1, 34, 49}, {0, 20}},
      // A themed face 5 outside the picture; the border one more.
      {"themed, border", 0x200 | 0x400 | 0x4 | 0x1, 10, 10, 0, 0, true, {6, 6, 16, 16}, {1, 1, 21, 21}, {0, 0, 22, 22},
       {5, 5, 17, 17}, {0, 0}},
      {"classic, border", 0x200 | 0x400 | 0x4 | 0x1, 10, 10, 0, 0, false, {3, 3, 13, 13}, {1, 1, 15, 15},
       {0, 0, 16, 16}, {5, 5, 11, 11}, {0, 0}},
      // Caption above a top-placed picture: the picture moves down by th + 1.
      {"caption above", 0x10 | 0x80 | 0x4 | 0x1, 10, 10, 20, 8, false, {0, 9, 10, 19}, {-2, 7, 12, 21}, {0, 9, 10, 19},
       {1, 10, 9, 18}, {0, 0}},
  };
  for (const Case& c : cases) {
    const BitmapCtlLayout l = LayoutBitmapCtl(c.style, c.w, c.h, c.cx, c.cy, 50, 50, c.themed, kStrata);
    auto same = [](const RECT& a, const RECT& b) {
      return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    };
    EXPECT_TRUE(same(l.picture, c.picture)) << c.what << " picture " << l.picture.left << "," << l.picture.top << ","
                                            << l.picture.right << "," << l.picture.bottom;
    EXPECT_TRUE(same(l.face, c.face)) << c.what << " face";
    EXPECT_TRUE(same(l.frame, c.frame)) << c.what << " frame";
    EXPECT_TRUE(same(l.focus, c.focus)) << c.what << " focus " << l.focus.left << "," << l.focus.top;
    EXPECT_EQ(l.source.x, c.source.x) << c.what;
    EXPECT_EQ(l.source.y, c.source.y) << c.what;
  }
  // The last row again, for the caption's own place: text 8 high from y 0 fills rows 0 to 7, row 8
  // stays free and the picture starts at 9.
  const BitmapCtlLayout caption = LayoutBitmapCtl(0x10 | 0x80 | 0x4 | 0x1, 10, 10, 20, 8, 50, 50, false, kStrata);
  EXPECT_EQ(caption.captionAt.y, 0);
}

LRESULT CALLBACK Page(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// Gives each test the Strata window classes, the picture module and a page to hold controls. A
// failed ASSERT in SetUp skips the test body but still runs TearDown, which then meets handles
// that are null.
class StrataPictures : public ::testing::Test {
 protected:
  void SetUp() override {
    dialogs_ = LoadLibraryW(u"ZEHSRLOC.DLL");
    pictures_ = LoadLibraryW(u"ZeControlPictures.dll");
    ASSERT_NE(dialogs_, nullptr);
    ASSERT_NE(pictures_, nullptr);
    ASSERT_TRUE(RegisterPreviewControlClasses(nullptr, dialogs_, kStrataPreviewClasses));
    WNDCLASSW c{};
    c.lpfnWndProc = Page;
    c.lpszClassName = u"ZePictureRulesPage";
    // The result is not read: TearDown leaves this class registered, so when several tests share a
    // process the later calls find the name taken and the page is created from the existing class.
    RegisterClassW(&c);
    page_ = CreateWindowExW(0, u"ZePictureRulesPage", u"", 0, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    // The page goes first, because a class cannot be unregistered while one of its windows exists.
    DestroyWindow(page_);
    UnregisterPreviewControlClasses(nullptr, kStrataPreviewClasses);
    // The registrar is process-wide, so it is put back before the default classes are registered
    // for whatever test runs next; otherwise a refusing one could still be in the way.
    ze::controls::SetClassRegistrarForTests(nullptr);
    RegisterPreviewControlClasses(nullptr, nullptr);
    FreeLibrary(pictures_);
    FreeLibrary(dialogs_);
  }
  // The window shown white, then painted again: what the control adds.
  static void PaintOverWhite(HWND w) {
    // Finishes any paint still pending, so that the white fill below is covered only by the paint
    // under test.
    UpdateWindow(w);
    HDC dc = GetDC(w);
    RECT r{0, 0, 400, 400};
    FillRect(dc, &r, reinterpret_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(w, dc);
    // FALSE asks for no background erase, so pixels that the control does not draw stay white and
    // can be compared.
    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
  }
  // Rows lie one after another, each pixel as 0xRRGGBB. The width is dropped, so a caller finds a
  // pixel as y * width + x with the width it gave the window.
  static std::vector<DWORD> Pixels(HWND w) {
    int width = 0, height = 0;
    std::vector<DWORD> px;
    ze::ui::BitmapPixels(ze::ui::WindowSurface(w), &width, &height, &px);
    return px;
  }
  HMODULE dialogs_ = nullptr, pictures_ = nullptr;
  HWND page_ = nullptr;
};

// Compares whole surfaces of two controls of equal size, each painted while it has the focus, so a
// single stray pixel of text or focus mark would show.
TEST_F(StrataPictures, NoCaptionOrFocusMarkWithoutAPicture) {
  HWND w = CreateWindowExW(0, ZE_BITMAP_CLASS, u"Caption", WS_CHILD | 0x800 | 0x100 | 0x10 | 0x80 | 0x8 | 0x2, 0, 0,
                           60, 40, page_, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  SetFocus(w);
  PaintOverWhite(w);
  // The same control without caption or focus styles paints the same.
  HWND plain = CreateWindowExW(0, ZE_BITMAP_CLASS, u"Caption", WS_CHILD | 0x100 | 0x8 | 0x2, 0, 0, 60, 40, page_,
                               nullptr, nullptr, nullptr);
  SetFocus(plain);
  PaintOverWhite(plain);
  EXPECT_EQ(Pixels(w), Pixels(plain)) << "no text, no dotted mark";
  DestroyWindow(plain);
  // With a picture the focus mark is there.
  HWND big = CreateWindowExW(0, ZE_BITMAP_CLASS, u"Caption", WS_CHILD | 0x800 | 0x100 | 0x30 | 0x80 | 0x8 | 0x1, 0, 0,
                             160, 120, page_, nullptr, nullptr, nullptr);
  SendMessageW(big, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 500);
  SetFocus(big);
  PaintOverWhite(big);
  HWND bare = CreateWindowExW(0, ZE_BITMAP_CLASS, u"Caption", WS_CHILD | 0x100 | 0x8 | 0x1, 0, 0, 160, 120, page_,
                              nullptr, nullptr, nullptr);
  SendMessageW(bare, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 500);
  SetFocus(bare);
  PaintOverWhite(bare);
  EXPECT_NE(Pixels(big), Pixels(bare)) << "the focus mark shows";
  DestroyWindow(bare);
  SetFocus(nullptr);
  DestroyWindow(big);
  DestroyWindow(w);
}

// The themes directory beside the running program: /a/b/test gives /a/b/themes, whatever the
// working directory is.
std::string ThemeFolder() {
  char self[4096] = {};
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  // readlink writes no terminator and returns -1 on failure, so the length comes from n, and a
  // failure gives an empty path.
  std::string path(self, n > 0 ? size_t(n) : 0);
  return path.substr(0, path.rfind('/')) + "/themes";
}

TEST_F(StrataPictures, ThemedFaceFollowsTheMouse) {
  // Without the theme modules: the classic face.
  ze::controls::ReloadThemeFunctionsForTests();
  EXPECT_FALSE(ze::controls::Themes().themed);
  const std::string folder = ThemeFolder();
  setenv("ZE_MODULE_PATH", folder.c_str(), 1);
  // The module path is read anew only through a reload, so each change of the variable in this
  // test is followed by one.
  ze::controls::ReloadThemeFunctionsForTests();
  ASSERT_TRUE(ze::controls::Themes().themed);
  // Loading a module that is already loaded gives the same instance, so lastState reports what the
  // control's own drawing passed to the theme.
  HMODULE fake = LoadLibraryW(u"UxTheme.dll");
  auto lastState = ze::ProcAddress<int (*)()>(fake, "ZeThemeLastState");
  ASSERT_NE(lastState, nullptr);
  HWND w = CreateWindowExW(0, ZE_BITMAP_CLASS, u"", WS_CHILD | 0x200 | 0x100 | 0x8 | 0x2, 0, 0, 160, 100, page_, nullptr,
                           nullptr, nullptr);
  SendMessageW(w, BMP_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), 500);
  UpdateWindow(w);
  EXPECT_EQ(lastState(), PBS_NORMAL);
  // The face stands 5 pixels outside the picture (30..130 x 25..75).
  const std::vector<DWORD> px = Pixels(w);
  // The face begins at 30 - 5 = 25, so on row 50 column 26 lies inside it and column 24 outside.
  // The constant is written out because RGB() puts red in the low byte, while these pixels hold it
  // in the high one.
  EXPECT_EQ(px[size_t(50 * 160 + 26)], 0x2864C8u);  // RGB(40, 100, 200) as 0xRRGGBB
  EXPECT_NE(px[size_t(50 * 160 + 24)], 0x2864C8u);
  SendMessageW(w, WM_MOUSEMOVE, 0, MAKELPARAM(60, 50));
  // UpdateWindow paints only what is invalid, so the hot state also shows that the mouse move
  // itself asked for a repaint.
  UpdateWindow(w);
  EXPECT_EQ(lastState(), PBS_HOT);
  SendMessageW(w, WM_MOUSELEAVE, 0, 0);
  UpdateWindow(w);
  EXPECT_EQ(lastState(), PBS_NORMAL);
  DestroyWindow(w);
  FreeLibrary(fake);
  // Environment and loaded theme outlast the test, so both are put back for tests that expect the
  // classic face.
  unsetenv("ZE_MODULE_PATH");
  ze::controls::ReloadThemeFunctionsForTests();
}

// The palette takes its size from what the resource really holds. A colours-used value of 0 means
// the full 256 for 8 bits, a 24-bit picture has no table, and 504 has 40 + 10 * 4 bytes, so 10
// entries though its header states 256.
TEST_F(StrataPictures, RegionPaletteFromTheColourTable) {
  HWND w = CreateWindowExW(0, ZE_REGION_CLASS, u"", WS_CHILD, 0, 0, 120, 120, page_, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  struct Case {
    int id;
    UINT entries;
  } cases[] = {{502, 256}, {500, 256}, {503, 0}, {504, 10}};
  for (const Case& c : cases) {
    SendMessageW(w, RGN_SET_PICTURE, reinterpret_cast<WPARAM>(pictures_), c.id);
    // The handle of the control's data block is kept in window slot 0. It is fetched and locked
    // anew for each picture and unlocked before the next message.
    HGLOBAL h = reinterpret_cast<HGLOBAL>(GetWindowLongPtrW(w, 0));
    auto* d = static_cast<RegionCtlData*>(GlobalLock(h));
    const HPALETTE palette = reinterpret_cast<HPALETTE>(d->palette);
    // With a null buffer GetPaletteEntries returns the number of entries. A control without a
    // palette counts as 0, which is what 503 must give even though 500 set a palette just before.
    EXPECT_EQ(palette ? GetPaletteEntries(palette, 0, 0, nullptr) : 0u, c.entries) << c.id;
    if (c.id == 502) {
      PALETTEENTRY e[2];
      ASSERT_EQ(GetPaletteEntries(palette, 0, 2, e), 2u);
      EXPECT_EQ(e[0].peRed, 255);
      EXPECT_EQ(e[0].peGreen, 0);
      EXPECT_EQ(e[1].peBlue, 200);
    }
    GlobalUnlock(h);
  }
  // The table passing its resource leaves no room for bits: no picture.
  int pw = 0, ph = 0;
  // By its header the bits would start at 40 + 256 * 4 = 1064, far past the 80 bytes present. The
  // region control above still takes ten colours from the same resource.
  EXPECT_EQ(ze::controls::LoadResourcePicture(pictures_, 504, &pw, &ph), nullptr);
  DestroyWindow(w);
}

std::vector<std::u16string> g_tried;
// Index into g_tried of the attempt to refuse, counted since the list was last cleared; -1 refuses
// none.
int g_failAt = -1;
// Notes the name before deciding, so a refused class is listed too. Returning 0 is how
// RegisterClassW reports failure.
WORD Failing(const WNDCLASSW* c) {
  g_tried.push_back(c->lpszClassName);
  if (int(g_tried.size()) - 1 == g_failAt) return 0;
  return RegisterClassW(c);
}
// Null means that the class is not registered, so one call tells both whether a class exists and
// whose procedure it has.
WNDPROC ProcedureOf(const char16_t* name) {
  WNDCLASSW c{};
  return GetClassInfoW(nullptr, name, &c) ? c.lpfnWndProc : nullptr;
}

// Registration must add only what is missing and, on failure, take back only what the same call
// added, since windows of an open sheet depend on the rest.
TEST_F(StrataPictures, RegistrationKeepsTheClassesOfAnOpenSheet) {
  // A second sheet: the classes stay, nothing is registered again.
  ze::controls::SetClassRegistrarForTests(Failing);
  g_tried.clear();
  g_failAt = -1;
  EXPECT_TRUE(RegisterPreviewControlClasses(nullptr, dialogs_, kStrataPreviewClasses));
  EXPECT_TRUE(g_tried.empty());
  EXPECT_EQ(ProcedureOf(ZE_LAYOUT_CLASS), &StrataLayoutPreviewProc);
  // An open sheet shows a layout preview; its watermark class went away and
  // registering it again fails: the found classes stay for the open sheet.
  HWND open = CreateWindowExW(0, ZE_LAYOUT_CLASS, u"", WS_CHILD, 0, 0, 50, 50, page_, nullptr, nullptr, nullptr);
  ASSERT_NE(open, nullptr);
  UnregisterClassW(ZE_WATERMARK_CLASS, nullptr);
  g_failAt = 0;
  EXPECT_FALSE(RegisterPreviewControlClasses(nullptr, dialogs_, kStrataPreviewClasses));
  // Only the missing class is attempted; the others are found and left alone.
  EXPECT_EQ(g_tried, std::vector<std::u16string>{ZE_WATERMARK_CLASS});
  EXPECT_EQ(ProcedureOf(ZE_BITMAP_CLASS), &MemBmpWndProc);
  EXPECT_EQ(ProcedureOf(ZE_REGION_CLASS), &RgnSelectWndProc);
  EXPECT_EQ(ProcedureOf(ZE_LAYOUT_CLASS), &StrataLayoutPreviewProc);
  // A class this call registered before the failure goes again.
  UnregisterClassW(ZE_REGION_CLASS, nullptr);
  g_tried.clear();
  // The watermark class is still gone and the region class now too, so two registrations are due:
  // the first goes through and the second is refused.
  g_failAt = 1;
  EXPECT_FALSE(RegisterPreviewControlClasses(nullptr, dialogs_, kStrataPreviewClasses));
  EXPECT_EQ(ProcedureOf(ZE_REGION_CLASS), nullptr);
  EXPECT_EQ(ProcedureOf(ZE_BITMAP_CLASS), &MemBmpWndProc);
  ze::controls::SetClassRegistrarForTests(nullptr);
  // With the normal registrar back, the missing classes are registered beside the open window, so
  // TearDown meets the full set.
  EXPECT_TRUE(RegisterPreviewControlClasses(nullptr, dialogs_, kStrataPreviewClasses));
  DestroyWindow(open);
}

}  // namespace
