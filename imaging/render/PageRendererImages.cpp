// Images of the renderer: samples are decoded row by row through the image's colour map into
// premultiplied RGBA, masks multiply into the alpha, and the canvas draws the result over the
// unit square of the image's CTM. Data shorter than the dictionary says leaves the missing
// rows transparent; nothing is read past the decoded data. An image XObject is decoded once per
// page: what is ready to draw is kept by its reference for the next time it is shown.
#include "imaging/render/PageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "foundation/core/QVLog.h"
#include "imaging/render/ImageReduction.h"
#include "pdf/document/base/Error.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/ImageStream.h"
#include "pdf/streams/Stream.h"
#include "pdf/streams/dct/DCTStream.h"

namespace {

// Decoded image pixels held at once. A scanned A3 page at 600 dpi is about 280 MB as RGBA;
// an image claiming more is not drawn rather than allocated.
constexpr uint64_t kMaxImageBytes = uint64_t(512) << 20;
// Decoded images kept for the rest of the page. A picture repeated on a page (a logo on every
// form, a background under each of its parts) is rarely larger than a page scanned at 300 dpi
// (35 MB as RGBA); this keeps a few of them, or one of 4,000 x 4,000 samples (64 MB), while a
// page of many large images decodes the ones past it again rather than holding them all.
constexpr uint64_t kKeptImageBytes = uint64_t(128) << 20;
// Images kept at once, whatever their size: finding one is a walk over the list, and a page of
// thousands of small images gains little from keeping them.
constexpr size_t kMaxKeptImages = 64;

// Whether an image of width x height samples may be drawn: its samples as RGBA within
// kMaxImageBytes (logged when not).
bool imageFits(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return false;
    }
    if (uint64_t(width) * uint64_t(height) * 4 > kMaxImageBytes) {
        QV_LOG("PageRenderer: image of %d x %d pixels is too large to draw", width, height);
        return false;
    }
    return true;
}

// Owned by the caller (malloc), or null (logged when too large). Transparent until rows
// arrive, or, not cleared, for a caller that writes every byte.
unsigned char* allocateImage(int width, int height, bool cleared = true)
{
    if (!imageFits(width, height)) {
        return nullptr;
    }
    const size_t bytes = size_t(width) * size_t(height) * 4;
    return static_cast<unsigned char*>(cleared ? std::calloc(bytes, 1) : std::malloc(bytes));
}

// The canvas blends images as premultiplied samples; opaque samples already are.
void premultiply(unsigned char* rgba, size_t count, unsigned opacity)
{
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = rgba + 4 * i;
        if (p[3] == 255 && opacity == 255) {
            continue;
        }
        const unsigned a = (p[3] * opacity + 127) / 255;
        p[0] = static_cast<unsigned char>((p[0] * a + 127) / 255);
        p[1] = static_cast<unsigned char>((p[1] * a + 127) / 255);
        p[2] = static_cast<unsigned char>((p[2] * a + 127) / 255);
        p[3] = static_cast<unsigned char>(a);
    }
}

// Fades premultiplied samples by a constant opacity.
void fade(unsigned char* rgba, size_t count, unsigned opacity)
{
    for (size_t i = 0; i < 4 * count; ++i) {
        rgba[i] = static_cast<unsigned char>((rgba[i] * opacity + 127) / 255);
    }
}

// Whole factor by which an image of n samples spanning `extent` device pixels is reduced
// before drawing: 1 unless it shows at half its size or less. A quotient that misses a whole
// number by the rounding of the page's matrix (3300 samples over 1650.0000000000002 pixels)
// counts as that number. It is clamped before it becomes an integer, since an image at a
// vanishing scale gives one far past int's range.
int reductionFactor(int n, double extent)
{
    constexpr double kRounding = 1e-9;
    if (!(extent > 0) || !std::isfinite(extent)) {
        return 1;
    }
    return int(std::clamp(n / extent * (1 + kRounding), 1.0,
                          double(std::clamp(n, 1, ImageReducer::kMaxFactor))));
}

// The reduction a plan asks for, of rows of `channels` bytes: by whole factors through
// ImageReducer, else resampled through ImageResampler.
class Shrink {
public:
    // By whole factors kx x ky, or (both 0) resampled from spans of spanX x spanY pixels to
    // outWidth x outHeight.
    Shrink(int kx, int ky, double spanX, double spanY, int outWidth, int outHeight, int width,
           int height, int channels)
    {
        if (kx > 0 && ky > 0) {
            reducer.emplace(width, height, kx, ky, channels);
        } else {
            resampler.emplace(width, height, spanX, spanY, outWidth, outHeight, channels);
        }
    }
    int outWidth() const { return reducer ? reducer->outWidth() : resampler->outWidth(); }
    int outHeight() const { return reducer ? reducer->outHeight() : resampler->outHeight(); }
    int rowsTaken() const { return reducer ? reducer->rowsTaken() : resampler->rowsTaken(); }
    void addRow(const unsigned char* row)
    {
        if (reducer) {
            reducer->addRow(row);
        } else {
            resampler->addRow(row);
        }
    }
    void finish(unsigned char* out) const
    {
        if (reducer) {
            reducer->finish(out);
        } else {
            resampler->finish(out);
        }
    }

private:
    std::optional<ImageReducer> reducer;
    std::optional<ImageResampler> resampler;
};

