#include "imaging/render/GlyphRasterizer.h"

#include "imaging/canvas/Agg2D.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/core/QVLog.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/base/gmem.h"
#include "pdf/fonts/BuiltinFontTables.h"
#include "pdf/fonts/fofi/FoFiTrueType.h"
#include "pdf/fonts/objects/Gfx8BitFont.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontLoc.h"
#include "pdf/scan/interpreter/GfxConsumer.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// Where Debian's fonts-urw-base35 puts its Type 1 fonts.
constexpr const char* kStandardFontFolder = "/usr/share/fonts/type1/urw-base35/";

// A substitute glyph is stretched to the PDF's width, but within these bounds: a width that
// far off is a wrong width, not a narrower face.
constexpr double kMinSubstituteStretch = 0.5;
constexpr double kMaxSubstituteStretch = 2.0;
// Glyph outlines kept per face for the rest of the page, in font units: a text page shows the
// same few dozen glyphs thousands of times, and loading each from its program again was most of
// the time such a page took. A font of many glyphs (CJK) keeps the first ones this allows.
constexpr size_t kMaxKeptGlyphsPerFace = 4096;

const struct {
    const char* base14;
    const char* file;
} kStandardFonts[] = {
    {"Courier", "NimbusMonoPS-Regular.t1"},
    {"Courier-Bold", "NimbusMonoPS-Bold.t1"},
    {"Courier-BoldOblique", "NimbusMonoPS-BoldItalic.t1"},
    {"Courier-Oblique", "NimbusMonoPS-Italic.t1"},
    {"Helvetica", "NimbusSans-Regular.t1"},
    {"Helvetica-Bold", "NimbusSans-Bold.t1"},
    {"Helvetica-BoldOblique", "NimbusSans-BoldItalic.t1"},
    {"Helvetica-Oblique", "NimbusSans-Italic.t1"},
    {"Symbol", "StandardSymbolsPS.t1"},
    {"Times-Bold", "NimbusRoman-Bold.t1"},
    {"Times-BoldItalic", "NimbusRoman-BoldItalic.t1"},
    {"Times-Italic", "NimbusRoman-Italic.t1"},
    {"Times-Roman", "NimbusRoman-Regular.t1"},
    {"ZapfDingbats", "D050000L.t1"},
};

// Fixed width, serif or sans; then plain, bold, italic, bold italic.
const char* const kSubstitutes[3][4] = {
    {"Courier", "Courier-Bold", "Courier-Oblique", "Courier-BoldOblique"},
    {"Times-Roman", "Times-Bold", "Times-Italic", "Times-BoldItalic"},
    {"Helvetica", "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique"},
};

// Collects an outline into an agg path through the six-value glyph-to-user matrix.
struct OutlineSink {
    agg::path_storage* path;
    double m[6];
    bool open = false;
    void point(const FT_Vector* v, double* x, double* y) const
    {
        *x = m[0] * v->x + m[2] * v->y + m[4];
        *y = m[1] * v->x + m[3] * v->y + m[5];
    }
};

int sinkMove(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    if (sink->open) {
        sink->path->close_polygon();
    }
    double x, y;
    sink->point(to, &x, &y);
    sink->path->move_to(x, y);
    sink->open = true;
    return 0;
}

int sinkLine(const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    double x, y;
    sink->point(to, &x, &y);
    sink->path->line_to(x, y);
    return 0;
}

int sinkConic(const FT_Vector* control, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    double cx, cy, x, y;
    sink->point(control, &cx, &cy);
    sink->point(to, &x, &y);
    sink->path->curve3(cx, cy, x, y);
    return 0;
}

int sinkCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
{
    auto* sink = static_cast<OutlineSink*>(user);
    double x1, y1, x2, y2, x, y;
    sink->point(c1, &x1, &y1);
    sink->point(c2, &x2, &y2);
    sink->point(to, &x, &y);
    sink->path->curve4(x1, y1, x2, y2, x, y);
    return 0;
}

