// The WordprocessingML forms of a picture run: a floating VML shape filled with the picture,
// or a floating DrawingML picture, placed on the page horizontally and on its anchor paragraph
// (or the page) vertically.
#include <cmath>
#include <cstdint>

#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/properties/QVDocxWordVersion.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

constexpr int kVMLVersion = 2006;
constexpr int kDrawingMLVersion = 2007;

// VML opacities are fractions of this.
constexpr double kVMLOpacityUnit = 65792.0;
// The washed-out look VML gives a faint picture (alpha under kWashedOutAlpha).
constexpr float kWashedOutAlpha = 0.75f;
// VML's f suffix counts in 65536ths, so this gain is about 0.52 and the black level below about
// 0.18.
constexpr const char* kWashedOutGain = "34078f";
constexpr const char* kWashedOutBlackLevel = "11796f";
// DrawingML alphas and angles are written in these units.
constexpr double kDrawingMLAlphaUnit = 100000.0;
constexpr double kDrawingMLAngleUnit = 60000.0;

// Turns a null character pointer into an empty string, so the attribute calls below always receive
// text.
const char* textOf(QVString* s)
{
    const char* chars = QVString::CharsOf(s);
    return chars != nullptr ? chars : "";
}

// Registers a DrawingML prefix the part did not, so it is declared where the drawing starts.
void declareIfUnknown(QVXMLFileWriter* writer, const char* prefix, const char* uri)
{
    // A namespace that already has a prefix keeps it; only an unregistered one gets the prefix
    // given here.
    if (writer->getPrefix(uri) == nullptr) {
        writer->setPrefix(prefix, uri);
    }
}

// DrawingML measures lengths in EMUs, 12700 to a point, so sizes held in points are converted
// before they are written.
void writeEmus(QVXMLFileWriter* writer, const char* name, float points)
{
    QVDocxWriteWholeNumber(writer, name, QVDocxRun::PointToEmus(points));
}

} // namespace

void QVDocxRunImage::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    writeWithXMLWriterVersion(writer, gl_wordVersion);
}

// The run element and its properties are written in every case, and the drawing goes between them
// and the closing tag. A picture without info, or a version matching neither constant, therefore
// still leaves a well-formed run.
void QVDocxRunImage::writeWithXMLWriterVersion(QVXMLFileWriter* writer, int wordVersion)
{
    if (writer == nullptr) {
        return;
    }
    const char* w = gl_namespace_xmlns_w;
    writer->writeStartElementWithNamespace(w, "r");
    QVDocxUtilities::WriteRProperty(rProperty, writer);
    // Both drawing methods use pictInfo without testing it, so this check is their precondition.
    if (pictInfo != nullptr) {
        if (wordVersion == kVMLVersion) {
            _writeImage2006(writer);
        } else if (wordVersion == kDrawingMLVersion) {
            _writeImage2007(writer);
        }
    }
    writer->writeEndElementWithNamespace(w, "r");
}