// The power of two (as a shift, at most 3) by which a JPEG of width x height samples, fitted
// to the page by whole factors kx x ky or else over spans of spanX x spanY pixels, is decoded
// smaller: dividing both sides, so that the samples keep their places, and leaving at least
// kMinTentAfterDCT of the reduction to the tent on each axis, since a data unit's lowest
// frequencies alone give edges sharper than viewers draw.
int dctReduction(int kx, int ky, double spanX, double spanY, int width, int height)
{
    constexpr double kMinTentAfterDCT = 1.5;
    const double fx = (kx > 0 ? kx : width / spanX) / kMinTentAfterDCT;
    const double fy = (ky > 0 ? ky : height / spanY) / kMinTentAfterDCT;
    int shift = 0;
    while (shift < 3 && (2 << shift) <= fx && (2 << shift) <= fy && width % (2 << shift) == 0 &&
           height % (2 << shift) == 0) {
        ++shift;
    }
    return shift;
}

// How an image's samples become colours. One-component samples (scans: grey, 1-bit, palettes)
// take theirs from a table of the 256 sample values, made once; device RGB maps each component
// on its own (through Decode only), so a table of the 256 values per component, read off grey
// triples, spares the colour map's per-pixel call on colour scans; other spaces go through the
// colour map row by row.
struct SampleColours {
    SampleColours(GfxImageColorMap* mapA, bool keyed) : map(mapA)
    {
        const int nComps = map->getNumPixelComps();
        if (nComps == 1) {
            std::vector<unsigned char> values(256);
            for (int v = 0; v < 256; ++v) {
                values[size_t(v)] = static_cast<unsigned char>(v);
            }
            table.resize(256 * 3);
            map->getRGBByteLine(values.data(), table.data(), 256);
            grey = true;
            identity = map->getBits() == 8;
            for (size_t v = 0; v < 256 && grey; ++v) {
                grey = table[3 * v] == table[3 * v + 1] && table[3 * v] == table[3 * v + 2];
                identity = identity && table[3 * v] == v;
            }
            identity = identity && grey;
            // The same colours as opaque pixels, one word each in memory order.
            words.resize(256);
            for (size_t v = 0; v < 256; ++v) {
                const unsigned char pixel[4] = {table[3 * v], table[3 * v + 1], table[3 * v + 2],
                                                255};
                std::memcpy(&words[v], pixel, 4);
            }
        } else if (nComps == 3 && map->getBits() == 8 && !keyed &&
                   map->getColorSpace()->getMode() == csDeviceRGB) {
            std::vector<unsigned char> triples(256 * 3);
            for (int v = 0; v < 256; ++v) {
                std::memset(&triples[3 * size_t(v)], v, 3);
            }
            channels.resize(256 * 3);
            map->getRGBByteLine(triples.data(), channels.data(), 256);
            identity = true;
            for (size_t i = 0; i < channels.size() && identity; ++i) {
                identity = channels[i] == i / 3;
            }
        }
    }
    // width pixels of samples (one byte each, as ImageStream gives them) as R, G, B.
    void rgb(unsigned char* line, unsigned char* out, int width) const
    {
        if (!channels.empty()) {
            for (int x = 0; x < width; ++x) {
                out[3 * x] = channels[3 * size_t(line[3 * x])];
                out[3 * x + 1] = channels[3 * size_t(line[3 * x + 1]) + 1];
                out[3 * x + 2] = channels[3 * size_t(line[3 * x + 2]) + 2];
            }
        } else if (!table.empty()) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(out + 3 * size_t(x), &table[3 * size_t(line[x])], 3);
            }
        } else {
            map->getRGBByteLine(line, out, width);
        }
    }
    // As one grey byte each; only when grey.
    void grey8(const unsigned char* line, unsigned char* out, int width) const
    {
        // 8-bit samples that are their own greys (DeviceGray without Decode) are the row.
        if (identity) {
            std::memcpy(out, line, size_t(width));
            return;
        }
        for (int x = 0; x < width; ++x) {
            out[x] = table[3 * size_t(line[x])];
        }
    }
    // As opaque R, G, B, A; scratch holds width x 3 bytes.
    void rgba(unsigned char* line, unsigned char* scratch, unsigned char* out, int width) const
    {
        const unsigned char* rgbLine = scratch;
        if (!words.empty()) {
            for (int x = 0; x < width; ++x) {
                std::memcpy(out + 4 * size_t(x), &words[line[x]], 4);
            }
            return;
        }
        rgb(line, scratch, width);
        for (int x = 0; x < width; ++x) {
            out[4 * x] = rgbLine[3 * x];
            out[4 * x + 1] = rgbLine[3 * x + 1];
            out[4 * x + 2] = rgbLine[3 * x + 2];
            out[4 * x + 3] = 255;
        }
    }

    GfxImageColorMap* map;
    std::vector<unsigned char> table;
    std::vector<unsigned char> channels;
    std::vector<uint32_t> words; // table's colours as opaque R, G, B, A words
    bool grey = false;           // the table gives every sample value a grey
    // 8-bit grey samples that are their own grey, or 8-bit RGB samples their own colour
    bool identity = false;
};

