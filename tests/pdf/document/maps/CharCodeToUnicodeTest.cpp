#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/CharCodeToUnicode.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"

namespace {

std::vector<Unicode> lookup(CharCodeToUnicode* ctu, CharCode code)
{
    Unicode u[8];
    int n = ctu->mapToUnicode(code, u, 8);
    return std::vector<Unicode>(u, u + n);
}

struct CMapCase {
    const char* name;
    const char* text;
    int nBits;
    CharCode code;
    std::vector<Unicode> expected;
};

} // namespace

TEST(CharCodeToUnicode, ToUnicodeCMapEntries)
{
    const char* const rangeArray = "1 beginbfrange <10> <12> [<0061> <0062005F> <0063>] endbfrange";
    const char* const surrogates = "2 beginbfchar <01> <D835DC00> <02> <D83DDE00> endbfchar\n"
                                   "1 beginbfrange <03> <04> <D835DC1A> endbfrange";
    const CMapCase cases[] = {
        {"bfchar", "1 beginbfchar <20> <0041> endbfchar", 8, 0x20, {0x41}},
        {"bfrange incrementing 0", "1 beginbfrange <0000> <0002> <0041> endbfrange", 16, 0, {0x41}},
        {"bfrange incrementing 2", "1 beginbfrange <0000> <0002> <0041> endbfrange", 16, 2, {0x43}},
        {"bfrange incrementing past end",
         "1 beginbfrange <0000> <0002> <0041> endbfrange",
         16,
         3,
         {}},
        {"bfrange array first", rangeArray, 8, 0x10, {0x61}},
        {"bfrange array multi-value", rangeArray, 8, 0x11, {0x62, 0x5f}},
        {"bfrange array last", rangeArray, 8, 0x12, {0x63}},
        {"surrogate pair stays two units", surrogates, 8, 0x01, {0xd835, 0xdc00}},
        {"emoji pair", surrogates, 8, 0x02, {0xd83d, 0xde00}},
        {"offset goes to the last unit", surrogates, 8, 0x04, {0xd835, 0xdc1b}},
        {"six digits give one value", "1 beginbfchar <05> <004100> endbfchar", 8, 0x05, {0x41}},
        {"one-byte map drops a wider code", "1 beginbfchar <0141> <0041> endbfchar", 8, 0x141, {}},
        {"two-byte map keeps a wider code",
         "1 beginbfchar <010041> <0041> endbfchar",
         16,
         0x10041,
         {0x41}},
        {"clipped range low end", "1 beginbfrange <00> <0100> <0030> endbfrange", 8, 0x00, {0x30}},
        {"clipped range high end",
         "1 beginbfrange <00> <0100> <0030> endbfrange",
         8,
         0xff,
         {0x12f}},
        {"clipped range stops at max",
         "1 beginbfrange <00> <0100> <0030> endbfrange",
         8,
         0x100,
         {}},
        {"inverted range adds nothing", "1 beginbfrange <05> <03> <0041> endbfrange", 8, 0x04, {}},
        {"prologue is skipped",
         "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
         "1 begincodespacerange <00> <FF> endcodespacerange\n"
         "1 beginbfchar <41> <0391> endbfchar endcmap",
         8,
         0x41,
         {0x391}},
        {"bad digit skips the entry",
         "1 beginbfchar <2G> <0041> <21> <0042> endbfchar",
         8,
         0x21,
         {0x42}},
    };
    ErrorCapture capture;
    for (const CMapCase& c : cases) {
        SCOPED_TRACE(c.name);
        GString text(c.text);
        CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&text, c.nBits);
        EXPECT_EQ(lookup(ctu, c.code), c.expected);
        ctu->decRefCnt();
    }
}

TEST(CharCodeToUnicode, BadEntriesAreReported)
{
    struct Case {
        const char* text;
        int nBits;
        const char* message;
    } cases[] = {
        {"1 beginbfchar <0141> <0041> endbfchar", 8,
         "Invalid entry in bfchar block in ToUnicode CMap"},
        {"1 beginbfchar <2G> <0041> endbfchar", 8,
         "Illegal entry in bfchar block in ToUnicode CMap"},
        {"1 beginbfchar <20> endbfchar", 8, "Illegal entry in bfchar block in ToUnicode CMap"},
        {"1 beginbfchar 20 <0041> endbfchar", 8, "Illegal entry in bfchar block in ToUnicode CMap"},
        {"1 beginbfrange <00> <0100> <0030> endbfrange", 8,
         "Invalid entry in bfrange block in ToUnicode CMap"},
        {"1 beginbfrange <00> <01> endbfrange", 8,
         "Illegal entry in bfrange block in ToUnicode CMap"},
        {"1 beginbfrange <00> <01> foo endbfrange", 8,
         "Illegal entry in bfrange block in ToUnicode CMap"},
        {"1 beginbfchar <20> <00G1> endbfchar", 8, "Illegal entry in ToUnicode CMap"},
        {"1 beginbfchar <20> <0041G0420043> endbfchar", 8, "Illegal entry in ToUnicode CMap"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ErrorCapture capture;
        GString text(c.text);
        CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&text, c.nBits);
        EXPECT_EQ(capture.count(c.message), 1u);
        ctu->decRefCnt();
    }
}

