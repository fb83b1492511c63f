// The graphics events of the scan: images, shadings and pattern fills become pictures, paths
// become freeforms.
#include <algorithm>
#include <cmath>

#include "converter/base/parsers/QVGraphicsEvents.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "imaging/geometry/QVPDFLineUtilities.h"
#include "imaging/pictures/XPDFClipPath.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "pdf/document/QVPDFUtilities.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/items/XPDFXObjectImage.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/state/GfxState.h"
#include "pptx/freeforms/QVPPTXFreeform.h"
#include "pptx/freeforms/QVPPTXFreeformInfo.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/parser/QVPPTXPDFPageParser.h"
#include "pptx/shapes/QVPPTXImageInfo.h"
#include "pptx/shapes/QVPPTXPicture.h"
#include "pptx/slides/QVPPTXPage.h"
#include "pptx/text/QVPPTXParagraph.h"

namespace {

// JPEG quality of a re-rendered clipped image.
constexpr float kClippedImageQuality = 0.92f;
// DrawingML's custom dash is written from at most this many values.
constexpr int kMaxDashValues = 20;
// Tolerance of the rectangle tests on a filled path and its clip paths.
constexpr float kRectangleTolerance = 0.1f;
// A clip rectangle cutting a filled rectangle to less than this in width or height leaves the
// rectangle as it was (the clip test already found it visible).
constexpr float kLeastClippedSide = 0.1f;
// A clip outline whose box lies within this of a filled rectangle's stands for that rectangle
// (a rounded or curved shape drawn as a clip filled by its box).
constexpr float kClipOutlineTolerance = 10.0f;
// A stroked path thinner than this is a line: its box takes the line's width.
constexpr float kFlatExtent = 0.0001f;
// A path box thinner than this shows nothing.
constexpr float kLeastExtent = 0.001f;
// The thinnest stroke written, in points.
constexpr float kLeastLineWidth = 0.1f;

const QVTransform kRenderScale =
    QVTransformMakeScale(kQVGraphicsRenderScale, kQVGraphicsRenderScale);

// The object, handed to the calling thread's current pool; null stays null.
template <typename T> T* autoreleased(T* object)
{
    if (object != nullptr) {
        object->autorelease();
    }
    return object;
}

// The state's colour through its colour space as an autoreleased RGB colour; white without a
// colour space.
QVColor* colorOf(GfxColorSpace* space, GfxColor* color)
{
    if (space == nullptr) {
        return autoreleased(new QVColor(1.0f, 1.0f, 1.0f, 1.0f));
    }
    GfxRGB rgb = {0, 0, 0};
    space->getRGB(color, &rgb);
    return QVColorFromGfxRGB(&rgb);
}

// A rendered file's placement: upright and unmirrored over rect, with its pixel size and the
// resolution that gives.
void placeRendered(QVPPTXImageInfo* info, QVRect rect, QVSize pixels)
{
    info->setDisplayRect(rect);
    info->pixelWidth = static_cast<int>(pixels.width);
    info->pixelHeight = static_cast<int>(pixels.height);
    info->resolutionX = QVGraphicsPictureResolution(pixels.width, rect.size.width);
    info->resolutionY = QVGraphicsPictureResolution(pixels.height, rect.size.height);
    info->rotation = 0.0f;
    info->flipHorizontal = false;
    info->flipVertical = false;
}

// Where the scan writes its images, and the kit the pictures it renders; borrowed.
QVString* tempMediaOf(XPDFScanner* scanner)
{
    return scanner != nullptr ? scanner->getTempMediaFolder() : nullptr;
}

// A new rectangle path (+1) over rect with like's fill mode and transform.
QVPath* rectanglePathLike(QVRect rect, QVPath* like)
{
    auto* path = new QVPath();
    path->addRect(rect);
    path->close();
    path->fillMode = like->fillMode;
    path->transform = like->transform;
    return path;
}

// The bounding box of path through t.
QVRect boxThrough(QVPath* path, QVTransform t)
{
    QVPath* mapped = path->copyPathByApplyTransform(t);
    const QVRect box = mapped->boundingBox();
    mapped->release();
    return box;
}

// A new path (+1) narrowing a filled rectangle p (display space) to its clip paths, or null
// when p stays as it is. Every clip a rectangle: p cut to the clip box. Otherwise the first
// clip outline, not even-odd, whose box (in the page's default space) lies within the tolerance
// of the path's stands for it: a shape drawn as a clip filled by its box.
QVPath* narrowedRectangle(QVPath* p, QVPath* path, const GfxState* state, QVArray* clips,
                          QVRect clipBox, QVTransform pageTransform)
{
    const int64_t count = clips->count();
    bool allRectangles = true;
    for (int64_t i = 0; i < count && allRectangles; ++i) {
        QVPath* clip = clips->objectAtIndexAs<QVPath>(i);
        allRectangles = clip == nullptr || clip->isRectangle(kRectangleTolerance);
    }
    const QVRect box = p->boundingBox();
    if (allRectangles) {
        if (QVRectContainsRect(clipBox, box)) {
            return nullptr;
        }
        const QVRect cut = QVRectIntersection(clipBox, box);
        if (cut.size.width > kLeastClippedSide && cut.size.height > kLeastClippedSide) {
            return rectanglePathLike(cut, p);
        }
        return nullptr;
    }
    // Both boxes in the page's default space: the path through the CTM, each clip through the
    // CTM it was set under.
    const QVRect drawn = boxThrough(path, QVTransformFromCTM(state->ctm));
    for (int64_t i = 0; i < count; ++i) {
        QVPath* clip = clips->objectAtIndexAs<QVPath>(i);
        if (clip == nullptr || clip->isRectangle(kRectangleTolerance) || clip->fillMode == 1 ||
            !IsAlmostEqualRect(boxThrough(clip, clip->transform), drawn, kClipOutlineTolerance)) {
            continue;
        }
        QVPath* outline =
            clip->copyPathByApplyTransform(QVTransformConcat(clip->transform, pageTransform));
        outline->fillMode = p->fillMode;
        outline->transform = p->transform;
        if (QVGraphicsIsUsablePath(outline)) {
            return outline;
        }
        outline->release();
        break;
    }
    return nullptr;
}

} // namespace