// Alpha per image pixel from a mask of another size, nearest sample.
std::vector<unsigned char> maskAlpha(Stream* maskStr, int maskWidth, int maskHeight,
                                     GfxImageColorMap* maskColorMap, bool stencil, int invert)
{
    std::vector<unsigned char> alpha;
    if (maskWidth <= 0 || maskHeight <= 0 ||
        uint64_t(maskWidth) * uint64_t(maskHeight) > kMaxImageBytes) {
        return alpha;
    }
    // Rows the mask data does not hold mask everything out.
    alpha.assign(size_t(maskWidth) * size_t(maskHeight), 0);
    const int bits = stencil ? 1 : maskColorMap ? maskColorMap->getBits() : 8;
    ImageStream rows(maskStr, maskWidth, 1, bits);
    rows.reset();
    std::vector<unsigned char> gray(size_t(maskWidth), 0);
    for (int y = 0; y < maskHeight; ++y) {
        unsigned char* line = rows.getLine();
        if (!line) {
            break;
        }
        unsigned char* out = alpha.data() + size_t(y) * size_t(maskWidth);
        if (stencil) {
            // As for a stencil mask, a sample of 0 (after Decode) marks where the image shows.
            for (int x = 0; x < maskWidth; ++x) {
                out[x] = ((line[x] ? 1 : 0) ^ (invert ? 1 : 0)) ? 0 : 255;
            }
        } else if (maskColorMap) {
            maskColorMap->getGrayByteLine(line, out, maskWidth);
        }
    }
    maskStr->close();
    return alpha;
}

// Copies the samples of an image placed one sample to one device pixel, its top-left sample
// at (left, top): the canvas's resampling would give the same pixels, at many times the cost.
struct AlignedImageSpans {
    const unsigned char* pixels;
    int width;
    int height;
    int64_t left;
    int64_t top;
    void prepare() { }
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        const int64_t row = int64_t(y) - top;
        for (unsigned i = 0; i < len; ++i) {
            const int64_t column = int64_t(x) + i - left;
            if (row < 0 || row >= height || column < 0 || column >= width) {
                span[i] = Agg2D::Color(0, 0, 0, 0);
                continue;
            }
            const unsigned char* p = pixels + (size_t(row) * size_t(width) + size_t(column)) * 4;
            span[i] = Agg2D::Color(p[0], p[1], p[2], p[3]);
        }
    }
};

// Whether the device matrix m puts the image's unit square on exactly width x height device
// pixels along the axes, first row on top and unflipped, at a whole-pixel offset; then (left,
// top) is the device pixel of its first sample. A scan drawn at its own resolution is.
bool alignedOneToOne(const agg::trans_affine& m, int width, int height, int64_t* left, int64_t* top)
{
    // Well under a hundredth of a pixel across the largest page the canvas takes.
    constexpr double kSlack = 1e-3;
    double x0 = 0, y0 = 1, x1 = 1, y1 = 1, x2 = 0, y2 = 0;
    m.transform(&x0, &y0); // the first sample's corner
    m.transform(&x1, &y1); // the first row's far end
    m.transform(&x2, &y2); // the first column's far end
    const bool axes = std::fabs(x1 - x0 - width) < kSlack && std::fabs(y1 - y0) < kSlack &&
                      std::fabs(x2 - x0) < kSlack && std::fabs(y2 - y0 - height) < kSlack;
    const double rx = std::round(x0);
    const double ry = std::round(y0);
    if (!axes || std::fabs(x0 - rx) >= kSlack || std::fabs(y0 - ry) >= kSlack ||
        std::fabs(rx) > Agg2D::kMaxBufferSide || std::fabs(ry) > Agg2D::kMaxBufferSide) {
        return false;
    }
    *left = int64_t(rx);
    *top = int64_t(ry);
    return true;
}

} // namespace

PageRenderer::ImagePlan PageRenderer::planImage(GfxState* state, int width, int height)
{
    // Well under a hundredth of a pixel across the largest page the canvas takes.
    constexpr double kSlack = 1e-3;
    const agg::trans_affine m = deviceMatrix(state);
    ImagePlan plan;
    double v[6];
    m.store_to(v);
    plan.kx = reductionFactor(width, std::sqrt(v[0] * v[0] + v[1] * v[1]));
    plan.ky = reductionFactor(height, std::sqrt(v[2] * v[2] + v[3] * v[3]));
    plan.outWidth = width / plan.kx;
    plan.outHeight = height / plan.ky;
    // Fitted: the first sample's corner on a pixel corner of the layer, the rows along the
    // pixel rows, first on top, each edge on a pixel edge or past the layer's, and smaller
    // than the samples (a scan filling the page at any resolution below its own).
    double x0 = 0, y0 = 1, x1 = 1, y1 = 1, x2 = 0, y2 = 0;
    m.transform(&x0, &y0);
    m.transform(&x1, &y1);
    m.transform(&x2, &y2);
    const double spanX = x1 - x0;
    const double spanY = y2 - y0;
    const double left = std::round(x0);
    const double top = std::round(y0);
    const int layerWidth = this->top().width;
    const int layerHeight = this->top().height;
    auto onEdge = [](double edge, int end) {
        return std::fabs(edge - std::round(edge)) < kSlack || edge >= end;
    };
    if (!(std::fabs(y1 - y0) < kSlack && std::fabs(x2 - x0) < kSlack && spanX >= 1 && spanY >= 1 &&
          spanX <= width + kSlack && spanY <= height + kSlack) ||
        std::fabs(x0 - left) >= kSlack || std::fabs(y0 - top) >= kSlack || left < 0 || top < 0 ||
        left >= layerWidth || top >= layerHeight || !onEdge(x0 + spanX, layerWidth) ||
        !onEdge(y0 + spanY, layerHeight) ||
        (std::fabs(spanX - width) < kSlack && std::fabs(spanY - height) < kSlack)) {
        return plan;
    }
    plan.fitted = true;
    plan.left = int64_t(left);
    plan.top = int64_t(top);
    if (std::fabs(plan.kx * spanX - width) < kSlack * plan.kx &&
        std::fabs(plan.ky * spanY - height) < kSlack * plan.ky) {
        // Whole factors: the reduction lands one sample to one pixel.
        return plan;
    }
    plan.kx = 0;
    plan.ky = 0;
    plan.spanX = std::min(spanX, double(width));
    plan.spanY = std::min(spanY, double(height));
    plan.outWidth = std::max(1, int(std::min(std::floor(plan.spanX + kSlack), layerWidth - left)));
    plan.outHeight = std::max(1, int(std::min(std::floor(plan.spanY + kSlack), layerHeight - top)));
    return plan;
}

