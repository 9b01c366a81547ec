// Font enumeration over the system's and the registered faces: one call per
// family without a name, one per face with one, the pitch of each, and the
// callback's answer.

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gdi/font_enum.h"
#include "platform/gdi/gdi.h"
#include "platform/tests/gdi_font_oracle.h"

namespace {

struct Seen {
  std::u16string face, full;
  BYTE pitch;
  DWORD type;
};

// The DejaVu faces only: the system's other faces are passed over.
int CALLBACK Collect(const LOGFONTW* font, const TEXTMETRICW*, DWORD type, LONG_PTR out) {
  const auto* e = reinterpret_cast<const ENUMLOGFONTW*>(font);
  const std::u16string_view face(font->lfFaceName);
  if (face != u"DejaVu Sans" && face != u"DejaVu Sans Mono") return 7;
  reinterpret_cast<std::vector<Seen>*>(out)->push_back(
      {font->lfFaceName, e->elfFullName, static_cast<BYTE>(font->lfPitchAndFamily & 3), type});
  return 7;
}

}  // namespace

// The private faces share their families with the system's installed
// DejaVu faces: a family is still listed once, and its faces list the
// system's first, the private ones after them in registration order.
TEST(FontEnumeration, FamiliesFacesPitchAndTheCallbacksAnswer) {
  const char* mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  for (const char* f : {ze::testing::kDejaVuSans, ze::testing::kDejaVuSansBold, mono})
    if (!ze::testing::FileExists(f)) GTEST_SKIP() << f;
  std::vector<Seen> system;
  EnumFontFamiliesW(nullptr, u"dejavu sans", Collect, reinterpret_cast<LONG_PTR>(&system));
  std::vector<std::vector<unsigned char>> data;
  std::vector<HANDLE> fonts;
  for (const char* f : {ze::testing::kDejaVuSans, ze::testing::kDejaVuSansBold, mono}) {
    data.push_back(ze::testing::ReadFile(f));
    DWORD count = 0;
    fonts.push_back(AddFontMemResourceEx(data.back().data(), static_cast<DWORD>(data.back().size()), nullptr, &count));
    ASSERT_NE(fonts.back(), nullptr) << f;
  }
  std::vector<Seen> seen;
  // Without a name: one call per family, the callback's last answer.
  EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, Collect, reinterpret_cast<LONG_PTR>(&seen)), 7);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].face, u"DejaVu Sans");
  EXPECT_EQ(seen[0].pitch, VARIABLE_PITCH);
  EXPECT_EQ(seen[0].type, TRUETYPE_FONTTYPE);
  EXPECT_EQ(seen[1].face, u"DejaVu Sans Mono");
  EXPECT_EQ(seen[1].pitch, FIXED_PITCH);
  // With one: each face of it, its full name beside.
  seen.clear();
  EnumFontFamiliesW(nullptr, u"dejavu sans", Collect, reinterpret_cast<LONG_PTR>(&seen));
  ASSERT_EQ(seen.size(), system.size() + 2);
  EXPECT_EQ(seen[seen.size() - 2].full, u"DejaVu Sans");
  EXPECT_EQ(seen[seen.size() - 1].full, u"DejaVu Sans Bold");
  // A 0 ends it; a family nobody has answers 1.
  int calls = 0;
  EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr,
                              [](const LOGFONTW*, const TEXTMETRICW*, DWORD, LONG_PTR n) {
                                ++*reinterpret_cast<int*>(n);
                                return 0;
                              },
                              reinterpret_cast<LONG_PTR>(&calls)),
            0);
  EXPECT_EQ(calls, 1);  // the first family ends it
  EXPECT_EQ(EnumFontFamiliesW(nullptr, u"Nobody", Collect, reinterpret_cast<LONG_PTR>(&seen)), 1);
  for (HANDLE f : fonts) RemoveFontMemResourceEx(f);
}
