#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/images/readers/QVExifReader.h"

namespace {

using Bytes = std::vector<unsigned char>;

struct Entry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    uint32_t value; // the value itself (SHORT) or an offset (RATIONAL)
};

// A TIFF structure of one directory at offset 8, then extra bytes (rationals) after it.
Bytes exifBlock(bool bigEndian, const std::vector<Entry>& entries, const Bytes& extra = {})
{
    Bytes b;
    auto put16 = [&](uint32_t v) {
        if (bigEndian) {
            b.insert(b.end(), {static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
        } else {
            b.insert(b.end(), {static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8)});
        }
    };
    auto put32 = [&](uint32_t v) {
        if (bigEndian) {
            put16(v >> 16);
            put16(v & 0xFFFF);
        } else {
            put16(v & 0xFFFF);
            put16(v >> 16);
        }
    };
    const unsigned char order = bigEndian ? 'M' : 'I';
    b.insert(b.end(), {order, order});
    put16(42);
    put32(8);
    put16(uint32_t(entries.size()));
    for (const Entry& e : entries) {
        put16(e.tag);
        put16(e.type);
        put32(e.count);
        if (e.type == 3) {
            put16(e.value);
            put16(0);
        } else {
            put32(e.value);
        }
    }
    put32(0);
    b.insert(b.end(), extra.begin(), extra.end());
    return b;
}

// Offset of the first byte after a directory of n entries.
uint32_t after(uint32_t n)
{
    return 8 + 2 + 12 * n + 4;
}

Bytes rational(bool bigEndian, uint32_t numerator, uint32_t denominator)
{
    Bytes b;
    for (uint32_t v : {numerator, denominator}) {
        for (int i = 0; i < 4; ++i) {
            const int shift = bigEndian ? 24 - 8 * i : 8 * i;
            b.push_back(static_cast<unsigned char>(v >> shift));
        }
    }
    return b;
}

} // namespace

TEST(QVExifReader, OrientationAndResolutionInEitherByteOrder)
{
    for (bool bigEndian : {false, true}) {
        SCOPED_TRACE(bigEndian ? "MM" : "II");
        Bytes extra = rational(bigEndian, 300, 1);
        const Bytes y = rational(bigEndian, 600, 2);
        extra.insert(extra.end(), y.begin(), y.end());
        const Bytes block = exifBlock(bigEndian,
                                      {{0x0112, 3, 1, 6},
                                       {0x011A, 5, 1, after(4)},
                                       {0x011B, 5, 1, after(4) + 8},
                                       {0x0128, 3, 1, 2}},
                                      extra);
        QVExifFacts facts;
        ASSERT_TRUE(QVReadExif(block.data(), block.size(), &facts));
        EXPECT_EQ(facts.orientation, 6);
        EXPECT_EQ(facts.horizontalDpi, 300);
        EXPECT_EQ(facts.verticalDpi, 300);
    }
}

TEST(QVExifReader, UnitsAndOddValues)
{
    const Bytes cm = rational(false, 59, 1);
    struct Case {
        const char* what;
        Bytes block;
        int orientation;
        double dpi;
    };
    const Case cases[] = {
        {"centimetres",
         exifBlock(false, {{0x011A, 5, 1, after(3)}, {0x011B, 5, 1, after(3)}, {0x0128, 3, 1, 3}},
                   cm),
         1, 59 * 2.54},
        {"no unit: inches",
         exifBlock(false, {{0x011A, 5, 1, after(2)}, {0x011B, 5, 1, after(2)}}, cm), 1, 59},
        {"no absolute unit",
         exifBlock(false, {{0x011A, 5, 1, after(3)}, {0x011B, 5, 1, after(3)}, {0x0128, 3, 1, 1}},
                   cm),
         1, 0},
        {"a zero denominator",
         exifBlock(false, {{0x011A, 5, 1, after(2)}, {0x011B, 5, 1, after(2)}},
                   rational(false, 72, 0)),
         1, 0},
        {"a rational past the end", exifBlock(false, {{0x011A, 5, 1, 4000}, {0x011B, 5, 1, 4000}}),
         1, 0},
        {"an orientation out of range", exifBlock(false, {{0x0112, 3, 1, 9}}), 1, 0},
        {"an orientation of the wrong type", exifBlock(false, {{0x0112, 4, 1, 6}}), 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QVExifFacts facts;
        ASSERT_TRUE(QVReadExif(c.block.data(), c.block.size(), &facts));
        EXPECT_EQ(facts.orientation, c.orientation);
        EXPECT_DOUBLE_EQ(facts.horizontalDpi, c.dpi);
        EXPECT_DOUBLE_EQ(facts.verticalDpi, c.dpi);
    }
}

TEST(QVExifReader, BlocksThatAreNoTiffStructureGiveTheDefaults)
{
    Bytes countPastEnd = exifBlock(false, {{0x0112, 3, 1, 8}});
    countPastEnd[8] = 0xFF; // 255 entries stated, one there
    QVExifFacts facts;
    ASSERT_TRUE(QVReadExif(countPastEnd.data(), countPastEnd.size(), &facts));
    EXPECT_EQ(facts.orientation, 8);

    const Bytes notTiff = {'X', 'X', 42, 0, 8, 0, 0, 0};
    Bytes directoryPastEnd = exifBlock(false, {});
    directoryPastEnd[4] = 0xF0;
    for (const Bytes& block : {notTiff, directoryPastEnd, Bytes{'I', 'I', 42}}) {
        facts.orientation = 5;
        EXPECT_FALSE(QVReadExif(block.data(), block.size(), &facts));
        EXPECT_EQ(facts.orientation, 1);
        EXPECT_EQ(facts.horizontalDpi, 0);
    }
}