PageRenderer::Pixels PageRenderer::decodeImage(Stream* str, int width, int height,
                                               GfxImageColorMap* colorMap, const int* maskColors,
                                               bool* opaque)
{
    *opaque = false;
    // Every row is written below: the rows decoded, then the rest cleared.
    Pixels image(allocateImage(width, height, false));
    if (!image) {
        return nullptr;
    }
    unsigned char* rgba = image.get();
    const int nComps = colorMap->getNumPixelComps();
    const int bits = colorMap->getBits();
    ImageStream rows(str, width, nComps, bits);
    rows.reset();
    const SampleColours colours(colorMap, maskColors != nullptr);
    std::vector<unsigned char> rgb(size_t(width) * 3);
    int y = 0;
    for (; y < height; ++y) {
        unsigned char* line = rows.getLine();
        if (!line) {
            break;
        }
        unsigned char* out = rgba + size_t(y) * size_t(width) * 4;
        if (!maskColors) {
            colours.rgba(line, rgb.data(), out, width);
            continue;
        }
        colours.rgb(line, rgb.data(), width);
        for (int x = 0; x < width; ++x) {
            bool keyed = true;
            for (int c = 0; keyed && c < nComps && c < 32; ++c) {
                // Samples deeper than 8 bits arrive as their high byte.
                int v = line[size_t(x) * size_t(nComps) + size_t(c)];
                int lo = maskColors[2 * c];
                int hi = maskColors[2 * c + 1];
                if (bits == 16) {
                    lo >>= 8;
                    hi >>= 8;
                }
                keyed = v >= lo && v <= hi;
            }
            out[4 * x] = rgb[3 * size_t(x)];
            out[4 * x + 1] = rgb[3 * size_t(x) + 1];
            out[4 * x + 2] = rgb[3 * size_t(x) + 2];
            out[4 * x + 3] = keyed ? 0 : 255;
        }
    }
    str->close();
    // Data that gives no row at all (a coding the decoders do not read, a broken stream)
    // would draw nothing: the caller reports the image instead.
    if (y == 0) {
        return nullptr;
    }
    // Rows the data does not hold are transparent.
    std::memset(rgba + size_t(y) * size_t(width) * 4, 0, size_t(height - y) * size_t(width) * 4);
    *opaque = !maskColors && y == height;
    return image;
}

