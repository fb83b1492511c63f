// PNG made in memory while the engine reads lines is stored, not deflated, and reads back to the
// same pixels; everything else keeps the image library's own encoding.
#include <gtest/gtest.h>
#include <leptonica/allheaders.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "imaging/ocr/QVOCRLineImages.h"

namespace {

// A text line's worth of grey: dark strokes on white, well compressible.
Pix* lineImage()
{
    Pix* pix = pixCreate(600, 48, 8);
    // A new pix is zeroed, which is black at 8 bits per pixel, so the background has to be painted
    // white.
    pixSetAllArbitrary(pix, 255);
    for (int x = 10; x < 590; x += 14) {
        // The top edge shifts by x % 5, from 8 to 12, so a stroke ends by row 42 of 48 and isn't
        // clipped.
        Box* stroke = boxCreate(x, 8 + (x % 5), 4, 30);
        pixSetInRectArbitrary(pix, stroke, static_cast<l_uint32>(x % 60));
        boxDestroy(&stroke);
    }
    return pix;
}

// Holds its own copy of an encoder's output, so results can be compared after the library's buffer
// is freed; ok stays false when writing fails.
struct Encoded {
    std::vector<l_uint8> bytes;
    bool ok = false;
};

Encoded encode(Pix* pix, l_int32 format)
{
    l_uint8* data = nullptr;
    size_t size = 0;
    Encoded out;
    out.ok = pixWriteMem(&data, &size, pix, format) == 0 && data != nullptr;
    if (data != nullptr) {
        out.bytes.assign(data, data + size);
        std::free(data);
    }
    return out;
}

// Bytes that can't be decoded count as a mismatch. pixEqual returns an error status and puts its
// answer in same, which starts at 0 so that a failed comparison also reads as false.
bool readsBackAs(const Encoded& encoded, Pix* pix)
{
    Pix* read = pixReadMem(encoded.bytes.data(), encoded.bytes.size());
    if (read == nullptr) {
        return false;
    }
    l_int32 same = 0;
    pixEqual(read, pix, &same);
    pixDestroy(&read);
    return same != 0;
}

} // namespace

TEST(QVOCRStoredLineImages, PngInMemoryIsStoredOnlyWhileTheEngineReadsOnThisThread)
{
    Pix* pix = lineImage();
    // One byte per pixel: 28800 bytes, so the deflated PNG must stay under 7200 while a stored one
    // exceeds 28800 through its headers and row filter bytes.
    const size_t raw = 600 * 48;

    const Encoded before = encode(pix, IFF_PNG);
    ASSERT_TRUE(before.ok);
    EXPECT_LT(before.bytes.size(), raw / 4) << "the library's own PNG deflates";

    Encoded stored;
    Encoded otherThread;
    {
        QVOCRStoredLineImages scope;
        EXPECT_TRUE(QVOCRStoredLineImages::active());
        stored = encode(pix, IFF_PNG);
        // Joining inside the block makes the other thread encode while this thread's scope is
        // still alive, and keeps the two from using pix at once.
        std::thread([&] { otherThread = encode(pix, IFF_PNG); }).join();
    }
    EXPECT_FALSE(QVOCRStoredLineImages::active());

    ASSERT_TRUE(stored.ok);
    EXPECT_GT(stored.bytes.size(), raw) << "every pixel byte is kept as it is";
    EXPECT_TRUE(readsBackAs(stored, pix));
    EXPECT_EQ(otherThread.bytes, before.bytes) << "another thread keeps the library's PNG";
    EXPECT_EQ(encode(pix, IFF_PNG).bytes, before.bytes) << "the scope's end restores it";

    // The engine's pix leaves as it came: a PNG of it written afterwards is the library's own.
    {
        QVOCRStoredLineImages scope;
        (void)encode(pix, IFF_PNG);
    }
    EXPECT_EQ(encode(pix, IFF_PNG).bytes, before.bytes);
    pixDestroy(&pix);
}

TEST(QVOCRStoredLineImages, OtherFormatsAndChosenCompressionsPassThrough)
{
    Pix* pix = lineImage();
    struct Case {
        const char* name;
        l_int32 format;
        l_int32 zlibLevel; // -1: none chosen
    };
    const Case cases[] = {
        {"pnm", IFF_PNM, -1},
        {"bmp", IFF_BMP, -1},
        {"png at the caller's level 9", IFF_PNG, 9},
        {"png at the caller's level 1", IFF_PNG, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.zlibLevel >= 0) {
            pixSetZlibCompression(pix, c.zlibLevel);
        }
        // Encoded after the level is set, so both results carry the same choice and differ only by
        // the scope.
        const Encoded outside = encode(pix, c.format);
        Encoded inside;
        {
            QVOCRStoredLineImages scope;
            inside = encode(pix, c.format);
        }
        ASSERT_TRUE(outside.ok);
        EXPECT_EQ(inside.bytes, outside.bytes);
        EXPECT_TRUE(readsBackAs(inside, pix));
        // The chosen level lives in the pix's special field; clearing it keeps one case's level
        // out of the next.
        pixSetSpecial(pix, 0);
    }
    pixDestroy(&pix);
}
