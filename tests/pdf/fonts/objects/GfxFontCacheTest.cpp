// The document's font cache: fonts are built once per document, every resource level gets a
// copy that starts as the font was built, the cache stays bounded, and a damaged font
// dictionary fails on every level that uses it, alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "pdf/document/base/GString.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxCIDFont.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontCache.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/fonts/objects/FontObjectsTestSupport.h"

using fonttest::FontTest;

namespace {

std::string text(GString* s)
{
    return s ? std::string(s->getCString(), static_cast<size_t>(s->getLength())) : "(null)";
}

// Everything a scanner or page parser reads from a font, and what the sample bytes decode to.
std::string describe(GfxFont* f, const std::string& sample)
{
    std::string d = "name=" + text(f->getName()) + " replace=" + text(f->getNameReplace()) +
                    " embedded=" + text(f->getEmbeddedFontName()) +
                    " type=" + std::to_string(static_cast<int>(f->getType())) +
                    " flags=" + std::to_string(f->getFlags()) +
                    " emb=" + std::to_string(f->getEmbFontID().num) +
                    " ascent=" + std::to_string(f->getAscent()) +
                    " descent=" + std::to_string(f->getDescent()) +
                    " blank=" + std::to_string(f->getBlankSpaceWidth()) +
                    " wmode=" + std::to_string(f->getWMode()) +
                    " resource=" + f->getResourceName() +
                    " lang=" + std::to_string(f->getFontLanguage());
    for (int i = 0; i < 6; ++i) {
        d += " m" + std::to_string(f->getFontMatrix()[i]);
    }
    for (int i = 0; i < 4; ++i) {
        d += " b" + std::to_string(f->getFontBBox()[i]);
    }
    for (size_t at = 0; at < sample.size();) {
        fonttest::Decoded c = fonttest::nextChar(f, sample.substr(at));
        d += " [" + std::to_string(c.code) + " " + std::to_string(c.dx) + " " +
             std::to_string(c.dy) + " u" + std::to_string(c.text.size()) +
             (c.text.empty() ? "" : ":" + std::to_string(static_cast<unsigned>(c.text[0]))) + "]";
        at += c.used > 0 ? static_cast<size_t>(c.used) : 1;
    }
    if (auto* simple = dynamic_cast<Gfx8BitFont*>(f)) {
        d += simple->getCharProcs() ? " procs" : "";
        d += simple->getResources() ? " resources" : "";
        for (int c = 0; c < 256; ++c) {
            d += simple->getEncoding()[c] ? std::string(" ") + simple->getEncoding()[c] : "";
        }
    }
    if (auto* composite = dynamic_cast<GfxCIDFont*>(f)) {
        int n = 0;
        composite->getWidthExceps(&n);
        d += " exceps=" + std::to_string(n) + " collection=" + text(composite->getCollection()) +
             " gidmap=" + std::to_string(composite->getCIDToGIDLen());
    }
    return d;
}

// What the scanner and the page parsers write into a font they use.
void useAsAPageWould(GfxFont* f)
{
    f->setResourceName("Used");
    f->setName(new GString("Changed"));
    f->setNameReplace(new GString("Replaced"));
    f->setFlags(f->getFlags() ^ (kFontFlagBold | kFontFlagItalic | kFontFlagAllCap));
    f->getBlankSpaceWidth(0.01);
}

} // namespace