PageRenderer::DecodeResult PageRenderer::decodeReduced(Stream* str, int width, int height,
                                                       GfxImageColorMap* colorMap,
                                                       const ImagePlan& plan, KeptImage& out,
                                                       Layer* onto)
{
    // An image too large to draw whole is refused by the long way, as it always was.
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) * 4 > kMaxImageBytes) {
        return DecodeResult::Unsuited;
    }
    const int nComps = colorMap->getNumPixelComps();
    const SampleColours colours(colorMap, false);
    const int channels = colours.grey ? 1 : 3;
    // A JPEG drawn at half its size or less is decoded smaller from its lowest frequencies
    // (by powers of two that divide its sides) and reduced the rest of the way; the decoder
    // says, once reset, whether it could.
    DCTStream* dct = str->getKind() == strDCT ? static_cast<DCTStream*>(str) : nullptr;
    int shift = 0;
    if (dct && plan.fitted) {
        dct->setReduction(dctReduction(plan.kx, plan.ky, plan.spanX, plan.spanY, width, height));
        dct->reset();
        shift = dct->appliedReduction();
        dct->setReduction(0);
    } else {
        str->reset();
    }
    const int scale = 1 << shift;
    int kx = plan.kx;
    int ky = plan.ky;
    double spanX = plan.spanX;
    double spanY = plan.spanY;
    if (shift > 0 && kx > 0 && ky > 0) {
        if (kx % scale == 0 && ky % scale == 0) {
            kx /= scale;
            ky /= scale;
        } else {
            spanX = double(width) / kx;
            spanY = double(height) / ky;
            kx = ky = 0;
        }
    }
    const int sampled = width / scale;
    const int sampledRows = height / scale;
    Shrink shrink(kx, ky, spanX, spanY, plan.outWidth, plan.outHeight, sampled, sampledRows,
                  channels);
    const int w = shrink.outWidth();
    const int h = shrink.outHeight();
    if (w < 1 || h < 1) {
        str->close();
        return DecodeResult::Unsuited;
    }
    // Reset above: the rows follow.
    ImageStream rows(str, sampled, nComps, colorMap->getBits());
    std::vector<unsigned char> samples(size_t(sampled) * size_t(channels));
    for (int y = 0; y < sampledRows; ++y) {
        unsigned char* line = rows.getLine();
        if (!line) {
            break;
        }
        if (colours.identity) {
            shrink.addRow(line);
            continue;
        }
        if (colours.grey) {
            colours.grey8(line, samples.data(), sampled);
        } else {
            colours.rgb(line, samples.data(), sampled);
        }
        shrink.addRow(samples.data());
    }
    str->close();
    if (shrink.rowsTaken() == 0) {
        return DecodeResult::Failed;
    }
    if (shrink.rowsTaken() < sampledRows) {
        // Rows the data does not hold are transparent, which one grey or RGB channel cannot
        // say: the whole image is decoded again the long way.
        return DecodeResult::Unsuited;
    }
    std::vector<unsigned char> reduced(size_t(w) * size_t(h) * size_t(channels));
    shrink.finish(reduced.data());
    // Onto the page from its top-left corner, cut at its edges, as the aligned copy of the
    // reduction would put it; only a reduction of the plan's size, which that copy draws.
    const bool onPage =
        onto && w == plan.outWidth && h == plan.outHeight && w >= onto->width && h >= onto->height;
    const int rowsOut = onPage ? onto->height : h;
    const int columnsOut = onPage ? onto->width : w;
    if (!onPage) {
        out.reduced.resize(size_t(w) * size_t(h) * 4);
    }
    for (int y = 0; y < rowsOut; ++y) {
        unsigned char* p = onPage ? onto->pixels + size_t(y) * size_t(onto->width) * 4
                                  : out.reduced.data() + size_t(y) * size_t(w) * 4;
        const unsigned char* q = reduced.data() + size_t(y) * size_t(w) * size_t(channels);
        if (channels == 1) {
            for (int x = 0; x < columnsOut; ++x, p += 4) {
                p[0] = p[1] = p[2] = q[x];
                p[3] = 255;
            }
        } else {
            for (int x = 0; x < columnsOut; ++x, p += 4, q += 3) {
                p[0] = q[0];
                p[1] = q[1];
                p[2] = q[2];
                p[3] = 255;
            }
        }
    }
    if (onPage) {
        *pageWhite = true;
        return DecodeResult::OnPage;
    }
    out.width = width;
    out.height = height;
    out.plan = plan;
    return DecodeResult::Decoded;
}

void PageRenderer::applyMask(unsigned char* rgba, int width, int height, Stream* maskStr,
                             int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                             bool stencil, int invert)
{
    const std::vector<unsigned char> alpha =
        maskAlpha(maskStr, maskWidth, maskHeight, maskColorMap, stencil, invert);
    for (int y = 0; y < height; ++y) {
        const int my = int(int64_t(y) * maskHeight / height);
        unsigned char* p = rgba + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, p += 4) {
            const int mx = int(int64_t(x) * maskWidth / width);
            const unsigned a =
                alpha.empty() ? 0u : alpha[size_t(my) * size_t(maskWidth) + size_t(mx)];
            p[3] = static_cast<unsigned char>((p[3] * a + 127) / 255);
        }
    }
}

PageRenderer::KeptImage* PageRenderer::keptImage(Object* ref, uint32_t paint)
{
    if (!ref || !ref->isRef()) {
        return nullptr;
    }
    for (const std::unique_ptr<KeptImage>& image : keptImages) {
        if (image->num == ref->getRefNum() && image->gen == ref->getRefGen() &&
            image->paint == paint) {
            image->lastUse = ++keptClock;
            return image.get();
        }
    }
    return nullptr;
}

PageRenderer::KeptImage* PageRenderer::keepImage(Object* ref, uint32_t paint, KeptImage& fresh)
{
    if (fresh.rgba && !fresh.premultiplied) {
        premultiply(fresh.rgba.get(), size_t(fresh.width) * size_t(fresh.height), 255);
    }
    fresh.premultiplied = true;
    if (!ref || !ref->isRef() || fresh.bytes() > kKeptImageBytes) {
        return &fresh;
    }
    auto image = std::make_unique<KeptImage>(std::move(fresh));
    image->num = ref->getRefNum();
    image->gen = ref->getRefGen();
    image->paint = paint;
    image->lastUse = ++keptClock;
    keptImageBytes += image->bytes();
    keptImages.push_back(std::move(image));
    trimKeptImages(keptImages.back().get());
    return keptImages.back().get();
}

void PageRenderer::forgetImage(const KeptImage* image)
{
    for (auto it = keptImages.begin(); it != keptImages.end(); ++it) {
        if (it->get() == image) {
            keptImageBytes -= image->bytes();
            keptImages.erase(it);
            return;
        }
    }
}

void PageRenderer::trimKeptImages(const KeptImage* current)
{
    while (keptImageBytes > kKeptImageBytes || keptImages.size() > kMaxKeptImages) {
        auto oldest = keptImages.end();
        for (auto it = keptImages.begin(); it != keptImages.end(); ++it) {
            if (it->get() != current &&
                (oldest == keptImages.end() || (*it)->lastUse < (*oldest)->lastUse)) {
                oldest = it;
            }
        }
        if (oldest == keptImages.end()) {
            return;
        }
        keptImageBytes -= (*oldest)->bytes();
        keptImages.erase(oldest);
    }
}

