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
#include <string>
#include <vector>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/Error.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/ImageStream.h"
#include "pdf/streams/Stream.h"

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

// Owned by the caller (malloc), or null (logged when too large).
unsigned char* allocateImage(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return nullptr;
    }
    const uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;
    if (bytes > kMaxImageBytes) {
        QV_LOG("PageRenderer: image of %d x %d pixels is too large to draw", width, height);
        return nullptr;
    }
    // Transparent until rows arrive.
    return static_cast<unsigned char*>(std::calloc(size_t(bytes), 1));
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
// before drawing: 1 unless it shows at half its size or less. The quotient is clamped before
// it becomes an integer, since an image at a vanishing scale gives one far past int's range.
int reductionFactor(int n, double extent)
{
    if (!(extent > 0) || !std::isfinite(extent)) {
        return 1;
    }
    return int(std::clamp(n / extent, 1.0, double(n)));
}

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

// Reduces n samples (stride `step` bytes apart, 4 channels) by k into n / k outputs with a
// tent of 2k samples around each output's centre: weights fall linearly to the neighbouring
// blocks, as a resampling filter's do, so an edge softens over one output pixel like viewers
// draw it. Sums are written in 1/(weights) units to out (four per output).
void tentReduce(const unsigned char* in, int n, size_t step, int k, unsigned* out, int outCount)
{
    for (int o = 0; o < outCount; ++o) {
        // Samples 2k wide around the centre (o + 0.5) k, weight k - |j + 0.5 - centre| in
        // halves, so that all stay whole numbers.
        unsigned sum[4] = {0, 0, 0, 0};
        unsigned total = 0;
        const int first = o * k - k / 2;
        for (int j = first; j < first + 2 * k; ++j) {
            const int twice = 2 * k - std::abs(2 * j + 1 - (2 * o + 1) * k);
            if (twice <= 0) {
                continue;
            }
            const int at = std::clamp(j, 0, n - 1);
            const unsigned char* p = in + size_t(at) * step;
            for (int c = 0; c < 4; ++c) {
                sum[c] += unsigned(twice) * p[c];
            }
            total += unsigned(twice);
        }
        for (int c = 0; c < 4; ++c) {
            out[4 * size_t(o) + size_t(c)] = (sum[c] * 256 + total / 2) / total;
        }
    }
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

PageRenderer::Pixels PageRenderer::decodeImage(Stream* str, int width, int height,
                                               GfxImageColorMap* colorMap, const int* maskColors)
{
    Pixels image(allocateImage(width, height));
    if (!image) {
        return nullptr;
    }
    unsigned char* rgba = image.get();
    const int nComps = colorMap->getNumPixelComps();
    const int bits = colorMap->getBits();
    ImageStream rows(str, width, nComps, bits);
    rows.reset();
    std::vector<unsigned char> rgb(size_t(width) * 3);
    // One-component samples (scans: gray, 1-bit, palettes) take their colour from a table
    // of the 256 sample values, made once.
    std::vector<unsigned char> table;
    if (nComps == 1) {
        std::vector<unsigned char> values(256);
        for (int v = 0; v < 256; ++v) {
            values[size_t(v)] = static_cast<unsigned char>(v);
        }
        table.resize(256 * 3);
        colorMap->getRGBByteLine(values.data(), table.data(), 256);
    }
    // Device RGB maps each component on its own (through Decode only): a table of the 256
    // values per component, read off grey triples, spares the colour map's per-pixel call on
    // colour scans.
    std::vector<unsigned char> channels;
    if (nComps == 3 && bits == 8 && !maskColors &&
        colorMap->getColorSpace()->getMode() == csDeviceRGB) {
        std::vector<unsigned char> triples(256 * 3);
        for (int v = 0; v < 256; ++v) {
            std::memset(&triples[3 * size_t(v)], v, 3);
        }
        channels.resize(256 * 3);
        colorMap->getRGBByteLine(triples.data(), channels.data(), 256);
    }
    int y = 0;
    for (; y < height; ++y) {
        unsigned char* line = rows.getLine();
        if (!line) {
            break;
        }
        unsigned char* out = rgba + size_t(y) * size_t(width) * 4;
        if (!channels.empty()) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* in = line + 3 * size_t(x);
                out[4 * x] = channels[3 * size_t(in[0])];
                out[4 * x + 1] = channels[3 * size_t(in[1]) + 1];
                out[4 * x + 2] = channels[3 * size_t(in[2]) + 2];
                out[4 * x + 3] = 255;
            }
            continue;
        }
        if (!table.empty() && !maskColors) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* c = &table[3 * size_t(line[x])];
                out[4 * x] = c[0];
                out[4 * x + 1] = c[1];
                out[4 * x + 2] = c[2];
                out[4 * x + 3] = 255;
            }
            continue;
        }
        if (table.empty()) {
            colorMap->getRGBByteLine(line, rgb.data(), width);
        } else {
            for (int x = 0; x < width; ++x) {
                std::memcpy(&rgb[3 * size_t(x)], &table[3 * size_t(line[x])], 3);
            }
        }
        for (int x = 0; x < width; ++x) {
            bool keyed = maskColors != nullptr;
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
    return image;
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
    premultiply(fresh.rgba.get(), size_t(fresh.width) * size_t(fresh.height), 255);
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
    // over every sample, and weighs the samples the same way. The reduction stays with the
    // image for its next showing at that size.
    const int width = image.width;
    const int height = image.height;
    double v[6];
    m.store_to(v);
    const int kx = reductionFactor(width, std::sqrt(v[0] * v[0] + v[1] * v[1]));
    const int ky = reductionFactor(height, std::sqrt(v[2] * v[2] + v[3] * v[3]));
    int w = width;
    int h = height;
    const unsigned char* pixels = image.rgba.get();
    if (kx >= 2 || ky >= 2) {
        w = width / kx;
        h = height / ky;
        if (image.reduced.empty() || image.kx != kx || image.ky != ky) {
            if (kept) {
                keptImageBytes -= image.reduced.size();
            }
            image.reduced.clear();
            image.reduced.shrink_to_fit();
            image.reduced.assign(size_t(w) * size_t(h) * 4, 0);
            image.kx = kx;
            image.ky = ky;
            if (kept) {
                keptImageBytes += image.reduced.size();
                trimKeptImages(&image);
            }
            // Across each row first (into 8.8 fixed point), then down each column.
            const unsigned char* rgba = image.rgba.get();
            std::vector<unsigned> across(size_t(w) * size_t(height) * 4);
            for (int y = 0; y < height; ++y) {
                tentReduce(rgba + size_t(y) * size_t(width) * 4, width, 4, kx,
                           &across[size_t(y) * size_t(w) * 4], w);
            }
            std::vector<unsigned char> column(size_t(height) * 4);
            std::vector<unsigned> down(size_t(h) * 4);
            for (int x = 0; x < w; ++x) {
                for (int y = 0; y < height; ++y) {
                    for (int c = 0; c < 4; ++c) {
                        const unsigned s =
                            across[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)];
                        column[size_t(y) * 4 + size_t(c)] =
                            static_cast<unsigned char>(std::min(255u, (s + 128) >> 8));
                    }
                }
                tentReduce(column.data(), height, 4, ky, down.data(), h);
                for (int y = 0; y < h; ++y) {
                    for (int c = 0; c < 4; ++c) {
                        image.reduced[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                            static_cast<unsigned char>(
                                std::min(255u, (down[size_t(y) * 4 + size_t(c)] + 128) >> 8));
                    }
                }
            }
        }
        pixels = image.reduced.data();
    }
    // A constant opacity fades a copy: the samples stay as they are for the next showing.
    std::vector<unsigned char> faded;
    if (o != 255) {
        faded.assign(pixels, pixels + size_t(w) * size_t(h) * 4);
        fade(faded.data(), size_t(w) * size_t(h), o);
        pixels = faded.data();
    }
    int64_t left = 0;
    int64_t top = 0;
    if (w == width && h == height && alignedOneToOne(m, width, height, &left, &top)) {
        AlignedImageSpans spans{pixels, width, height, left, top};
        canvas.resetTransformCTM();
        canvas.resetPath();
        agg::path_storage& box = canvas.path();
        box.move_to(double(left), double(top));
        box.line_to(double(left + width), double(top));
        box.line_to(double(left + width), double(top + height));
        box.line_to(double(left), double(top + height));
        box.close_polygon();
        canvas.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
        canvas.setTransformCTM(m);
        return;
    }
    // The whole image maps onto the unit square; blocks cut from the right and bottom edges
    // leave that much of the square uncovered.
    const double right = double(w) * kx / width;
    const double bottom = 1 - double(h) * ky / height;
    Agg2D::Image drawn(const_cast<unsigned char*>(pixels), unsigned(w), unsigned(h), w * 4);
    // Image space puts the first row at the top of the unit square.
    canvas.drawImage(drawn, 0, 1, right, bottom);
    canvas.resetPath();
}