TEST_F(FontTest, EveryLevelGetsItsOwnCopyAsTheFontWasBuilt)
{
    objects.putStream(30, "<< >>", "100 0 d0");
    objects.putStream(31, "<< >>",
                      "1 begincodespacerange <0000> <ffff> endcodespacerange\n"
                      "1 beginbfrange <0010> <0012> <0041> endbfrange\n");
    objects.putStream(32, "<< >>", std::string("\x00\x05\x00\x07", 4));
    // Kana: the language a copy reports is carried from the kept font, found once.
    objects.putStream(33, "<< >>",
                      "1 begincodespacerange <0000> <ffff> endcodespacerange\n"
                      "1 beginbfrange <0001> <0040> <3042> endbfrange\n");
    struct Case {
        const char* label;
        std::string dict;
        std::string sample;
    } cases[] = {
        {"standard Type 1 with differences",
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold "
         "/Encoding << /Differences [65 /B /A] >> >>",
         "AB z"},
        {"TrueType with widths and a descriptor",
         "<< /Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Arial-12 /FirstChar 32 "
         "/LastChar 34 /Widths [250 500 750] /FontDescriptor << /Flags 32 /FontName "
         "/ABCDEF+Arial-12 /Ascent 900 /Descent -200 >> >>",
         " !\""},
        {"Type 3",
         "<< /Type /Font /Subtype /Type3 /FontMatrix [0.01 0 0 0.01 0 0] "
         "/FontBBox [0 0 100 100] /FirstChar 97 /LastChar 98 /Widths [50 80] "
         "/Encoding << /Differences [97 /square /circle] >> "
         "/CharProcs << /square 30 0 R >> /Resources << >> >>",
         "ab"},
        {"composite with ToUnicode, widths and a CID map",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Foo /Encoding /Identity-H /ToUnicode 31 0 R "
         "/DescendantFonts [ << /Subtype /CIDFontType2 /CIDToGIDMap 32 0 R /W [16 [500 600]] "
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >> ] >>",
         std::string("\x00\x10\x00\x11\x00\x12", 6)},
        {"composite whose Unicode map is Japanese",
         "<< /Type /Font /Subtype /Type0 /BaseFont /Kana /Encoding /Identity-H /ToUnicode 33 0 R "
         "/DescendantFonts [ << /Subtype /CIDFontType0 "
         "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >> ] >>",
         std::string("\x00\x01\x00\x02", 4)},
    };
    int num = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        objects.put(num, c.dict);
        const std::string ref = std::to_string(num) + " 0 R";
        ++num;
        // Built straight from the dictionary, without the cache: the reference answer.
        Object plain;
        objects.parse(c.dict, &plain);
        std::unique_ptr<GfxFont> fresh(
            GfxFont::makeFont(objects.getXRef(), "X", Ref{num - 1, 0}, plain.getDict()));
        plain.free();
        ASSERT_TRUE(fresh && fresh->isOk());
        const std::string expected = describe(fresh.get(), c.sample);

        Object first, second;
        objects.parse("<< /F1 " + ref + " >>", &first);
        objects.parse("<< /G7 " + ref + " /F1 " + ref + " >>", &second);
        GfxFontDict page(objects.getXRef(), nullptr, first.getDict());
        GfxFont* used = page.lookup("F1");
        ASSERT_NE(used, nullptr);
        EXPECT_EQ(describe(used, c.sample), expected);
        useAsAPageWould(used);

        // A later level (the next page, or a form on this one) starts from the built font.
        GfxFontDict form(objects.getXRef(), nullptr, second.getDict());
        for (const char* tag : {"G7", "F1"}) {
            GfxFont* copy = form.lookup(tag);
            ASSERT_NE(copy, nullptr) << tag;
            EXPECT_NE(copy, used);
            EXPECT_TRUE(copy->matches(tag));
            EXPECT_EQ(copy->getID()->num, num - 1);
            EXPECT_EQ(describe(copy, c.sample), expected) << tag;
        }
        EXPECT_NE(form.lookup("G7"), form.lookup("F1"));
        EXPECT_EQ(text(used->getNameReplace()), "Replaced");
        first.free();
        second.free();
    }
    EXPECT_EQ(objects.getXRef()->getFontCache()->getCount(), 5);
}

