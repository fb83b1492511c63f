// The graphics events of the scan: paths, images, shadings and pattern fills become the page's
// path and picture runs.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVGraphicsEvents.h"
#include "converter/base/parsers/QVShownTextStyle.h"
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "imaging/geometry/QVPDFLineUtilities.h"
#include "imaging/pictures/XPDFClipPath.h"
#include "imaging/pictures/XPDFImagePictures.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "pdf/scan/items/XPDFXObjectImage.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "pdf/scan/scanner/XPDFScanner.h"
#include "pdf/scan/state/GfxState.h"

namespace {

// The image resolution of re-rendered clipped images, and its default and quality.
constexpr int kLeastImageDPI = 72;
constexpr int kLargestImageDPI = 600;
constexpr int kDefaultImageDPI = 300;
constexpr float kDefaultImageQuality = 0.92f;
// At most this many dash entries are kept.
constexpr int kMaxDashEntries = 20;
// Tolerance of the rectangle tests on paths and clips.
constexpr float kRectangleTolerance = 0.1f;
// A clip path whose box lies this close to the path's box stands for the path itself.
constexpr float kClipStandsForPathTolerance = 10.0f;
// A clipped rectangle keeps at least this much of itself in each direction.
constexpr float kLeastClippedSide = 0.1f;
// A stroked path thinner than this takes its line width.
constexpr float kThinStroke = 0.0001f;
// A path box narrower or flatter than this draws nothing.
constexpr float kLeastExtent = 0.001f;
// An opaque shape or picture hides what lies under it only when larger than this each way.
constexpr float kLeastHidingSide = 20.0f;
// The overall alpha above which a JPEG hides what lies under it.
constexpr float kHidingImageAlpha = 0.65f;
// A picture turned by less than this (degrees) counts as upright.
constexpr float kUprightTolerance = 10.0f;
// Angles and vectors below this count as 0.
constexpr float kAngleEpsilon = 0.00001f;

const QVTransform kRenderScale =
    QVTransformMakeScale(kQVGraphicsRenderScale, kQVGraphicsRenderScale);

void setDisplayRect(QVDocxRunPictInfo* info, QVRect r)
{
    info->displayX = r.origin.x;
    info->displayY = r.origin.y;
    info->displayWidth = r.size.width;
    info->displayHeight = r.size.height;
}

// The points the path passes through (closes hold no point of their own).
int32_t pointCountOf(QVPath* path)
{
    int32_t points = 0;
    for (int32_t i = 0; i < path->elementCount(); ++i) {
        if (path->elementAtIndex(i)->type != kQVPathElementTypeCloseSubpath) {
            ++points;
        }
    }
    return points;
}

// Whether r overlaps the page (0, 0, size) with area.
bool meetsPage(QVRect r, QVSize page)
{
    return r.origin.x < page.width && r.origin.x + r.size.width > 0.0f &&
           r.origin.y < page.height && r.origin.y + r.size.height > 0.0f;
}

// A new colour (owned by the caller) of the paint, or null without a colour space.
QVColor* newColorOf(GfxColorSpace* space, GfxColor* color)
{
    if (space == nullptr) {
        return nullptr;
    }
    GfxRGB rgb;
    space->getRGB(color, &rgb);
    return new QVColor(QVShownTextColorByte(rgb.r), QVShownTextColorByte(rgb.g),
                       QVShownTextColorByte(rgb.b), 255);
}

void setColor(QVDocxPathInfo* info, bool stroke, bool painted, GfxColorSpace* space,
              GfxColor* color)
{
    QVColor* c = painted ? newColorOf(space, color) : new QVColor(255, 255, 255, 255);
    if (stroke) {
        info->setStrokecolor(c);
    } else {
        info->setFillcolor(c);
    }
    QVReleaseAndClear(c);
}

// The image key of a PDF name, as the scanner makes it (a safe file name); null for an
// empty name. A new string owned by the caller.
QVString* newKeyOf(const char* name)
{
    if (name == nullptr || *name == '\0') {
        return nullptr;
    }
    char key[kXPDFItemNameSize];
    XPDFScannerImageKey(name, key);
    return new QVString(-1, key);
}

// The last path component of a path, a new string owned by the caller.
QVString* newFileNameOf(QVString* path)
{
    const char* chars = path != nullptr ? path->UTF8String() : nullptr;
    if (chars == nullptr) {
        return new QVString();
    }
    const char* slash = std::strrchr(chars, '/');
    return new QVString(-1, slash != nullptr ? slash + 1 : chars);
}

// The file's extension in lower case.
std::string lowerExtensionOf(QVString* path)
{
    const char* chars = path != nullptr ? path->UTF8String() : nullptr;
    const char* dot = chars != nullptr ? std::strrchr(chars, '.') : nullptr;
    if (dot == nullptr || std::strchr(dot, '/') != nullptr) {
        return "";
    }
    std::string extension(dot + 1);
    for (char& c : extension) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return extension;
}

bool isUpright(float degrees)
{
    return std::fabs(degrees) < kUprightTolerance ||
           std::fabs(degrees - 360.0f) < kUprightTolerance ||
           std::fabs(degrees + 360.0f) < kUprightTolerance;
}

// The unit square of an upright picture filling r in page-model space (its first row on top).
QVTransform uprightTransformOf(QVRect r)
{
    return QVTransformMake(r.size.width, 0, 0, -r.size.height, r.origin.x,
                           r.origin.y + r.size.height);
}

void setCorners(QVDocxImageInfo* info, QVTransform t)
{
    const QVPoint unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        info->corners[i] = QVPointApplyAffineTransform(unit[i], t);
    }
}