bool isTrueTypeProgram(GfxFontType type)
{
    return type == GfxFontType::TrueType || type == GfxFontType::TrueTypeOT ||
           type == GfxFontType::CIDType2 || type == GfxFontType::CIDType2OT;
}

} // namespace

struct GlyphRasterizer::Face {
    FT_Face face = nullptr;
    char* program = nullptr; // embedded program under the face (gfree)
    GfxFontType programType = GfxFontType::Unknown;
    bool substitute = false; // not the PDF's own program: stretch glyphs to the PDF widths
    std::string file;        // the program's file when it is not embedded
    int programLength = 0;
    int* codeToGID = nullptr; // 8-bit TrueType programs: 256 glyph ids (gfree)
    // Outlines loaded so far by glyph index.
    std::unordered_map<unsigned int, KeptGlyph> glyphs;
    // For a program of at most kMaxKeptGlyphsPerFace glyphs, the same outlines in a table by
    // glyph index (null: not loaded yet), so that the glyphs a page shows over and over are
    // found without hashing.
    std::vector<const KeptGlyph*> byIndex;
    // The glyph index of each code of a simple font once looked up (-1: not yet): a Type 1
    // program finds a glyph by comparing its name with every name the program has, and a text
    // page asks for the same few dozen codes thousands of times.
    int codeIndex[256];
    Face() { std::fill(codeIndex, codeIndex + 256, -1); }
    ~Face()
    {
        if (face != nullptr) {
            FT_Done_Face(face);
        }
        gfree(program);
        gfree(codeToGID);
    }
};

// A generation above this was invented by the reader for a font dictionary without a
// reference of its own: real generation numbers stop at 65535 (ISO 32000-1, 7.5.4).
constexpr int kMaxRealGeneration = 65535;

GlyphRasterizer* GlyphRasterizer::forDocument(XRef* xref)
{
    if (xref == nullptr) {
        return nullptr;
    }
    if (auto* kept = dynamic_cast<GlyphRasterizer*>(xref->getRendererKeep())) {
        return kept;
    }
    auto* made = new GlyphRasterizer(xref);
    xref->setRendererKeep(made);
    return made;
}

GlyphRasterizer::GlyphRasterizer(XRef* xref) : xref_(xref)
{ }

GlyphRasterizer::~GlyphRasterizer()
{
    // The faces belong to the library: they go first.
    coverages_.clear();
    faces_.clear();
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
}

void GlyphRasterizer::startPage()
{
    lastFace_ = nullptr;
    lastSize_ = GlyphCoverageCache::Size{};
    const size_t before = faces_.size();
    if (faces_.size() > kMaxKeptFaces) {
        faces_.clear();
    }
    for (auto it = faces_.begin(); it != faces_.end();) {
        it = it->first.second > kMaxRealGeneration ? faces_.erase(it) : std::next(it);
    }
    // Kept coverages name their face by address: they go with any face that goes.
    if (faces_.size() != before) {
        coverages_.clear();
    }
}

const char* GlyphRasterizer::StandardFontFile(const char* base14Name)
{
    if (base14Name == nullptr) {
        return nullptr;
    }
    for (const auto& entry : kStandardFonts) {
        if (std::strcmp(entry.base14, base14Name) == 0) {
            return entry.file;
        }
    }
    return nullptr;
}

