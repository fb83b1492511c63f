// Measurements in the pixels of the recognised page: the ink and background colours of a
// block, the boldness of a text line and the thickness of a ruling line. Pixels are read one at
// a time from the engine's input image; rows and columns outside it are never read.
#include <leptonica/allheaders.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "foundation/graphics/QVColor.h"
#include "imaging/ocr/QVOCRRecognizedBlock.h"
#include "imaging/ocr/QVOCRTesseract.h"

namespace {

// The colour ring is 6 pixels wide at 300 dpi, scaled with the resolution, at least 2.
constexpr int kRingWidthAt300 = 6;
constexpr int kMinRingWidth = 2;
// Colour samples along the block's shorter side.
constexpr int kSamplesAcross = 48;
// Blocks narrower or lower than this are sampled from slightly outside their box.
constexpr int kShrinkMinSize = 12;
// A pixel is ink for the bold test when its red + green + blue is below this.
constexpr int kBoldDarkSum = 540;
// Lines below this height or width (pixels) are too small to judge.
constexpr int kBoldMinSize = 10;
// Runs this long relative to the line are rules or filled areas, not strokes.
constexpr double kBoldMaxRunShare = 0.8;
// A line is bold when its mean stroke, in points, exceeds height x 0.03 + 1.4.
constexpr double kBoldHeightShare = 0.03;
constexpr double kBoldBaseStroke = 1.4;
// Rows (columns) of a ruling line count when more than this share of them is ink.
constexpr double kLineInkShare = 0.2;
constexpr int kInkThreshold = 128;

struct RGB {
    int r;
    int g;
    int b;
};

// The page image the measurements read: 32-bit colour, 8-bit gray or 1-bit ink.
class PixelReader {
public:
    explicit PixelReader(Pix* pix)
        : pix_(pix), width_(pix != nullptr ? static_cast<int>(pixGetWidth(pix)) : 0),
          height_(pix != nullptr ? static_cast<int>(pixGetHeight(pix)) : 0),
          depth_(pix != nullptr ? static_cast<int>(pixGetDepth(pix)) : 0),
          wpl_(pix != nullptr ? pixGetWpl(pix) : 0),
          data_(pix != nullptr ? pixGetData(pix) : nullptr)
    {
        if (depth_ != 32 && depth_ != 8 && depth_ != 1) {
            data_ = nullptr;
        }
    }
    bool usable() const { return data_ != nullptr && width_ > 0 && height_ > 0; }
    int width() const { return width_; }
    int height() const { return height_; }
    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
    // x, y must be inside.
    RGB at(int x, int y) const
    {
        const l_uint32* line = data_ + static_cast<int64_t>(y) * wpl_;
        if (depth_ == 32) {
            const l_uint32 word = line[x];
            return RGB{static_cast<int>(word >> 24), static_cast<int>((word >> 16) & 0xFF),
                       static_cast<int>((word >> 8) & 0xFF)};
        }
        if (depth_ == 8) {
            const int v = static_cast<int>(GET_DATA_BYTE(line, x));
            return RGB{v, v, v};
        }
        const int v = GET_DATA_BIT(line, x) != 0 ? 0 : 255;
        return RGB{v, v, v};
    }
    static int luminance(RGB c)
    {
        return static_cast<int>(0.299 * c.r + 0.587 * c.g + 0.114 * c.b);
    }

private:
    Pix* pix_;
    int width_;
    int height_;
    int depth_;
    int wpl_;
    l_uint32* data_;
};

// Otsu's threshold of a 256-bin histogram holding at least one pixel.
int otsuThreshold(const int64_t (&bins)[256])
{
    int64_t total = 0;
    double totalSum = 0.0;
    for (int i = 0; i < 256; ++i) {
        total += bins[i];
        totalSum += static_cast<double>(i) * static_cast<double>(bins[i]);
    }
    int best = 0;
    double bestVariance = -1.0;
    int64_t countBelow = 0;
    double sumBelow = 0.0;
    for (int t = 0; t < 256; ++t) {
        countBelow += bins[t];
        sumBelow += static_cast<double>(t) * static_cast<double>(bins[t]);
        if (countBelow == 0) {
            continue;
        }
        const int64_t countAbove = total - countBelow;
        if (countAbove == 0) {
            break;
        }
        const double meanBelow = sumBelow / static_cast<double>(countBelow);
        const double meanAbove = (totalSum - sumBelow) / static_cast<double>(countAbove);
        const double diff = meanBelow - meanAbove;
        const double variance =
            static_cast<double>(countBelow) * static_cast<double>(countAbove) * diff * diff;
        if (variance > bestVariance) {
            bestVariance = variance;
            best = t;
        }
    }
    return best;
}

} // namespace

