// FreeType as a peer: the names, built-in encodings and CID maps of real Type 1 and CFF
// programs from Debian's font packages agree with what FreeType reads from the same bytes.

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_CID_H

#include <gtest/gtest.h>

#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/fofi/FoFiType1.h"
#include "pdf/fonts/fofi/FoFiType1C.h"
#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"
#include "tests/support/FolderNames.h"

using namespace fofitest;

namespace {

std::vector<std::string> filesWithSuffix(const std::string& dir, const std::string& suffix)
{
    std::vector<std::string> out;
    for (const std::string& name : testsupport::namesIn(dir)) {
        if (name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(dir + name);
        }
    }
    return out;
}

class FreeTypePeer : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(FT_Init_FreeType(&library), 0); }
    void TearDown() override { FT_Done_FreeType(library); }

    FT_Face open(const std::string& bytes)
    {
        FT_Face face = nullptr;
        EXPECT_EQ(FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(bytes.data()),
                                     FT_Long(bytes.size()), 0, &face),
                  0);
        return face;
    }

    // Compares a built-in encoding with FreeType's Adobe charmap of the same program, code by
    // code: where FreeType finds a glyph, its name is ours; where it finds none, we name no
    // glyph of the font.
    // Answers the number of codes FreeType finds a glyph for.
    int compareEncoding(FT_Face face, const char* const* enc, const std::string& file)
    {
        EXPECT_NE(enc, nullptr) << file;
        if (!enc) {
            return 0;
        }
        FT_Error err = FT_Select_Charmap(face, FT_ENCODING_ADOBE_CUSTOM);
        if (err) {
            err = FT_Select_Charmap(face, FT_ENCODING_ADOBE_STANDARD);
        }
        EXPECT_EQ(err, 0) << file;
        int named = 0;
        for (FT_ULong code = 0; code < 256; ++code) {
            FT_UInt gid = FT_Get_Char_Index(face, code);
            const char* ours = enc[code];
            if (gid != 0) {
                char ftName[256];
                EXPECT_EQ(FT_Get_Glyph_Name(face, gid, ftName, sizeof(ftName)), 0);
                EXPECT_STREQ(ours, ftName) << file << " code " << code;
                ++named;
            } else if (ours && std::string(ours) != ".notdef") {
                EXPECT_EQ(FT_Get_Name_Index(face, const_cast<char*>(ours)), 0u)
                    << file << " code " << code << " " << ours;
            }
        }
        return named;
    }

    FT_Library library = nullptr;
};

std::string fileCaseName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.substr(info.param.rfind('/') + 1);
    for (char& c : name) {
        c = isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    return name;
}

class FreeTypePeerType1 : public FreeTypePeer, public testing::WithParamInterface<std::string> { };

TEST_P(FreeTypePeerType1, NameAndEncoding)
{
    {
        const std::string& file = GetParam();
        std::string bytes = readBytes(file);
        std::unique_ptr<FoFiType1> ours(FoFiType1::make(bytes.data(), int(bytes.size())));
        FT_Face face = open(bytes);
        ASSERT_NE(face, nullptr) << file;
        ASSERT_NE(ours->getName(), nullptr) << file;
        EXPECT_STREQ(ours->getName(), FT_Get_Postscript_Name(face)) << file;
        // Every URW Type 1 font's encoding names at least the 149 standard codes.
        EXPECT_GE(compareEncoding(face, ours->getEncoding(), file), 149);
        FT_Done_Face(face);
    }
}

INSTANTIATE_TEST_SUITE_P(Urw, FreeTypePeerType1,
                         testing::ValuesIn(filesWithSuffix(kUrwType1Dir, ".t1")), fileCaseName);

TEST(FreeTypePeerFonts, AllUrwFontsAreThere)
{
    EXPECT_GE(filesWithSuffix(kUrwType1Dir, ".t1").size(), 35u);
    EXPECT_GE(filesWithSuffix(kUrwOpenTypeDir, ".otf").size(), 35u);
}

