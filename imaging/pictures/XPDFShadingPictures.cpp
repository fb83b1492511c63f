/*
 * Paints a PDF shading, or a path painted with patterns, on a page-sized canvas and saves the
 * visible part as a PNG. Both entry points prepare a picture canvas, clip it in page space,
 * concatenate the matrices and hand over to painters chosen by type. Shading patterns end in the
 * same painters as plain shadings, while tiling patterns either repeat an exported image or have
 * the page renderer draw the cell. The order of clipping and concatenation matters, because the
 * painters work in whatever user space the canvas's CTM defines at that moment.
 */
#include "imaging/pictures/XPDFShadingPictures.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "imaging/canvas/AGGPathConversion.h"
#include "imaging/canvas/Agg2D.h"
#include "imaging/pictures/XPDFPictureCanvas.h"
#include "imaging/pictures/XPDFPictureImage.h"
#include "imaging/render/PageRenderer.h"
#include "imaging/render/ShadingPainter.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/scan/export/XPDFImageExport.h"
#include "pdf/scan/paths/XPDFPathConversion.h"
#include "pdf/scan/patterns/GfxAxialShading.h"
#include "pdf/scan/patterns/GfxShadingPattern.h"
#include "pdf/scan/patterns/GfxTilingPattern.h"
#include "pdf/scan/state/GfxPath.h"