bool QVPPTXPDFPageParser::beginGraphicsEvent()
{
    if (isCancelled() || slide_ == nullptr) {
        return false;
    }
    joiner_.flush();
    endTextBoxWritingIfNeed();
    return true;
}

QVPPTXPicture* QVPPTXPDFPageParser::addPicture(QVPPTXImageInfo* info, QVString* path)
{
    auto* picture = new QVPPTXPicture(slide_->shapeCount());
    picture->setImageInfo(info);
    picture->setImagePath(path);
    QVString* id = document_->collectImageWithPath(path, slide_);
    picture->setRelationId(id);
    QVReleaseAndClear(id);
    slide_->addShape(picture);
    picture->release();
    return picture;
}

void QVPPTXPDFPageParser::addRenderedPicture(const GfxState* state, QVString* path, QVRect rect,
                                             QVSize pixels)
{
    if (path == nullptr || !QVGraphicsIsUsableRect(rect)) {
        return;
    }
    auto* info = new QVPPTXImageInfo(QVGraphicsUserToDisplay(state, pageTransform), 1.0f);
    placeRendered(info, rect, pixels);
    info->setFileName(path);
    QVPPTXPicture* picture = addPicture(info, path);
    info->setRelationId(picture->relationId());
    info->release();
}

void QVPPTXPDFPageParser::XPDFScannerDelegate_didScanImage(XPDFScanner* scanner, GfxState* state,
                                                           XPDFXObjectImage* image)
{
    if (image == nullptr || state == nullptr || !beginGraphicsEvent()) {
        return;
    }
    QVString* path = image->imagePath;
    if (path == nullptr || path->length() == 0) {
        return;
    }
    // Everything made here is kept by the slide or goes with this pool.
    QVAutoReleasePoolScope pool;
    const QVTransform T = QVGraphicsUserToDisplay(state, pageTransform);
    auto* info = autoreleased(new QVPPTXImageInfo(T, static_cast<float>(state->fillOpacity)));
    const QVRect rect = {info->displayOrigin, info->displaySize};
    const QVRect page = QVRectMake(0, 0, pageSize().width, pageSize().height);
    if (!QVGraphicsIsUsableTransform(T) || !QVGraphicsIsUsableRect(rect) ||
        !QVRectIntersectsRect(rect, page)) {
        return;
    }
    QVArray* clips = autoreleased(QVGraphicsClipPathsOf(state));
    if (clips != nullptr && clips->count() > 0) {
        QVRect out = QVRectMake(0, 0, rect.size.width, rect.size.height);
        QVSize pixels = QVSizeZero;
        QVString* clipped = XPDFClipImageInContextSize(
            pageSize(), path, kRenderScale, pageTransform, T, rect, clips, &out, &pixels,
            image->name, tempMediaOf(scanner), kClippedImageQuality);
        if (clipped == nullptr || !QVGraphicsIsUsableRect(out)) {
            return;
        }
        if (clipped != path) {
            // The rendered file is upright, cut to what the clips show.
            path = clipped;
            placeRendered(info, out, pixels);
        }
    }
    addPicture(info, path);
}

