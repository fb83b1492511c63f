// The WordprocessingML forms of a path run: a floating VML shape, or a DrawingML shape inside
// markup-compatibility content with the VML shape as its fallback.
#include <cmath>
#include <cstdint>
#include <string>

#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "docx/writers/properties/QVDocxNames.h"
#include "docx/writers/properties/QVDocxWordVersion.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Writes a path run as one w:r: its properties, then a drawing form picked by the word version.
// With 2006 it is a VML shape; with a DrawingML version it is AlternateContent whose choice is a
// DrawingML shape and whose fallback is the VML one. In both cases _pathForWriting runs first,
// because for a thin fill it returns a line and turns pictInfo into a stroked line, and the form
// writers read their paint from that info. The form writers take position and size from the info's
// display rectangle and the outline from the path handed to them.
constexpr int kVMLVersion = 2006;
constexpr int kDrawingMLVersion = 2007;
// VML coordinates are twentieths of a point.
constexpr float kVMLCoordinateScale = 20.0f;
// VML opacities are 16.16 fixed-point fractions written with an "f".
constexpr double kVMLOpacityUnit = 65792.0;
// DrawingML percentages are thousandths of a percent.
constexpr double kDrawingMLPercent = 100000.0;
// The thinnest outline written; Word drops a zero-width stroke.
constexpr float kThinnestStroke = 0.01f;
// A fill thinner than a point is drawn as a line of that width.
constexpr float kThinFill = 1.0f;

// The values are matched one by one, not as a range, so a number such as 2010 is not accepted and
// leaves a run holding only its properties.
bool isDrawingMLVersion(int version)
{
    return version == 2007 || version == 2008 || version == 2009 || version == 20010;
}

// A dash array without a positive length draws no gaps: the line is solid.
bool isDashed(QVArray* dashes)
{
    // One positive length is enough: {0, 3} counts as dashed, while {0, 0} and an empty array
    // count as solid.
    for (QVNumber* length : QVArrayObjectsAs<QVNumber>(dashes)) {
        if (length->value > 0.0) {
            return true;
        }
    }
    return false;
}

// The dash word of the info's pattern for a form; null for a solid line.
const char* dashNameOf(QVDocxPathInfo* info, int version)
{
    // The check comes first so that a pattern of zeros yields null, which the callers turn into
    // their solid form. The version then decides whether the word comes from the VML or the
    // DrawingML vocabulary.
    if (!isDashed(info->dashPattern)) {
        return nullptr;
    }
    return LineDashTypeStringForDashPattern(info->dashPattern, info->strokeweight, version);
}

// Converts points to EMU, 12700 to the point, as the double that QVDocxWriteWholeNumber is given.
double emu(float points)
{
    return static_cast<double>(QVDocxRun::PointToEmus(points));
}

void writeEmptyWithValue(QVXMLFileWriter* writer, const char* uri, const char* name,
                         const char* attribute, const char* value)
{
    writer->writeStartElementWithNamespace(uri, name);
    writer->writeAttribute(attribute, value);
    writer->writeEndElement();
}

// "srgbClr" with its alpha inside "solidFill".
void writeSolidFill(QVXMLFileWriter* writer, const char* color, float alpha)
{
    const char* a = gl_namespace_xmlns_a;
    writer->writeStartElementWithNamespace(a, "solidFill");
    writer->writeStartElementWithNamespace(a, "srgbClr");
    writer->writeAttribute("val", color);
    writer->writeStartElementWithNamespace(a, "alpha");
    // Alpha is a fraction here, so 0.5 is written as 50000 and an opaque colour as 100000; the
    // element is written in either case.
    QVDocxWriteWholeNumber(writer, "val", static_cast<double>(alpha) * kDrawingMLPercent);
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
}

} // namespace

void QVDocxRunPath::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    // The global version is read at the time of the call, so a change to it affects the runs
    // written afterwards.
    writeWithXMLWriterVersion(writer, gl_wordVersion);
}

void QVDocxRunPath::writeWithXMLWriterVersion(QVXMLFileWriter* writer, int wordVersion)
{
    if (writer == nullptr) {
        return;
    }
    // The run element is opened before the version is looked at and closed on the way out
    // whichever branch is taken, so an unknown version still leaves balanced XML.
    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "r");
    QVDocxUtilities::WriteRProperty(rProperty, writer);
    // A run without its info has nothing to place or paint.
    if (pictInfo != nullptr) {
        if (wordVersion == kVMLVersion) {
            // The returned path carries a reference for this caller even when it is the run's own
            // path, hence the release after writing.
            QVPath* path = _pathForWriting();
            _writePath2006(writer, path);
            path->release();
        } else if (isDrawingMLVersion(wordVersion)) {
            _writePath2007Compatibility(writer);
        }
    }
    writer->writeEndElement();
}

