// CFF programs written as PostScript fonts, read back by FreeType (outlines and advances of
// every glyph against its reading of the original CFF) and loaded by Ghostscript; Type 1
// programs written with a new encoding.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BBOX_H
#include FT_OUTLINE_H

#include <gtest/gtest.h>

#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "pdf/fonts/fofi/FoFiType1C.h"
#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"
#include "tests/support/FolderNames.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/ToolRun.h"

using namespace fofitest;

namespace {

void appendTo(void* stream, const char* data, int len)
{
    static_cast<std::string*>(stream)->append(data, static_cast<size_t>(len));
}

std::vector<std::string> urwOpenTypeFonts()
{
    std::vector<std::string> out;
    for (const std::string& n : testsupport::namesIn(kUrwOpenTypeDir)) {
        if (n.size() > 4 && n.substr(n.size() - 4) == ".otf") {
            out.push_back(kUrwOpenTypeDir + n);
        }
    }
    return out;
}

struct GlyphBox {
    bool loaded = false;
    FT_BBox box{};
    long advance = 0;
};

GlyphBox glyphBox(FT_Face face, FT_UInt gid)
{
    GlyphBox g;
    if (FT_Load_Glyph(face, gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0) {
        return g;
    }
    g.loaded = true;
    FT_Outline_Get_BBox(&face->glyph->outline, &g.box);
    g.advance = face->glyph->metrics.horiAdvance;
    return g;
}

class CFFToType1 : public testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
    void TearDown() override { FT_Done_FreeType(library); }
    FT_Library library = nullptr;
};

TEST_P(CFFToType1, EveryGlyphKeepsItsOutlineBoxAndAdvance)
{
    std::string otf = readBytes(GetParam());
    std::unique_ptr<FoFiTrueType> ff(FoFiTrueType::make(otf.data(), static_cast<int>(otf.size())));
    ASSERT_TRUE(ff);
    ASSERT_TRUE(ff->isOpenTypeCFF());
    for (bool ascii : {true, false}) {
        SCOPED_TRACE(ascii ? "hex eexec" : "binary eexec");
        std::string ps;
        ff->convertToType1(nullptr, nullptr, ascii, appendTo, &ps);
        ASSERT_EQ(ps.compare(0, 17, "%!FontType1-1.0: "), 0);

        // FreeType reads the bare CFF program: the OpenType wrapper's 'hmtx' may give other
        // advances than the charstrings do.
        const char* cffStart;
        int cffLen;
        ASSERT_TRUE(ff->getCFFBlock(&cffStart, &cffLen));
        FT_Face orig = nullptr, conv = nullptr;
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(cffStart),
                                     FT_Long(cffLen), 0, &orig),
                  0);
        ASSERT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(ps.data()),
                                     FT_Long(ps.size()), 0, &conv),
                  0);
        // The Type 1 font carries the same 1000-unit outlines.
        EXPECT_EQ(orig->units_per_EM, conv->units_per_EM);
        int compared = 0;
        for (FT_Long gid = 0; gid < orig->num_glyphs; ++gid) {
            char name[128];
            if (FT_Get_Glyph_Name(orig, static_cast<FT_UInt>(gid), name, sizeof name) != 0) {
                continue;
            }
            FT_UInt convGid = FT_Get_Name_Index(conv, name);
            ASSERT_TRUE(convGid != 0 || std::string(name) == ".notdef") << name;
            GlyphBox want = glyphBox(orig, static_cast<FT_UInt>(gid));
            GlyphBox got = glyphBox(conv, convGid);
            ASSERT_EQ(got.loaded, want.loaded) << name;
            EXPECT_NEAR(got.box.xMin, want.box.xMin, 1) << name;
            EXPECT_NEAR(got.box.yMin, want.box.yMin, 1) << name;
            EXPECT_NEAR(got.box.xMax, want.box.xMax, 1) << name;
            EXPECT_NEAR(got.box.yMax, want.box.yMax, 1) << name;
            EXPECT_NEAR(got.advance, want.advance, 1) << name;
            ++compared;
        }
        EXPECT_EQ(compared, orig->num_glyphs);
        FT_Done_Face(conv);
        FT_Done_Face(orig);
    }
}