namespace {

// An axis shorter than this in both directions has no direction to shade along.
constexpr double kDegenerateAxis = 0.01;
// Name parts are formatted into buffers of this size (at most 127 bytes of text).
constexpr size_t kNamePartSize = 128;
// Image XObjects of one tiling pattern exported per paint: the last image is the tile and the
// earlier ones are only written out, so a pattern listing thousands of images costs this many
// exports at most.
constexpr int kMaxTileExports = 32;

// One reference to a path, released when the holder goes (also when agg throws).
struct HeldPath {
    QVPath* path = nullptr;
    HeldPath() = default;
    HeldPath(const HeldPath&) = delete;
    HeldPath& operator=(const HeldPath&) = delete;
    ~HeldPath()
    {
        if (path) {
            path->release();
        }
    }
};

const char* orDefault(const char* name, const char* fallback)
{
    return name && *name ? name : fallback;
}

agg::trans_affine affineOf(QVTransform t)
{
    return agg::trans_affine(t.a, t.b, t.c, t.d, t.tx, t.ty);
}

// The PDF matrix with every entry rounded to single precision, as the kit stores matrices.
agg::trans_affine patternMatrix(const double* m)
{
    return agg::trans_affine(static_cast<float>(m[0]), static_cast<float>(m[1]),
                             static_cast<float>(m[2]), static_cast<float>(m[3]),
                             static_cast<float>(m[4]), static_cast<float>(m[5]));
}

// Refuses NaN and infinite entries as well as matrices that flatten the plane and so have no
// usable inverse. A scale of 0.001 both ways has determinant 1e-6 and passes; 1e-7 both ways has
// 1e-14 and is refused.
bool isUsableMatrix(const agg::trans_affine& m)
{
    double v[6];
    m.store_to(v);
    for (double x : v) {
        if (!std::isfinite(x)) {
            return false;
        }
    }
    return std::fabs(m.determinant()) > 1e-12;
}

// "first_second" made safe for a file name, at most 127 bytes.
std::string joinedName(const char* first, const char* second)
{
    // A null part counts as empty but the underscore stays: "Pattern" and "P1" are joined as
    // "Pattern_P1", "Pattern" and null as "Pattern_".
    std::string joined = std::string(first ? first : "") + "_" + (second ? second : "");
    char safe[kNamePartSize];
    QVMakeSafeFileName(joined.c_str(), "", safe, sizeof safe);
    return safe;
}

// Whether the stream value is an image XObject.
bool isImageStream(Object* value)
{
    // Only a stream has a dictionary to ask for, so the type is tested before streamGetDict.
    if (!value->isStream()) {
        return false;
    }
    Dict* dict = value->streamGetDict();
    if (!dict) {
        return false;
    }
    Object subtype;
    dict->lookup("Subtype", &subtype);
    // The answer is taken before subtype is freed, since the name belongs to that object.
    const bool image = subtype.isName("Image");
    subtype.free();
    return image;
}

// Whether the pattern's resources name an image XObject: such a cell is painted by repeating
// its image; any other cell is drawn.
bool holdsImage(GfxTilingPattern* pattern)
{
    if (!pattern->resDict.isDict()) {
        return false;
    }
    Object xobjects;
    pattern->resDict.dictLookup("XObject", &xobjects);
    bool found = false;
    if (xobjects.isDict()) {
        Dict* dict = xobjects.getDict();
        // One image is enough to choose the route, so the scan stops at the first. Each value
        // fetched is freed within its own turn, also in the turn that finds it.
        for (int i = 0; i < dict->getLength() && !found; ++i) {
            Object value;
            dict->getVal(i, &value);
            found = isImageStream(&value);
            value.free();
        }
    }
    xobjects.free();
    return found;
}

// Paints the shading inside the area (in the canvas's user space) and the canvas's clip.
void paintInsideArea(Agg2D& canvas, GfxPath* area, GfxShading* shading)
{
    agg::path_storage path = AGGPathFromGfxPath(area, 1);
    // The push and pop keep the area's clip local to this shading. Without the pop, whatever is
    // painted next on the canvas would be confined to this area too.
    canvas.pushClip();
    // The canvas gathers vertices in one current path; any left from earlier drawing would become
    // part of the clip.
    canvas.resetPath();
    canvas.addPath(path);
    canvas.clip(Agg2D::FillNonZero);
    // The callers have already concatenated the page, shading and pattern matrices, so the CTM
    // read here is the complete shading-to-device mapping.
    paintShading(canvas, shading, canvas.transformCTM(), 255);
    canvas.popClip();
}

// The tile image of a tiling pattern: its image XObjects exported in dictionary order (the
// last kMaxTileExports of them), the last one answered. Null when there is none.
QVString* exportTileImages(GfxTilingPattern* pattern, const char* tileName, QVString* folder)
{
    if (!pattern->resDict.isDict()) {
        return nullptr;
    }
    Object xobjects;
    pattern->resDict.dictLookup("XObject", &xobjects);
    if (!xobjects.isDict()) {
        xobjects.free();
        return nullptr;
    }
    Dict* dict = xobjects.getDict();
    // The first pass only notes which entries are images. The total has to be known before the cap
    // can be applied to the end of the list instead of its start.
    std::vector<int> images;
    for (int i = 0; i < dict->getLength(); ++i) {
        Object value;
        dict->getVal(i, &value);
        if (isImageStream(&value)) {
            images.push_back(i);
        }
        value.free();
    }
    QVString* tile = nullptr;
    // With 40 images, first is 8 and the entries noted at 8 to 39 are exported, 32 in all; with 32
    // or fewer it is 0 and none is skipped.
    const size_t first = images.size() > kMaxTileExports ? images.size() - kMaxTileExports : 0;
    for (size_t k = first; k < images.size(); ++k) {
        Object value;
        dict->getVal(images[k], &value);
        if (value.isStream() && value.getStream()) {
            // Each turn overwrites tile, so the function answers what the last turn gave, null
            // included, even when an earlier image was exported.
            tile = XPDFExportPDFStreamToImageXObject(value.getStream(), 0, tileName, folder);
        } else {
            QV_LOG("Invalid inline image data");
            tile = nullptr;
        }
        value.free();
    }
    // dict belongs to xobjects, which therefore has to outlive both loops.
    xobjects.free();
    return tile;
}

// Draws a cell without images as the page renderer draws it, repeated inside the path; the
// pattern's Matrix applies on top of the canvas's CTM.
void drawCellOverPath(Agg2D& canvas, GfxPath* path, GfxTilingPattern* pattern)
{
    agg::trans_affine toDevice = patternMatrix(pattern->matrix);
    if (!isUsableMatrix(toDevice)) {
        return;
    }
    // The pattern's matrix acts first and the CTM second. With a pattern scale of 2 and a CTM that
    // scales by 4 and moves by (10, 0), the cell point (1, 1) goes to (2, 2) and then to (18, 8).
    toDevice *= canvas.transformCTM();
    agg::path_storage outline = AGGPathFromGfxPath(path, 1);
    canvas.pushClip();
    canvas.resetPath();
    canvas.addPath(outline);
    canvas.clip(Agg2D::FillNonZero);
    // The full matrix is passed as an argument and the CTM stays as it was, so the outline clipped
    // above is placed by the CTM alone and the pattern's Matrix moves only the cell.
    PageRenderer::paintTilingPattern(canvas, pattern, toDevice, true);
    canvas.popClip();
}

} // namespace

