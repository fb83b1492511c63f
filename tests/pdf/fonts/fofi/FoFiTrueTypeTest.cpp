// The TrueType parser's own rules, on fonts built table by table.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "pdf/fonts/fofi/UTF16.h"
#include "tests/pdf/fonts/fofi/FontProgramTestSupport.h"
#include "tests/pdf/fonts/fofi/TrueTypeBuilder.h"

using namespace fofitest;

namespace {

// A parser with the bytes it reads, which must outlive it.
struct Parsed {
    std::unique_ptr<std::string> bytes;
    std::unique_ptr<FoFiTrueType> ff;
    FoFiTrueType* operator->() const { return ff.get(); }
    explicit operator bool() const { return ff != nullptr; }
};

Parsed parse(const std::string& font)
{
    Parsed p;
    p.bytes = std::make_unique<std::string>(font);
    p.ff.reset(FoFiTrueType::make(p.bytes->data(), static_cast<int>(p.bytes->size())));
    return p;
}

struct NameCase {
    std::string name;
    std::vector<NameRecord> records;
    const char* expected; // null: no name
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class TrueTypeNames : public ::testing::TestWithParam<NameCase> { };

TEST_P(TrueTypeNames, TakeTheRecordTheRuleNames)
{
    TrueTypeBuilder b = TrueTypeBuilder::minimal(2);
    b.tables["name"] = nameTable(GetParam().records);
    std::string font = b.build();
    auto ff = parse(font);
    ASSERT_TRUE(ff);
    if (GetParam().expected) {
        ASSERT_NE(ff->getName(), nullptr);
        EXPECT_STREQ(ff->getName(), GetParam().expected);
    } else {
        EXPECT_EQ(ff->getName(), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    FoFiTrueType, TrueTypeNames,
    ::testing::Values(
        NameCase{"FamilyFullPostScriptGivesFull",
                 {{3, 1, 0x409, 1, utf16be("Fam")},
                  {3, 1, 0x409, 4, utf16be("Fam Full")},
                  {3, 1, 0x409, 6, utf16be("Fam-PS")}},
                 "Fam Full"},
        NameCase{"PostScriptBeforeFullIsReplaced",
                 {{3, 1, 0x409, 6, utf16be("Fam-PS")}, {3, 1, 0x409, 4, utf16be("Fam Full")}},
                 "Fam Full"},
        NameCase{"OnlyFamily", {{3, 1, 0x409, 1, utf16be("Fam")}}, "Fam"},
        NameCase{"MacintoshRecordsNeverUsed", {{1, 0, 0, 4, "Mac Name"}}, nullptr},
        NameCase{"OtherLanguageSkipped",
                 {{3, 1, 0x407, 4, utf16be("Deutsch")}, {3, 1, 0x409, 1, utf16be("English")}},
                 "English"},
        NameCase{"OddLengthReadsThreeUnits",
                 {{3, 1, 0x409, 4, std::string("\0A\0B\0C", 6), 5}},
                 "ABC"},
        NameCase{"NonUnicodeBytesTakenAsTheyStand", {{3, 2, 0x409, 4, "Bytes"}}, "Bytes"},
        NameCase{"UnicodePlatformZero", {{0, 3, 0x409, 4, utf16be("Uni")}}, "Uni"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST(FoFiTrueType, ANonUnicodeNameOutsideTheFontIsSkipped)
{
    TrueTypeBuilder b = TrueTypeBuilder::minimal(2);
    std::string name = nameTable({{3, 1, 0x409, 1, utf16be("Fam")}, {3, 2, 0x409, 4, "x"}});
    // The second record's offset points far past the font.
    name[6 + 12 + 10] = 0x7f;
    b.tables["name"] = name;
    std::string font = b.build();
    auto ff = parse(font);
    ASSERT_TRUE(ff);
    EXPECT_STREQ(ff->getName(), "Fam");
}

TEST(FoFiTrueType, AUnicodeNameOutsideTheFontFailsTheFont)
{
    TrueTypeBuilder b = TrueTypeBuilder::minimal(2);
    std::string name = nameTable({{3, 1, 0x409, 4, utf16be("Full")}});
    name[6 + 10] = 0x7f;
    b.tables["name"] = name;
    EXPECT_FALSE(parse(b.build()));
}

TEST(FoFiTrueType, SurrogatesDecodeOrStop)
{
    unsigned short pair[] = {0xd840, 0xdc00};
    char out[16];
    EXPECT_EQ(UTF16::toUTF8(pair, 2, out), 4);
    EXPECT_EQ(std::string(out), "\xf0\xa0\x80\x80");
    unsigned short ucs[2];
    EXPECT_EQ(UTF16::toUCS4(pair, ucs), 2);
    EXPECT_EQ(ucs[0] | (ucs[1] << 16), 0x20000);
    unsigned short lone[] = {0x41, 0xdc00, 0x42};
    EXPECT_EQ(UTF16::toUTF8(lone, 3, out), 1);
    EXPECT_STREQ(out, "A");
    EXPECT_EQ(UTF16::toUCS4(lone + 1, ucs), -1);
    unsigned short highLast[] = {0x43, 0xd840};
    EXPECT_EQ(UTF16::toUTF8(highLast, 2, out), 1);
    unsigned short e9[] = {0xe9};
    EXPECT_EQ(UTF16::toUTF8(e9, out), 2);
}

TEST(FoFiTrueType, ACollectionYieldsItsFirstFont)
{
    std::string ttc = readBytes(kFixtureDir + "small-collection.ttc");
    ASSERT_FALSE(ttc.empty());
    auto ff = parse(ttc);
    ASSERT_TRUE(ff);
    EXPECT_GT(ff->getNumGlyphs(), 0);
    // The first font's directory is the one read: its table offsets point into the file.
    EXPECT_GE(ff->seekTable("head"), 0);
}

TEST(FoFiTrueType, ALocaOneEntryShortLowersTheGlyphCount)
{
    TrueTypeBuilder b = TrueTypeBuilder::minimal(5);
    b.tables["loca"].resize(b.tables["loca"].size() - 2);
    auto ff = parse(b.build());
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->getNumGlyphs(), 4);
}

TEST(FoFiTrueType, ALocaOffsetPastTheDataFailsTheFont)
{
    TrueTypeBuilder b = TrueTypeBuilder::minimal(2);
    b.tables["loca"][2] = static_cast<char>(0xff);
    EXPECT_FALSE(parse(b.build()));
}

TEST(FoFiTrueType, RequiredTablesAndTheirBounds)
{
    TrueTypeBuilder noHead = TrueTypeBuilder::minimal(2);
    noHead.tables.erase("head");
    EXPECT_FALSE(parse(noHead.build()));
    TrueTypeBuilder cff = TrueTypeBuilder::minimal(2);
    EXPECT_FALSE(parse(cff.build(0x4f54544f))) << "OTTO without a CFF table";
    // A table whose length runs past the data is dropped, which here drops 'glyf'.
    std::string font = TrueTypeBuilder::minimal(2).build();
    size_t glyfEntry = 12 + 16 * 0; // 'glyf' sorts first
    ASSERT_EQ(font.compare(glyfEntry, 4, "glyf"), 0);
    font[glyfEntry + 12] = 0x7f;
    EXPECT_FALSE(parse(font));
    std::string truncated = TrueTypeBuilder::minimal(2).build().substr(0, 20);
    EXPECT_FALSE(parse(truncated));
}

std::string postTable(uint32_t version, const std::vector<int>& indexes,
                      const std::vector<std::string>& strings)
{
    std::string t;
    be32put(t, version);
    t += std::string(28, '\0');
    if (version == 0x00020000) {
        be16put(t, static_cast<unsigned>(indexes.size()));
        for (int i : indexes) {
            be16put(t, static_cast<unsigned>(i));
        }
        for (const std::string& s : strings) {
            t.push_back(static_cast<char>(s.size()));
            t += s;
        }
    }
    return t;
}

TEST(FoFiTrueType, PostNamesByVersion)
{
    {
        TrueTypeBuilder b = TrueTypeBuilder::minimal(4);
        b.tables["post"] = postTable(0x00020000, {0, 36, 259, 258}, {"alpha", "beta"});
        auto ff = parse(b.build());
        ASSERT_TRUE(ff);
        EXPECT_EQ(ff->mapNameToGID("A"), 1);
        EXPECT_EQ(ff->mapNameToGID("beta"), 2);
        EXPECT_EQ(ff->mapNameToGID("alpha"), 3);
        EXPECT_EQ(ff->mapNameToGID("gamma"), 0);
    }
    {
        TrueTypeBuilder b = TrueTypeBuilder::minimal(4);
        b.tables["post"] = postTable(0x00010000, {}, {});
        auto ff = parse(b.build());
        ASSERT_TRUE(ff);
        EXPECT_EQ(ff->mapNameToGID("space"), 3);
        EXPECT_EQ(ff->mapNameToGID("CR"), 2);
    }
    {
        TrueTypeBuilder b = TrueTypeBuilder::minimal(4);
        b.tables["post"] = postTable(0x00030000, {}, {});
        auto ff = parse(b.build());
        ASSERT_TRUE(ff);
        EXPECT_EQ(ff->mapNameToGID("space"), 0);
        EXPECT_EQ(ff->mapNameToGID(".notdef"), 0);
    }
    {
        // A string that runs past the font drops every name, the font stays.
        TrueTypeBuilder b = TrueTypeBuilder::minimal(2);
        std::string post = postTable(0x00020000, {0, 258}, {});
        post.push_back(static_cast<char>(200));
        post += "ab";
        b.tables["post"] = post;
        auto ff = parse(b.build());
        ASSERT_TRUE(ff);
        EXPECT_EQ(ff->mapNameToGID(".notdef"), 0);
    }
}

TEST(FoFiTrueType, EmbeddingRights)
{
    struct {
        int fsType;
        int rights;
    } cases[] = {{0, 3}, {2, 0}, {4, 1}, {8, 2}, {0x0c, 2}, {0x06, 1}};
    for (auto c : cases) {
        TrueTypeBuilder b = TrueTypeBuilder::minimal(2);
        std::string os2(86, '\0');
        os2[9] = static_cast<char>(c.fsType);
        b.tables["OS/2"] = os2;
        auto ff = parse(b.build());
        ASSERT_TRUE(ff);
        EXPECT_EQ(ff->getEmbeddingRights(), c.rights) << "fsType " << c.fsType;
    }
    auto none = parse(TrueTypeBuilder::minimal(2).build());
    EXPECT_EQ(none->getEmbeddingRights(), 4);
}

// A cmap holding one format-4 subtable of the given segments (end, start, delta, rangeOffset)
// and glyph array.
std::string format4Cmap(const std::vector<std::array<unsigned, 4>>& segs,
                        const std::vector<unsigned>& glyphs)
{
    std::string sub;
    be16put(sub, 4);
    be16put(sub, static_cast<unsigned>(16 + 8 * segs.size() + 2 * glyphs.size()));
    be16put(sub, 0);
    be16put(sub, static_cast<unsigned>(2 * segs.size()));
    be16put(sub, 0);
    be16put(sub, 0);
    be16put(sub, 0);
    for (auto& s : segs) {
        be16put(sub, s[0]);
    }
    be16put(sub, 0);
    for (auto& s : segs) {
        be16put(sub, s[1]);
    }
    for (auto& s : segs) {
        be16put(sub, s[2]);
    }
    for (auto& s : segs) {
        be16put(sub, s[3]);
    }
    for (unsigned g : glyphs) {
        be16put(sub, g);
    }
    std::string cmap;
    be16put(cmap, 0);
    be16put(cmap, 1);
    be16put(cmap, 3);
    be16put(cmap, 1);
    be32put(cmap, 12);
    return cmap + sub;
}

TEST(FoFiTrueType, Format4Lookups)
{
    TrueTypeBuilder b = TrueTypeBuilder::minimal(300);
    // 'A'-'C' by delta; 'a'-'c' through the glyph array (a zero entry stays 0); the last end
    // code is 0x7a, so 0x7b and above map to nothing.
    b.tables["cmap"] = format4Cmap({{0x43, 0x41, static_cast<unsigned>(10 - 0x41) & 0xffff, 0},
                                    {0x63, 0x61, 5, 4},
                                    {0x7a, 0x7a, 0, 0}},
                                   {20, 0, 22});
    auto ff = parse(b.build());
    ASSERT_TRUE(ff);
    ASSERT_EQ(ff->getNumCmaps(), 1);
    EXPECT_EQ(ff->findCmap(3, 1), 0);
    EXPECT_EQ(ff->findCmap(3, 0), -1);
    struct {
        unsigned code;
        int gid;
    } cases[] = {{0x41, 10}, {0x43, 12},   {0x44, 0}, {0x61, 25},  {0x62, 0},
                 {0x63, 27}, {0x7a, 0x7a}, {0x7b, 0}, {0x10041, 0}};
    for (auto c : cases) {
        EXPECT_EQ(ff->mapCodeToGID(0, c.code), c.gid) << std::hex << c.code;
    }
    EXPECT_EQ(ff->mapCodeToGID(1, 0x41), 0);
    EXPECT_EQ(ff->mapCodeToGID(-1, 0x41), 0);
}

TEST(FoFiTrueType, Formats0And6)
{
    std::string sub0;
    be16put(sub0, 0);
    be16put(sub0, 6 + 256);
    be16put(sub0, 0);
    for (int i = 0; i < 256; ++i) {
        sub0.push_back(static_cast<char>(i == 0x41 ? 7 : 0));
    }
    std::string sub6;
    be16put(sub6, 6);
    be16put(sub6, 16);
    be16put(sub6, 0);
    be16put(sub6, 0x30);
    be16put(sub6, 3);
    be16put(sub6, 11);
    be16put(sub6, 12);
    be16put(sub6, 13);
    std::string cmap;
    be16put(cmap, 0);
    be16put(cmap, 2);
    be16put(cmap, 1);
    be16put(cmap, 0);
    be32put(cmap, 20);
    be16put(cmap, 3);
    be16put(cmap, 0);
    be32put(cmap, static_cast<uint32_t>(20 + sub0.size()));
    TrueTypeBuilder b = TrueTypeBuilder::minimal(20);
    b.tables["cmap"] = cmap + sub0 + sub6;
    auto ff = parse(b.build());
    ASSERT_TRUE(ff);
    EXPECT_EQ(ff->mapCodeToGID(0, 0x41), 7);
    EXPECT_EQ(ff->mapCodeToGID(0, 0x100), 0);
    EXPECT_EQ(ff->mapCodeToGID(1, 0x30), 11);
    EXPECT_EQ(ff->mapCodeToGID(1, 0x32), 13);
    EXPECT_EQ(ff->mapCodeToGID(1, 0x33), 0);
    EXPECT_EQ(ff->mapCodeToGID(1, 0x2f), 0);
}

} // namespace