bool PageRenderer::undecodable(Object* ref, uint32_t paint) const
{
    if (!ref || !ref->isRef()) {
        return false;
    }
    for (const UndecodedImage& image : undecoded) {
        if (image.num == ref->getRefNum() && image.gen == ref->getRefGen() &&
            image.paint == paint) {
            return true;
        }
    }
    return false;
}

void PageRenderer::noteUndrawnImage(const char* name, Object* ref, uint32_t paint)
{
    // Bounded like the kept images: past it a broken image is decoded again, not remembered.
    if (ref && ref->isRef() && undecoded.size() < kMaxKeptImages) {
        undecoded.push_back(UndecodedImage{ref->getRefNum(), ref->getRefGen(), paint});
    }
    const std::string note = "The image " + std::string(name && *name ? name : "(unnamed)") +
                             " on page " + std::to_string(pageNum) +
                             " could not be decoded and was left out.";
    // A page of many broken images names each once, and a handful at most.
    constexpr size_t kMaxNotes = 8;
    if (undrawn.size() < kMaxNotes &&
        std::find(undrawn.begin(), undrawn.end(), note) == undrawn.end()) {
        undrawn.push_back(note);
        error(errSyntaxError, -1, "{0:s}", note.c_str());
    }
}

void PageRenderer::drawImagePixels(GfxState* state, KeptImage& image, bool kept, float opacity)
{
    const unsigned o = unsigned(std::lround(std::clamp(double(opacity), 0.0, 1.0) * 255));
    preparePaint(state);
    Agg2D& canvas = top().canvas;
    const agg::trans_affine m = deviceMatrix(state);
    canvas.setTransformCTM(m);

    // An image shown at half its size or less is first reduced by whole factors (a scan at
    // 300 dpi drawn at 150): a separable filter costs a fraction of the canvas's resampling
    // over every sample, and weighs the samples the same way. One that lands upright on whole
    // pixels is resampled to them by any factor. The reduction stays with the image for its
    // next showing by the same plan.
    const int width = image.width;
    const int height = image.height;
    const ImagePlan plan = planImage(state, width, height);
    int w = width;
    int h = height;
    const unsigned char* pixels = image.rgba.get();
    if (plan.reduces()) {
        if (image.reduced.empty() || !(image.plan == plan)) {
            if (!image.rgba) {
                return; // the callers decode again rather than come here
            }
            Shrink shrink(plan.kx, plan.ky, plan.spanX, plan.spanY, plan.outWidth, plan.outHeight,
                          width, height, 4);
            if (kept) {
                keptImageBytes -= image.reduced.size();
            }
            image.reduced.clear();
            image.reduced.shrink_to_fit();
            image.reduced.assign(size_t(shrink.outWidth()) * size_t(shrink.outHeight()) * 4, 0);
            image.plan = plan;
            if (kept) {
                keptImageBytes += image.reduced.size();
                trimKeptImages(&image);
            }
            for (int y = 0; y < height; ++y) {
                shrink.addRow(image.rgba.get() + size_t(y) * size_t(width) * 4);
            }
            shrink.finish(image.reduced.data());
        }
        w = plan.outWidth;
        h = plan.outHeight;
        pixels = image.reduced.data();
    }
    if (!pixels || image.reduced.size() < (plan.reduces() ? size_t(w) * size_t(h) * 4 : 0)) {
        return;
    }
    // A constant opacity fades a copy: the samples stay as they are for the next showing.
    std::vector<unsigned char> faded;
    if (o != 255) {
        faded.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
        fade(faded.data(), size_t(w) * size_t(h), o);
        pixels = faded.data();
    }
    // The whole image maps onto the unit square; blocks cut from the right and bottom edges
    // leave that much of the square uncovered.
    const double right = plan.fitted ? 1 : double(w) * plan.kx / width;
    const double bottom = plan.fitted ? 0 : 1 - double(h) * plan.ky / height;
    // The drawn samples' grid in device pixels: when it lands one sample to one pixel (a scan
    // at its own resolution, or reduced to the page's), the samples are copied.
    agg::trans_affine grid(right, 0, 0, 1 - bottom, 0, bottom);
    grid *= m;
    int64_t left = plan.left;
    int64_t top = plan.top;
    if (plan.fitted || alignedOneToOne(grid, w, h, &left, &top)) {
        canvas.resetPath();
        if (canvas.blendAlignedImage(pixels, w, h, left, top)) {
            return;
        }
        AlignedImageSpans spans{pixels, w, h, left, top};
        canvas.resetTransformCTM();
        agg::path_storage& box = canvas.path();
        box.move_to(double(left), double(top));
        box.line_to(double(left + w), double(top));
        box.line_to(double(left + w), double(top + h));
        box.line_to(double(left), double(top + h));
        box.close_polygon();
        canvas.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
        canvas.setTransformCTM(m);
        return;
    }
    Agg2D::Image drawn(const_cast<unsigned char*>(pixels), unsigned(w), unsigned(h), w * 4);
    // Image space puts the first row at the top of the unit square.
    canvas.drawImage(drawn, 0, 1, right, bottom);
    canvas.resetPath();
}

PageRenderer::KeptImage* PageRenderer::keptImageFor(Object* ref, uint32_t paint,
                                                    const ImagePlan& plan)
{
    KeptImage* image = keptImage(ref, paint);
    if (image && !image->rgba && !(image->plan == plan)) {
        // Kept only as a reduction by another plan: decoded again for this one.
        forgetImage(image);
        image = nullptr;
    }
    return image;
}