// Rotation and mirroring of an image drawn through t (page-model space, y down).
void setOrientation(QVDocxImageInfo* info)
{
    const QVPoint* p = info->corners;
    const QVPoint v = {p[1].x - p[0].x, p[1].y - p[0].y};
    float angle = 0.0f;
    if (std::fabs(v.x) >= kAngleEpsilon || std::fabs(v.y) >= kAngleEpsilon) {
        angle = std::fmod(std::atan2(v.y, v.x), 2.0f * static_cast<float>(M_PI));
        if (std::fabs(angle) < kAngleEpsilon) {
            angle = 0.0f;
        }
    }
    float degrees = angle * 180.0f / static_cast<float>(M_PI);
    const QVPoint e2 = {p[2].x - p[1].x, p[2].y - p[1].y};
    // An upright image turns the unit square's edges clockwise on the page (y down):
    // counter-clockwise is a mirror image.
    info->flipX = false;
    info->flipY = false;
    if (v.x * e2.y - v.y * e2.x > 0.0f) {
        info->flipY = true;
        degrees = 360.0f - degrees;
    }
    while (degrees < 0.0f) {
        degrees += 360.0f;
    }
    while (degrees >= 360.0f) {
        degrees -= 360.0f;
    }
    info->rotation = degrees;
}

// The name of a pattern fill's picture: the fill pattern's name when it fills, the stroke
// pattern's instead when it strokes; empty without either.
const char* patternNameOf(GfxState* state, bool stroke, bool fill)
{
    const char* name = "";
    if (fill && state->fillPattern != nullptr) {
        name = state->fillPattern->name;
    }
    if (stroke && state->strokePattern != nullptr) {
        name = state->strokePattern->name;
    }
    return name;
}

} // namespace

void QVDocxPDFPageParser::flushTextForGraphics()
{
    joiner.flush();
    currentText = nullptr;
}

void QVDocxPDFPageParser::closeTextForRun(bool pathsToo)
{
    if (currentPage->isTextBoxWriting) {
        endTextBoxWritingIfNeed();
        textCursor = mainTextCursor;
    } else if (pathsToo && currentPage->isTextPathWriting) {
        endTextPathWritingIfNeed();
        textCursor = mainTextCursor;
    }
}

void QVDocxPDFPageParser::setGraphicsFields(QVDocxRunPict* run, GfxState* state)
{
    run->isAnnotation = state->drawingAnnotation != 0;
    run->pdfAnnotationIndex = state->annotationIndex;
    run->formDepth = state->formDepth;
    run->pageRotation = rotation;
    run->setPdfScanIndex(static_cast<long>(currentPage->pdfScanIndexCounter++));
    run->pictZIndex = currentPage->pictIndexCounter++;
}

QVString* QVDocxPDFPageParser::pictureFolder() const
{
    return scanner != nullptr ? scanner->getTempMediaFolder() : nullptr;
}