// Picks the outline to draw and may change the info, so it has to run before a form writer reads
// stroked, filled or strokeweight. A fill 0.5 wide and 40 high at (x, y) becomes a line from (x,
// y) to (x, y + 40) with a strokeweight of 0.5. Copies of the run share the info and see the
// change too.
QVPath* QVDocxRunPath::_pathForWriting()
{
    QVDocxPathInfo* info = pictInfo;
    const QVRect r = info->displayRect();
    // True for a sliver that is thin across its width, which becomes a vertical line. Width is
    // tested before height, so when both are under a point the line is still vertical.
    const bool thinWide = r.size.width < kThinFill;
    // Only a fill without a stroke that is under a point in width or height goes on to be
    // replaced. Anything else keeps its own path, retained so that the caller can release either
    // result alike.
    if (!info->filled || info->stroked || (!thinWide && !(r.size.height < kThinFill))) {
        return runQVPath->retain();
    }
    // Word draws a sliver of fill as nothing at all; a line of the same width shows.
    auto* line = new QVPath();
    line->moveTo(r.origin.x, r.origin.y);
    if (thinWide) {
        line->lineTo(r.origin.x, r.origin.y + r.size.height);
    } else {
        line->lineTo(r.origin.x + r.size.width, r.origin.y);
    }
    // The line takes over the look of the fill: its thin side becomes the line width, and its
    // alpha and colour become those of the stroke. Swapping the two flags then makes the form
    // writers emit stroke markup and no fill.
    info->strokeweight = thinWide ? r.size.width : r.size.height;
    info->setStrokeAlpha(info->fillAlpha);
    info->setStrokecolor(info->fillcolor);
    info->stroked = true;
    info->filled = false;
    return line;
}

void QVDocxRunPath::_writePath2007Compatibility(QVXMLFileWriter* writer)
{
    const char* mc = gl_namespace_xmlns_mc;
    // Both forms draw the same path: a thin fill is a line in the fallback too.
    QVPath* path = _pathForWriting();
    // The choice requires the shape prefix by name; where the part did not declare it, the
    // alternate content does.
    if (writer->getPrefix(gl_namespace_xmlns_wps) == nullptr) {
        writer->setPrefix("wps", gl_namespace_xmlns_wps);
    }
    // A reader that understands the required prefix takes the choice and others take the fallback.
    // The choice has to come before the fallback in the markup.
    writer->writeStartElementWithNamespace(mc, "AlternateContent");
    writer->writeStartElementWithNamespace(mc, "Choice");
    writer->writeAttribute("Requires", "wps");
    _writePath2007(writer, path);
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(mc, "Fallback");
    _writePath2006(writer, path);
    writer->writeEndElement();
    writer->writeEndElement();
    // Released only after both forms are written, since they share this one reference.
    // _pathForWriting is called once for the pair because, after it has converted a thin fill,
    // another call would return runQVPath and not the line.
    path->release();
}

