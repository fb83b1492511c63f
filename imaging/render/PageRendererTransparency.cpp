// Transparency of the renderer: blend modes and the soft mask set on the canvas before each
// paint, soft masks made from their groups, and transparency groups drawn on layers of their
// own and painted back whole (ISO 32000-1, 11.3.5, 11.4 and 11.6.5).
#include "imaging/render/PageRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>

#include "pdf/document/base/Error.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/state/GfxState.h"

namespace {

unsigned char opacityOf(double o)
{
    return static_cast<unsigned char>(
        std::lround((std::isfinite(o) ? std::clamp(o, 0.0, 1.0) : 1.0) * 255));
}

// A group's premultiplied pixels, one to one onto the layer below, faded by the group's
// opacity.
struct LayerSpans {
    const unsigned char* pixels;
    int width;
    int height;
    unsigned opacity;
    void prepare() { }
    void generate(Agg2D::Color* span, int x, int y, unsigned len)
    {
        for (unsigned i = 0; i < len; ++i) {
            const int64_t at = int64_t(x) + i;
            if (y < 0 || y >= height || at < 0 || at >= width) {
                span[i] = Agg2D::Color(0, 0, 0, 0);
                continue;
            }
            const unsigned char* p = pixels + (size_t(y) * size_t(width) + size_t(at)) * 4;
            if (opacity == 255) {
                span[i] = Agg2D::Color(p[0], p[1], p[2], p[3]);
                continue;
            }
            span[i] = Agg2D::Color((p[0] * opacity + 127) / 255, (p[1] * opacity + 127) / 255,
                                   (p[2] * opacity + 127) / 255, (p[3] * opacity + 127) / 255);
        }
    }
};

} // namespace

void PageRenderer::preparePaint(GfxState* state)
{
    whitenPage();
    Layer& layer = top();
    // The objects of a knockout group replace each other; blend modes inside it are not
    // applied.
    const unsigned mode = layer.knockout ? agg2dblend::Knockout
                          : state && state->blendMode > 0 && state->blendMode < 16
                              ? unsigned(state->blendMode)
                              : agg2dblend::Normal;
    layer.canvas.setBlendMode(mode);
    layer.canvas.setAlphaMask(softMask && softMask->depth == layers.size() ? softMask->alpha.data()
                                                                           : nullptr);
}

std::unique_ptr<PageRenderer::Layer> PageRenderer::openTransparencyLayer(Layer::Kind kind)
{
    // A group or mask ends painted on the page below.
    whitenPage();
    size_t open = 0;
    for (const std::unique_ptr<Layer>& layer : layers) {
        if (layer->kind == Layer::Kind::Cell) {
            return nullptr;
        }
        open += layer->kind == Layer::Kind::Group || layer->kind == Layer::Kind::Mask ? 1 : 0;
    }
    const Layer& below = top();
    const uint64_t bytes = uint64_t(below.width) * uint64_t(below.height) * 4;
    if (open >= kMaxTransparencyLayers || transparencyBytes() + bytes > kMaxTransparencyBytes) {
        noteTransparencyLimit();
        return nullptr;
    }
    auto layer = std::make_unique<Layer>();
    layer->kind = kind;
    layer->width = below.width;
    layer->height = below.height;
    layer->base = below.base;
    layer->pixels = Agg2D::allocateBuffer(unsigned(below.width), unsigned(below.height), 0);
    if (!layer->pixels) {
        return nullptr;
    }
    layer->ownsPixels = true;
    if (!layer->canvas.attachBuffer(layer->pixels, unsigned(layer->width), unsigned(layer->height),
                                    layer->width * 4)) {
        return nullptr;
    }
    layer->canvas.setAntiAlias(antiAlias);
    layer->canvas.setImageResample(Agg2D::ResampleOnZoomOut);
    layer->outerMask = softMask;
    return layer;
}

void PageRenderer::noteTransparencyLimit()
{
    if (!transparencyLimitNoted) {
        transparencyLimitNoted = true;
        error(errSyntaxError, -1,
              "Page {0:d}: transparency groups and soft masks past what the page picture holds "
              "are drawn without their transparency",
              pageNum);
    }
}

uint64_t PageRenderer::transparencyBytes() const
{
    std::set<const SoftMask*> seen;
    uint64_t bytes = 0;
    const auto count = [&](const std::shared_ptr<const SoftMask>& mask) {
        if (mask && seen.insert(mask.get()).second) {
            bytes += mask->alpha.size();
        }
    };
    count(softMask);
    for (const std::shared_ptr<const SoftMask>& mask : savedSoftMasks) {
        count(mask);
    }
    for (const std::unique_ptr<Layer>& layer : layers) {
        count(layer->outerMask);
        if (layer->kind == Layer::Kind::Group || layer->kind == Layer::Kind::Mask) {
            bytes += uint64_t(layer->width) * uint64_t(layer->height) * 4;
        }
    }
    return bytes;
}