INSTANTIATE_TEST_SUITE_P(FoFiType1C, CFFToType1, testing::ValuesIn(urwOpenTypeFonts()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string n = info.param.substr(info.param.rfind('/') + 1);
                             for (char& c : n) {
                                 c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return n;
                         });

// Runs a PostScript program through Ghostscript; true when it printed "done" without an error.
void expectGhostscriptRuns(const std::string& program, const std::string& label)
{
    testsupport::TempFolder dir("vc-cffps");
    ASSERT_TRUE(dir.ok());
    std::string path = dir / "font.ps";
    ASSERT_TRUE(writeBytes(path, program + "\nshowpage\n(done) print flush\n"));
    RunResult r = run({"gs", "-q", "-dNODISPLAY", "-dBATCH", "-dNOPAUSE", "-dSAFER", path});
    EXPECT_EQ(r.status, 0) << label << "\n" << r.out << r.err;
    EXPECT_NE(r.out.find("done"), std::string::npos) << label << "\n" << r.out << r.err;
    EXPECT_EQ(r.out.find("Error"), std::string::npos) << label << "\n" << r.out;
}

TEST(FoFiType1CGhostscript, LoadsType1CIDFontType0AndType0)
{
    std::string otf = readBytes(kUrwOpenTypeDir + "NimbusSans-Regular.otf");
    std::unique_ptr<FoFiTrueType> latin(
        FoFiTrueType::make(otf.data(), static_cast<int>(otf.size())));
    ASSERT_TRUE(latin);
    std::string t1;
    latin->convertToType1("NimbusT1", nullptr, true, appendTo, &t1);
    expectGhostscriptRuns(t1 + "/NimbusT1 findfont 12 scalefont setfont 72 72 moveto (Hello) show",
                          "Type 1");

    std::string t0;
    latin->convertToType0("NimbusT0", nullptr, 0, appendTo, &t0);
    expectGhostscriptRuns(t0 + "/NimbusT0 findfont 12 scalefont setfont 72 72 moveto <0024> show",
                          "Type 0 of an 8-bit font");

    std::string cff = readBytes(kFixtureDir + "cid-subset.cff");
    std::unique_ptr<FoFiType1C> cid(FoFiType1C::make(cff.data(), static_cast<int>(cff.size())));
    ASSERT_TRUE(cid);
    ASSERT_TRUE(cid->isCIDKeyed());
    int nCIDs = 0;
    int* map = cid->getCIDToGIDMap(&nCIDs);
    ASSERT_GT(nCIDs, 1);
    // A CID the subset holds.
    int someCID = -1;
    for (int i = 1; i < nCIDs && someCID < 0; ++i) {
        if (map[i] > 0) {
            someCID = i;
        }
    }
    gfree(map);
    ASSERT_GT(someCID, 0);
    char cidHex[8];
    snprintf(cidHex, sizeof cidHex, "%04x", someCID);

    std::string cid0;
    cid->convertToCIDType0("CIDZero", nullptr, 0, appendTo, &cid0);
    expectGhostscriptRuns(cid0 +
                              "\n/CIDZero-Identity-H /Identity-H [/CIDZero /CIDFont findresource] "
                              "composefont 12 scalefont setfont 72 72 moveto <" +
                              cidHex + "> show",
                          "CIDFontType 0");
    std::string cidT0;
    cid->convertToType0("CIDType0", nullptr, 0, appendTo, &cidT0);
    expectGhostscriptRuns(cidT0 + "/CIDType0 findfont 12 scalefont setfont 72 72 moveto <" +
                              cidHex + "> show",
                          "Type 0 of a CID-keyed font");
}

TEST(FoFiType1CConvert, SubroutinesThatCallThemselvesEndAtTheNestingLimit)
{
    // Glyph 1 calls global subroutine 0, which calls itself twice: without a bound the
    // translation would never end (or overflow the stack).
    CffSpec spec;
    spec.nGlyphs = 2;
    const std::string callSelf = std::string(1, char(32)) + char(29); // -107 + bias 107 = 0
    spec.gsubrData = {callSelf + callSelf + char(5)};
    spec.charStringData = {std::string(1, char(14)),
                           std::string(1, char(139)) + char(139) + char(21) + callSelf + char(14)};
    std::string cff = buildCff(spec);
    std::unique_ptr<FoFiType1C> ff(FoFiType1C::make(cff.data(), static_cast<int>(cff.size())));
    ASSERT_TRUE(ff);
    std::string t1;
    ff->convertToType1("Loop", nullptr, true, appendTo, &t1);
    ASSERT_NE(t1.find("cleartomark"), std::string::npos);
    EXPECT_LT(t1.size(), 100000u);
    expectGhostscriptRuns(t1 + "/Loop findfont 12 scalefont setfont", "self-calling subroutine");
}

TEST(FoFiType1Write, ANewEncodingReplacesTheOldOneAndReadsBack)
{
    std::string pfa = readBytes("/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.t1");
    ASSERT_FALSE(pfa.empty());
    std::unique_ptr<FoFiType1> orig(FoFiType1::make(pfa.data(), static_cast<int>(pfa.size())));
    const char* enc[256] = {};
    enc[65] = "B";
    enc[66] = "A";
    enc[200] = "eacute";
    std::string out;
    orig->writeEncoded(enc, appendTo, &out);
    std::unique_ptr<FoFiType1> back(FoFiType1::make(out.data(), static_cast<int>(out.size())));
    const char* const* got = back->getEncoding();
    ASSERT_NE(got, nullptr);
    EXPECT_STREQ(got[65], "B");
    EXPECT_STREQ(got[66], "A");
    EXPECT_STREQ(got[200], "eacute");
    EXPECT_EQ(got[67], nullptr);
    EXPECT_STREQ(back->getName(), orig->getName());

    // FreeType reads the same program with the new encoding.
    FT_Library lib;
    ASSERT_EQ(FT_Init_FreeType(&lib), 0);
    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(out.data()),
                                 FT_Long(out.size()), 0, &face),
              0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM), 0);
    EXPECT_EQ(FT_Get_Char_Index(face, 65), FT_Get_Name_Index(face, "B"));
    EXPECT_EQ(FT_Get_Char_Index(face, 200), FT_Get_Name_Index(face, "eacute"));
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}

TEST(FoFiType1Write, StandardEncodingLineIsReplacedAndTheRestCopied)
{
    std::string prog = "%!PS-AdobeFont-1.0: Tiny\n/FontName /Tiny def\n"
                       "/Encoding StandardEncoding def\ncurrentdict end\ncurrentfile eexec\nXYZ";
    std::unique_ptr<FoFiType1> t(FoFiType1::make(prog.data(), static_cast<int>(prog.size())));
    const char* enc[256] = {};
    enc[32] = "space";
    std::string out;
    t->writeEncoded(enc, appendTo, &out);
    EXPECT_EQ(
        out,
        "%!PS-AdobeFont-1.0: Tiny\n/FontName /Tiny def\n/Encoding 256 array\n0 1 255 {1 index "
        "exch /.notdef put} for\ndup 32 /space put\nreadonly def\ncurrentdict end\ncurrentfile "
        "eexec\nXYZ");
    std::string none = "%!PS\n/FontName /N def\n";
    std::unique_ptr<FoFiType1> n(FoFiType1::make(none.data(), static_cast<int>(none.size())));
    std::string same;
    n->writeEncoded(enc, appendTo, &same);
    EXPECT_EQ(same, none);
}

} // namespace