void QVDocxRunPath::_writePath2006(QVXMLFileWriter* writer, QVPath* path)
{
    const char* v = gl_namespace_xmlns_v;
    QVDocxPathInfo* info = pictInfo;
    const QVRect r = info->displayRect();
    const float x = r.origin.x;
    const float y = r.origin.y;
    const float w = r.size.width;
    const float h = r.size.height;
    // Counting from one gives scan index 0 the number 1. The DrawingML form uses the same number,
    // so the choice and its fallback agree.
    const auto n = static_cast<long long>(pdfScanIndex + 1);
    const bool anchored = anchorParagraph != nullptr;
    // The top is measured from the anchor paragraph when there is one, otherwise from the page,
    // and lies one point higher to match the enlarged frame in the style. With y = 100 and a
    // paragraph top of 90 it is 9; without an anchor it is 99.
    const float top = anchored ? y - anchorParagraphTop - 1.0f : y - 1.0f;

    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "pict");
    writer->writeStartElementWithNamespace(v, "shape");
    writer->writeAttributeFormat("id", "WS_Shape_%lld", n);
    writer->writeAttributeFormat("type", "Shape_%lld", n);
    // A readable summary of the run. A thin fill turned into a line reports Stroked(1) and
    // Filled(0) here, while the type name still comes from the run's unchanged runLineType.
    writer->writeAttributeFormat(
        "alt", "%s, Index(%lld), Rect(%0.0f, %0.0f, %0.0f, %0.0f), Stroked(%d), Filled(%d)",
        QVDocxPathLineTypeName(runLineType), n, static_cast<double>(x), static_cast<double>(y),
        static_cast<double>(w), static_cast<double>(h), info->stroked ? 1 : 0,
        info->filled ? 1 : 0);
    // The path text keeps its page coordinates, so the shape's coordinate space has to start at
    // the box and not at zero. A box at (72, 100) measuring 50 by 30 gives an origin of 1440,2000
    // and a size of 1000,600.
    writer->writeAttributeFormat("coordorigin", "%0.0f,%0.0f",
                                 static_cast<double>(x * kVMLCoordinateScale),
                                 static_cast<double>(y * kVMLCoordinateScale));
    writer->writeAttributeFormat("coordsize", "%0.0f,%0.0f",
                                 static_cast<double>(w * kVMLCoordinateScale),
                                 static_cast<double>(h * kVMLCoordinateScale));
    // "e" ends the path: without it readers such as LibreOffice draw no open path (a line, a
    // curve) at all.
    QVString* pathText = path->textString(kVMLCoordinateScale);
    const char* pathChars = pathText->UTF8String();
    const std::string pathWithEnd = std::string(pathChars != nullptr ? pathChars : "") + "e";
    writer->writeAttribute("path", pathWithEnd.c_str());
    // The characters were copied into pathWithEnd above, so the string can be given up here.
    pathText->release();
    // The frame is two points wider and higher than the box and starts one point further left and
    // up: x = 72 and w = 50 give a margin-left of 71 and a width of 52. The vertical reference
    // must be the one that top was computed for.
    writer->writeAttributeFormat(
        "style",
        "position:%s;width:%0.2fpt;height:%0.2fpt;mso-position-horizontal-relative:%s;"
        "margin-left:%0.2fpt;mso-position-vertical-relative:%s;margin-top:%0.2fpt;z-index:%lld",
        "absolute", static_cast<double>(w + 2.0f), static_cast<double>(h + 2.0f), "page",
        static_cast<double>(x - 1.0f), anchored ? "paragraph" : "page", static_cast<double>(top),
        static_cast<long long>(zIndex()));
    // VML shapes are filled and stroked by default, so false has to be written out too; leaving
    // the attribute off would paint what the page does not.
    writer->writeAttribute("filled", info->filled ? "true" : "false");
    if (info->filled) {
        writer->writeAttribute("fillcolor", info->fillcolorString(true));
    }
    writer->writeAttribute("stroked", info->stroked ? "true" : "false");
    if (info->stroked) {
        // The lower bound matches the two decimals of the format: 0.01 is the smallest width that
        // does not print as 0.00.
        writer->writeAttributeFormat(
            "strokeweight", "%0.2fpt",
            static_cast<double>(QVMaxF(info->strokeweight, kThinnestStroke)));
        writer->writeAttribute("strokecolor", info->strokecolorString(true));
    }

    writeEmptyWithValue(writer, v, "path", "arrowok", "t");
    if (info->filled) {
        writeEmptyWithValue(writer, v, "fill", "type", "solid");
        // The alpha of the whole path and that of the fill multiply, so 0.5 and 0.5 give 0.25. A
        // product of 1 needs no opacity, as opaque is the default.
        const double opacity = static_cast<double>(info->alpha * info->fillAlpha);
        if (opacity < 1.0) {
            writer->writeStartElementWithNamespace(v, "fill");
            writer->writeAttributeFormat("opacity", "%0.0ff", opacity * kVMLOpacityUnit);
            writer->writeEndElement();
        }
    } else {
        // Besides filled being false, the fill element itself is made fully transparent.
        writeEmptyWithValue(writer, v, "fill", "opacity", "0");
    }
    if (info->stroked) {
        const double opacity = static_cast<double>(info->alpha * info->strokeAlpha);
        if (opacity < 1.0) {
            writer->writeStartElementWithNamespace(v, "stroke");
            writer->writeAttributeFormat("opacity", "%0.0ff", opacity * kVMLOpacityUnit);
            writer->writeEndElement();
        }
        // The DrawingML writer asks for the same pattern under its own version, because the two
        // forms name their dashes differently.
        const char* dash = dashNameOf(info, kVMLVersion);
        writer->writeStartElementWithNamespace(v, "stroke");
        writer->writeAttribute("dashstyle", dash != nullptr ? dash : "solid");
        // A phase shifts the start of a pattern, so it is written only when there is a dash word
        // and the shift is positive.
        if (dash != nullptr && info->dashPhase > 0) {
            writer->writeAttribute("dashPhase", info->strokeDashPhaseString());
        }
        writer->writeEndElement();
    }
    writeEmptyWithValue(writer, gl_namespace_xmlns_w10, "wrap", "type", "none");
    writer->writeEndElement();
    writer->writeEndElement();
}

