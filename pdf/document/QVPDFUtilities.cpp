#include "pdf/document/QVPDFUtilities.h"

#include <utility>

#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/scan/color/GfxColor.h"

QVColor* QVColorFromGfxRGB(GfxRGB* rgb)
{
    if (!rgb) {
        return nullptr;
    }
    QVColor* color =
        new QVColor(static_cast<int>(colToByte(rgb->r)), static_cast<int>(colToByte(rgb->g)),
                    static_cast<int>(colToByte(rgb->b)), 255);
    color->autorelease();
    return color;
}

QVRect QVRectFromPDFRectangle(PDFRectangle* box)
{
    return QVRectMake(static_cast<float>(box->x1), static_cast<float>(box->y1),
                      static_cast<float>(box->x2 - box->x1), static_cast<float>(box->y2 - box->y1));
}

namespace {

PDFRectangle* pageBox(Page* page, QVPDFMediaBoxType type)
{
    switch (type) {
    case QVPDFMediaBox:
        return page->getMediaBox();
    case QVPDFBleedBox:
        return page->getBleedBox();
    case QVPDFTrimBox:
        return page->getTrimBox();
    case QVPDFArtBox:
        return page->getArtBox();
    default:
        return page->getCropBox();
    }
}

void logRect(const char* format, QVRect rect)
{
    QV_LOG(format, QVString::CharsOf(QVStringFromQVRect(rect)));
}

} // namespace

QVRect QVPDFUtilities::GetPDFPageRectRotated(Page* page, QVPDFMediaBoxType type, int angle)
{
    angle %= 360;
    if (angle < 0) {
        angle += 360;
    }
    QVRect rect = QVRectFromPDFRectangle(pageBox(page, type));
    logRect("boxRect1=%s", rect);
    if (QVRectIsInfinite(rect) || QVRectIsNull(rect) || QVRectIsEmpty(rect)) {
        rect = QVRectMake(0, 0, 595, 842);
    }
    logRect("boxRect2=%s", rect);
    QV_LOG("rotationAngle=%d", angle);
    if (angle == 90 || angle == 270) {
        std::swap(rect.origin.x, rect.origin.y);
        std::swap(rect.size.width, rect.size.height);
    }
    logRect("rotateBoxRect=%s", rect);
    return rect;
}

QVRect QVPDFUtilities::MediaBoxOfPDFPageRotated(Page* page)
{
    return GetPDFPageRectRotated(page, QVPDFMediaBox, page->getRotate());
}

QVRect QVPDFUtilities::CropBoxOfPDFPageRotated(Page* page)
{
    return GetPDFPageRectRotated(page, QVPDFCropBox, page->getRotate());
}