bool PageRenderer::blankPageTakes(GfxState* state, Object* ref) const
{
    // As drawImagePixels weighs the opacity: one that rounds to 255 paints opaque.
    const double opacity = double(float(state->fillOpacity));
    return pageWhite && !*pageWhite && layers.size() == 1 && !softMask &&
           !(state->blendMode > 0 && state->blendMode < 16) && std::isfinite(opacity) &&
           std::lround(std::clamp(opacity, 0.0, 1.0) * 255) == 255 &&
           !layers.back()->canvas.clipped() && !undecodable(ref, 0);
}

bool PageRenderer::decodeOntoBlankPage(GfxState* state, Object* ref, Stream* str, int width,
                                       int height, GfxImageColorMap* colorMap,
                                       const int* maskColors, const char* name)
{
    if (maskColors || !blankPageTakes(state, ref)) {
        return false;
    }
    Layer& page = top();
    int64_t left = 0;
    int64_t topRow = 0;
    if (!alignedOneToOne(deviceMatrix(state), width, height, &left, &topRow) || left != 0 ||
        topRow != 0 || width < page.width || height < page.height ||
        uint64_t(width) * uint64_t(height) * 4 > kMaxImageBytes) {
        return false;
    }
    // The rows land on the page as the aligned copy would put them; samples past the page's
    // right and bottom edges are read and dropped.
    const int nComps = colorMap->getNumPixelComps();
    const SampleColours colours(colorMap, false);
    // For a grey render, a grey scan is decoded into grey rows: the same rows and colours as
    // below, one byte each (the red of the pixel). Without their memory it takes the colour road.
    unsigned char* grey =
        greyWanted && nComps == 1 && colours.grey
            ? static_cast<unsigned char*>(std::malloc(size_t(page.width) * size_t(page.height)))
            : nullptr;
    if (grey) {
        const size_t greyStride = size_t(page.width);
        adviseLargePages(grey, greyStride * size_t(page.height));
        ImageStream greyRows(str, width, 1, colorMap->getBits());
        greyRows.reset();
        std::vector<unsigned char> wideGrey(width > page.width ? size_t(width) : 0);
        int row = 0;
        for (; row < page.height; ++row) {
            unsigned char* line = greyRows.getLine();
            if (!line) {
                break;
            }
            unsigned char* out = grey + size_t(row) * greyStride;
            colours.grey8(line, wideGrey.empty() ? out : wideGrey.data(), width);
            if (!wideGrey.empty()) {
                std::memcpy(out, wideGrey.data(), greyStride);
            }
        }
        str->close();
        if (row == 0) {
            std::free(grey);
            noteUndrawnImage(name, ref, 0);
            return true;
        }
        std::memset(grey + size_t(row) * greyStride, 0xFF, size_t(page.height - row) * greyStride);
        *greyPage = grey;
        *pageWhite = true;
        return true;
    }
    str->reset();
    // A JPEG whose samples are their own colours is decoded into the page's rows.
    DCTStream* dct = str->getKind() == strDCT ? static_cast<DCTStream*>(str) : nullptr;
    const bool direct = dct && colours.identity && dct->deliveredWidth() == width &&
                        dct->deliveredComponents() == nComps;
    // Reset above: the rows follow.
    ImageStream rows(str, width, nComps, colorMap->getBits());
    std::vector<unsigned char> rgb(direct ? 0 : size_t(width) * 3);
    std::vector<unsigned char> wide(width > page.width ? size_t(width) * 4 : 0);
    const size_t stride = size_t(page.width) * 4;
    int y = 0;
    for (; y < page.height; ++y) {
        unsigned char* out = page.pixels + size_t(y) * stride;
        unsigned char* target = wide.empty() ? out : wide.data();
        if (direct) {
            if (!dct->getRGBARow(target)) {
                break;
            }
        } else {
            unsigned char* line = rows.getLine();
            if (!line) {
                break;
            }
            colours.rgba(line, rgb.data(), target, width);
        }
        if (target != out) {
            std::memcpy(out, target, stride);
        }
    }
    str->close();
    if (y == 0) {
        // Nothing painted: the page stays as it was for the paints that follow.
        noteUndrawnImage(name, ref, 0);
        return true;
    }
    // Rows the data does not hold show the white beneath.
    std::memset(page.pixels + size_t(y) * stride, 0xFF, size_t(page.height - y) * stride);
    *pageWhite = true;
    return true;
}