void _DrawShading_AxialShFill(Agg2D& canvas, GfxPath* area, GfxAxialShading* shading,
                              QVTransform transform, const char* name, QVString* folder)
{
    (void)transform;
    (void)name;
    (void)folder;
    if (!shading) {
        return;
    }
    const double x0 = shading->x0;
    const double y0 = shading->y0;
    const double x1 = shading->x1;
    const double y1 = shading->y1;
    // This has to come before the length test: a comparison with NaN is false, so a NaN axis would
    // not count as degenerate and would go on to be painted.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) {
        return;
    }
    // Both differences must be small. An axis from (0, 0) to (0.005, 20) is still painted, as it
    // has a clear vertical direction.
    if (std::fabs(x1 - x0) < kDegenerateAxis && std::fabs(y1 - y0) < kDegenerateAxis) {
        return;
    }
    paintInsideArea(canvas, area, shading);
}

void _DrawShading_ShFill(Agg2D& canvas, GfxPath* area, GfxShading* shading, QVTransform transform,
                         const char* name, QVString* folder)
{
    if (!shading) {
        return;
    }
    // The cast is unchecked and relies on type 2 meaning an axial shading. Other types have no
    // axis to test and are painted directly.
    if (shading->getType() == 2) {
        _DrawShading_AxialShFill(canvas, area, static_cast<GfxAxialShading*>(shading), transform,
                                 name, folder);
        return;
    }
    paintInsideArea(canvas, area, shading);
}

void _DrawPattern(Agg2D& canvas, GfxPath* path, GfxPattern* pattern, bool stroke, bool unused,
                  QVTransform transform, const char* tileName, QVString* folder)
{
    if (!pattern) {
        return;
    }
    // The static casts below trust this number, so a new pattern class needs a case and a type
    // value of its own.
    switch (pattern->getType()) {
    case 1:
        _DrawPattern_Tiling(canvas, path, static_cast<GfxTilingPattern*>(pattern), stroke, unused,
                            transform, tileName, folder);
        break;
    case 2:
        _DrawPattern_Shading(canvas, path, static_cast<GfxShadingPattern*>(pattern), stroke, unused,
                             transform, tileName, folder);
        break;
    default:
        // An unknown type paints nothing but is not an error for the caller, which still crops and
        // saves its picture.
        QV_LOG("Unknown pattern type (%d) in fill", pattern->getType());
        break;
    }
}

void _DrawPattern_Shading(Agg2D& canvas, GfxPath* path, GfxShadingPattern* pattern, bool stroke,
                          bool unused, QVTransform transform, const char* tileName,
                          QVString* folder)
{
    (void)stroke;
    (void)unused;
    if (!pattern || !pattern->shading) {
        return;
    }
    const agg::trans_affine matrix = patternMatrix(pattern->matrix);
    // Tested before the CTM is touched, so that this early return leaves the canvas unchanged.
    if (!isUsableMatrix(matrix)) {
        return;
    }
    // The Matrix belongs to this pattern alone: a stroke painted after a fill must not inherit
    // the fill pattern's matrix.
    const agg::trans_affine saved = canvas.transformCTM();
    canvas.concatTransformCTM(matrix);
    // Going through the general painter gives an axial shading inside a pattern the same axis
    // tests as one painted directly.
    _DrawShading_ShFill(canvas, path, pattern->shading, transform, tileName, folder);
    canvas.setTransformCTM(saved);
}