// Builds the shape in the order the XML needs: attributes of the shape first, with all placement
// gathered into one style string, then the imagedata and fill children. An attribute of the shape
// can no longer be added once imagedata has been started.
void QVDocxRunImage::_writeImage2006(QVXMLFileWriter* writer)
{
    // This is the info's own rectangle, not the run's displayRect(), which for a turned picture
    // gives the box around the result. Rotation is written separately below, so using that box
    // would apply the turn to an already enlarged frame.
    const QVRect r = pictInfo->displayRect();
    // The values pass through QVDocxFiniteValue because printf formatting would write a NaN or
    // infinity as a word, which is no valid length in the style.
    const double x = QVDocxFiniteValue(r.origin.x);
    const double y = QVDocxFiniteValue(r.origin.y);
    const double width = QVDocxFiniteValue(r.size.width);
    const double height = QVDocxFiniteValue(r.size.height);
    // Scan indexes become numbers one higher, so index 0 is shown as 1; the DrawingML form numbers
    // its pictures the same way.
    const long number = static_cast<long>(pdfScanIndex + 1);
    const char* v = gl_namespace_xmlns_v;

    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "pict");
    writer->writeStartElementWithNamespace(v, "shape");
    writer->writeAttribute("type", "#_x0000_t75");
    // Only the last path component goes into the text, which keeps the local folder out of the
    // document. Without a path the whole attribute is left out.
    if (imagePath != nullptr && imagePath->byteLength() > 0) {
        writer->writeAttributeFormat(
            "alt", "Image, Index(%ld), Rect(%0.0f, %0.0f, %0.0f, %0.0f), File(%s)", number, x, y,
            width, height, textOf(imagePath->lastPathComponent()));
    }
    writer->writeAttribute("filled", "false");
    writer->writeAttribute("stroked", "false");

    auto* style = new QVString();
    style->appendFormat("position:%s;", "absolute");
    style->appendFormat("width:%0.2fpt;", width);
    style->appendFormat("height:%0.2fpt;", height);
    // Any nonzero angle is written, negative ones included, rounded to whole degrees: 89.6 becomes
    // 90.
    if (pictInfo->rotation != 0) {
        style->appendFormat("rotation:%0.0f;", QVDocxFiniteValue(pictInfo->rotation));
    }
    // Flip is a single style property, so the case of both axes is tested first and written as one
    // value; testing flipX alone first would lose the vertical flip.
    if (pictInfo->flipX && pictInfo->flipY) {
        style->appendFormat("flip:%s;", "x y");
    } else if (pictInfo->flipX) {
        style->appendFormat("flip:%s;", "x");
    } else if (pictInfo->flipY) {
        style->appendFormat("flip:%s;", "y");
    }
    style->appendFormat("z-index:%ld;", static_cast<long>(zIndex()));
    style->appendFormat("mso-position-horizontal-relative:%s;", "page");
    style->appendFormat("margin-left:%0.2fpt;", x);
    // With an anchor, the offset counts from the paragraph's top: a picture at 300 whose paragraph
    // starts at 250 gets 50pt, and one starting above the paragraph gets a negative margin. The
    // horizontal position stays relative to the page either way.
    if (anchorParagraph != nullptr) {
        style->appendFormat("mso-position-vertical-relative:%s;", "paragraph");
        style->appendFormat("margin-top:%0.0fpt;", QVDocxFiniteValue(y - anchorParagraphTop));
    } else {
        style->appendFormat("mso-position-vertical-relative:%s;", "page");
        style->appendFormat("margin-top:%0.2fpt;", y);
    }
    writer->writeAttribute("style", textOf(style));
    // The text passed to the writer belongs to style, so the release has to follow the attribute.
    style->release();

    const float alpha = pictInfo->alpha;
    writer->writeStartElementWithNamespace(v, "imagedata");
    writer->writeAttributeWithNamespace(gl_namespace_xmlns_r, "id", textOf(imageRelationshipId));
    writer->writeAttributeWithNamespace(gl_namespace_xmlns_o, "title", textOf(runImageTitle));
    // Faintness has two steps. An alpha of 0.6 gets gain, black level and an opacity of 39475f;
    // 0.8 gets only the opacity, 52634f; 1 gets neither.
    if (alpha < kWashedOutAlpha) {
        writer->writeAttribute("gain", kWashedOutGain);
        writer->writeAttribute("blacklevel", kWashedOutBlackLevel);
    }
    writer->writeEndElement();
    // The fill is a sibling of imagedata inside the shape, so imagedata is closed before this
    // point.
    if (alpha < 1) {
        writer->writeStartElementWithNamespace(v, "fill");
        writer->writeAttributeFormat("opacity", "%0.0ff",
                                     QVDocxFiniteValue(alpha * kVMLOpacityUnit));
        writer->writeEndElement();
    }
    writer->writeEndElementWithNamespace(v, "shape");
    writer->writeEndElementWithNamespace(gl_namespace_xmlns_w, "pict");
}