QVPath* QVDocxPDFPageParser::newPathSeenThroughClips(QVPath* path, float lineWidth, bool fill,
                                                     QVArray** clips)
{
    const QVRect box = path->boundingBox();
    // Left as it is when the clips leave the path whole: it then holds the path's box.
    QVRect clipRect = QVRectInset(box, -1.0f, -1.0f);
    QVPath* visible =
        XPDFClipPathInContextSize(pageSize(), path, lineWidth, QVTransformIdentity, pageTransform,
                                  QVTransformIdentity, *clips, &clipRect, "ID", pictureFolder());
    if (visible == nullptr || visible->elementCount() == 0) {
        return nullptr;
    }
    if (!fill || !path->isRectangle(kRectangleTolerance)) {
        return path->retain();
    }
    // The clips as the page shows them.
    QVArray* shown = new QVArray();
    for (int64_t i = 0; i < (*clips)->count(); ++i) {
        QVPath* clip = (*clips)->objectAtIndexAs<QVPath>(i);
        if (clip == nullptr) {
            continue;
        }
        QVPath* mapped =
            clip->copyPathByApplyTransform(QVTransformConcat(clip->transform, pageTransform));
        shown->addObject(mapped);
        mapped->release();
    }
    QVPath* result = nullptr;
    QVPath* firstShape = nullptr;
    for (int64_t i = 0; i < shown->count() && firstShape == nullptr; ++i) {
        QVPath* clip = shown->objectAtIndexAs<QVPath>(i);
        if (!clip->isRectangle(kRectangleTolerance)) {
            firstShape = clip;
        }
    }
    if (firstShape == nullptr) {
        if (QVRectContainsRect(clipRect, box)) {
            result = path->retain();
        } else {
            const QVRect cut = QVRectIntersection(box, clipRect);
            if (cut.size.width > kLeastClippedSide && cut.size.height > kLeastClippedSide) {
                result = new QVPath();
                result->addRect(cut);
                result->fillMode = path->fillMode;
                result->transform = path->transform;
            }
        }
    } else if (firstShape->fillMode != 1 &&
               IsAlmostEqualRect(firstShape->boundingBox(), box, kClipStandsForPathTolerance)) {
        // A shape filled through a clip of its own outline (a rounded box, a circle): the
        // clip is the shape.
        result = firstShape->copy();
        result->fillMode = path->fillMode;
        result->transform = path->transform;
    }
    shown->release();
    if (result == nullptr) {
        return path->retain();
    }
    QVReleaseAndClear(*clips);
    return result;
}

