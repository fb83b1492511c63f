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
// Ownership and threads: one rasterizer per page render, on the rendering thread. It keeps the
// faces of the fonts it met, the font programs under them and the outlines it loaded (up to a
// few thousand per face), and frees them all when it goes
// (with the page's document, never later). FreeType runs on one library per thread, made on the
// thread's first glyph and freed when the thread ends.
#include <agg2/agg_path_storage.h>

#include <map>
#include <memory>
#include <utility>

class GfxFont;
class GfxState;
class XRef;
struct GfxGlyph;

class GlyphRasterizer {
public:
    // The document's cross-reference table, borrowed: it reads embedded font programs.
    explicit GlyphRasterizer(XRef* xref);
    ~GlyphRasterizer();
    GlyphRasterizer(const GlyphRasterizer&) = delete;
    GlyphRasterizer& operator=(const GlyphRasterizer&) = delete;

    // Appends the glyph's outline in user space (text matrix, font size, horizontal scaling,
    // rise and origin applied; the CTM not) to `out`. False, `out` unchanged, when the font is
    // a Type 3 font, has no usable program or the glyph has no outline.
    bool outline(GfxState* state, GfxFont* font, const GfxGlyph& glyph, agg::path_storage& out);

    // The standard-font file for a standard font name ("Helvetica-Bold", "Symbol" ...), or
    // null when the name is none of the 14. Static text.
    static const char* StandardFontFile(const char* base14Name);

private:
    struct Face;
    Face* faceFor(GfxFont* font);
    std::unique_ptr<Face> loadFace(GfxFont* font);
    unsigned int glyphIndex(Face& face, GfxFont* font, const GfxGlyph& glyph);

    XRef* xref_;
    // By the font's object reference (number, generation): a page's fonts keep theirs while
    // the page renders, and a font dictionary seen again through another form is the same.
    std::map<std::pair<int, int>, std::unique_ptr<Face>> faces_;
};