std::unique_ptr<GlyphRasterizer::Face> GlyphRasterizer::loadFace(GfxFont* font)
{
    if (!libraryTried_) {
        libraryTried_ = true;
        if (FT_Init_FreeType(&library_) != 0) {
            library_ = nullptr;
        }
    }
    FT_Library library = library_;
    if (library == nullptr) {
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    const bool cid = font->isCIDFont();

    if (GfxFontLoc* loc = font->locateFont(xref_, false)) {
        if (loc->locType == GfxFontLocType::Embedded) {
            int length = 0;
            face->program = font->readEmbFontFile(xref_, &length);
            face->programLength = length;
            if (face->program != nullptr && length > 0 &&
                FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(face->program), length,
                                   0, &face->face) == 0) {
                face->programType = loc->fontType;
            } else {
                QV_LOG("GlyphRasterizer: the embedded program of %s is refused",
                       font->getName() ? font->getName()->getCString() : "(no name)");
                face->face = nullptr;
                gfree(face->program);
                face->program = nullptr;
            }
        } else if (loc->locType == GfxFontLocType::External && loc->path != nullptr) {
            if (FT_New_Face(library, loc->path->getCString(), 0, &face->face) == 0) {
                face->programType = loc->fontType;
                face->file = loc->path->getCString();
                // An installed font found by name is a stand-in with widths of its own.
                face->substitute = !cid;
            } else {
                face->face = nullptr;
            }
        }
        delete loc;
    }
    if (face->face != nullptr && !cid && isTrueTypeProgram(face->programType)) {
        // The code-to-glyph map of an 8-bit TrueType program follows its cmaps and the PDF's
        // encoding, as the font object knows them.
        FoFiTrueType* tt = face->program != nullptr
                               ? FoFiTrueType::make(face->program, face->programLength)
                               : FoFiTrueType::load(face->file.c_str());
        if (tt != nullptr) {
            face->codeToGID = static_cast<Gfx8BitFont*>(font)->getCodeToGIDMap(tt);
            delete tt;
        }
    }
    if (face->face != nullptr || cid) {
        return face->face != nullptr ? std::move(face) : nullptr;
    }

    // A stand-in: the standard font of that name, else one of the look the flags tell.
    const char* base14 = nullptr;
    const Base14FontMapEntry* entry = static_cast<Gfx8BitFont*>(font)->getBase14();
    face->substitute = true;
    if (entry != nullptr) {
        base14 = entry->base14Name;
    } else {
        const int family = font->isFixedWidth() ? 0 : font->isSerif() ? 1 : 2;
        const int style = (font->isBold() ? 1 : 0) + (font->isItalic() ? 2 : 0);
        base14 = kSubstitutes[family][style];
    }
    const char* file = StandardFontFile(base14);
    if (file == nullptr) {
        return nullptr;
    }
    const std::string path = std::string(kStandardFontFolder) + file;
    if (FT_New_Face(library, path.c_str(), 0, &face->face) != 0) {
        face->face = nullptr;
        QV_LOG("GlyphRasterizer: no standard font file %s", path.c_str());
        return nullptr;
    }
    face->programType = GfxFontType::Type1;
    return face;
}

GlyphRasterizer::Face* GlyphRasterizer::faceFor(GfxFont* font)
{
    const Ref* id = font->getID();
    const std::pair<int, int> key(id->num, id->gen);
    if (lastFace_ != nullptr && lastFaceKey_ == key) {
        return lastFace_->get();
    }
    auto found = faces_.find(key);
    if (found == faces_.end()) {
        // A font that could not be loaded is remembered too (as no face), so it is tried once.
        found = faces_.emplace(key, loadFace(font)).first;
        Face* loaded = found->second.get();
        if (loaded != nullptr && loaded->face->num_glyphs > 0 &&
            size_t(loaded->face->num_glyphs) <= kMaxKeptGlyphsPerFace) {
            loaded->byIndex.assign(size_t(loaded->face->num_glyphs), nullptr);
        }
    }
    lastFaceKey_ = key;
    lastFace_ = &found->second;
    return found->second.get();
}

unsigned int GlyphRasterizer::glyphIndex(Face& face, GfxFont* font, const GfxGlyph& glyph)
{
    if (font->isCIDFont()) {
        // TrueType and OpenType programs take the glyph id the CIDToGIDMap gave; CID-keyed CFF
        // programs take the CID, which FreeType looks up in the font's charset.
        if (glyph.gid >= 0 && face.programType != GfxFontType::CIDType0C) {
            return unsigned(glyph.gid);
        }
        return glyph.cid;
    }
    const unsigned int code = glyph.code & 0xFF;
    if (face.codeIndex[code] < 0) {
        face.codeIndex[code] = int(simpleGlyphIndex(face, font, code));
    }
    return unsigned(face.codeIndex[code]);
}