void QVOCRTesseract::updateBlockColor(QVOCRRecognizedBlock* block)
{
    if (block == nullptr) {
        return;
    }
    const PixelReader pixels(inputImage());
    if (!pixels.usable()) {
        return;
    }
    const int resolution = pixGetXRes(inputImage());
    int margin = resolution > 0 ? kRingWidthAt300 * resolution / 300 : kRingWidthAt300;
    margin = std::max(margin, kMinRingWidth);

    const QVRect bounds = block->pixBounds;
    const float grow = static_cast<float>(margin / 2);
    const int ox = static_cast<int>(bounds.origin.x - grow);
    const int oy = static_cast<int>(bounds.origin.y - grow);
    const int ow = static_cast<int>(bounds.size.width + 2.0f * grow);
    const int oh = static_cast<int>(bounds.size.height + 2.0f * grow);
    if (ox >= pixels.width() || oy >= pixels.height() || ox + ow <= 0 || oy + oh <= 0) {
        return;
    }

    int64_t bins[256] = {};
    int64_t ringCount = 0;
    const int left = std::max(ox, 0);
    const int right = std::min(ox + ow, pixels.width());
    auto count = [&](int y, int from, int to) {
        for (int x = from; x < to; ++x) {
            ++bins[PixelReader::luminance(pixels.at(x, y))];
            ++ringCount;
        }
    };
    for (int y = std::max(oy, 0); y < std::min(oy + oh, pixels.height()); ++y) {
        if (y < oy + margin || y >= oy + oh - margin) {
            count(y, left, right);
            continue;
        }
        // Between the top and bottom bands only the columns of the left and right bands are
        // ring, the second band starting where the first ends when the two meet.
        const int leftEnd = std::min(right, ox + margin);
        count(y, left, leftEnd);
        count(y, std::max(leftEnd, std::max(left, ox + ow - margin)), right);
    }
    int threshold = 127;
    bool lightBackground = true;
    if (ringCount > 0) {
        threshold = otsuThreshold(bins);
        int64_t above = 0;
        for (int i = threshold + 1; i < 256; ++i) {
            above += bins[i];
        }
        lightBackground = above >= ringCount - above;
    }

    const float shorter = std::min(bounds.size.width, bounds.size.height);
    const int step = std::max(1, static_cast<int>(std::ceil(shorter / kSamplesAcross)));
    const float insetX = ow >= kShrinkMinSize ? 2.0f : -1.0f;
    const float insetY = oh >= kShrinkMinSize ? 2.0f : -1.0f;
    const int sx = static_cast<int>(bounds.origin.x + insetX);
    const int sy = static_cast<int>(bounds.origin.y + insetY);
    const int sw = static_cast<int>(bounds.size.width - 2.0f * insetX);
    const int sh = static_cast<int>(bounds.size.height - 2.0f * insetY);

    bool sampled = false;
    RGB darkest{}, lightest{};
    int darkestLum = 0, lightestLum = 0;
    for (int y = sy; y < sy + sh; y += step) {
        for (int x = sx; x < sx + sw; x += step) {
            if (!pixels.inside(x, y)) {
                continue;
            }
            const RGB c = pixels.at(x, y);
            const int lum = PixelReader::luminance(c);
            if (!sampled || lum < darkestLum) {
                darkest = c;
                darkestLum = lum;
            }
            if (!sampled || lum > lightestLum) {
                lightest = c;
                lightestLum = lum;
            }
            sampled = true;
        }
    }

    QVColor* ink = nullptr;
    QVColor* background = nullptr;
    if (sampled) {
        const RGB text = lightBackground ? darkest : lightest;
        const RGB back = lightBackground ? lightest : darkest;
        ink = new QVColor(text.r, text.g, text.b, 255);
        background = new QVColor(back.r, back.g, back.b, 255);
    } else {
        const int g = threshold;
        background = new QVColor(g, g, g, 255);
        ink = new QVColor(255 - g, 255 - g, 255 - g, 255);
    }
    block->setTextColor(ink);
    block->setBackgroundColor(background);
    ink->release();
    background->release();
}

