#include "imaging/ocr/QVOCRSpecks.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

// Painted white: grey 255, or red, green and blue 255 in the image library's 32-bit word.
constexpr l_uint32 kWhiteGrey = 0xff;
constexpr l_uint32 kWhiteColour = 0xffffff00;
// The soft edge a scanner leaves around a speck is painted out with it.
constexpr l_int32 kSpeckHalo = 1;

struct Rect {
    l_int32 x, y, w, h;
};

// Ink pixels of ink inside r clipped to the image; tab is the image library's bit-count table.
l_int32 inkIn(Pix* ink, Rect r, l_int32* tab)
{
    Box* box = boxCreate(r.x, r.y, r.w, r.h);
    if (box == nullptr) {
        return -1;
    }
    l_int32 count = -1;
    if (pixCountPixelsInRect(ink, box, &count, tab) != 0) {
        count = -1;
    }
    boxDestroy(&box);
    return count;
}

Rect grown(Rect r, l_int32 by, l_int32 width, l_int32 height)
{
    const l_int32 x0 = std::max(0, r.x - by), y0 = std::max(0, r.y - by);
    const l_int32 x1 = std::min(width, r.x + r.w + by), y1 = std::min(height, r.y + r.h + by);
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

} // namespace

int QVOCRPaintOutSpecks(Pix* page, Pix* ink, unsigned dpi)
{
    if (page == nullptr || ink == nullptr || dpi == 0 || pixGetDepth(ink) != 1) {
        return 0;
    }
    const l_int32 depth = pixGetDepth(page);
    const l_int32 width = pixGetWidth(page), height = pixGetHeight(page);
    if ((depth != 8 && depth != 32) || pixGetWidth(ink) != width || pixGetHeight(ink) != height) {
        return 0;
    }
    const auto largest = l_int32(std::max(1.0, std::floor(kQVOCRSpeckMaxInches * dpi)));
    const auto clearance = l_int32(std::max(2.0, std::round(kQVOCRSpeckClearanceInches * dpi)));
    Boxa* marks = pixConnCompBB(ink, 8);
    if (marks == nullptr) {
        return 0;
    }
    l_int32* tab = makePixelSumTab8();
    std::vector<Rect> specks;
    bool tooMany = false;
    const l_int32 count = boxaGetCount(marks);
    for (l_int32 i = 0; i < count && !tooMany; ++i) {
        Rect r{};
        if (boxaGetBoxGeometry(marks, i, &r.x, &r.y, &r.w, &r.h) != 0 || r.w > largest ||
            r.h > largest) {
            continue;
        }
        // Alone when the ink around it is its own: nothing else lies within the clearance.
        const l_int32 own = inkIn(ink, r, tab);
        if (own <= 0 || inkIn(ink, grown(r, clearance, width, height), tab) != own) {
            continue;
        }
        specks.push_back(grown(r, kSpeckHalo, width, height));
        tooMany = specks.size() > size_t(kQVOCRMaxSpecks);
    }
    std::free(tab);
    boxaDestroy(&marks);
    if (tooMany) {
        return 0;
    }
    const l_uint32 white = depth == 8 ? kWhiteGrey : kWhiteColour;
    for (const Rect& r : specks) {
        Box* box = boxCreate(r.x, r.y, r.w, r.h);
        if (box != nullptr) {
            pixSetInRectArbitrary(page, box, white);
            boxDestroy(&box);
        }
    }
    return static_cast<int>(specks.size());
}
