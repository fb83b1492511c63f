#pragma once
// Draws one page of an open document into RGBA pixels: the engine's content interpreter runs
// the page with this renderer as its consumer, and the renderer paints what it reports on an
// Agg2D canvas. Paths (dashes, caps, joins, even-odd), clips, images of every colour space with
// Decode, stencil, colour-key, explicit and soft masks, axial and radial shadings (the other
// types sampled), shading and tiling patterns, forms, text (its glyph outlines, clip modes
// included), Type 3 glyphs, constant opacity, the sixteen blend modes, soft masks set by the
// graphics state and transparency groups (knockout included) are drawn, anti-aliased or not.
//
// Transparency as far as the canvas goes: a group is drawn on a layer of its own only when its
// result differs from drawing its content straight on the page (an opacity below 1, a blend
// mode, a soft mask or knockout); every such group is drawn isolated, so a blend mode inside a
// non-isolated group blends with the group's own content only. Soft masks take their group's
// luminosity over the backdrop colour, or its alpha, through their transfer function.
// Groups and masks inside a tiling cell, or past kMaxTransparencyLayers layers or
// kMaxTransparencyBytes, draw their content straight.
//
// Geometry: the crop box (the media box when there is none), turned by the page's /Rotate,
// fills the pixels exactly: device x grows to the right, rows run top-down.
//
// Ownership and threads: the page and its document stay the caller's; the buffer is the
// caller's; the renderer keeps nothing after renderToBuffer returns but the faces of the
// document's fonts, which the document keeps (GlyphRasterizer::forDocument). One renderer per call, on
// the caller's thread; several threads render pages of their own documents at the same time.
// The page runs through Page::display with the renderer as its consumer, annotations included,
// as the page scanner's runs do.
#include <agg2/agg_trans_affine.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "imaging/canvas/Agg2D.h"
#include "imaging/render/PageRenderBuffer.h"
#include "pdf/scan/interpreter/GfxConsumer.h"

class Page;
class GfxPath;
class GlyphRasterizer;

// What ends a render early, polled while the page runs (borrowed for the call): the
// conversion's cancel flag, or a check answering non-zero when asked with its data (the form
// the OCR page input has always taken). Neither set: the render runs to its end.
struct PageRenderAbort {
    PageRenderAbort(std::atomic<bool>* flagA = nullptr) : flag(flagA) { }
    PageRenderAbort(int (*checkA)(void*), void* checkDataA) : check(checkA), checkData(checkDataA)
    { }
    bool asked() const { return (flag && flag->load()) || (check && check(checkData) != 0); }

    std::atomic<bool>* flag = nullptr;
    int (*check)(void*) = nullptr;
    void* checkData = nullptr;
};

class PageRenderer : public GfxConsumer {
public:
    // The page's pixel size at dpi: the turned crop box x dpi / 72 on each side, truncated.
    // False (sizes 0) for a null or broken page, a dpi that is not positive, or a side that
    // truncates to 0 or passes the int range. Says nothing of the size limit
    // (pageRenderSizeAdmitted).
    static bool pixelSize(Page* page, double dpi, int64_t* width, int64_t* height);