unsigned int GlyphRasterizer::simpleGlyphIndex(Face& face, GfxFont* font, unsigned int code)
{
    if (face.codeToGID != nullptr) {
        return unsigned(face.codeToGID[code] > 0 ? face.codeToGID[code] : 0);
    }
    char** names = static_cast<Gfx8BitFont*>(font)->getEncoding();
    if (names != nullptr && names[code] != nullptr && FT_HAS_GLYPH_NAMES(face.face)) {
        const FT_UInt index = FT_Get_Name_Index(face.face, names[code]);
        if (index != 0) {
            return index;
        }
    }
    // The program's own encoding (symbolic fonts, codes the PDF does not name).
    for (int i = 0; i < face.face->num_charmaps; ++i) {
        FT_CharMap map = face.face->charmaps[i];
        if (map->encoding == FT_ENCODING_ADOBE_CUSTOM ||
            map->encoding == FT_ENCODING_ADOBE_STANDARD || map->encoding == FT_ENCODING_MS_SYMBOL) {
            if (FT_Set_Charmap(face.face, map) == 0) {
                FT_UInt index = FT_Get_Char_Index(face.face, code);
                if (index == 0 && map->encoding == FT_ENCODING_MS_SYMBOL) {
                    index = FT_Get_Char_Index(face.face, 0xF000 + code);
                }
                if (index != 0) {
                    return index;
                }
            }
        }
    }
    return 0;
}

