// Where a font's program is found, and how a simple font's codes reach the glyphs of its
// TrueType program (checked against FreeType).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "pdf/document/Catalog.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/Page.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "pdf/fonts/objects/GfxFontLoc.h"
#include "tests/pdf/fonts/objects/FontObjectsTestSupport.h"

namespace {

std::string fixturePath(const char* name)
{
    return std::string(VC_FIXTURES_DIR) + "/fonts/objects/" + name;
}

// The fonts of page 1 of a fixture, with the document they live in.
struct PageFonts {
    explicit PageFonts(const char* file)
        : doc(new GString(fixturePath(file).c_str()), nullptr, nullptr, nullptr)
    {
        if (!doc.isOk()) {
            return;
        }
        Object fontRes;
        doc.getCatalog()->getPage(1)->getResourceDict()->lookup("Font", &fontRes);
        if (fontRes.isDict()) {
            fonts.reset(new GfxFontDict(doc.getXRef(), nullptr, fontRes.getDict()));
        }
        fontRes.free();
    }
    PDFDoc doc;
    std::unique_ptr<GfxFontDict> fonts;
};

using GfxFontLocate = fonttest::FontTest;

TEST_F(GfxFontLocate, CodesReachTheGlyphsFreeTypeFindsForTheSameCharacters)
{
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    int checked = 0;
    for (const char* file : {"truetype-plain.pdf", "truetype-symbolic.pdf"}) {
        SCOPED_TRACE(file);
        PageFonts page(file);
        ASSERT_TRUE(page.fonts);
        for (int i = 0; i < page.fonts->getNumFonts(); ++i) {
            GfxFont* font = page.fonts->getFont(i);
            if (!font || font->isCIDFont() || font->getType() != GfxFontType::TrueType) {
                continue;
            }
            int len = 0;
            char* program = font->readEmbFontFile(page.doc.getXRef(), &len);
            ASSERT_NE(program, nullptr);
            std::unique_ptr<FoFiTrueType> ff(FoFiTrueType::make(program, len));
            ASSERT_TRUE(ff);
            Gfx8BitFont* simple = static_cast<Gfx8BitFont*>(font);
            int* map = simple->getCodeToGIDMap(ff.get());
            FT_Face face;
            ASSERT_EQ(
                FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(program), len, 0, &face),
                0);
            bool symbolic =
                FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0 && font->isSymbolic();
            if (!symbolic) {
                ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
            }
            char** enc = simple->getEncoding();
            for (int code = 0; code < 256; ++code) {
                FT_UInt want;
                if (symbolic) {
                    want = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
                    if (want == 0) {
                        want = FT_Get_Char_Index(face, 0xf000u + static_cast<FT_ULong>(code));
                    }
                } else {
                    Unicode u = enc[code] ? globalParams->mapNameToUnicode(enc[code]) : 0;
                    if (u == 0) {
                        continue;
                    }
                    want = FT_Get_Char_Index(face, u);
                }
                if (want != 0) {
                    EXPECT_EQ(map[code], static_cast<int>(want)) << "code " << code;
                    ++checked;
                }
            }
            FT_Done_Face(face);
            gfree(map);
            gfree(program);
        }
    }
    FT_Done_FreeType(lib);
    EXPECT_GT(checked, 3);
}

TEST_F(GfxFontLocate, WhereEachKindOfFontIsFound)
{
    {
        PageFonts page("type3.pdf");
        ASSERT_TRUE(page.fonts);
        EXPECT_EQ(page.fonts->getFont(0)->locateFont(page.doc.getXRef(), false), nullptr);
    }
    {
        PageFonts page("truetype-plain.pdf");
        ASSERT_TRUE(page.fonts);
        GfxFont* font = page.fonts->getFont(0);
        std::unique_ptr<GfxFontLoc> loc(font->locateFont(page.doc.getXRef(), false));
        ASSERT_TRUE(loc);
        EXPECT_EQ(loc->locType, GfxFontLocType::Embedded);
        EXPECT_EQ(loc->fontType, GfxFontType::TrueType);
        EXPECT_EQ(loc->embFontID.num, font->getEmbFontID().num);
    }
    {
        PageFonts page("helvetica.pdf");
        ASSERT_TRUE(page.fonts);
        GfxFont* font = page.fonts->getFont(0);
        std::unique_ptr<GfxFontLoc> loc(font->locateFont(page.doc.getXRef(), true));
        ASSERT_TRUE(loc);
        EXPECT_EQ(loc->locType, GfxFontLocType::Resident);
        EXPECT_STREQ(loc->path->getCString(), "Helvetica");
        globalParams->setPSFontPassthrough(true);
        std::unique_ptr<GfxFontLoc> own(font->locateFont(page.doc.getXRef(), true));
        globalParams->setPSFontPassthrough(false);
        ASSERT_TRUE(own);
        EXPECT_STREQ(own->path->getCString(), font->getName()->getCString());
    }
}

TEST_F(GfxFontLocate, AnUnknownFontGetsTheStandardFontOfItsStyle)
{
    // A name with a path separator reaches no file: the lookups refuse it.
    auto font =
        objects.font("<< /Subtype /TrueType /BaseFont /No#2FSuch /FontDescriptor << /Flags " +
                     std::to_string(2 | (1u << 6) | (1u << 18)) + " >> >>");
    std::unique_ptr<GfxFontLoc> loc(font->locateFont(nullptr, true));
    ASSERT_TRUE(loc);
    EXPECT_EQ(loc->locType, GfxFontLocType::Resident);
    EXPECT_STREQ(loc->path->getCString(), "Times-BoldItalic");
    EXPECT_EQ(loc->substIdx, 11);
}

TEST_F(GfxFontLocate, ExternalFilesAreIdentifiedBeforeUse)
{
    const std::string ttf = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const std::string t1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";
    std::unique_ptr<GfxFontLoc> simple(GfxFont::getExternalFont(new GString(ttf.c_str()), false));
    ASSERT_TRUE(simple);
    EXPECT_EQ(simple->fontType, GfxFontType::TrueType);
    std::unique_ptr<GfxFontLoc> cid(GfxFont::getExternalFont(new GString(ttf.c_str()), true));
    ASSERT_TRUE(cid);
    EXPECT_EQ(cid->fontType, GfxFontType::CIDType2);
    std::unique_ptr<GfxFontLoc> type1(GfxFont::getExternalFont(new GString(t1.c_str()), false));
    ASSERT_TRUE(type1);
    EXPECT_EQ(type1->fontType, GfxFontType::Type1);
    // A simple program for a composite font, a missing file and a text file are refused.
    EXPECT_EQ(GfxFont::getExternalFont(new GString(t1.c_str()), true), nullptr);
    EXPECT_EQ(GfxFont::getExternalFont(new GString("/nonexistent/font.ttf"), false), nullptr);
    EXPECT_EQ(GfxFont::getExternalFont(new GString(fixturePath("codes.tsv").c_str()), false),
              nullptr);
    EXPECT_EQ(GfxFont::getExternalFont(nullptr, false), nullptr);
}

} // namespace