void PageRenderer::didScanImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                GfxImageColorMap* colorMap, int* maskColors, int, char* name)
{
    // A scan covering the page, first on it, is decoded straight onto it.
    if (decodeOntoBlankPage(state, ref, str, width, height, colorMap, maskColors, name)) {
        return;
    }
    KeptImage fresh;
    const ImagePlan plan = planImage(state, width, height);
    KeptImage* image = keptImageFor(ref, 0, plan);
    if (!image && undecodable(ref, 0)) {
        return;
    }
    if (!image) {
        // An image drawn reduced is reduced as its rows arrive, in the depth of its samples.
        DecodeResult result = DecodeResult::Unsuited;
        if (!maskColors && plan.reduces()) {
            // A reduction covering the page, first on it, is written onto it.
            const Layer& page = top();
            const bool onto = plan.fitted && plan.left == 0 && plan.top == 0 &&
                              plan.outWidth >= page.width && plan.outHeight >= page.height &&
                              blankPageTakes(state, ref);
            result =
                decodeReduced(str, width, height, colorMap, plan, fresh, onto ? &top() : nullptr);
            if (result == DecodeResult::OnPage) {
                return;
            }
        }
        if (result == DecodeResult::Unsuited) {
            bool opaque = false;
            fresh.rgba = decodeImage(str, width, height, colorMap, maskColors, &opaque);
            fresh.width = width;
            fresh.height = height;
            fresh.premultiplied = opaque;
            result = fresh.rgba ? DecodeResult::Decoded : DecodeResult::Failed;
        }
        if (result == DecodeResult::Failed) {
            noteUndrawnImage(name, ref, 0);
            return;
        }
        image = keepImage(ref, 0, fresh);
    }
    drawImagePixels(state, *image, image != &fresh, float(state->fillOpacity));
}

void PageRenderer::drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                   GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth,
                                   int maskHeight, GfxImageColorMap* maskColorMap, bool stencil,
                                   int maskInvert, const char* name)
{
    KeptImage fresh;
    KeptImage* image = keptImage(ref, 0);
    if (!image && undecodable(ref, 0)) {
        return;
    }
    if (!image) {
        bool opaque = false;
        fresh.rgba = decodeImage(str, width, height, colorMap, nullptr, &opaque);
        if (!fresh.rgba) {
            noteUndrawnImage(name, ref, 0);
            return;
        }
        fresh.width = width;
        fresh.height = height;
        applyMask(fresh.rgba.get(), width, height, maskStr, maskWidth, maskHeight, maskColorMap,
                  stencil, maskInvert);
        image = keepImage(ref, 0, fresh);
    }
    drawImagePixels(state, *image, image != &fresh, float(state->fillOpacity));
}

void PageRenderer::didScanImageMasked(GfxState* state, Object* ref, Stream* str, int width,
                                      int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                      int maskWidth, int maskHeight, GfxImageColorMap* maskColorMap,
                                      int maskInvert, char* name)
{
    drawMaskedImage(state, ref, str, width, height, colorMap, maskStr, maskWidth, maskHeight,
                    maskColorMap, true, maskInvert, name);
}

void PageRenderer::didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str, int width,
                                          int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                          int maskWidth, int maskHeight,
                                          GfxImageColorMap* maskColorMap, double*, char* name)
{
    drawMaskedImage(state, ref, str, width, height, colorMap, maskStr, maskWidth, maskHeight,
                    maskColorMap, false, 0, name);
}

void PageRenderer::didScanImageMask(GfxState* state, Object* ref, Stream* str, int width,
                                    int height, GfxImageColorMap*, int invert, int,
                                    GfxRGB fillColor, char* name)
{
    const unsigned char r = colToByte(clip01(fillColor.r));
    const unsigned char g = colToByte(clip01(fillColor.g));
    const unsigned char b = colToByte(clip01(fillColor.b));
    // A stencil is kept per colour it paints: the colour is in its samples.
    const uint32_t paint = 0x01000000u | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
    KeptImage fresh;
    const ImagePlan plan = planImage(state, width, height);
    KeptImage* image = keptImageFor(ref, paint, plan);
    if (!image && undecodable(ref, paint)) {
        return;
    }
    if (!image) {
        // Premultiplied samples: the colour where a sample paints, nothing elsewhere. An image
        // drawn reduced is reduced as its rows arrive; rows the data does not hold stay
        // transparent either way.
        const bool reduce = plan.reduces() && imageFits(width, height);
        Shrink shrink(plan.kx, plan.ky, plan.spanX, plan.spanY, plan.outWidth, plan.outHeight,
                      reduce ? width : 0, reduce ? height : 0, 4);
        std::vector<unsigned char> row;
        if (reduce) {
            row.resize(size_t(std::max(width, 0)) * 4);
            fresh.reduced.resize(size_t(shrink.outWidth()) * size_t(shrink.outHeight()) * 4);
        } else {
            fresh.rgba.reset(allocateImage(width, height));
        }
        if (reduce ? fresh.reduced.empty() : !fresh.rgba) {
            noteUndrawnImage(name, ref, paint);
            return;
        }
        fresh.width = width;
        fresh.height = height;
        fresh.premultiplied = true;
        const unsigned char shown[4] = {r, g, b, 255};
        const unsigned char hidden[4] = {0, 0, 0, 0};
        ImageStream rows(str, width, 1, 1);
        rows.reset();
        int y = 0;
        for (; y < height; ++y) {
            unsigned char* line = rows.getLine();
            if (!line) {
                break;
            }
            unsigned char* out =
                reduce ? row.data() : fresh.rgba.get() + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, out += 4) {
                // A sample of 0 paints, unless Decode turns the mask round.
                const bool shows = ((line[x] ? 1 : 0) ^ (invert ? 1 : 0)) == 0;
                std::memcpy(out, shows ? shown : hidden, 4);
            }
            if (reduce) {
                shrink.addRow(row.data());
            }
        }
        str->close();
        if (y == 0) {
            noteUndrawnImage(name, ref, paint);
            return;
        }
        if (reduce) {
            shrink.finish(fresh.reduced.data());
            fresh.plan = plan;
        }
        image = keepImage(ref, paint, fresh);
    }
    drawImagePixels(state, *image, image != &fresh, float(state->fillOpacity));
}