bool QVDocxPDFPageParser::XPDFScannerDelegate_willScanImage(XPDFScanner*, GfxState*, Object*,
                                                            Stream*, GfxImageColorMap*, bool,
                                                            const char*)
{
    closeTextForGraphics();
    return !isOnlyText;
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanPath(XPDFScanner*, GfxState* state,
                                                          QVPath* path, bool stroke, bool fill,
                                                          bool)
{
    if (isCancelled() || currentPage == nullptr || state == nullptr) {
        return;
    }
    flushTextForGraphics();
    if (path == nullptr || pointCountOf(path) < 2) {
        return;
    }
    const QVTransform t = QVGraphicsUserToDisplay(state, pageTransform);
    const float lineWidth = std::max(
        0.1f, QVPDFLineUtilities::LineWidthApplyTransform(static_cast<float>(state->lineWidth), t));
    QVPath* mapped = path->copyPathByApplyTransform(t);
    if (!QVGraphicsIsUsableTransform(t) || !QVGraphicsIsUsablePath(mapped) ||
        !QVGraphicsIsUsableNumber(lineWidth)) {
        mapped->release();
        return;
    }
    QVArray* clips = QVGraphicsClipPathsOf(state);
    if (clips != nullptr) {
        QVPath* seen = newPathSeenThroughClips(mapped, lineWidth, fill, &clips);
        mapped->release();
        mapped = seen;
        if (mapped == nullptr) {
            QVReleaseAndClear(clips);
            return;
        }
    }
    QVRect box = mapped->boundingBox();
    const bool drawn = !QVRectIsNull(box) && QVGraphicsIsUsableRect(box);
    if (drawn && stroke) {
        if (box.size.width < kThinStroke) {
            box.origin.x -= lineWidth / 2.0f;
            box.size.width = lineWidth;
        } else if (box.size.height < kThinStroke) {
            box.origin.y -= lineWidth / 2.0f;
            box.size.height = lineWidth;
        }
    }
    if (!drawn || !meetsPage(box, pageSize()) || box.size.width < kLeastExtent ||
        box.size.height < kLeastExtent) {
        mapped->release();
        QVReleaseAndClear(clips);
        return;
    }

    auto* info = new QVDocxPathInfo();
    setDisplayRect(info, box);
    info->strokeweight = lineWidth;
    info->lineCap = state->lineCap;
    info->alpha = state->formOpacity;
    info->stroked = stroke;
    info->filled = fill;
    setColor(info, true, stroke, state->strokeColorSpace, &state->strokeColor);
    setColor(info, false, fill, state->fillColorSpace, &state->fillColor);
    info->setFillAlpha(static_cast<float>(state->fillOpacity));
    info->setStrokeAlpha(static_cast<float>(state->strokeOpacity));
    const QVGraphicsDash dash = QVGraphicsDashOf(state, t, kMaxDashEntries);
    info->setStrokeDash(dash.lengths.data(), static_cast<int>(dash.lengths.size()), dash.phase);

    closeTextForRun(true);
    auto* run = new QVDocxRunPath();
    setGraphicsFields(run, state);
    if (run->isAnnotation) {
        // Annotations are drawn over the page: they come first in the scan order.
        run->pdfScanIndex = 0;
    }
    run->setPictInfo(info);
    info->release();
    if (clips != nullptr && clips->count() > 0) {
        run->clipPathArray = clips->retain();
    }
    QVReleaseAndClear(clips);
    run->setRunQVPath(mapped);
    mapped->release();
    QVArray* points = QVPDFLineUtilities::QVPointArrayFromQVPath_NoCurve(run->runQVPath);
    run->setRunLinePointArray(points);
    points->release();

    const QVRect shown = run->displayRect();
    // An annotation drawn opaque (a square annotation) covers nothing of the page's own.
    if (!run->isAnnotation && shown.size.width > kLeastHidingSide &&
        shown.size.height > kLeastHidingSide && run->runLineType == kQVDocxPathRectangle && fill &&
        !run->pathInfo()->isTransparent()) {
        currentPage->removeAllObjectsHiddenBehindInRect(shown);
    }
    currentPage->allRunPathArray->addObject(run);
    run->release();
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanImage(XPDFScanner*, GfxState* state,
                                                           XPDFXObjectImage* image)
{
    if (image == nullptr || isCancelled() || isOnlyText || currentPage == nullptr ||
        state == nullptr) {
        return;
    }
    flushTextForGraphics();
    QVString* file = image->imagePath;
    if (file == nullptr || file->byteLength() == 0) {
        return;
    }
    const QVTransform t = QVGraphicsUserToDisplay(state, pageTransform);
    if (!QVGraphicsIsUsableTransform(t)) {
        return;
    }
    auto* info = new QVDocxImageInfo();
    info->transform = t;
    QVString* key = new QVString(-1, image->name);
    info->setImageID(key);
    QVString* fileName = newFileNameOf(file);
    info->setImageFileName(fileName);
    fileName->release();
    info->alpha = state->formOpacity * static_cast<float>(state->fillOpacity);
    setCorners(info, t);
    const QVPoint* p = info->corners;
    const float width = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    const float height = std::hypot(p[2].x - p[1].x, p[2].y - p[1].y);
    info->displayWidth = width;
    info->displayHeight = height;
    info->displayX = (p[0].x + p[2].x) / 2.0f - width / 2.0f;
    info->displayY = (p[0].y + p[2].y) / 2.0f - height / 2.0f;
    setOrientation(info);

    closeTextForRun(true);
    if (!meetsPage(info->displayRect(), pageSize())) {
        info->release();
        key->release();
        return;
    }
    QVString* picture = file->retain();
    if (QVArray* clips = QVGraphicsClipPathsOf(state)) {
        const int dpi = std::clamp(options != nullptr ? options->imageDPI : kDefaultImageDPI,
                                   kLeastImageDPI, kLargestImageDPI);
        const float scale = static_cast<float>(dpi) / 72.0f;
        const float quality = options != nullptr ? options->imageQuality : kDefaultImageQuality;
        QVRect rect = info->displayRect();
        QVSize pixels = {0, 0};
        QVString* clipped = XPDFClipImageInContextSize(
            pageSize(), file, QVTransformMakeScale(scale, scale), pageTransform, t,
            info->displayRect(), clips, &rect, &pixels, image->name, pictureFolder(), quality);
        clips->release();
        if (clipped == nullptr) {
            picture->release();
            info->release();
            key->release();
            return;
        }
        if (!clipped->isEqualToString(file)) {
            // The visible part, upright, in a picture of its own.
            QVReleaseAndClear(picture);
            picture = clipped->retain();
            setDisplayRect(info, rect);
            info->transform = uprightTransformOf(rect);
            setCorners(info, info->transform);
            info->rotation = 0.0f;
            info->flipX = false;
            info->flipY = false;
            info->width = static_cast<int32_t>(pixels.width);
            info->height = static_cast<int32_t>(pixels.height);
        }
    }

    auto* run = new QVDocxRunImage();
    setGraphicsFields(run, state);
    run->setRunImageTitle(key);
    key->release();
    run->setImagePath(picture);
    run->setPictInfo(info);
    info->release();
    const std::string extension = lowerExtensionOf(picture);
    picture->release();

    const QVRect shown = static_cast<const QVDocxRunImage*>(run)->displayRect();
    // Only a copied DCT stream is saved as JPEG; every other image, which may be transparent,
    // is a PNG.
    if (!run->isAnnotation && run->pictInfo->alpha > kHidingImageAlpha &&
        shown.size.width > kLeastHidingSide && shown.size.height > kLeastHidingSide &&
        isUpright(run->pictInfo->rotation) &&
        (extension == "jpg" || extension == "jpeg" || extension == "jp2")) {
        currentPage->removeAllObjectsHiddenBehindInRect(shown);
    }
    currentPage->allRunImageArray->addObject(run);
    run->release();
}

void QVDocxPDFPageParser::addRenderedPicture(GfxState* state, QVString* file, QVRect rect,
                                             QVSize pixels, const char* name)
{
    auto* info = new QVDocxImageInfo();
    setDisplayRect(info, rect);
    info->width = static_cast<int32_t>(pixels.width);
    info->height = static_cast<int32_t>(pixels.height);
    info->transform = uprightTransformOf(rect);
    setCorners(info, info->transform);
    info->alpha = state->formOpacity * static_cast<float>(state->fillOpacity);
    QVString* fileName = newFileNameOf(file);
    QVString* key = newKeyOf(name);
    if (key == nullptr) {
        key = fileName->retain();
    }
    info->setImageID(key);
    info->setImageFileName(fileName);
    fileName->release();

    auto* run = new QVDocxRunImage();
    setGraphicsFields(run, state);
    run->isShading = true;
    run->setRunImageTitle(key);
    key->release();
    run->setImagePath(file);
    run->setPictInfo(info);
    info->release();
    currentPage->allRunImageArray->addObject(run);
    run->release();
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanShadingFill(XPDFScanner*, GfxState* state,
                                                                 GfxShading* shading)
{
    if (isCancelled() || isOnlyText || currentPage == nullptr || state == nullptr ||
        shading == nullptr) {
        return;
    }
    flushTextForGraphics();
    QVRect rect = QVRectZero;
    QVSize pixels = {0, 0};
    QVString* file =
        QVGraphicsRenderShading(state, shading, pageSize(), pageTransform, kRenderScale,
                                pictureFolder(), &rect, &pixels, &paintBudget);
    if (file != nullptr) {
        addRenderedPicture(state, file, rect, pixels, shading->name);
    }
}

void QVDocxPDFPageParser::XPDFScannerDelegate_didScanPathPattern(XPDFScanner*, GfxState* state,
                                                                 QVPath*, bool stroke, bool fill,
                                                                 bool)
{
    if (isCancelled() || isOnlyText || currentPage == nullptr || state == nullptr) {
        return;
    }
    flushTextForGraphics();
    closeTextForRun(false);
    QVRect rect = QVRectZero;
    QVSize pixels = {0, 0};
    const char* name = patternNameOf(state, stroke, fill);
    QVString* file =
        QVGraphicsRenderPatternPath(state, stroke, fill, pageSize(), pageTransform, kRenderScale,
                                    name, pictureFolder(), &rect, &pixels, &paintBudget);
    if (file != nullptr) {
        addRenderedPicture(state, file, rect, pixels, name);
    }
}