void PageRenderer::didScanImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                                GfxImageColorMap* colorMap, int* maskColors, int, char* name)
{
    KeptImage fresh;
    KeptImage* image = keptImage(ref, 0);
    if (!image && undecodable(ref, 0)) {
        return;
    }
    if (!image) {
        fresh.rgba = decodeImage(str, width, height, colorMap, maskColors);
        if (!fresh.rgba) {
            noteUndrawnImage(name, ref, 0);
            return;
        }
        fresh.width = width;
        fresh.height = height;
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
        fresh.rgba = decodeImage(str, width, height, colorMap, nullptr);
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
    KeptImage* image = keptImage(ref, paint);
    if (!image && undecodable(ref, paint)) {
        return;
    }
    if (!image) {
        fresh.rgba.reset(allocateImage(width, height));
        if (!fresh.rgba) {
            noteUndrawnImage(name, ref, paint);
            return;
        }
        fresh.width = width;
        fresh.height = height;
        ImageStream rows(str, width, 1, 1);
        rows.reset();
        int y = 0;
        for (; y < height; ++y) {
            unsigned char* line = rows.getLine();
            if (!line) {
                break;
            }
            unsigned char* out = fresh.rgba.get() + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, out += 4) {
                // A sample of 0 paints, unless Decode turns the mask round.
                const bool shows = ((line[x] ? 1 : 0) ^ (invert ? 1 : 0)) == 0;
                out[0] = r;
                out[1] = g;
                out[2] = b;
                out[3] = shows ? 255 : 0;
            }
        }
        str->close();
        if (y == 0) {
            noteUndrawnImage(name, ref, paint);
            return;
        }
        image = keepImage(ref, paint, fresh);
    }
    drawImagePixels(state, *image, image != &fresh, float(state->fillOpacity));
}
