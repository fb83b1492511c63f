// Picture services on the recognised page: picture blocks for ink outside every text line, the
// rectangles of the page's text-line components, and a picture block cut out of the page with
// the text printed over it painted out.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/pageiterator.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"

namespace {

// Text-line boxes are masked with this margin so that their own ink never becomes a picture.
constexpr int kLineMaskMargin = 2;
// Ink outside the text is grown by this brick so that the parts of one picture join.
constexpr int kPictureDilation = 24;
// A picture is larger than a sixth of an inch both ways: minimum = resolution x 12 / 72.
constexpr unsigned kPictureMinPerInch = 12;
// With eight-way connectivity, pixels that touch only at a corner still belong to one component.
constexpr int kConnectivity = 8;

// pixDestroy wants the address of the pointer, which it sets to null, so the deleter hands it its
// own parameter. It gives up one reference, and the image goes when the last one does.
struct PixDeleter {
    void operator()(Pix* p) const { pixDestroy(&p); }
};
using PixPtr = std::unique_ptr<Pix, PixDeleter>;
struct BoxaDeleter {
    void operator()(Boxa* b) const { boxaDestroy(&b); }
};
using BoxaPtr = std::unique_ptr<Boxa, BoxaDeleter>;
struct BoxDeleter {
    void operator()(Box* b) const { boxDestroy(&b); }
};
using BoxPtr = std::unique_ptr<Box, BoxDeleter>;

// The casts cut fractions towards zero: x 10.7 with width 20.6 becomes x 10 with width 20.
// Leptonica answers null for a box it refuses, such as one with a negative width, so callers must
// test the result.
BoxPtr boxOfRect(QVRect r)
{
    return BoxPtr(boxCreate(static_cast<l_int32>(r.origin.x), static_cast<l_int32>(r.origin.y),
                            static_cast<l_int32>(r.size.width),
                            static_cast<l_int32>(r.size.height)));
}

} // namespace

// The block is answered with the reference made by new, which the caller has to release or hand
// on.
QVOCRRecognizedBlock* QVOCRTesseract::newImageBlock(QVOCRPageIteratorLevel level, QVRect rect,
                                                    QVSize size)
{
    // A picture has no recognised text, so the block carries the literal word "null".
    QVString text(4L, "null");
    auto* block = new QVOCRRecognizedBlock(kQVOCRBlockTypeImage, &text, rect, size, 100.0f, level);
    block->engineBlockType = kQVOCREngineBlockFlowingImage;
    // The layout fields of a text block are filled from the picture's rectangle. For a rectangle
    // at (40, 100) of size 200 x 80 they become fontsize 200, row_height 80, descenders 180,
    // ascenders 100 and baseline 40, 40, 100, 100.
    block->fontsize = static_cast<int32_t>(rect.size.width);
    block->row_height = rect.size.height;
    block->descenders = rect.origin.y + rect.size.height;
    block->ascenders = rect.origin.y;
    block->baseline[0] = static_cast<int32_t>(rect.origin.x);
    block->baseline[1] = static_cast<int32_t>(rect.origin.x);
    block->baseline[2] = static_cast<int32_t>(rect.origin.y);
    block->baseline[3] = static_cast<int32_t>(rect.origin.y);
    std::snprintf(block->fontName, sizeof block->fontName, "Times");
    std::snprintf(block->language, sizeof block->language, "eng");
    return block;
}