    // The one entry of every page picture: the page drawn at dpi into a new buffer of
    // pixelSize(page, dpi), on opaque white, anti-aliased or not. Never throws. Before its
    // pixels are allocated it takes their share of the page budget (PageRenderReservation),
    // waiting while pages drawn or kept by other threads leave too little; the buffer holds the
    // share. Everything else of the page (canvases, clips, glyphs) goes before it returns.
    // - Empty, with "Error: Invalid or null Page" logged, for a null or broken page.
    // - Empty, without a message, for a dpi that is not positive or a side that truncates to 0.
    // - Empty, with "Error: Page N is too large to render at D dpi (W x H pixels)" logged and
    //   kept as the buffer's message, for a size that pageRenderSizeAdmitted refuses; nothing
    //   is allocated.
    // - Empty, with a message, when the pixels cannot be allocated.
    // - Empty when abort asks (before, while waiting for the budget, or during the render).
    // - Not complete, with a message, when the page could not be run to its end (out of memory,
    //   a broken content): what was painted stays. A page cut short by the interpreter's work
    //   limits, or by the renderer's budget for clips, is complete, as the scanner sees it.
    // - Complete, with a message naming each image ("The image Im3 on page 2 could not be
    //   decoded and was left out."), when an image's data gave no sample row or its samples
    //   could not be had: the rest of the page is drawn.
    static PageRenderBuffer renderToBuffer(Page* page, double dpi, bool antiAlias,
                                           PageRenderAbort abort = PageRenderAbort());
    // As renderToBuffer, for a reader of grey values (OCR): a page that is one opaque grey image
    // (one component whose every sample maps to equal red, green and blue) drawn onto the blank
    // page one sample to one pixel from its top-left corner, with nothing else painted, comes
    // back with 1 byte per pixel (rows width bytes apart), each the red of the pixel
    // renderToBuffer would draw: the page costs a quarter of the memory and no colour pass.
    // Every other page comes back as renderToBuffer gives it.
    static PageRenderBuffer renderToGreyOrColourBuffer(Page* page, double dpi, bool antiAlias,
                                                       PageRenderAbort abort = PageRenderAbort());

    // A tiling pattern's cell drawn as a page's renderer draws it (at the resolution the canvas
    // shows it, no larger on a side than the canvas or 4096 pixels) and painted repeated over
    // everything the canvas's clip lets through; patternToDevice maps pattern space onto the
    // canvas's pixels. For pictures of a pattern outside any page run: the cell runs without a
    // document, so it shows no text (its fonts need the document), and an uncoloured cell
    // paints black. The canvas and the pattern are borrowed; the canvas's CTM is left as it
    // was. False, with nothing painted, for a null pattern, a cell without content, a step of
    // 0 or not finite, or a matrix without inverse. agg and the interpreter may throw
    // std::bad_alloc or GMemException.
    static bool paintTilingPattern(Agg2D& canvas, GfxTilingPattern* pattern,
                                   const agg::trans_affine& patternToDevice, bool antiAlias);

    ~PageRenderer() override;

    // --- The consumer ---
    GfxConsumerWants wants() override;
    void didScanFont(GfxState*, GfxFont*, float) override { }
    void didScanText(GfxState*, unsigned int*, int, double, double) override { }
    void didScanPath(GfxState* state, bool stroke, bool fill, bool eoFill) override;
    void didScanPathPattern(GfxState*, bool, bool, bool, char*) override { }
    void didScanShadingFill(GfxState* state, GfxShading* shading, char* itemName) override;
    void didScanImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                      GfxImageColorMap* colorMap, int* maskColors, int inlineImg,
                      char* itemName) override;
    void didScanImageMasked(GfxState* state, Object* ref, Stream* str, int width, int height,
                            GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth,
                            int maskHeight, GfxImageColorMap* maskColorMap, int maskInvert,
                            char* itemName) override;
    void didScanImageMaskedSoft(GfxState* state, Object* ref, Stream* str, int width, int height,
                                GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth,
                                int maskHeight, GfxImageColorMap* maskColorMap, double* matte,
                                char* itemName) override;
    void didScanImageMask(GfxState* state, Object* ref, Stream* str, int width, int height,
                          GfxImageColorMap* colorMap, int invert, int inlineImg, GfxRGB fillColor,
                          char* itemName) override;

    void didSaveState(GfxState* state) override;
    void didRestoreState(GfxState* state) override;
    void didClip(GfxState* state, GfxClipType type) override;
    void didClipToStrokePath(GfxState* state) override;
    bool beginTilingCell(GfxState* state, GfxTilingPattern* pattern,
                         const double* cellMatrix) override;
    void endTilingCell(GfxState* state, GfxTilingPattern* pattern) override;
    bool beginSoftMask(GfxState* state, bool luminosity, GfxColorSpace* backdropSpace,
                       const GfxColor* backdrop, const unsigned char* transfer) override;
    void endSoftMask(GfxState* state) override;
    void clearSoftMask(GfxState* state) override;
    bool beginTransparencyGroup(GfxState* state, GfxColorSpace* blendingSpace, bool isolated,
                                bool knockout) override;
    void endTransparencyGroup(GfxState* state) override;
    void didShowGlyph(GfxState* state, GfxFont* font, const GfxGlyph& glyph) override;
    void didEndText(GfxState* state) override;
    // Type 3 procedures run nested at most 8 deep: a glyph that shows its own
    // font (directly or through another) stops there instead of exhausting the stack.
    bool beginType3Glyph(GfxState*, GfxFont*, const GfxGlyph&) override;
    void endType3Glyph(GfxState*) override;