bool QVOCRTesseract::isFontBold(QVRect rect)
{
    const PixelReader pixels(inputImage());
    if (!pixels.usable()) {
        return false;
    }
    int dpi = pixGetXRes(inputImage());
    if (dpi <= 0) {
        dpi = 300;
    }
    const int w = static_cast<int>(rect.size.width);
    const int h = static_cast<int>(rect.size.height);
    if (w < kBoldMinSize || h < kBoldMinSize) {
        return false;
    }
    const int left = static_cast<int>(rect.origin.x);
    const int top = static_cast<int>(rect.origin.y);
    const double longest = kBoldMaxRunShare * w;
    int64_t runs = 0;
    int64_t total = 0;
    auto collect = [&](int length) {
        if (length > 0 && length < longest) {
            ++runs;
            total += length;
        }
    };
    for (int y = top + 2; y < top + h - 2; y += 3) {
        // Rows outside the image hold no strokes of this page.
        if (y < 0 || y >= pixels.height()) {
            continue;
        }
        int runStart = -1;
        int x = std::max(left, 0);
        for (; x < left + w && x < pixels.width(); ++x) {
            const RGB c = pixels.at(x, y);
            const bool dark = c.r + c.g + c.b < kBoldDarkSum;
            if (dark && runStart < 0) {
                runStart = x;
            } else if (!dark && runStart >= 0) {
                collect(x - runStart);
                runStart = -1;
            }
        }
        if (runStart >= 0) {
            collect(left + w - runStart);
        }
    }
    if (runs == 0) {
        return false;
    }
    const double meanPoints =
        static_cast<double>(total) / static_cast<double>(runs) * 72.0 / static_cast<double>(dpi);
    return meanPoints > h * kBoldHeightShare + kBoldBaseStroke;
}

void QVOCRTesseract::updateBlockPathLineWidth(QVOCRRecognizedBlock* block)
{
    if (block == nullptr || block->type != kQVOCRBlockTypeLine) {
        return;
    }
    Pix* input = inputImage();
    if (input == nullptr) {
        return;
    }
    const QVRect r = block->pixBounds;
    BOX* box = boxCreate(static_cast<l_int32>(r.origin.x), static_cast<l_int32>(r.origin.y),
                         static_cast<l_int32>(r.size.width), static_cast<l_int32>(r.size.height));
    if (box == nullptr) {
        return;
    }
    Pix* cut = pixClipRectangle(input, box, nullptr);
    boxDestroy(&box);
    if (cut == nullptr) {
        return;
    }
    Pix* ink = pixConvertTo1(cut, kInkThreshold);
    const int cutWidth = static_cast<int>(pixGetWidth(cut));
    const int cutHeight = static_cast<int>(pixGetHeight(cut));
    pixDestroy(&cut);
    if (ink == nullptr) {
        return;
    }
    const bool horizontal = block->isHorizontalLine();
    NUMA* counts = horizontal ? pixCountByRow(ink, nullptr) : pixCountByColumn(ink, nullptr);
    pixDestroy(&ink);
    int thickness = 0;
    if (counts != nullptr) {
        const double limit = kLineInkShare * (horizontal ? cutWidth : cutHeight);
        int run = 0;
        const int n = numaGetCount(counts);
        for (int i = 0; i < n; ++i) {
            l_int32 value = 0;
            numaGetIValue(counts, i, &value);
            run = value > limit ? run + 1 : 0;
            thickness = std::max(thickness, run);
        }
        numaDestroy(&counts);
    }
    block->lineWidth = thickness < 2 ? 1.0f : static_cast<float>(thickness);
}
