// Font parts of a real XPS package, through the pipeline's part objects.

#include <gtest/gtest.h>

#include "platform/com/bstr.h"
#include "platform/pipeline/xps_package.h"
#include "platform/pipeline/xps_parts.h"
#include "platform/tests/gdi_font_oracle.h"
#include "platform/tests/pipeline_fixture.h"
#include "xpsripfilter/fonts/font_part_loader.h"

using namespace ze::testing;

TEST(FontPartPackage, EmbeddedFontsLoadFromTheirParts)
{
    std::string why = OracleMissing(kDejaVuSans);
    if (!why.empty()) GTEST_SKIP() << "skipped: " << why;
    FontOracle o = RunFontOracle(kDejaVuSans, 0, {'A', 0x416}, {});
    std::vector<unsigned char> font = ReadFile(kDejaVuSans);
    const std::string hiddenGuid = "0C73B1F2-2B0B-4D57-92B0-23F4D3A46F8A";
    const std::string plainGuid = "5A1D0E9B-7C44-4F21-8E3A-0B6C2D9F1E47";
    std::u16string wide(hiddenGuid.begin(), hiddenGuid.end());
    BYTE key[16];
    ASSERT_TRUE(ObfuscationKeyFromPartName(wide, key));
    std::string hidden(font.begin(), font.end());
    for (int i = 0; i < 32; ++i) hidden[i] = char(hidden[i] ^ key[i % 16]);

    auto builder = ze::xps::test::StandardPackage(ze::xps::test::kXpsNamespaces);
    builder.Replace("Resources/Fonts/" + hiddenGuid + ".odttf", hidden);
    builder.Add("Resources/Fonts/" + plainGuid + ".odttf", std::string(font.begin(), font.end()));
    std::string path = builder.Write("fonts_package.xps");
    std::shared_ptr<ze::xps::Package> package;
    std::string message;
    ASSERT_EQ(ze::xps::Package::Open(path, &package, &message), S_OK) << message;

    for (const std::string& guid : {hiddenGuid, plainGuid}) {
        SCOPED_TRACE(guid);
        ComPtr<IUnknown> unknown;
        ASSERT_EQ(ze::xps::OpenPackagePart(package, "/Resources/Fonts/" + guid + ".odttf", unknown.ReleaseAndGetAddressOf()), S_OK);
        ComPtr<IPartFont> part;
        ASSERT_EQ(unknown.As(part), S_OK);
        ZeBstr uri;
        ASSERT_EQ(part->GetUri(uri.ReleaseAndGetAddressOf()), S_OK);
        ComPtr<IPrintReadStream> stream;
        ASSERT_EQ(part->GetStream(stream.ReleaseAndGetAddressOf()), S_OK);
        FontFace face;
        ASSERT_FALSE(Failed(LoadFontPart(stream.Get(), FontEntry{std::u16string(uri.Get()), 0}, 0, true, 0, &face)));
        EXPECT_EQ(face.kind, uint32_t(kFontKindTrueType));
        EXPECT_EQ(face.metrics.glyphCount, o.glyph_count);

        ResultPair r;
        HFONT hfont = CreateFaceFont(face.faceName, 0, true, &r);
        ASSERT_NE(hfont, nullptr);
        HDC dc = GetDC(nullptr);
        HGDIOBJ previous = SelectObject(dc, reinterpret_cast<HGDIOBJ>(hfont));
        WORD idx[2];
        ASSERT_EQ(GetGlyphIndicesW(dc, u"A\u0416", 2, idx, GGI_MARK_NONEXISTING_GLYPHS), 2u);
        EXPECT_EQ(idx[0], o.cmap['A']);
        EXPECT_EQ(idx[1], o.cmap[0x416]);
        GLYPHMETRICS gm;
        const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        EXPECT_GT(GetGlyphOutlineW(dc, idx[0], GGO_BITMAP | GGO_GLYPH_INDEX, &gm, 0, nullptr, &identity), 0u);
        SelectObject(dc, previous);
        DeleteObject(reinterpret_cast<HGDIOBJ>(hfont));
        ReleaseDC(nullptr, dc);
    }
}