bool GlyphRasterizer::place(GfxState* state, GfxFont* font, const GfxGlyph& glyph, Placed* out)
{
    if (font == nullptr || state == nullptr || font->getType() == GfxFontType::Type3) {
        return false;
    }
    Face* face = faceFor(font);
    if (face == nullptr || face->face == nullptr) {
        return false;
    }
    const unsigned int index = glyphIndex(*face, font, glyph);
    if (index == 0 && !font->isCIDFont()) {
        return false;
    }
    const KeptGlyph* kept = index < face->byIndex.size() ? face->byIndex[index] : nullptr;
    if (kept == nullptr) {
        const auto found = face->glyphs.find(index);
        if (found != face->glyphs.end()) {
            kept = &found->second;
        }
    }
    if (kept == nullptr) {
        KeptGlyph loaded;
        if (FT_Load_Glyph(face->face, index,
                          FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0 &&
            face->face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
            OutlineSink sink;
            sink.path = &loaded.path;
            const double unit[6] = {1, 0, 0, 1, 0, 0};
            std::copy(unit, unit + 6, sink.m);
            FT_Outline_Funcs funcs{};
            funcs.move_to = sinkMove;
            funcs.line_to = sinkLine;
            funcs.conic_to = sinkConic;
            funcs.cubic_to = sinkCubic;
            if (FT_Outline_Decompose(&face->face->glyph->outline, &funcs, &sink) == 0) {
                if (sink.open) {
                    loaded.path.close_polygon();
                }
                loaded.usable = sink.open;
            }
            loaded.advance = double(face->face->glyph->metrics.horiAdvance);
        }
        if (face->glyphs.size() < kMaxKeptGlyphsPerFace) {
            kept = &face->glyphs.emplace(index, std::move(loaded)).first->second;
            if (index < face->byIndex.size()) {
                face->byIndex[index] = kept;
            }
        } else {
            // Past the face's share: this glyph lives until the next one is placed.
            unkept_ = std::move(loaded);
            kept = &unkept_;
        }
    }
    if (!kept->usable) {
        return false;
    }
    const double unitsPerEm = face->face->units_per_EM > 0 ? face->face->units_per_EM : 1000;
    double stretch = 1.0;
    if (face->substitute) {
        // The PDF's advance for the code against the stand-in's own.
        const double pdfWidth = static_cast<Gfx8BitFont*>(font)->getWidth(glyph.code & 0xFF);
        const double ownWidth = kept->advance / unitsPerEm;
        if (pdfWidth > 0 && ownWidth > 0) {
            stretch = std::clamp(pdfWidth / ownWidth, kMinSubstituteStretch, kMaxSubstituteStretch);
        }
    }
    // Glyph units -> text space -> user space.
    const double fs = state->fontSize;
    const double th = state->horizScaling;
    const double gx = fs * th * stretch / unitsPerEm;
    const double gy = fs / unitsPerEm;
    const double* t = glyph.textMat;
    const double m[6] = {t[0] * gx,
                         t[1] * gx,
                         t[2] * gy,
                         t[3] * gy,
                         t[0] * glyph.x + t[2] * glyph.y + t[4],
                         t[1] * glyph.x + t[3] * glyph.y + t[5]};
    for (double v : m) {
        if (!std::isfinite(v)) {
            return false;
        }
    }
    out->path = &kept->path;
    out->toUser = agg::trans_affine(m[0], m[1], m[2], m[3], m[4], m[5]);
    out->face = face;
    out->index = index;
    out->unitsPerEm = unitsPerEm;
    return true;
}

bool GlyphRasterizer::outline(GfxState* state, GfxFont* font, const GfxGlyph& glyph,
                              agg::path_storage& out)
{
    Placed placed;
    if (!place(state, font, glyph, &placed)) {
        return false;
    }
    const agg::path_storage& path = *placed.path;
    for (unsigned i = 0; i < path.total_vertices(); ++i) {
        double x;
        double y;
        const unsigned cmd = path.vertex(i, &x, &y);
        if (agg::is_vertex(cmd)) {
            placed.toUser.transform(&x, &y);
        }
        out.vertices().add_vertex(x, y, cmd);
    }
    return true;
}

GlyphRasterizer::FillResult GlyphRasterizer::fill(GfxState* state, GfxFont* font,
                                                  const GfxGlyph& glyph,
                                                  const agg::trans_affine& toDevice, Agg2D& canvas,
                                                  bool antiAlias)
{
    Placed placed;
    if (!place(state, font, glyph, &placed)) {
        return FillResult::NoOutline;
    }
    agg::trans_affine device = placed.toUser;
    device *= toDevice;
    const GlyphCoverageCache::Size size{placed.face,
                                        {device.sx, device.shy, device.shx, device.sy},
                                        antiAlias};
    // The glyphs of a line share their size: its em is measured once.
    if (!(size == lastSize_) || placed.unitsPerEm != lastUnitsPerEm_) {
        const double em = placed.unitsPerEm * std::max(std::hypot(device.sx, device.shy),
                                                       std::hypot(device.shx, device.sy));
        lastSize_ = size;
        lastUnitsPerEm_ = placed.unitsPerEm;
        lastSizeKept_ = em <= kMaxKeptEmPixels;
    }
    // Whole pixels and a quarter-pixel remainder of the glyph's origin; far off the page, or
    // too large to be worth keeping, the caller draws the outline itself.
    const double fx = std::floor(device.tx * kSubpixels);
    const double fy = std::floor(device.ty * kSubpixels);
    if (!lastSizeKept_ || !(std::fabs(fx) < kMaxShift) || !(std::fabs(fy) < kMaxShift)) {
        return FillResult::NotKept;
    }
    const int qx = int(fx);
    const int qy = int(fy);
    const int px = qx >= 0 ? qx / kSubpixels : -((-qx + kSubpixels - 1) / kSubpixels);
    const int py = qy >= 0 ? qy / kSubpixels : -((-qy + kSubpixels - 1) / kSubpixels);
    const int subX = qx - px * kSubpixels;
    const int subY = qy - py * kSubpixels;
    const unsigned position = unsigned(subY * kSubpixels + subX);
    ScanlineCoverage* kept = coverages_.find(size, placed.index, position);
    if (kept == nullptr) {
        agg::trans_affine at = device;
        at.tx = double(subX) / kSubpixels;
        at.ty = double(subY) / kSubpixels;
        // Recorded where the storage of earlier recordings is at hand, and kept as a copy the
        // size of what it holds.
        canvas.recordFillCoverage(*placed.path, at, recording_);
        kept = coverages_.keep(size, placed.index, position, ScanlineCoverage(recording_));
        if (kept == nullptr) {
            return FillResult::NotKept;
        }
    }
    canvas.drawFillCoverage(*kept, px, py);
    return FillResult::Painted;
}