private:
    // Soft-mask and group layers open at once, each the size of the page: past it a group's
    // content is drawn straight on the layer below and a mask is not made, since a page of
    // nested groups would otherwise hold a page of pixels per level.
    static constexpr size_t kMaxTransparencyLayers = 8;
    // Bytes the open group and mask layers and the soft masks in use hold together: 1 GiB keeps
    // several page-sized layers of a 300-dpi page (34 MB each for US Letter) and one of a
    // 1200-dpi page, while a page of many nested groups or masks cannot hold a page of pixels
    // per level. Past it a group's content is drawn straight and a mask is not made.
    static constexpr uint64_t kMaxTransparencyBytes = uint64_t(1) << 30;

    // A soft mask ready to use: one coverage byte per pixel of the layer it was made for (the
    // depth of that layer in `layers`, counted from 1).
    struct SoftMask {
        std::vector<unsigned char> alpha;
        size_t depth = 0;
    };

    // One canvas, with the clip levels of the states that draw on it: the page, a tiling cell
    // being drawn, a transparency group or a soft mask's group.
    struct Layer {
        enum class Kind { Page, Cell, Group, Mask };
        Kind kind = Kind::Page;
        Agg2D canvas;
        // Maps the page's user space to this layer's pixels.
        agg::trans_affine base;
        unsigned char* pixels = nullptr; // owned (malloc) for a cell, borrowed for the page
        bool ownsPixels = false;
        int width = 0;
        int height = 0;
        // For a tiling cell: the cell's pattern space to its pixels, and the steps.
        agg::trans_affine cellToPixels;
        double xStep = 0;
        double yStep = 0;
        // For a group: how it is painted on the layer below when it ends, and whether its
        // objects knock each other out. For a mask: luminosity or alpha, and the backdrop.
        unsigned char opacity = 255;
        unsigned blendMode = 0;
        bool knockout = false;
        bool luminosity = false;
        unsigned char backdrop[3] = {0, 0, 0};
        std::vector<unsigned char> transfer; // 256 entries, or none
        // The soft mask in force when the layer opened, back in force when it closes.
        std::shared_ptr<const SoftMask> outerMask;
        ~Layer();
    };

    explicit PageRenderer(bool antiAlias);

    // Draws the page over width x height pixels (rows packed, already white) through
    // Page::display, which polls abort (and the renderer's clip budget) as it runs; *cancelled
    // tells whether abort asked. False, with the message logged in *why, when the page could
    // not be run to its end; a cancel is the caller's to tell. True, with *why naming what was
    // left out (undrawn images) or empty, otherwise.
    // With grey (may be null), a page that is one grey scan drawn onto the blank page and
    // nothing else is left in *grey (width x height bytes, malloc'd, the caller's) instead of
    // the pixels, which are then left unpainted; otherwise *grey is null.
    static bool drawPage(Page* page, bool antiAlias, const PageRenderAbort& abort, bool* cancelled,
                         unsigned char* pixels, int width, int height, std::string* why,
                         unsigned char** grey = nullptr);
    static PageRenderBuffer render(Page* page, double dpi, bool antiAlias, PageRenderAbort abort,
                                   bool greyScan);

    Layer& top() { return *layers.back(); }
    // The page's pixels arrive unpainted: the first paint (every paint goes through
    // preparePaint, openTransparencyLayer or beginTilingCell) makes them white, unless an
    // opaque image covering the page is decoded straight onto them first. drawPage's flag,
    // set once they are white or covered.
    bool* pageWhite = nullptr;
    void whitenPage();
    // For a grey render (drawPage's grey): where the grey rows of a scan decoded onto the
    // blank page are kept (null until then), and whether they may be. The first paint after
    // them (whitenPage) spreads them over the page's pixels as the colour road draws them.
    unsigned char** greyPage = nullptr;
    // Asks for large pages over a fresh block of page pixels (advice only).
    static void adviseLargePages(unsigned char* pixels, size_t bytes);
    bool greyWanted = false;
    void spreadGreyPage();
    // Decodes an opaque image shown one sample to one pixel from the page's top-left corner
    // over the whole page, onto the unpainted page, as drawing it over white gives; rows the
    // data does not hold are white. False, with nothing changed, when the image is not such
    // an image or the page is painted already; true when it was drawn, or found undecodable
    // (noted).
    // Whether an opaque paint under the state may go straight onto the unpainted page: the
    // page is the only layer, unclipped, without soft mask, blend mode or opacity below 1,
    // and the image (ref) was not found undecodable.
    bool blankPageTakes(GfxState* state, Object* ref) const;
    bool decodeOntoBlankPage(GfxState* state, Object* ref, Stream* str, int width, int height,
                             GfxImageColorMap* colorMap, const int* maskColors, const char* name);
    // A new layer of the top layer's size and base, transparent, for a group or a mask; null
    // past kMaxTransparencyLayers, inside a tiling cell, or when its pixels cannot be had.
    std::unique_ptr<Layer> openTransparencyLayer(Layer::Kind kind);
    // The bytes kMaxTransparencyBytes counts, now: each soft mask once, however many states
    // hold it.
    uint64_t transparencyBytes() const;
    // Says once per page that a group or mask was drawn without its transparency.
    void noteTransparencyLimit();
    bool transparencyLimitNoted = false;
    // Sets the top canvas's blend mode and soft mask for a paint under the state (null: the
    // blend mode Normal).
    void preparePaint(GfxState* state);
    // The canvas transform for the state's CTM on the current layer.
    agg::trans_affine deviceMatrix(GfxState* state);
    // Sets the current path of the canvas from the state's path under its CTM; false when the
    // state has no path to use.
    bool loadPath(GfxState* state);
    // Sets width, caps, joins, miter limit and dashes of the canvas from the state.
    void loadLineStyle(GfxState* state);
    // Moves the canvas path of a stroke at most a pixel wide onto pixel centres, in device
    // space.
    void snapHairline();
    // The stroke outline of the state's path, in user space, into out.
    void strokeOutline(GfxState* state, agg::path_storage& out);

    bool antiAlias;
    // The soft mask in force, and those of the saved states.
    std::shared_ptr<const SoftMask> softMask;
    std::vector<std::shared_ptr<const SoftMask>> savedSoftMasks;
    // The glyph outlines that the text object being shown clips to at its end, in device
    // pixels of the top layer, and whether any glyph was shown in a clipping mode.
    agg::path_storage textClip;
    bool textClips = false;
    // What the page could not draw, one sentence each, for the buffer's message.
    std::vector<std::string> undrawn;
    // Notes an image that could not be drawn (once per name); an image XObject (ref a
    // reference) is remembered with the paint it was shown with, so that it is not decoded
    // again on the page (undecodable then finds it).
    void noteUndrawnImage(const char* name, Object* ref, uint32_t paint);
    bool undecodable(Object* ref, uint32_t paint) const;
    struct UndecodedImage {
        int num;
        int gen;
        uint32_t paint;
    };
    std::vector<UndecodedImage> undecoded;
    // Outlines of the glyphs the page shows: the document's rasterizer, borrowed.
    GlyphRasterizer* glyphs = nullptr;
    int type3Depth = 0;
    std::vector<std::unique_ptr<Layer>> layers;

    // The page's clip budget: after each clip, once the clips of every layer hold more than
    // kMaxClipBytesPerPage, the clip becomes empty, the message is logged and the interpreter
    // stops at its next check (polled through drawPage's abort check).
    void checkClipBudget();
    int pageNum = 0;
    bool overClipBudget = false;

    // --- Images and tiling cells, each decoded or drawn once per page ---
    // (PageRendererImages.cpp, PageRendererShadings.cpp.) What is kept lives as long as the
    // renderer, which is one page, under a byte budget each; past it the least recently used
    // goes first.
    struct FreePixels {
        void operator()(unsigned char* p) const { std::free(p); }
    };
    using Pixels = std::unique_ptr<unsigned char, FreePixels>;
    // How an image is drawn under a device matrix. Shrunk by whole factors kx x ky (1 x 1:
    // not reduced), the image's reduction is drawn by the canvas over the image's place; or,
    // fitted, the image lands upright over whole device pixels, smaller than its samples, and
    // its reduction (by whole factors, or resampled when kx and ky are 0) is outWidth x
    // outHeight pixels copied from device pixel (left, top).
    struct ImagePlan {
        int kx = 1;
        int ky = 1;
        bool fitted = false;
        int64_t left = 0;
        int64_t top = 0;
        double spanX = 0; // device pixels the whole image spans, when fitted
        double spanY = 0;
        int outWidth = 0;
        int outHeight = 0;
        bool reduces() const { return kx != 1 || ky != 1; }
        bool operator==(const ImagePlan&) const = default;
    };
    // An image ready to draw: premultiplied RGBA samples, and the last reduction drawn from
    // them; or, for an image decoded straight into its reduction, that reduction alone (no
    // samples). Kept by the image XObject's reference and, for a stencil mask, the colour it
    // paints; an inline image is never kept.
    struct KeptImage {
        int num = 0;
        int gen = 0;
        uint32_t paint = 0; // a stencil's colour as 0x01RRGGBB, 0 for an image of samples
        Pixels rgba;        // width x height, or null
        int width = 0;
        int height = 0;
        bool premultiplied = false; // rgba is (an opaque image already is)
        std::vector<unsigned char> reduced;
        ImagePlan plan; // the reduction's
        uint64_t lastUse = 0;
        uint64_t bytes() const
        {
            return (rgba ? uint64_t(width) * uint64_t(height) * 4 : 0) + reduced.size();
        }
    };
    // What a tiling cell's pixels depend on: the pattern's content (the stream's place in the
    // file), its box and steps, the pixels the cell takes, and for an uncoloured cell its colour;
    // the opacities it inherits.
    struct TileKey {
        unsigned int content = 0;
        double bbox[4] = {0, 0, 0, 0};
        double xStep = 0;
        double yStep = 0;
        int width = 0;
        int height = 0;
        uint32_t colour = 0;
        unsigned char fillAlpha = 255;
        unsigned char strokeAlpha = 255;
        bool operator==(const TileKey&) const = default;
    };
    struct KeptTile {
        TileKey key;
        Pixels pixels; // premultiplied RGBA, key.width x key.height
        uint64_t id = 0;
        uint64_t lastUse = 0;
    };
    // A kept cell repeated over the whole page at the page's pixels, made the second time in a
    // row that a kept cell is painted on the page in the same place: each later painting copies
    // its pixels instead of filtering the cell again for every pixel. One at a time.
    struct TileSpread {
        uint64_t tile = 0;
        double placement[6] = {0, 0, 0, 0, 0, 0};
        std::vector<Agg2D::Color> pixels;
    };

    // Images: RGBA samples of width x height, straight alpha (owned by the caller), or null.
    // Rows the data does not hold stay transparent; null also when it holds none at all.
    // *opaque tells whether every sample came out opaque (no colour key, every row).
    Pixels decodeImage(Stream* str, int width, int height, GfxImageColorMap* colorMap,
                       const int* maskColors, bool* opaque);
    // The plan of an image of width x height samples under the state.
    ImagePlan planImage(GfxState* state, int width, int height);
    // Decodes an opaque image straight into the reduction the plan asks for (out.reduced,
    // out.plan, its size; no samples), reducing the rows in the depth of their colours as they
    // arrive. Unsuited when the data ends before the last row (those rows must stay
    // transparent) or the image is too large to draw whole: decodeImage takes it from the
    // start. Failed when the data holds no row.
    // With onto (the unpainted page), a fitted reduction of the plan's size that covers the
    // page from its top-left corner is written onto its pixels instead (OnPage; out untouched),
    // as drawing it over white would give.
    enum class DecodeResult { Decoded, OnPage, Unsuited, Failed };
    DecodeResult decodeReduced(Stream* str, int width, int height, GfxImageColorMap* colorMap,
                               const ImagePlan& plan, KeptImage& out, Layer* onto = nullptr);
    // Multiplies the image's alpha by a mask of maskWidth x maskHeight samples (stretched
    // over the image): soft (gray levels through the map) or, with stencil, 1-bit.
    void applyMask(unsigned char* rgba, int width, int height, Stream* maskStr, int maskWidth,
                   int maskHeight, GfxImageColorMap* maskColorMap, bool stencil, int invert);
    // The kept image of ref with that paint, or null (ref not a reference, or not kept).
    KeptImage* keptImage(Object* ref, uint32_t paint);
    // Premultiplies fresh's samples (unless they are) and keeps it when ref is a reference and it fits the
    // budget. Returns the kept image, or fresh itself when it is not kept (the caller's).
    KeptImage* keepImage(Object* ref, uint32_t paint, KeptImage& fresh);
    // The kept image of ref with that paint that can draw by the plan, or null (one kept only
    // as a reduction by another plan goes).
    KeptImage* keptImageFor(Object* ref, uint32_t paint, const ImagePlan& plan);
    // Drops a kept image.
    void forgetImage(const KeptImage* image);
    // Drops the least recently used images until the kept ones fit, never `current`.
    void trimKeptImages(const KeptImage* current);
    // An image with an explicit (stencil) or soft mask, decoded and masked once per page.
    void drawMaskedImage(GfxState* state, Object* ref, Stream* str, int width, int height,
                         GfxImageColorMap* colorMap, Stream* maskStr, int maskWidth, int maskHeight,
                         GfxImageColorMap* maskColorMap, bool stencil, int maskInvert,
                         const char* name);
    // Draws the image over the unit square of the state's CTM, blended with neighbouring samples
    // (bilinear when magnified, resampled when shrunk) whatever /Interpolate says, as viewers do
    // for scans. Keeps the reduction it makes in the image.
    void drawImagePixels(GfxState* state, KeptImage& image, bool kept, float opacity);

    // Tiling cells: the target layer painted over its clip with the cell's pixels repeated,
    // tileToDevice mapping one tile's pixels onto the target's; keptId names a kept cell (0
    // for one that is not).
    void paintTile(Layer& target, const unsigned char* pixels, int width, int height,
                   const agg::trans_affine& tileToDevice, uint64_t keptId);
    // Keeps a drawn cell's pixels (taken over, malloc'd) when they fit the budget.
    void keepTile(const TileKey& key, Pixels pixels);

    std::vector<std::unique_ptr<KeptImage>> keptImages;
    uint64_t keptImageBytes = 0;
    std::vector<KeptTile> keptTiles;
    uint64_t keptTileBytes = 0;
    // The keys of the cells being drawn, one per cell layer above the page.
    std::vector<TileKey> cellsDrawing;
    TileSpread spread;
    // The kept cell last painted on the page, and where.
    uint64_t lastTilePainted = 0;
    double lastTilePlacement[6] = {0, 0, 0, 0, 0, 0};
    uint64_t keptClock = 0;
};