// Writes the floating picture from the outside in: the anchor with its placement, the document
// properties, then the graphic holding the image reference and the shape's geometry. The elements
// follow the sequence the DrawingML schema prescribes, so blocks cannot be swapped freely.
void QVDocxRunImage::_writeImage2007(QVXMLFileWriter* writer)
{
    const QVRect r = pictInfo->displayRect();
    const long number = static_cast<long>(pdfScanIndex + 1);
    const char* wp = gl_namespace_xmlns_wp;
    const char* a = gl_namespace_xmlns_a;
    const char* pic = gl_namespace_xmlns_pic;
    // Both prefixes must be known before the drawing's first element is started, since the
    // declarations belong there.
    declareIfUnknown(writer, "a", a);
    declareIfUnknown(writer, "pic", pic);

    const bool anchored = anchorParagraph != nullptr;
    // The head leaves the drawing and anchor elements open, and the last two calls of this method
    // close them. The vertical offset is measured from the anchor paragraph's top, or from the
    // page when there is no anchor.
    writeDrawingAnchorHead(writer, r, anchored ? r.origin.y - anchorParagraphTop : r.origin.y);
    writer->writeStartElementWithNamespace(wp, "docPr");
    writer->writeAttributeFormat("id", "%ld", number);
    writer->writeAttribute("name", textOf(runImageTitle));
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(wp, "cNvGraphicFramePr");
    writer->writeStartElementWithNamespace(a, "graphicFrameLocks");
    writer->writeAttribute("noChangeAspect", "1");
    writer->writeEndElement();
    writer->writeEndElementWithNamespace(wp, "cNvGraphicFramePr");

    writer->writeStartElementWithNamespace(a, "graphic");
    writer->writeStartElementWithNamespace(a, "graphicData");
    // The uri tells the reader what kind of content graphicData holds, so it has to be the
    // namespace of the pic element that follows.
    writer->writeAttribute("uri", pic);
    writer->writeStartElementWithNamespace(pic, "pic");
    writer->writeStartElementWithNamespace(pic, "nvPicPr");
    writer->writeStartElementWithNamespace(pic, "cNvPr");
    writer->writeAttributeFormat("id", "%ld", number);
    writer->writeAttributeFormat("name", "Image %ld", number);
    writer->writeEndElement();
    writer->writeEmptyElementWithNamespace(pic, "cNvPicPr");
    writer->writeEndElementWithNamespace(pic, "nvPicPr");

    writer->writeStartElementWithNamespace(pic, "blipFill");
    writer->writeStartElementWithNamespace(a, "blip");
    // Refers to the image by relationship id, so the page must have registered the picture before
    // it is written; until then the field is null.
    writer->writeAttributeWithNamespace(gl_namespace_xmlns_r, "embed", textOf(imageRelationshipId));
    writer->writeAttribute("cstate", "print");
    // The alpha change is a child of blip and is written before blip closes. An alpha of 0.5 gives
    // an amount of 50000; an opaque picture needs no element.
    if (pictInfo->alpha < 1) {
        writer->writeStartElementWithNamespace(a, "alphaModFix");
        QVDocxWriteWholeNumber(writer, "amt", pictInfo->alpha * kDrawingMLAlphaUnit);
        writer->writeEndElement();
    }
    writer->writeEndElement();
    // Stretching over the full rectangle makes the image fill the extent given below, whatever its
    // pixel size.
    writer->writeStartElementWithNamespace(a, "stretch");
    writer->writeEmptyElementWithNamespace(a, "fillRect");
    writer->writeEndElementWithNamespace(a, "stretch");
    writer->writeEndElementWithNamespace(pic, "blipFill");

    writer->writeStartElementWithNamespace(pic, "spPr");
    writer->writeStartElementWithNamespace(a, "xfrm");
    if (pictInfo->rotation != 0) {
        // A quarter turn of 90 degrees is written as 5400000. Fractions of a degree survive here,
        // unlike in the VML style.
        QVDocxWriteWholeNumber(writer, "rot", pictInfo->rotation * kDrawingMLAngleUnit);
    }
    if (pictInfo->flipX) {
        writer->writeAttribute("flipH", "1");
    }
    if (pictInfo->flipY) {
        writer->writeAttribute("flipV", "1");
    }
    // The offset stays zero because the anchor head already carries the position; only the size is
    // stated again in this transform.
    writer->writeStartElementWithNamespace(a, "off");
    writer->writeAttribute("x", "0");
    writer->writeAttribute("y", "0");
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(a, "ext");
    writeEmus(writer, "cx", r.size.width);
    writeEmus(writer, "cy", r.size.height);
    writer->writeEndElement();
    writer->writeEndElementWithNamespace(a, "xfrm");
    writer->writeStartElementWithNamespace(a, "prstGeom");
    writer->writeAttribute("prst", "rect");
    writer->writeEmptyElementWithNamespace(a, "avLst");
    writer->writeEndElementWithNamespace(a, "prstGeom");
    writer->writeEndElementWithNamespace(pic, "spPr");

    writer->writeEndElementWithNamespace(pic, "pic");
    writer->writeEndElementWithNamespace(a, "graphicData");
    writer->writeEndElementWithNamespace(a, "graphic");
    writer->writeEndElementWithNamespace(wp, "anchor");
    writer->writeEndElementWithNamespace(gl_namespace_xmlns_w, "drawing");
}