TEST(CharCodeToUnicode, TableGrowthAndIgnoredCodes)
{
    GString big("1 beginbfchar <01000000> <0041> endbfchar");
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&big, 32);
    EXPECT_EQ(ctu->getLength(), 256u);
    EXPECT_EQ(lookup(ctu, 0x1000000), std::vector<Unicode>{});
    ctu->decRefCnt();

    GString grow("1 beginbfchar <00010000> <0041> endbfchar");
    ctu = CharCodeToUnicode::parseCMap(&grow, 32);
    EXPECT_EQ(ctu->getLength(), 0x10100u);
    EXPECT_EQ(lookup(ctu, 0x10000), std::vector<Unicode>{0x41});
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, HugeRangeIsBounded)
{
    ErrorCapture capture;
    GString text("1 beginbfrange <00000000> <FFFFFFFF> <0041> endbfrange");
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&text, 32);
    EXPECT_EQ(lookup(ctu, 0), std::vector<Unicode>{0x41});
    EXPECT_EQ(lookup(ctu, 0xffff), std::vector<Unicode>{0x41 + 0xffff});
    EXPECT_EQ(lookup(ctu, 0x10000), std::vector<Unicode>{});
    EXPECT_LE(ctu->getLength(), 0x20000u);
    EXPECT_EQ(capture.count("Invalid entry in bfrange block in ToUnicode CMap"), 1u);
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, MergeOverridesAndSetMapping)
{
    GString first("1 beginbfchar <20> <0041> <21> <0042> endbfchar");
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&first, 8);
    GString second("1 beginbfchar <21> <0043> endbfchar");
    ctu->mergeCMap(&second, 8);
    EXPECT_EQ(lookup(ctu, 0x20), std::vector<Unicode>{0x41});
    EXPECT_EQ(lookup(ctu, 0x21), std::vector<Unicode>{0x43});

    Unicode pair[2] = {0x66, 0x69};
    ctu->setMapping(0x22, pair, 2);
    EXPECT_EQ(lookup(ctu, 0x22), (std::vector<Unicode>{0x66, 0x69}));
    Unicode one = 0x44;
    ctu->setMapping(0x22, &one, 1);
    EXPECT_EQ(lookup(ctu, 0x22), std::vector<Unicode>{0x44});
    Unicode small[1];
    EXPECT_EQ(ctu->mapToUnicode(0x22, small, 1), 1);
    ctu->decRefCnt();
}

namespace {

// Every code forEachMapping visits, with its values, in visiting order.
struct Visited {
    std::vector<std::pair<CharCode, std::vector<Unicode>>> codes;
    size_t stopAfter = SIZE_MAX;

    static bool visit(void* data, CharCode c, const Unicode* u, int len)
    {
        Visited* v = static_cast<Visited*>(data);
        v->codes.push_back({c, std::vector<Unicode>(u, u + len)});
        return v->codes.size() < v->stopAfter;
    }
};

} // namespace