TEST_F(FontTest, DirectFontsAreKnownByTheirResourceDictionaryAndName)
{
    objects.put(7, "<< /F0 << /Subtype /Type1 /BaseFont /Helvetica >> >>");
    objects.put(8, "<< /F0 << /Subtype /Type1 /BaseFont /Courier >> >>");
    struct Case {
        const char* label;
        Ref* dictRef;
        const char* dict;
        const char* expectedName;
        int cached;
    };
    Ref seven{7, 0}, eight{8, 0};
    const Case cases[] = {
        {"dictionary 7", &seven, "<< /F0 << /Subtype /Type1 /BaseFont /Helvetica >> >>",
         "Helvetica", 1},
        {"dictionary 8, same name", &eight, "<< /F0 << /Subtype /Type1 /BaseFont /Courier >> >>",
         "Courier", 2},
        {"dictionary 7 again", &seven, "<< /F0 << /Subtype /Type1 /BaseFont /Helvetica >> >>",
         "Helvetica", 2},
        {"no reference: not cached", nullptr, "<< /F0 << /Subtype /Type1 /BaseFont /Symbol >> >>",
         "Symbol", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Object dict;
        objects.parse(c.dict, &dict);
        GfxFontDict fonts(objects.getXRef(), c.dictRef, dict.getDict());
        ASSERT_NE(fonts.lookup("F0"), nullptr);
        EXPECT_EQ(text(fonts.lookup("F0")->getName()), c.expectedName);
        EXPECT_EQ(objects.getXRef()->getFontCache()->getCount(), c.cached);
        dict.free();
    }
}

TEST_F(FontTest, TenThousandFontsStayWithinTheCacheBound)
{
    constexpr int kFonts = 10000;
    std::string dictText = "<<";
    for (int i = 0; i < kFonts; ++i) {
        // Distinct objects with distinct widths, so a mixed-up entry shows. No standard-font
        // name: the widths and encoding stay small, which keeps the case fast.
        objects.put(100 + i, "<< /Subtype /Type1 /BaseFont /F /FirstChar 65 /LastChar 65 "
                             "/Widths [" +
                                 std::to_string(i % 1000) + "] >>");
        dictText += " /F" + std::to_string(i) + " " + std::to_string(100 + i) + " 0 R";
    }
    dictText += " >>";
    Object dict;
    objects.parse(dictText, &dict);
    GfxFontCache* cache = objects.getXRef()->getFontCache();
    {
        GfxFontDict fonts(objects.getXRef(), nullptr, dict.getDict());
        for (int i = 0; i < kFonts; i += 397) {
            GfxFont* f = fonts.lookup(("F" + std::to_string(i)).c_str());
            ASSERT_NE(f, nullptr) << i;
            EXPECT_NEAR(fonttest::nextChar(f, "A").dx, (i % 1000) * 0.001, 1e-9) << i;
        }
        EXPECT_LE(cache->getCount(), GfxFontCache::kMaxFonts);
        EXPECT_LE(cache->getBytes(), GfxFontCache::kMaxBytes);
        EXPECT_GT(cache->getCount(), 0);
    }
    dict.free();
}

TEST_F(FontTest, DamagedFontDictionaryFailsItsOwnTextOnEveryLevel)
{
    objects.put(20, "<< /Subtype /Type1 /BaseFont /Times-Roman >>");
    objects.put(21, "42");
    objects.put(22, "<< /Subtype /Type0 /DescendantFonts [ << /Subtype /CIDFontType2 "
                    "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) >> >> ] >>");
    objects.put(23, "<< /Subtype /Type0 /Encoding /Identity-H "
                    "/DescendantFonts [ << /Subtype /CIDFontType2 >> ] >>");
    Object dict;
    objects.parse("<< /Good 20 0 R /NotADict 21 0 R /NoEncoding 22 0 R /NoSystemInfo 23 0 R "
                  "/Missing 99 0 R >>",
                  &dict);
    for (int level = 0; level < 3; ++level) {
        SCOPED_TRACE(level);
        ErrorCapture capture;
        GfxFontDict fonts(objects.getXRef(), nullptr, dict.getDict());
        ASSERT_NE(fonts.lookup("Good"), nullptr);
        EXPECT_EQ(text(fonts.lookup("Good")->getName()), "Times-Roman");
        for (const char* tag : {"NotADict", "NoEncoding", "NoSystemInfo", "Missing"}) {
            EXPECT_EQ(fonts.lookup(tag), nullptr) << tag;
        }
        // Each level reports the damage again, as it would without the cache.
        EXPECT_EQ(capture.count("font resource is not a dictionary"), 2u);
        EXPECT_EQ(capture.count("Missing Encoding entry in Type 0 font"), 1u);
        EXPECT_EQ(capture.count("Missing CIDSystemInfo dictionary in Type 0 descendant font"), 1u);
        EXPECT_EQ(objects.getXRef()->getFontCache()->getCount(), 1);
    }
    dict.free();
}