// Pictures are found by subtraction: the text lines are masked out of the black-and-white page,
// and the ink left over is grown, grouped and measured. Null means there is no engine or an image
// could not be made, while an empty array means no picture was found. The caller owns the array.
QVArray* QVOCRTesseract::findMissedGraphics(long blockCount)
{
    if (!hasEngine()) {
        return nullptr;
    }
    // The engine hands over this image to its caller, so the smart pointer has to destroy it.
    PixPtr thresholded(engine->GetThresholdedImage());
    if (thresholded == nullptr) {
        return nullptr;
    }
    const l_int32 w = pixGetWidth(thresholded.get());
    const l_int32 h = pixGetHeight(thresholded.get());
    // The mask starts with all pixels clear and matches the page's size, so that the subtraction
    // below works pixel against pixel.
    PixPtr mask(pixCreate(w, h, 1));
    if (mask == nullptr) {
        return nullptr;
    }
    std::unique_ptr<tesseract::PageIterator> it(engine->GetIterator());
    // Without an iterator the mask stays clear, and all ink on the page, text included, goes on as
    // a possible picture.
    if (it == nullptr) {
        std::fputs("警告：Tesseract 未能分析版面布局\n", stdout);
    } else {
        it->Begin();
        // The loop reads a line before it moves on, so an iterator without any line must be kept
        // out of it.
        if (!it->Empty(tesseract::RIL_TEXTLINE)) {
            do {
                int left = 0, top = 0, right = 0, bottom = 0;
                if (it->BoundingBox(tesseract::RIL_TEXTLINE, &left, &top, &right, &bottom)) {
                    // A line from x 100 to 300 sets 204 pixels starting at 98. Near the page edge
                    // the margin may reach outside, where pixRasterop clips it.
                    pixRasterop(mask.get(), left - kLineMaskMargin, top - kLineMaskMargin,
                                right - left + 2 * kLineMaskMargin,
                                bottom - top + 2 * kLineMaskMargin, PIX_SET, nullptr, 0, 0);
                }
            } while (it->Next(tesseract::RIL_TEXTLINE));
        }
    }
    PixPtr outside(pixSubtract(nullptr, thresholded.get(), mask.get()));
    if (outside == nullptr) {
        return nullptr;
    }
    // Ink with gaps of up to 23 blank pixels ends up touching and becomes one component. The boxes
    // measured below are those of the grown ink: away from the page edges, ink 40 pixels wide
    // gives a box of 63.
    PixPtr grown(pixDilateBrick(nullptr, outside.get(), kPictureDilation, kPictureDilation));
    if (grown == nullptr) {
        return nullptr;
    }
    BoxaPtr components(pixConnComp(grown.get(), nullptr, kConnectivity));
    auto* pictures = new QVArray();
    if (components == nullptr) {
        return pictures;
    }
    // Multiplying before dividing keeps the integer result from dropping to 0. At a resolution of
    // 300 the minimum is 300 x 12 / 72 = 50, so a box of 50 is dropped and one of 51 is kept.
    const auto minimum = static_cast<l_int32>(sourceResolution * kPictureMinPerInch / 72);
    const l_int32 n = boxaGetCount(components.get());
    for (l_int32 i = 0; i < n; ++i) {
        l_int32 x = 0, y = 0, bw = 0, bh = 0;
        if (boxaGetBoxGeometry(components.get(), i, &x, &y, &bw, &bh) != 0) {
            continue;
        }
        if (bw > minimum && bh > minimum) {
            QVOCRRecognizedBlock* block =
                newImageBlock(kQVOCRLevelBlock,
                              QVRectMake(static_cast<float>(x), static_cast<float>(y),
                                         static_cast<float>(bw), static_cast<float>(bh)),
                              imageSize);
            // Numbers continue after the existing blocks and count the rejected components too, so
            // they can have gaps: with blockCount 10 and components 0 and 2 kept, the pictures get
            // 11 and 13.
            block->wordIndex = blockCount + 1 + i;
            pictures->addObject(block);
            // This gives up the reference from new and leaves the block to the array.
            block->release();
        }
    }
    return pictures;
}