TEST(CharCodeToUnicode, ForEachMappingGivesWhatMapToUnicodeGives)
{
    // Single values, strings, a string overridden by a single value, and a code far out.
    GString text("4 beginbfchar <0041> <0061> <0042> <00660069> <0043> <00660066> "
                 "<FFFFF0> <AC00> endbfchar");
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&text, 16);
    Unicode one = 0x63;
    ctu->setMapping(0x43, &one, 1);
    using Codes = std::vector<std::pair<CharCode, std::vector<Unicode>>>;

    Visited all;
    ctu->forEachMapping(ctu->getLength(), &Visited::visit, &all);
    EXPECT_EQ(all.codes,
              (Codes{{0x41, {0x61}}, {0x43, {0x63}}, {0xFFFFF0, {0xAC00}}, {0x42, {0x66, 0x69}}}));
    for (const auto& [code, values] : all.codes) {
        EXPECT_EQ(lookup(ctu, code), values) << code;
    }

    Visited below;
    ctu->forEachMapping(0x100, &Visited::visit, &below);
    EXPECT_EQ(below.codes, (Codes{{0x41, {0x61}}, {0x43, {0x63}}, {0x42, {0x66, 0x69}}}));

    Visited first;
    first.stopAfter = 1;
    ctu->forEachMapping(ctu->getLength(), &Visited::visit, &first);
    EXPECT_EQ(first.codes.size(), 1u);

    CharCodeToUnicode* id = CharCodeToUnicode::makeIdentityMapping();
    Visited none;
    id->forEachMapping(0x10000, &Visited::visit, &none);
    EXPECT_TRUE(none.codes.empty());
    id->decRefCnt();
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, IdentityAnd8BitMaps)
{
    CharCodeToUnicode* id = CharCodeToUnicode::makeIdentityMapping();
    EXPECT_EQ(lookup(id, 0x1234), std::vector<Unicode>{0x1234});
    id->decRefCnt();

    Unicode table[256] = {};
    table[65] = 0x391;
    CharCodeToUnicode* ctu = CharCodeToUnicode::make8BitToUnicode(table);
    table[65] = 0; // the map holds its own copy
    EXPECT_EQ(lookup(ctu, 65), std::vector<Unicode>{0x391});
    EXPECT_EQ(lookup(ctu, 66), std::vector<Unicode>{});
    EXPECT_EQ(lookup(ctu, 256), std::vector<Unicode>{});
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, CIDToUnicodeFile)
{
    TempFolder dir;
    GString path(dir.write("cid", "0041\nzz\n0043\n").c_str());
    GString collection("Test-Coll");
    ErrorCapture capture;
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCIDToUnicode(&path, &collection);
    ASSERT_NE(ctu, nullptr);
    EXPECT_TRUE(ctu->match(&collection));
    EXPECT_EQ(lookup(ctu, 0), std::vector<Unicode>{0x41});
    EXPECT_EQ(lookup(ctu, 1), std::vector<Unicode>{});
    EXPECT_EQ(lookup(ctu, 2), std::vector<Unicode>{0x43});
    EXPECT_EQ(lookup(ctu, 3), std::vector<Unicode>{});
    EXPECT_EQ(ctu->getLength(), 3u);
    std::string message =
        "Bad line (2) in cidToUnicode file '" + std::string(path.getCString()) + "'";
    EXPECT_EQ(capture.count(message), 1u);
    ctu->decRefCnt();

    GString empty(dir.write("empty", "").c_str());
    ctu = CharCodeToUnicode::parseCIDToUnicode(&empty, &collection);
    ASSERT_NE(ctu, nullptr);
    EXPECT_EQ(lookup(ctu, 77), std::vector<Unicode>{77});
    ctu->decRefCnt();

    GString missing((dir.path() + "/missing").c_str());
    capture.clear();
    EXPECT_EQ(CharCodeToUnicode::parseCIDToUnicode(&missing, &collection), nullptr);
    EXPECT_EQ(capture.count("Couldn't open cidToUnicode file '" + dir.path() + "/missing'"), 1u);
}

