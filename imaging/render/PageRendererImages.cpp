// Images of the renderer: samples are decoded row by row through the image's colour map into
// premultiplied RGBA, masks multiply into the alpha, and the canvas draws the result over the
// unit square of the image's CTM. Data shorter than the dictionary says leaves the missing
// rows transparent; nothing is read past the decoded data.
#include "imaging/render/PageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/core/QVLog.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/state/GfxState.h"
#include "pdf/streams/ImageStream.h"
#include "pdf/streams/Stream.h"

namespace {

// Decoded image pixels held at once. A scanned A3 page at 600 dpi is about 280 MB as RGBA;
// an image claiming more is not drawn rather than allocated.
constexpr uint64_t kMaxImageBytes = uint64_t(512) << 20;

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

} // namespace

unsigned char* PageRenderer::decodeImage(Stream* str, int width, int height,
                                         GfxImageColorMap* colorMap, const int* maskColors)
{
    unsigned char* rgba = allocateImage(width, height);
    if (!rgba) {
        return nullptr;
    }
    const int nComps = colorMap->getNumPixelComps();
    const int bits = colorMap->getBits();
    try {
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
        for (int y = 0; y < height; ++y) {
            unsigned char* line = rows.getLine();
            if (!line) {
                break;
            }
            unsigned char* out = rgba + size_t(y) * size_t(width) * 4;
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
    } catch (...) {
        std::free(rgba);
        throw;
    }
    return rgba;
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

void PageRenderer::drawImagePixels(GfxState* state, unsigned char* rgba, int width, int height,
                                   float opacity)
{
    // The canvas blends images as premultiplied samples; opaque samples already are.
    const unsigned o = unsigned(std::lround(std::clamp(double(opacity), 0.0, 1.0) * 255));
    const size_t count = size_t(width) * size_t(height);
    for (size_t i = 0; i < count; ++i) {
        unsigned char* p = rgba + 4 * i;
        if (p[3] == 255 && o == 255) {
            continue;
        }
        const unsigned a = (p[3] * o + 127) / 255;
        p[0] = static_cast<unsigned char>((p[0] * a + 127) / 255);
        p[1] = static_cast<unsigned char>((p[1] * a + 127) / 255);
        p[2] = static_cast<unsigned char>((p[2] * a + 127) / 255);
        p[3] = static_cast<unsigned char>(a);
    }
    Agg2D& canvas = top().canvas;
    const agg::trans_affine m = deviceMatrix(state);
    canvas.setTransformCTM(m);

    // An image shown at half its size or less is first reduced by whole factors (a scan at
    // 300 dpi drawn at 150): a separable filter costs a fraction of the canvas's resampling
    // over every sample, and weighs the samples the same way.
    double v[6];
    m.store_to(v);
    const double across = std::sqrt(v[0] * v[0] + v[1] * v[1]); // device pixels the width spans
    const double down = std::sqrt(v[2] * v[2] + v[3] * v[3]);
    const int kx = across > 0 ? std::clamp(int(width / across), 1, width) : 1;
    const int ky = down > 0 ? std::clamp(int(height / down), 1, height) : 1;
    std::vector<unsigned char> reduced;
    int w = width;
    int h = height;
    const unsigned char* pixels = rgba;
    if (kx >= 2 || ky >= 2) {
        w = width / kx;
        h = height / ky;
        reduced.assign(size_t(w) * size_t(h) * 4, 0);
        // Across each row first (into 8.8 fixed point), then down each column.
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
                    const unsigned v = across[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)];
                    column[size_t(y) * 4 + size_t(c)] =
                        static_cast<unsigned char>(std::min(255u, (v + 128) >> 8));
                }
            }
            tentReduce(column.data(), height, 4, ky, down.data(), h);
            for (int y = 0; y < h; ++y) {
                for (int c = 0; c < 4; ++c) {
                    reduced[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(c)] =
                        static_cast<unsigned char>(
                            std::min(255u, (down[size_t(y) * 4 + size_t(c)] + 128) >> 8));
                }
            }
        }
        pixels = reduced.data();
    }
    // The whole image maps onto the unit square; blocks cut from the right and bottom edges
    // leave that much of the square uncovered.
    const double right = double(w) * kx / width;
    const double bottom = 1 - double(h) * ky / height;
    Agg2D::Image image(const_cast<unsigned char*>(pixels), unsigned(w), unsigned(h), w * 4);
    // Image space puts the first row at the top of the unit square.
    canvas.drawImage(image, 0, 1, right, bottom);
    canvas.resetPath();
}

void PageRenderer::didScanImage(GfxState* state, Object*, Stream* str, int width, int height,
                                GfxImageColorMap* colorMap, int* maskColors, int, char*)
{
    unsigned char* rgba = decodeImage(str, width, height, colorMap, maskColors);
    if (!rgba) {
        return;
    }
    drawImagePixels(state, rgba, width, height, float(state->fillOpacity));
    std::free(rgba);
}

void PageRenderer::didScanImageMasked(GfxState* state, Object*, Stream* str, int width, int height,
                                      GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth,
                                      int maskHeight, GfxImageColorMap* maskColorMap,
                                      int maskInvert, char*)
{
    unsigned char* rgba = decodeImage(str, width, height, colorMap, nullptr);
    if (!rgba) {
        return;
    }
    try {
        applyMask(rgba, width, height, maskStr, maskWidth, maskHeight, maskColorMap, true,
                  maskInvert);
    } catch (...) {
        std::free(rgba);
        throw;
    }
    drawImagePixels(state, rgba, width, height, float(state->fillOpacity));
    std::free(rgba);
}

void PageRenderer::didScanImageMaskedSoft(GfxState* state, Object*, Stream* str, int width,
                                          int height, GfxImageColorMap* colorMap, Stream* maskStr,
                                          int maskWidth, int maskHeight,
                                          GfxImageColorMap* maskColorMap, double*, char*)
{
    unsigned char* rgba = decodeImage(str, width, height, colorMap, nullptr);
    if (!rgba) {
        return;
    }
    try {
        applyMask(rgba, width, height, maskStr, maskWidth, maskHeight, maskColorMap, false, 0);
    } catch (...) {
        std::free(rgba);
        throw;
    }
    drawImagePixels(state, rgba, width, height, float(state->fillOpacity));
    std::free(rgba);
}

void PageRenderer::didScanImageMask(GfxState* state, Object*, Stream* str, int width, int height,
                                    GfxImageColorMap*, int invert, int, GfxRGB fillColor, char*)
{
    unsigned char* rgba = allocateImage(width, height);
    if (!rgba) {
        return;
    }
    const unsigned char r = colToByte(clip01(fillColor.r));
    const unsigned char g = colToByte(clip01(fillColor.g));
    const unsigned char b = colToByte(clip01(fillColor.b));
    try {
        ImageStream rows(str, width, 1, 1);
        rows.reset();
        for (int y = 0; y < height; ++y) {
            unsigned char* line = rows.getLine();
            if (!line) {
                break;
            }
            unsigned char* out = rgba + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x, out += 4) {
                // A sample of 0 paints, unless Decode turns the mask round.
                const bool paint = ((line[x] ? 1 : 0) ^ (invert ? 1 : 0)) == 0;
                out[0] = r;
                out[1] = g;
                out[2] = b;
                out[3] = paint ? 255 : 0;
            }
        }
        str->close();
    } catch (...) {
        std::free(rgba);
        throw;
    }
    drawImagePixels(state, rgba, width, height, float(state->fillOpacity));
    std::free(rgba);
}