// The array comes from malloc and the caller must free it. The count is cleared first, so a null
// answer goes with a count of 0.
QVRect* QVOCRTesseract::imageComponentRectangles(unsigned* count)
{
    if (count != nullptr) {
        *count = 0;
    }
    if (!hasEngine()) {
        QV_LOG("Error: Tesseract engine not configured.");
        return nullptr;
    }
    // The arguments ask for text components only, on the processed image rather than the raw one,
    // and for the boxes without their pictures or block and paragraph numbers.
    BoxaPtr boxes(engine->GetComponentImages(tesseract::RIL_TEXTLINE, true, false, 0, nullptr,
                                             nullptr, nullptr));
    const l_int32 n = boxes != nullptr ? boxaGetCount(boxes.get()) : 0;
    if (n <= 0) {
        QV_LOG("No textline image components found.");
        return nullptr;
    }
    auto* rects = static_cast<QVRect*>(std::malloc(sizeof(QVRect) * static_cast<size_t>(n)));
    if (rects == nullptr) {
        QV_LOG("Error: Failed to allocate memory for rectangles.");
        return nullptr;
    }
    unsigned written = 0;
    for (l_int32 i = 0; i < n; ++i) {
        l_int32 x = 0, y = 0, w = 0, h = 0;
        if (boxaGetBoxGeometry(boxes.get(), i, &x, &y, &w, &h) != 0) {
            continue;
        }
        // The rectangle grows by one pixel on all sides: (100, 50, 200, 30) becomes (99, 49, 202,
        // 32). It is not held to the page, so a line at x 0 starts at -1. Boxes that could not be
        // read leave no hole, as written moves on only here.
        rects[written++] = QVRectMake(static_cast<float>(x - 1), static_cast<float>(y - 1),
                                      static_cast<float>(w + 2), static_cast<float>(h + 2));
    }
    if (count != nullptr) {
        *count = written;
    }
    return rects;
}

bool QVOCRTesseract::saveBlockPixImageRecover(QVOCRRecognizedBlock* block, QVArray* blocks,
                                              const char* path)
{
    // Other blocks are painted out in their colours: a page the engine holds as grey is
    // copied as colour.
    Pix* input = inputImage();
    // Both branches make a new image, so the painting below never touches the one the engine
    // holds.
    PixPtr page(input == nullptr           ? nullptr
                : pixGetDepth(input) == 32 ? pixCopy(nullptr, input)
                                           : pixConvertTo32(input));
    if (block == nullptr || path == nullptr || page == nullptr) {
        QV_LOG("ERROR: Failed to copy the input image.");
        return false;
    }
    const int64_t n = blocks != nullptr ? blocks->count() : 0;
    for (int64_t i = 0; i < n; ++i) {
        auto* other =
            dynamic_cast<QVOCRRecognizedBlock*>(blocks->objectAtIndex(static_cast<long>(i)));
        // Picture blocks are passed over so that one picture does not blank out another it
        // overlaps. Objects of another class come out of the cast as null.
        if (other == nullptr || other == block || other->type == kQVOCRBlockTypeImage ||
            !QVRectIntersectsRect(other->lineBounds, block->pixBounds)) {
            continue;
        }
        // Text without a known background is covered in white. Otherwise the components are scaled
        // and truncated, so 0.5 becomes 127.
        int r = 255, g = 255, b = 255;
        if (QVColor* back = other->backgroundColor) {
            r = static_cast<int>(back->components[0] * 255.0f);
            g = static_cast<int>(back->components[1] * 255.0f);
            b = static_cast<int>(back->components[2] * 255.0f);
        }
        l_uint32 value = 0;
        composeRGBPixel(r, g, b, &value);
        BoxPtr area = boxOfRect(other->lineBounds);
        if (area != nullptr) {
            pixSetInRectArbitrary(page.get(), area.get(), value);
        }
    }
    BoxPtr cutBox = boxOfRect(block->pixBounds);
    // The box is clipped to the page, so a block reaching over the edge gives a smaller picture,
    // and one wholly outside gives null.
    PixPtr cut(cutBox != nullptr ? pixClipRectangle(page.get(), cutBox.get(), nullptr) : nullptr);
    // With IFF_DEFAULT Leptonica chooses the file format from the image, not from the extension in
    // path.
    if (cut == nullptr || pixWrite(path, cut.get(), IFF_DEFAULT) != 0) {
        QV_LOG("ERROR: Image has not been saved!");
        return false;
    }
    return true;
}