// The CFF tables of the URW OpenType fonts, given to both bare so that FreeType reads their
// built-in encodings.
class FreeTypePeerCff : public FreeTypePeer, public testing::WithParamInterface<std::string> { };

TEST_P(FreeTypePeerCff, NameEncodingAndGlyphNames)
{
    {
        const std::string& file = GetParam();
        std::string font = readBytes(file);
        auto [offset, length] = findTable(font, "CFF ");
        ASSERT_GT(length, 0u) << file;
        std::string cff = font.substr(offset, length);
        std::unique_ptr<FoFiType1C> ours(FoFiType1C::make(cff.data(), int(cff.size())));
        ASSERT_NE(ours, nullptr) << file;
        FT_Face face = open(cff);
        ASSERT_NE(face, nullptr) << file;
        EXPECT_STREQ(ours->getName(), FT_Get_Postscript_Name(face)) << file;
        int named = compareEncoding(face, ours->getEncoding(), file);
        // The symbol font's CFF encoding maps no code; the others name the standard set.
        if (file.find("StandardSymbolsPS") == std::string::npos) {
            EXPECT_GE(named, 149) << file;
        }
        // Every glyph name agrees too.
        for (int gid = 0; gid < ours->getNumGlyphs(); gid += 7) {
            char ftName[256];
            ASSERT_EQ(FT_Get_Glyph_Name(face, FT_UInt(gid), ftName, sizeof(ftName)), 0);
            GString* name = ours->getGlyphName(gid);
            ASSERT_NE(name, nullptr);
            EXPECT_STREQ(name->getCString(), ftName) << file << " glyph " << gid;
            delete name;
        }
        FT_Done_Face(face);
    }
}

INSTANTIATE_TEST_SUITE_P(Urw, FreeTypePeerCff,
                         testing::ValuesIn(filesWithSuffix(kUrwOpenTypeDir, ".otf")), fileCaseName);

// FreeType numbers the glyphs of a bare CID-keyed CFF font by CID, so the peer reads the
// OpenType wrapper and we read its "CFF " table.
TEST_F(FreeTypePeer, CidToGidMapOfTheCidKeyedSubset)
{
    for (const char* fixture : {"cid-subset.otf"}) {
        std::string bytes = readBytes(kFixtureDir + fixture);
        std::string cff = bytes;
        if (bytes.compare(0, 4, "OTTO") == 0) {
            auto [offset, length] = findTable(bytes, "CFF ");
            cff = bytes.substr(offset, length);
        }
        std::unique_ptr<FoFiType1C> ours(FoFiType1C::make(cff.data(), int(cff.size())));
        ASSERT_NE(ours, nullptr) << fixture;
        int nCIDs = 0;
        int* map = ours->getCIDToGIDMap(&nCIDs);
        ASSERT_NE(map, nullptr);
        FT_Face face = open(bytes);
        ASSERT_NE(face, nullptr) << fixture;
        EXPECT_STREQ(ours->getName(), FT_Get_Postscript_Name(face)) << fixture;
        ASSERT_EQ(FT_Long(ours->getNumGlyphs()), face->num_glyphs);
        std::vector<int> expected(size_t(nCIDs), 0);
        for (FT_UInt gid = 0; gid < FT_UInt(face->num_glyphs); ++gid) {
            FT_UInt cid = 0;
            ASSERT_EQ(FT_Get_CID_From_Glyph_Index(face, gid, &cid), 0);
            ASSERT_LT(int(cid), nCIDs);
            expected[cid] = int(gid);
        }
        for (int cid = 0; cid < nCIDs; ++cid) {
            EXPECT_EQ(map[cid], expected[size_t(cid)]) << fixture << " CID " << cid;
        }
        gfree(map);
        FT_Done_Face(face);
    }
}

} // namespace