// Writes the shape inside the anchor that writeDrawingAnchorHead begins. The anchor carries the
// position on the page, the shape's own transform only its size, and the geometry is relative to
// the path's box. The order of the child elements is fixed by the schema, so new ones must go in
// their proper place.
void QVDocxRunPath::_writePath2007(QVXMLFileWriter* writer, QVPath* path)
{
    const char* wp = gl_namespace_xmlns_wp;
    const char* a = gl_namespace_xmlns_a;
    const char* wps = gl_namespace_xmlns_wps;
    QVDocxPathInfo* info = pictInfo;
    const QVRect r = info->displayRect();
    const auto n = static_cast<long long>(pdfScanIndex + 1);
    const bool anchored = anchorParagraph != nullptr;

    // With an anchor paragraph the offset runs from its top, less two points: y = 100 and a
    // paragraph top of 90 give 8. Without one, y is passed as it is.
    writeDrawingAnchorHead(writer, r,
                           anchored ? r.origin.y - anchorParagraphTop - 2.0f : r.origin.y);
    writer->writeStartElementWithNamespace(wp, "docPr");
    writer->writeAttributeFormat("id", "%lld", n);
    writer->writeAttributeFormat("name", "Freeform: Shape %lld", n);
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(wp, "cNvGraphicFramePr");
    writer->setPrefix("a", a);
    writer->writeStartElementWithNamespace(a, "graphicFrameLocks");
    writer->writeAttribute("noChangeAspect", "1");
    writer->writeEndElement();
    writer->writeEndElement();

    // A namespace declaration holds only within the element it stands on. graphicFrameLocks is
    // already closed, so the prefix is set again for graphic.
    writer->setPrefix("a", a);
    writer->writeStartElementWithNamespace(a, "graphic");
    writer->writeStartElementWithNamespace(a, "graphicData");
    writer->writeAttribute("uri", wps);
    writer->writeStartElementWithNamespace(wps, "wsp");
    writer->writeStartElementWithNamespace(wps, "cNvPr");
    writer->writeAttributeFormat("id", "%lld", n);
    writer->writeAttributeFormat("name", "Shape %lld", n);
    writer->writeEndElement();
    writer->writeEmptyElementWithNamespace(wps, "cNvSpPr");
    writer->writeStartElementWithNamespace(wps, "spPr");
    writer->writeStartElementWithNamespace(a, "xfrm");
    writer->writeStartElementWithNamespace(a, "off");
    // The offset stays zero because the anchor has already placed the shape; a page position here
    // would count it twice.
    writer->writeAttribute("x", "0");
    writer->writeAttribute("y", "0");
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(a, "ext");
    QVDocxWriteWholeNumber(writer, "cx", emu(r.size.width));
    QVDocxWriteWholeNumber(writer, "cy", emu(r.size.height));
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(a, "custGeom");
    writer->writeEmptyElementWithNamespace(a, "avLst");
    writer->writeEmptyElementWithNamespace(a, "gdLst");
    // The text rectangle is given by the names of the shape's own edges, so it covers the whole
    // shape whatever its size.
    writer->writeStartElementWithNamespace(a, "rect");
    writer->writeAttribute("b", "b");
    writer->writeAttribute("l", "l");
    writer->writeAttribute("r", "r");
    writer->writeAttribute("t", "t");
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(a, "pathLst");
    // Relative, because the shape is already in place: the points must start at the corner of the
    // path's box, not at that of the page.
    _writePathElement(writer, path, 0.0f, true);
    writer->writeEndElement();
    writer->writeEndElement();
    // The fill has to precede the outline in spPr. An unfilled path writes no fill element at all,
    // unlike the VML form.
    if (info->filled) {
        writeSolidFill(writer, info->fillcolorString(false), info->alpha * info->fillAlpha);
    }
    if (info->stroked) {
        writer->writeStartElementWithNamespace(a, "ln");
        writer->writeAttribute("cap", "flat");
        writer->writeAttribute("cmpd", "sng");
        // The same lower bound as in the VML form; 0.01 point comes to 127 EMU.
        QVDocxWriteWholeNumber(writer, "w", emu(QVMaxF(info->strokeweight, kThinnestStroke)));
        writeSolidFill(writer, info->strokecolorString(false), info->alpha * info->strokeAlpha);
        // The preset dash has no phase in DrawingML: the phase is VML's alone.
        if (const char* dash = dashNameOf(info, kDrawingMLVersion)) {
            writeEmptyWithValue(writer, a, "prstDash", "val", dash);
        } else {
            // Only a solid line gets the explicit mitred join; a dashed one has its prstDash in
            // this place.
            writeEmptyWithValue(writer, a, "miter", "lim", "400000");
        }
        writer->writeEndElement();
    }
    writer->writeEndElement();

    // The schema asks for bodyPr even in a shape without text, so it is written with zero insets.
    writer->writeStartElementWithNamespace(wps, "bodyPr");
    writer->writeAttribute("bIns", "0");
    writer->writeAttribute("lIns", "0");
    writer->writeAttribute("rIns", "0");
    writer->writeAttribute("tIns", "0");
    writer->writeAttribute("wrap", "square");
    writer->writeStartElementWithNamespace(a, "prstTxWarp");
    writer->writeAttribute("prst", "textNoShape");
    writer->writeEmptyElementWithNamespace(a, "avLst");
    writer->writeEndElement();
    writer->writeEmptyElementWithNamespace(a, "noAutofit");
    writer->writeEndElement();
    // These ends close wsp, graphicData and graphic, then the two elements that
    // writeDrawingAnchorHead left open. A change to what that head opens must be matched here.
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
}