void _DrawPattern_Tiling(Agg2D& canvas, GfxPath* path, GfxTilingPattern* pattern, bool stroke,
                         bool unused, QVTransform transform, const char* tileName, QVString* folder)
{
    (void)unused;
    (void)transform;
    if (!path || !pattern) {
        return;
    }
    // This scan exports nothing, so a pattern without images writes no tile files to the folder.
    if (!holdsImage(pattern)) {
        if (!stroke) {
            drawCellOverPath(canvas, path, pattern);
        }
        return;
    }
    QVString* tilePath = exportTileImages(pattern, tileName, folder);
    if (!tilePath || !tilePath->UTF8String()) {
        return;
    }
    // tile owns the pixels that record.tile borrows, so it must stay in scope until drawPath has
    // finished.
    XPDFPictureImage tile;
    // Opacity 1 leaves the image's own alpha as the only factor in the premultiplying.
    if (!tile.load(tilePath->UTF8String(), true, 1.0f)) {
        QV_LOG("QVDocxRunImage: Error, imageRef == NULL");
        return;
    }
    Agg2D::Pattern record;
    record.tileTransform = patternMatrix(pattern->matrix);
    record.tile = tile.buffer();
    // By now the images have been exported, so their files stay in the folder even when the matrix
    // stops the painting here.
    if (!isUsableMatrix(record.tileTransform)) {
        return;
    }
    // The resampling mode, joins, caps and pattern colour set from here on are not restored
    // afterwards. Code that draws on this canvas later must set what it depends on.
    canvas.setImageResample(Agg2D::ResampleAlways);
    agg::path_storage canvasPath = AGGPathFromGfxPath(path, stroke ? 0 : 1);
    canvas.setLineJoin(Agg2D::JoinRound);
    canvas.setLineCap(Agg2D::CapRound);
    canvas.resetPath();
    canvas.addPath(canvasPath);
    if (stroke) {
        canvas.setLineWidth(2.0);
        canvas.setStrokeColorPattern(record);
        canvas.drawPath(Agg2D::StrokeOnly, false);
    } else {
        canvas.setFillColorPattern(record);
        canvas.drawPath(Agg2D::FillOnly, false);
    }
}

QVString* XPDFDrawShadingInContextSize(QVSize contextSize, GfxPath* area, GfxShading* shading,
                                       QVTransform shadingTransform, QVTransform scale,
                                       QVTransform pageTransform, QVArray* clipPaths,
                                       QVRect* outClipRect, QVSize* outSize, const char* name,
                                       QVString* folder)
{
    // The whole body is inside the try so that nothing thrown reaches the caller: a failed
    // allocation, for instance, unwinds the picture and ends as a null answer.
    try {
        const char* pictureName = orDefault(name, "Shading");
        if (!shading) {
            return nullptr;
        }
        XPDFPictureCanvas picture(XPDFPictureCanvas::BottomUp);
        if (!picture.begin(contextSize, scale)) {
            return nullptr;
        }
        // The clip paths are given in the page context, so they are applied before pageTransform
        // joins the CTM.
        picture.clipToPaths(clipPaths, nullptr);
        const QVSize ceiled = picture.size().ceiled;
        // Without clip paths the crop is the whole canvas; with them it shrinks to the clip's
        // rectangle.
        QVRect clip = QVRectMake(0, 0, ceiled.width, ceiled.height);
        if (clipPaths && clipPaths->count() > 0) {
            clip = picture.clipRect();
            if (clip.size.width < 1 || clip.size.height < 1) {
                // An empty clip is only logged. The drawing goes on, and cropAndSave decides what
                // comes of such a rectangle.
                QV_LOG("IsClipEmpty - 裁剪区域为空\n");
            }
        }
        Agg2D& canvas = picture.canvas();
        canvas.concatTransformCTM(affineOf(pageTransform));
        // The matrix concatenated last acts first on coordinates. With a page scale of 0.5 and a
        // shading shift of (100, 0), the point (10, 10) goes to (110, 10) and then to (55, 5).
        canvas.concatTransformCTM(affineOf(shadingTransform));
        _DrawShading_ShFill(canvas, area, shading, shadingTransform, pictureName, folder);
        return picture.cropAndSave(clip, outClipRect, "clipBounds_Scaled.size.width == 0.0f",
                                   folder, "/IMG_%s_Shading_%s.PNG", pictureName, 32,
                                   XPDFPictureCanvas::LettersAndDigits, outSize);
    } catch (...) {
        QV_LOG("XPDFDrawShadingInContextSize: drawing failed");
        return nullptr;
    }
}