TEST(CharCodeToUnicode, CIDToUnicodeFileIsBoundedToSixteenBitCIDs)
{
    TempFolder dir;
    std::string text;
    for (int i = 0; i < 70000; ++i) {
        text += "0041\n";
    }
    GString path(dir.write("cid", text).c_str());
    GString collection("Big");
    ErrorCapture capture;
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCIDToUnicode(&path, &collection);
    ASSERT_NE(ctu, nullptr);
    EXPECT_EQ(ctu->getLength(), 0x10000u);
    EXPECT_EQ(lookup(ctu, 0xffff), std::vector<Unicode>{0x41});
    EXPECT_EQ(lookup(ctu, 0x10000), std::vector<Unicode>{});
    EXPECT_EQ(capture.count("Too many lines in cidToUnicode file '" +
                            std::string(path.getCString()) + "'"),
              1u);
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, UnicodeToUnicodeFile)
{
    TempFolder dir;
    GString path(dir.write("u2u", "0041 0061\n"
                                  "FB01 0066 0069\n"
                                  "0041 0062\n"
                                  "zz 0041\n"
                                  "0042\n"
                                  "0043 00G1\n"
                                  "110000 0041\n"
                                  "1234 0001 0002 0003 0004 0005 0006 0007 0008 0009\n")
                     .c_str());
    ErrorCapture capture;
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseUnicodeToUnicode(&path);
    ASSERT_NE(ctu, nullptr);
    EXPECT_TRUE(ctu->match(&path));
    EXPECT_EQ(lookup(ctu, 0x41), std::vector<Unicode>{0x62});
    EXPECT_EQ(lookup(ctu, 0xfb01), (std::vector<Unicode>{0x66, 0x69}));
    EXPECT_EQ(lookup(ctu, 0x42), std::vector<Unicode>{});
    EXPECT_EQ(lookup(ctu, 0x1234), (std::vector<Unicode>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(ctu->getLength(), 0xfb02u);
    std::string file = path.getCString();
    for (int line : {4, 5, 7}) {
        std::string m =
            "Bad line (" + std::to_string(line) + ") in unicodeToUnicode file '" + file + "'";
        EXPECT_EQ(capture.count(m), 1u) << line;
    }
    // A bad destination ends the list and leaves the line without values: two reports.
    EXPECT_EQ(capture.count("Bad line (6) in unicodeToUnicode file '" + file + "'"), 2u);
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, CacheKeepsFourAndEvictsTheOldest)
{
    CharCodeToUnicodeCache cache(4);
    std::vector<GString*> tags;
    std::vector<CharCodeToUnicode*> maps;
    for (int i = 0; i < 5; ++i) {
        tags.push_back(new GString(("tag" + std::to_string(i)).c_str()));
        maps.push_back(new CharCodeToUnicode(tags.back()->copy()));
        cache.add(maps.back());
    }
    // Map 0 was evicted; the caller's own reference keeps it valid.
    EXPECT_EQ(cache.getCharCodeToUnicode(tags[0]), nullptr);
    EXPECT_TRUE(maps[0]->match(tags[0]));
    for (int i = 1; i < 5; ++i) {
        CharCodeToUnicode* hit = cache.getCharCodeToUnicode(tags[i]);
        EXPECT_EQ(hit, maps[i]);
        if (hit) {
            hit->decRefCnt();
        }
    }
    for (int i = 0; i < 5; ++i) {
        maps[i]->decRefCnt();
        delete tags[i];
    }
}

TEST(CharCodeToUnicode, UsecmapThroughToUnicodeFolder)
{
    TempFolder dir;
    dir.write("ToUnicode/Base", "1 beginbfchar <41> <0391> endbfchar");
    std::string cfg = dir.write("cmapfile", "toUnicodeDir /ToUnicode\n");
    GlobalParams params(cfg.c_str());
    ScopedGlobalParams scope(&params);
    GString text("/Base usecmap 1 beginbfchar <42> <0392> endbfchar");
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&text, 8);
    EXPECT_EQ(lookup(ctu, 0x41), std::vector<Unicode>{0x391});
    EXPECT_EQ(lookup(ctu, 0x42), std::vector<Unicode>{0x392});
    ctu->decRefCnt();

    ErrorCapture capture;
    GString missing("/Nowhere usecmap");
    ctu = CharCodeToUnicode::parseCMap(&missing, 8);
    EXPECT_EQ(capture.count("Couldn't find ToUnicode CMap file for 'Nowhere'"), 1u);
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, UsecmapLoopStopsWithAnError)
{
    TempFolder dir;
    dir.write("ToUnicode/A", "/B usecmap 1 beginbfchar <41> <0061> endbfchar");
    dir.write("ToUnicode/B", "/A usecmap 1 beginbfchar <42> <0062> endbfchar");
    dir.write("ToUnicode/Self", "/Self usecmap 1 beginbfchar <43> <0063> endbfchar");
    std::string cfg = dir.write("cmapfile", "toUnicodeDir /ToUnicode\n");
    GlobalParams params(cfg.c_str());
    ScopedGlobalParams scope(&params);

    ErrorCapture capture;
    GString text("/A usecmap");
    CharCodeToUnicode* ctu = CharCodeToUnicode::parseCMap(&text, 8);
    EXPECT_EQ(lookup(ctu, 0x41), std::vector<Unicode>{0x61});
    EXPECT_EQ(lookup(ctu, 0x42), std::vector<Unicode>{0x62});
    EXPECT_EQ(capture.count("Loop in usecmap of ToUnicode CMap 'A'"), 1u);
    ctu->decRefCnt();

    capture.clear();
    GString self("/Self usecmap");
    ctu = CharCodeToUnicode::parseCMap(&self, 8);
    EXPECT_EQ(lookup(ctu, 0x43), std::vector<Unicode>{0x63});
    EXPECT_EQ(capture.count("Loop in usecmap of ToUnicode CMap 'Self'"), 1u);
    ctu->decRefCnt();
}

TEST(CharCodeToUnicode, AdobeJapan1FromInstalledData)
{
    GlobalParams params(bundleCMapFile().c_str());
    GString collection("Adobe-Japan1");
    CharCodeToUnicode* ctu = params.getCIDToUnicode(&collection);
    ASSERT_NE(ctu, nullptr);
    EXPECT_EQ(lookup(ctu, 34), std::vector<Unicode>{0x41});
    EXPECT_EQ(lookup(ctu, 843), std::vector<Unicode>{0x3042});
    ctu->decRefCnt();
}
