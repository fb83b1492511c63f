#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/maps/UnicodeMap.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"

namespace {

struct MapCase {
    const char* map;
    Unicode u;
    int bufSize;
    std::vector<unsigned char> bytes; // empty: no output
};

std::vector<unsigned char> mapBytes(UnicodeMap* map, Unicode u, int bufSize)
{
    char buf[32];
    int n = map->mapUnicode(u, buf, bufSize);
    return std::vector<unsigned char>(buf, buf + n);
}

} // namespace

TEST(UnicodeMap, ResidentMapsGiveTheirBytes)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    const MapCase cases[] = {
        {"Latin1", 0x00e9, 8, {0xe9}},
        {"Latin1", 0x2026, 8, {0x2e, 0x2e, 0x2e}},
        {"Latin1", 0xfb03, 8, {0x66, 0x66, 0x69}},
        {"Latin1", 0x0009, 8, {}},
        {"Latin1", 0x0152, 1, {}},
        {"Latin1", 0x0041, 8, {0x41}},
        {"Latin1", 0x00a0, 8, {0x20}},
        {"Latin1", 0xf7e1, 8, {0xc1}},
        {"ASCII7", 0x00e9, 8, {0x65}},
        {"ASCII7", 0x00bd, 8, {0x31, 0x2f, 0x32}},
        {"ASCII7", 0x0060, 8, {}},
        {"ASCII7", 0x007e, 8, {0x7e}},
        {"Symbol", 0x03b1, 8, {0x61}},
        {"Symbol", 0x2200, 8, {0x22}},
        {"Symbol", 0xf8fe, 8, {0xfe}},
        {"Symbol", 0x0041, 8, {}},
        {"ZapfDingbats", 0x2701, 8, {0x21}},
        {"ZapfDingbats", 0x27be, 8, {0xfe}},
        {"ZapfDingbats", 0x0020, 8, {0x20}},
        {"ZapfDingbats", 0x2700, 8, {}},
        {"UTF-8", 0x0041, 8, {0x41}},
        {"UTF-8", 0x00e9, 8, {0xc3, 0xa9}},
        {"UTF-8", 0x20ac, 8, {0xe2, 0x82, 0xac}},
        {"UTF-8", 0x10ffff, 8, {0xf4, 0x8f, 0xbf, 0xbf}},
        {"UTF-8", 0x110000, 8, {}},
        {"UTF-8", 0x00e9, 1, {}},
        {"UCS-2", 0x0041, 8, {0x00, 0x41}},
        {"UCS-2", 0x1f600, 8, {}},
        {"UCS-2", 0x0041, 1, {}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(std::string(c.map) + " " + std::to_string(c.u));
        GString name(c.map);
        UnicodeMap* map = params.getUnicodeMap(&name);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(mapBytes(map, c.u, c.bufSize), c.bytes);
        map->decRefCnt();
    }
}

TEST(UnicodeMap, UnicodeFlagAndTextEncoding)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    const std::pair<const char*, bool> flags[] = {{"Latin1", false}, {"ASCII7", false},
                                                  {"Symbol", false}, {"ZapfDingbats", false},
                                                  {"UTF-8", true},   {"UCS-2", true}};
    for (const auto& f : flags) {
        GString name(f.first);
        UnicodeMap* map = params.getResidentUnicodeMap(&name);
        ASSERT_NE(map, nullptr) << f.first;
        EXPECT_EQ(map->isUnicode(), f.second) << f.first;
        EXPECT_TRUE(map->match(&name));
        map->decRefCnt();
    }
    UnicodeMap* text = params.getTextEncoding();
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text->getEncodingName()->getCString(), "Latin1");
    text->decRefCnt();
}

TEST(UnicodeMap, FileMapRangesExtensionsAndBadLines)
{
    TempFolder dir;
    dir.write("Maps/test.map", "0080 00FF 80\n"
                               "20AC 0080\n"
                               "2022 E280A2E280A2\n"
                               "zz\n"
                               "0100 0101 010203040506\n"
                               "2023 0102030405060708090A0B0C0D0E0F1011\n");
    std::string cfg = dir.write("cmapfile", "unicodeMap Test /Maps/test.map\n");
    GlobalParams params(cfg.c_str());
    ScopedGlobalParams scope(&params);
    ErrorCapture capture;
    GString name("Test");
    UnicodeMap* map = params.getUnicodeMap(&name);
    ASSERT_NE(map, nullptr);
    EXPECT_FALSE(map->isUnicode());
    EXPECT_EQ(mapBytes(map, 0x00a0, 8), (std::vector<unsigned char>{0xa0}));
    EXPECT_EQ(mapBytes(map, 0x20ac, 8), (std::vector<unsigned char>{0x00, 0x80}));
    EXPECT_EQ(mapBytes(map, 0x2022, 8),
              (std::vector<unsigned char>{0xe2, 0x80, 0xa2, 0xe2, 0x80, 0xa2}));
    EXPECT_EQ(mapBytes(map, 0x2022, 5), std::vector<unsigned char>{});
    EXPECT_EQ(mapBytes(map, 0x0041, 8), std::vector<unsigned char>{});
    EXPECT_EQ(capture.count("Bad line (4) in unicodeMap file for the 'Test' encoding"), 1u);
    EXPECT_EQ(capture.count("Bad line (5) in unicodeMap file for the 'Test' encoding"), 1u);
    // More output bytes than an entry holds: the line is skipped.
    EXPECT_EQ(capture.count("Bad line (6) in unicodeMap file for the 'Test' encoding"), 1u);
    EXPECT_EQ(mapBytes(map, 0x2023, 32), std::vector<unsigned char>{});

    // The second look-up comes from the cache: the same map, no new parse.
    capture.clear();
    UnicodeMap* again = params.getUnicodeMap(&name);
    EXPECT_EQ(again, map);
    EXPECT_EQ(capture.count(), 0u);
    again->decRefCnt();
    map->decRefCnt();
}

TEST(UnicodeMap, UnknownEncodingIsReported)
{
    TempFolder dir;
    GlobalParams params(dir.write("cmapfile", "").c_str());
    ScopedGlobalParams scope(&params);
    ErrorCapture capture;
    GString name("NoSuchEncoding");
    EXPECT_EQ(params.getUnicodeMap(&name), nullptr);
    EXPECT_EQ(capture.count("Couldn't find unicodeMap file for the 'NoSuchEncoding' encoding"), 1u);
}

TEST(UnicodeMap, BundleLatin2FromInstalledData)
{
    GlobalParams params(bundleCMapFile().c_str());
    ScopedGlobalParams scope(&params);
    GString name("Latin2");
    UnicodeMap* map = params.getUnicodeMap(&name);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(mapBytes(map, 0x0104, 8), (std::vector<unsigned char>{0xa1}));
    EXPECT_EQ(mapBytes(map, 0x0041, 8), (std::vector<unsigned char>{0x41}));
    map->decRefCnt();
}