void QVPPTXPDFPageParser::XPDFScannerDelegate_didScanShadingFill(XPDFScanner* scanner,
                                                                 GfxState* state,
                                                                 GfxShading* shading)
{
    if (state == nullptr || shading == nullptr || !beginGraphicsEvent()) {
        return;
    }
    QVAutoReleasePoolScope pool;
    // Without a clip an "sh" paints the whole page (a gradient background): it is rendered
    // over the page rather than dropped.
    QVRect out = QVRectZero;
    QVSize pixels = QVSizeZero;
    addRenderedPicture(state,
                       QVGraphicsRenderShading(state, shading, pageSize(), pageTransform,
                                               kRenderScale, tempMediaOf(scanner), &out, &pixels,
                                               &paintBudget),
                       out, pixels);
}

void QVPPTXPDFPageParser::XPDFScannerDelegate_didScanPathPattern(XPDFScanner* scanner,
                                                                 GfxState* state, QVPath* path,
                                                                 bool stroke, bool fill, bool)
{
    if (state == nullptr || path == nullptr || !beginGraphicsEvent()) {
        return;
    }
    QVAutoReleasePoolScope pool;
    QVRect out = QVRectZero;
    QVSize pixels = QVSizeZero;
    addRenderedPicture(state,
                       QVGraphicsRenderPatternPath(state, stroke, fill, pageSize(), pageTransform,
                                                   kRenderScale, nullptr, tempMediaOf(scanner),
                                                   &out, &pixels, &paintBudget),
                       out, pixels);
}

void QVPPTXPDFPageParser::XPDFScannerDelegate_didScanPath(XPDFScanner* scanner, GfxState* state,
                                                          QVPath* path, bool stroke, bool fill,
                                                          bool)
{
    if (state == nullptr || path == nullptr || path->elementCount() < 2 || !beginGraphicsEvent()) {
        return;
    }
    // Everything made here is kept by the slide or goes with this pool.
    QVAutoReleasePoolScope pool;
    const QVTransform T = QVGraphicsUserToDisplay(state, pageTransform);
    const float lw = std::max(kLeastLineWidth, QVPDFLineUtilities::LineWidthApplyTransform(
                                                   static_cast<float>(state->lineWidth), T));
    if (!QVGraphicsIsUsableTransform(T) || !QVGraphicsIsUsableNumber(lw)) {
        return;
    }
    QVPath* p = autoreleased(path->copyPathByApplyTransform(T));
    if (!QVGraphicsIsUsablePath(p)) {
        return;
    }

    QVArray* clips = autoreleased(QVGraphicsClipPathsOf(state));
    if (clips != nullptr && clips->count() > 0) {
        QVRect clipBox = p->boundingBox();
        QVPath* visible = XPDFClipPathInContextSize(pageSize(), p, lw, QVTransformIdentity,
                                                    pageTransform, QVTransformIdentity, clips,
                                                    &clipBox, "ID", tempMediaOf(scanner));
        if (visible == nullptr || visible->elementCount() == 0) {
            return;
        }
        if (fill && p->isRectangle(kRectangleTolerance)) {
            if (QVPath* narrowed =
                    narrowedRectangle(p, path, state, clips, clipBox, pageTransform)) {
                p = autoreleased(narrowed);
            }
        }
    }

    QVRect b = p->boundingBox();
    if (QVRectIsNull(b)) {
        return;
    }
    if (stroke) {
        // A line has no extent across itself: its box is as wide as the line is thick.
        if (b.size.width < kFlatExtent) {
            b.origin.x -= 0.5f * lw;
            b.size.width = lw;
        } else if (b.size.height < kFlatExtent) {
            b.origin.y -= 0.5f * lw;
            b.size.height = lw;
        }
    }
    const QVRect page = QVRectMake(0, 0, pageSize().width, pageSize().height);
    if (!QVRectIntersectsRect(b, page) || b.size.width < kLeastExtent ||
        b.size.height < kLeastExtent) {
        return;
    }

    auto* info = autoreleased(new QVPPTXFreeformInfo());
    info->setDisplayRect(b);
    info->lineWidth = lw;
    info->lineCap = state->lineCap;
    info->opacity = state->formOpacity;
    info->hasStroke = stroke;
    info->hasFill = fill;
    info->setStrokecolor(stroke ? colorOf(state->strokeColorSpace, &state->strokeColor)
                                : colorOf(nullptr, nullptr));
    info->setFillcolor(fill ? colorOf(state->fillColorSpace, &state->fillColor)
                            : colorOf(nullptr, nullptr));
    info->setFillAlpha(static_cast<float>(state->fillOpacity));
    info->setStrokeAlpha(static_cast<float>(state->strokeOpacity));
    const QVGraphicsDash dash = QVGraphicsDashOf(state, T, kMaxDashValues);
    info->setStrokeDash(dash.lengths.data(), static_cast<int>(dash.lengths.size()), dash.phase);

    auto* freeform = new QVPPTXFreeform(slide_->shapeCount());
    freeform->setPath(p);
    freeform->setInfo(info);
    auto* paragraph = new QVPPTXParagraph();
    freeform->addParagraph(paragraph);
    paragraph->release();
    slide_->addShape(freeform);
    freeform->release();
}