QVString* XPDFDrawPatternInContextSize(QVSize contextSize, GfxPath* path, GfxPattern* fillPattern,
                                       GfxPattern* strokePattern, bool stroke, bool fill,
                                       bool evenOdd, QVTransform pathTransform, QVTransform scale,
                                       QVTransform pageTransform, QVArray* clipPaths,
                                       QVRect* outClipRect, QVSize* outSize, const char* name,
                                       QVString* folder)
{
    (void)evenOdd;
    try {
        const char* pictureName = orDefault(name, "Pattern");
        if (!fillPattern && !strokePattern) {
            return nullptr;
        }
        XPDFPictureCanvas picture(XPDFPictureCanvas::BottomUp);
        if (!picture.begin(contextSize, scale)) {
            return nullptr;
        }
        // content holds the converted path and held its transformed copy. They are separate
        // references, and each is released when the block ends, whether by return or by exception.
        HeldPath content;
        content.path = QVPathFromGfxPath(path, 1);
        HeldPath held;
        held.path = content.path ? content.path->copyPathByApplyTransform(pathTransform) : nullptr;
        QVPath* mapped = held.path;
        picture.clipToPaths(clipPaths, nullptr);
        Agg2D& canvas = picture.canvas();
        canvas.concatTransformCTM(affineOf(pageTransform));
        // The painting stays inside the path's own outline, for a stroke as well.
        if (!mapped || !picture.clipToPath(mapped, true)) {
            // A missing path or a failed clip does not stop the picture; the painters below still
            // run.
            QV_LOG("忽略内容空白裁剪:%s", mapped ? mapped->pathDescription() : "");
        }
        const QVSize ceiled = picture.size().ceiled;
        QVRect clip = QVRectMake(0, 0, ceiled.width, ceiled.height);
        // The crop follows the clip whenever there is a path, even without clip paths, because the
        // path's outline limits the painting by itself.
        if (mapped) {
            clip = picture.clipRect();
            if (clip.size.width < 1 || clip.size.height < 1) {
                QV_LOG("IsClipEmpty - 裁剪区域为空\n");
            }
        }
        // Concatenated only after the outline clip: mapped already carries pathTransform and would
        // get it twice, while the painters below take the unmapped path and need it in the CTM.
        canvas.concatTransformCTM(affineOf(pathTransform));
        // The fill comes first so that the stroke lies over it. The flag and the pattern are both
        // required, so a requested fill without a pattern paints nothing.
        if (fill && fillPattern) {
            const std::string tileName = joinedName(pictureName, fillPattern->name);
            _DrawPattern(canvas, path, fillPattern, false, false, pathTransform, tileName.c_str(),
                         folder);
        }
        if (stroke && strokePattern) {
            const std::string tileName = joinedName(pictureName, strokePattern->name);
            _DrawPattern(canvas, path, strokePattern, true, false, pathTransform, tileName.c_str(),
                         folder);
        }
        std::string fileName = pictureName;
        // The name follows the flags and not what was painted. With both flags set, no fill
        // pattern and a stroke pattern "P2", "Pattern" becomes "Pattern__P2".
        if (fill) {
            fileName += std::string("_") + (fillPattern ? fillPattern->name : "");
        }
        if (stroke) {
            fileName += std::string("_") + (strokePattern ? strokePattern->name : "");
        }
        return picture.cropAndSave(clip, outClipRect, "clipBounds_Scaled.size.width == 0.0f",
                                   folder, "/IMG_%s_%s.PNG", fileName.c_str(), 16,
                                   XPDFPictureCanvas::UpperCaseAndDigits, outSize);
    } catch (...) {
        QV_LOG("XPDFDrawPatternInContextSize: drawing failed");
        return nullptr;
    }
}