bool PageRenderer::beginSoftMask(GfxState*, bool luminosity, GfxColorSpace* backdropSpace,
                                 const GfxColor* backdrop, const unsigned char* transfer)
{
    std::unique_ptr<Layer> layer = openTransparencyLayer(Layer::Kind::Mask);
    if (!layer) {
        return false;
    }
    layer->luminosity = luminosity;
    if (transfer) {
        layer->transfer.assign(transfer, transfer + 256);
    }
    // The backdrop is black unless the mask gives a colour in the group's space.
    if (luminosity && backdrop && backdropSpace) {
        GfxRGB rgb = {0, 0, 0};
        GfxColor colour = *backdrop;
        backdropSpace->getRGB(&colour, &rgb);
        layer->backdrop[0] = colToByte(clip01(rgb.r));
        layer->backdrop[1] = colToByte(clip01(rgb.g));
        layer->backdrop[2] = colToByte(clip01(rgb.b));
    }
    layers.push_back(std::move(layer));
    // The mask's own group is drawn without a mask.
    softMask = nullptr;
    return true;
}

void PageRenderer::endSoftMask(GfxState*)
{
    if (layers.size() < 2 || top().kind != Layer::Kind::Mask) {
        return;
    }
    std::unique_ptr<Layer> layer = std::move(layers.back());
    layers.pop_back();
    const size_t count = size_t(layer->width) * size_t(layer->height);
    if (transparencyBytes() + count > kMaxTransparencyBytes) {
        noteTransparencyLimit();
        softMask = nullptr;
        return;
    }
    auto mask = std::make_shared<SoftMask>();
    mask->depth = layers.size();
    mask->alpha.resize(count);
    const unsigned char* p = layer->pixels;
    for (size_t i = 0; i < count; ++i, p += 4) {
        if (!layer->luminosity) {
            mask->alpha[i] = p[3];
            continue;
        }
        // The group over its backdrop, then its luminosity (weights in 1/256ths).
        const unsigned under = 255 - p[3];
        const unsigned r = p[0] + (layer->backdrop[0] * under + 127) / 255;
        const unsigned g = p[1] + (layer->backdrop[1] * under + 127) / 255;
        const unsigned b = p[2] + (layer->backdrop[2] * under + 127) / 255;
        mask->alpha[i] =
            static_cast<unsigned char>(std::min(255u, (77 * r + 151 * g + 28 * b + 128) >> 8));
    }
    if (layer->transfer.size() == 256) {
        for (unsigned char& a : mask->alpha) {
            a = layer->transfer[a];
        }
    }
    softMask = std::move(mask);
}

void PageRenderer::clearSoftMask(GfxState*)
{
    softMask = nullptr;
}

bool PageRenderer::beginTransparencyGroup(GfxState* state, GfxColorSpace*, bool, bool knockout)
{
    const unsigned char opacity = opacityOf(state->fillOpacity);
    const unsigned mode =
        state->blendMode > 0 && state->blendMode < 16 ? unsigned(state->blendMode) : 0;
    const bool masked = softMask && softMask->depth == layers.size();
    // Drawn straight, such a group gives the same pixels.
    if (!knockout && opacity == 255 && mode == agg2dblend::Normal && !masked) {
        return false;
    }
    std::unique_ptr<Layer> layer = openTransparencyLayer(Layer::Kind::Group);
    if (!layer) {
        return false;
    }
    layer->opacity = opacity;
    layer->blendMode = mode;
    layer->knockout = knockout;
    layers.push_back(std::move(layer));
    softMask = nullptr;
    return true;
}

void PageRenderer::endTransparencyGroup(GfxState*)
{
    if (layers.size() < 2 || top().kind != Layer::Kind::Group) {
        return;
    }
    std::unique_ptr<Layer> group = std::move(layers.back());
    layers.pop_back();
    softMask = group->outerMask;
    Layer& target = top();
    Agg2D& canvas = target.canvas;
    // Through the clip of the state that drew the group, which holds the group's box.
    target.canvas.setBlendMode(target.knockout ? agg2dblend::Knockout : group->blendMode);
    target.canvas.setAlphaMask(softMask && softMask->depth == layers.size() ? softMask->alpha.data()
                                                                            : nullptr);
    if (!canvas.setPathToClipBox()) {
        return;
    }
    LayerSpans spans{group->pixels, group->width, group->height, group->opacity};
    canvas.drawPathWithSpans(spans, Agg2D::BlendPremultiplied);
}
