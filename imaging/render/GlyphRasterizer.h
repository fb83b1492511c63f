#pragma once
// Glyph outlines for the page renderer: the font program of each font a page shows (embedded
// Type 1, CFF, CID-keyed CFF, TrueType or OpenType, else the file the font locator finds, else a
// standard-font substitute from Debian's URW base 35 Type 1 fonts) loaded into FreeType, and
// each shown glyph's outline handed back in the page's user space, ready for the state's CTM.
// Type 3 glyphs are not served here: their procedures run in the interpreter.
//
// A program FreeType refuses falls back to the substitute; a glyph that cannot be found or
// loaded is skipped (no outline). A substitute's glyphs are stretched to the PDF's widths, so
// the text keeps its place on the line.
//
// Ownership and threads: one rasterizer per document, kept by the document's cross-reference
// table (forDocument) and freed with it, used by the thread that renders the document's pages
// (one thread, like the table). It keeps the faces of the fonts the pages met, the font programs
// under them and the outlines it loaded (up to a few thousand per face), so that the pages of a
// document do not read and parse the same programs again; at most kMaxKeptFaces faces stay from
// one page to the next. Its FreeType library is its own, so it may go on any thread.
#include <agg2/agg_path_storage.h>
#include <agg2/agg_trans_affine.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "imaging/render/GlyphCoverageCache.h"
#include "pdf/document/objects/XRef.h"

class Agg2D;
class GfxFont;
class GfxState;
struct GfxGlyph;

class GlyphRasterizer : public XRefKeep {
public:
    // Faces kept from one page to the next. A text document shows a handful of fonts on every
    // page; a document with a font of its own on each page would otherwise keep them all.
    static constexpr size_t kMaxKeptFaces = 64;

    // The rasterizer of xref's document, made and handed to the table on first use; owned by
    // the table. Null for a null table.
    static GlyphRasterizer* forDocument(XRef* xref);

    // The document's cross-reference table, borrowed: it reads embedded font programs.
    explicit GlyphRasterizer(XRef* xref);
    ~GlyphRasterizer() override;
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // A page begins: faces of fonts without a reference of their own (whose identity holds for
    // one page only) go, and all of them when more than kMaxKeptFaces are kept.
    void startPage();

    enum class FillResult { Painted, NoOutline, NotKept };
    // Fills the glyph on canvas, whose fill colour and paint state are set, under toDevice
    // (user space to device pixels), from the coverage kept for this face, glyph, size and
    // quarter-pixel position, recorded on first use. NoOutline: nothing to paint (as outline
    // answers false). NotKept: a glyph too large to keep (or placed far off any page); the
    // caller fills its outline.
    FillResult fill(GfxState* state, GfxFont* font, const GfxGlyph& glyph,
                    const agg::trans_affine& toDevice, Agg2D& canvas, bool antiAlias);

    // Appends the glyph's outline in user space (text matrix, font size, horizontal scaling,
    // rise and origin applied; the CTM not) to `out`. False, `out` unchanged, when the font is
    // a Type 3 font, has no usable program or the glyph has no outline.
    bool outline(GfxState* state, GfxFont* font, const GfxGlyph& glyph, agg::path_storage& out);

    // The standard-font file for a standard font name ("Helvetica-Bold", "Symbol" ...), or
    // null when the name is none of the 14. Static text.
    static const char* StandardFontFile(const char* base14Name);

    // Glyphs whose em spans more device pixels than this are filled from their outline: a
    // heading's few large glyphs would take much of the bytes kept
    // (GlyphCoverageCache::kMaxBytes).
    static constexpr double kMaxKeptEmPixels = 256;
    // Positions of a glyph per pixel on each axis: a quarter pixel is below what the eye or
    // the comparisons with other renderers tell apart.
    static constexpr int kSubpixels = 4;
    static_assert(kSubpixels * kSubpixels == GlyphCoverageCache::kPositions);
    // Origins beyond this many quarter pixels are never on a page; their shift would not fit.
    static constexpr double kMaxShift = 1 << 28;

private:
    struct Face;
    // An outline in font units (an empty path: no outline), with the glyph's own advance.
    struct KeptGlyph {
        agg::path_storage path;
        double advance = 0;
        bool usable = false;
    };
    // A glyph ready to draw: its kept outline (borrowed, valid until the next glyph is
    // placed) and the matrix from font units to user space.
    struct Placed {
        const agg::path_storage* path = nullptr;
        agg::trans_affine toUser;
        const Face* face = nullptr;
        unsigned int index = 0;
        double unitsPerEm = 1000;
    };
    bool place(GfxState* state, GfxFont* font, const GfxGlyph& glyph, Placed* out);
    Face* faceFor(GfxFont* font);
    std::unique_ptr<Face> loadFace(GfxFont* font);
    unsigned int glyphIndex(Face& face, GfxFont* font, const GfxGlyph& glyph);
    unsigned int simpleGlyphIndex(Face& face, GfxFont* font, unsigned int code);

    XRef* xref_;
    KeptGlyph unkept_;
    GlyphCoverageCache coverages_;
    // The coverage of the glyph being recorded, before the cache keeps a copy of it.
    ScanlineCoverage recording_;
    FT_Library library_ = nullptr;
    bool libraryTried_ = false;
    // By the font's object reference (number, generation): a page's fonts keep theirs while
    // the page renders, and a font dictionary seen again through another form is the same.
    std::map<std::pair<int, int>, std::unique_ptr<Face>> faces_;
    // The entry of the font asked for last (most glyphs follow one of their font), until the
    // next page may drop faces.
    std::pair<int, int> lastFaceKey_;
    const std::unique_ptr<Face>* lastFace_ = nullptr;
    // The size of the glyph filled last, with its face's units per em, and whether its em is
    // small enough to keep its coverage; forgotten when a page begins (faces may go).
    GlyphCoverageCache::Size lastSize_{};
    double lastUnitsPerEm_ = 0;
    bool lastSizeKept_ = false;
};