void QVDocxRunPath::_writePathElement(QVXMLFileWriter* writer, QVPath* path, float, bool relative)
{
    const char* a = gl_namespace_xmlns_a;
    const QVRect box = path->boundingBox();
    // Subtracted from each point before conversion. With a box starting at x = 72, a point at x =
    // 82 is written as 10 points, or 127000 EMU; when not relative, the page coordinate itself is
    // converted.
    const QVPoint origin = relative ? box.origin : QVPointZero;
    const auto writePoint = [&](QVPoint p) {
        writer->writeStartElementWithNamespace(a, "pt");
        QVDocxWriteWholeNumber(writer, "x", emu(p.x - origin.x));
        QVDocxWriteWholeNumber(writer, "y", emu(p.y - origin.y));
        writer->writeEndElement();
    };
    writer->writeStartElementWithNamespace(a, "path");
    // The width and height span the coordinate space of the points, which a reader stretches over
    // the ext of the shape. They come from the path's box, while ext comes from the display
    // rectangle.
    QVDocxWriteWholeNumber(writer, "w", emu(box.size.width));
    QVDocxWriteWholeNumber(writer, "h", emu(box.size.height));
    // DrawingML has no bare move: a move is written only when something is drawn from it.
    bool movePending = false;
    QVPoint move = QVPointZero;
    // Each drawing element calls this before opening its own tag. Clearing the flag keeps later
    // segments of the same sub-path from repeating the move, which would break it into pieces.
    const auto writePendingMove = [&]() {
        if (movePending) {
            writer->writeStartElementWithNamespace(a, "moveTo");
            writePoint(move);
            writer->writeEndElement();
            movePending = false;
        }
    };
    for (int32_t i = 0; i < path->elementCount(); ++i) {
        const QVPathElement* e = path->elementAtIndex(i);
        switch (e->type) {
        case kQVPathElementTypeMoveToPoint:
            // A later move replaces one still waiting: moves to A and then B followed by a line to
            // C give moveTo B and lnTo C. A move at the very end of the path is dropped.
            move = e->points[0];
            movePending = true;
            break;
        case kQVPathElementTypeAddLineToPoint:
            writePendingMove();
            writer->writeStartElementWithNamespace(a, "lnTo");
            writePoint(e->points[0]);
            writer->writeEndElement();
            break;
        case kQVPathElementTypeAddQuadCurveToPoint:
            writePendingMove();
            writer->writeStartElementWithNamespace(a, "quadBezTo");
            // The control point comes first and the end point last, the order in which both the
            // path element and DrawingML keep them.
            writePoint(e->points[0]);
            writePoint(e->points[1]);
            writer->writeEndElement();
            break;
        case kQVPathElementTypeAddCurveToPoint:
            writePendingMove();
            writer->writeStartElementWithNamespace(a, "cubicBezTo");
            // Two control points and then the end point; swapping them would bend the curve
            // differently.
            writePoint(e->points[0]);
            writePoint(e->points[1]);
            writePoint(e->points[2]);
            writer->writeEndElement();
            break;
        case kQVPathElementTypeCloseSubpath:
            writer->writeEmptyElementWithNamespace(a, "close");
            break;
        }
    }
    writer->writeEndElement();
}
