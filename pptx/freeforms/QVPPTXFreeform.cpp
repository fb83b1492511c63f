/*
 * Writes one freeform shape of a slide as DrawingML: its identity, frame, geometry, fill, outline,
 * style and an empty text body. All parts go to the one writer(), so the order of the calls is the
 * order of the elements in the file. Position, size and colors come from info_, the outline's
 * points from path_, both retained by the shape. Points are shifted by the info's origin and
 * turned from PDF points into EMU.
 */
#include "pptx/freeforms/QVPPTXFreeform.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "foundation/core/QVCLocale.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/freeforms/QVPPTXFreeformInfo.h"
#include "pptx/freeforms/QVPPTXPathElement.h"
#include "pptx/text/QVPPTXParagraph.h"

using QVPPTXUtilities::kEmuPerPoint;
using QVPPTXUtilities::WriteEmuAttribute;

namespace {

// Null for a closing element and for unknown types; writeGeometry() handles closing before it asks
// and skips the unknown ones.
const char* elementName(QVPathElementType type)
{
    switch (type) {
    case kQVPathElementTypeMoveToPoint:
        return "a:moveTo";
    case kQVPathElementTypeAddLineToPoint:
        return "a:lnTo";
    case kQVPathElementTypeAddQuadCurveToPoint:
        return "a:quadBezTo";
    case kQVPathElementTypeAddCurveToPoint:
        return "a:cubicBezTo";
    default:
        return nullptr;
    }
}

// Rounds to whole EMU, 12700 to the point: 72 points give "914400".
std::string emuText(double points)
{
    char text[64];
    QVCLocaleScope scope; // '.' whatever the process locale
    std::snprintf(text, sizeof text, "%0.0f", points * kEmuPerPoint);
    return text;
}

// Alpha is written in thousandths of a percent, so 0.5 becomes "50000". It is a child of the
// color, hence the nesting.
void writeColor(QVXMLFileWriter* w, const std::string& hex, double alpha)
{
    w->writeStartElement("a:solidFill");
    w->writeStartElement("a:srgbClr");
    w->writeAttribute("val", hex.c_str());
    w->writeStartElement("a:alpha");
    w->writeAttributeFormat("val", "%0.0f", alpha * 100000.0);
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
}

void writeStyleReference(QVXMLFileWriter* w, const char* reference, const char* index,
                         const char* scheme, const char* shade)
{
    w->writeStartElement(reference);
    w->writeAttribute("idx", index);
    w->writeStartElement("a:schemeClr");
    w->writeAttribute("val", scheme);
    if (shade != nullptr) {
        w->writeStartElement("a:shade");
        w->writeAttribute("val", shade);
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeEndElement();
}

} // namespace

QVPPTXFreeform::QVPPTXFreeform(int number) : QVPPTXShape(number, QVPPTX_Shape_Freeform)
{ }

QVPPTXFreeform::~QVPPTXFreeform()
{
    QVReleaseAndClear(path_);
    QVReleaseAndClear(info_);
}

QVPPTXFreeform* QVPPTXFreeform::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXFreeform::idClassName()
{
    return typeid(QVPPTXFreeform*).name();
}

const char* QVPPTXFreeform::className()
{
    return "QVPPTXFreeform";
}

// The new path is retained before the old one is released, so setting the path already held does
// not free it. Null just clears it.
void QVPPTXFreeform::setPath(QVPath* path)
{
    if (path != nullptr) {
        path->retain();
    }
    QVReleaseAndClear(path_);
    path_ = path;
}

void QVPPTXFreeform::setInfo(QVPPTXFreeformInfo* info)
{
    if (info != nullptr) {
        info->retain();
    }
    QVReleaseAndClear(info_);
    info_ = info;
}

// The result has an even length, which lets writeDash() read it as pairs of dash and gap. A single
// 3 becomes (3, 3); an empty pattern stays empty and means a solid line.
std::vector<double> QVPPTXFreeform::EffectiveDash(const std::vector<double>& pattern)
{
    std::vector<double> dash = pattern;
    if (dash.size() % 2 == 1) {
        // ISO 32000-1, 8.4.3.6: an odd array repeats, so (a, b, c) dashes as (a, b, c, a, b, c).
        dash.insert(dash.end(), pattern.begin(), pattern.end());
    }
    return dash;
}

void QVPPTXFreeform::write_nvSpPr()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:nvSpPr");
    w->writeStartElement("p:cNvPr");
    w->writeAttributeFormat("id", "%d", shapeId());
    w->writeAttributeFormat("name", "Freeform %d", shapeId());
    w->writeEndElement();
    w->writeEmptyElement("p:cNvSpPr");
    w->writeEmptyElement("p:nvPr");
    w->writeEndElement();
}

void QVPPTXFreeform::write_spPr()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:spPr");
    // Without info_ there is no frame, fill or outline to write and the element stays empty.
    // Without path_ only the geometry is left out.
    if (info_ != nullptr) {
        w->writeStartElement("a:xfrm");
        w->writeStartElement("a:off");
        WriteEmuAttribute(w, "x", info_->origin.x);
        WriteEmuAttribute(w, "y", info_->origin.y);
        w->writeEndElement();
        w->writeStartElement("a:ext");
        WriteEmuAttribute(w, "cx", info_->displaySize.width);
        WriteEmuAttribute(w, "cy", info_->displaySize.height);
        w->writeEndElement();
        w->writeEndElement();
        if (path_ != nullptr) {
            writeGeometry();
        }
        writeFill();
        writeOutline();
    }
    w->writeEndElement();
}

// Coordinates count from info_->origin, in a path space as wide and high as the shape in EMU. The
// elements are released at the end, so a return added in between would leak them.
void QVPPTXFreeform::writeGeometry()
{
    QVXMLFileWriter* w = writer();
    const std::string wText = emuText(info_->displaySize.width);
    const std::string hText = emuText(info_->displaySize.height);
    const QVPoint origin = info_->origin;
    std::vector<QVPPTXPathElement*> elements =
        QVPPTXPathElement::CreatePPTXPathElementsWithQVPath(path_);

    w->writeStartElement("a:custGeom");
    w->writeEmptyElement("a:avLst");
    w->writeStartElement("a:gdLst");
    // The names carry the element's index, not a running count, so they may have gaps: closing
    // elements have no points and are skipped. The connection list below must skip the same
    // elements, or it would name guides that do not exist.
    for (size_t i = 0; i < elements.size(); ++i) {
        const QVPPTXPathElement* e = elements[i];
        if (e->pointCount == 0) {
            continue;
        }
        // The last point is where the element ends; the earlier points of a curve are its control
        // points.
        const QVPoint p = e->points[e->pointCount - 1];
        w->writeStartElement("a:gd");
        w->writeAttributeFormat("name", "connsiteX%zu", i);
        // The formula means first times w divided by last, so the guide moves with the shape when
        // it is resized. A point 25 points from the left of a shape 100 points wide gives 317500 *
        // w / 1270000, a quarter of the width.
        w->writeAttributeFormat("fmla", "*/ %0.0f w %s",
                                (static_cast<double>(p.x) - origin.x) * kEmuPerPoint,
                                wText.c_str());
        w->writeEndElement();
        w->writeStartElement("a:gd");
        w->writeAttributeFormat("name", "connsiteY%zu", i);
        w->writeAttributeFormat("fmla", "*/ %0.0f h %s",
                                (static_cast<double>(p.y) - origin.y) * kEmuPerPoint,
                                hText.c_str());
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeEmptyElement("a:ahLst");
    w->writeStartElement("a:cxnLst");
    for (size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->pointCount == 0) {
            continue;
        }
        w->writeStartElement("a:cxn");
        w->writeAttributeFormat("ang", "%zu", i);
        w->writeStartElement("a:pos");
        w->writeAttributeFormat("x", "connsiteX%zu", i);
        w->writeAttributeFormat("y", "connsiteY%zu", i);
        w->writeEndElement();
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeStartElement("a:rect");
    w->writeAttribute("l", "l");
    w->writeAttribute("t", "t");
    w->writeAttribute("r", "r");
    w->writeAttribute("b", "b");
    w->writeEndElement();
    w->writeStartElement("a:pathLst");
    w->writeStartElement("a:path");
    // The same texts as in the guide formulas, so the points below are written in EMU without
    // scaling.
    w->writeAttribute("w", wText.c_str());
    w->writeAttribute("h", hText.c_str());
    for (const QVPPTXPathElement* e : elements) {
        if (e->type == kQVPathElementTypeCloseSubpath) {
            // Every subpath that closes keeps its closing edge, not only the last one.
            w->writeEmptyElement("a:close");
            continue;
        }
        const char* name = elementName(e->type);
        if (name == nullptr) {
            continue;
        }
        w->writeStartElement(name);
        for (int k = 0; k < e->pointCount; ++k) {
            w->writeStartElement("a:pt");
            WriteEmuAttribute(w, "x", static_cast<double>(e->points[k].x) - origin.x);
            WriteEmuAttribute(w, "y", static_cast<double>(e->points[k].y) - origin.y);
            w->writeEndElement();
        }
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
    for (QVPPTXPathElement* e : elements) {
        e->release();
    }
}

// A shape without a fill still gets a color, with alpha 0. Otherwise the two factors multiply:
// opacity 0.5 and fill alpha 0.5 give 0.25, written "25000".
void QVPPTXFreeform::writeFill()
{
    const double alpha = info_->hasFill ? info_->fillAlpha : 0.0;
    writeColor(writer(), info_->fillcolorString(), static_cast<double>(info_->opacity) * alpha);
}

void QVPPTXFreeform::writeOutline()
{
    QVXMLFileWriter* w = writer();
    const double alpha = info_->hasStroke ? info_->strokeAlpha : 0.0;
    // A shape without a stroke gets an invisible line one point wide. writeDash() is given this
    // limited width too, so its shares match the line that is written.
    const float width = std::min(info_->hasStroke ? info_->lineWidth : 1.0f, kMaxLineWidth);
    w->writeStartElement("a:ln");
    WriteEmuAttribute(w, "w", width);
    // Attributes must come before the first child element, so the cap is written ahead of the
    // color; an empty text leaves it out.
    const char* cap = info_->lineCapString();
    if (cap[0] != 0) {
        w->writeAttribute("cap", cap);
    }
    writeColor(w, info_->strokecolorString(), static_cast<double>(info_->opacity) * alpha);
    writeDash(width);
    w->writeEndElement();
}

// Picks a preset by the number of entries and, for a pair, by its ratio: (3, 3) gives "dash", (6,
// 3) gives "lgDash" and (0.2, 4) gives "dot". Six entries, which a pattern of three also becomes,
// give "lgDashDotDot". Other lengths are written pair by pair as a custom dash.
void QVPPTXFreeform::writeDash(float lineWidth)
{
    QVXMLFileWriter* w = writer();
    const std::vector<double> dash = EffectiveDash(info_->dashPattern);
    const char* preset = nullptr;
    if (dash.empty()) {
        preset = "solid";
    } else if (dash.size() == 2) {
        const double d = dash[0];
        const double s = dash[1];
        // Tested first, this also keeps a gap of zero out of the division below.
        if (d < 0.5 || s < 0.5) {
            preset = "dot";
        } else if (d / s > 0.8 && d / s < 1.2) {
            preset = "dash";
        } else {
            preset = "lgDash";
        }
    } else if (dash.size() == 6) {
        preset = "lgDashDotDot";
    }
    if (preset != nullptr) {
        w->writeStartElement("a:prstDash");
        w->writeAttribute("val", preset);
        w->writeEndElement();
        return;
    }
    // Lengths relative to the line width; a hairline (width 0) counts as one point.
    const double divisor = lineWidth > 0 ? lineWidth : 1.0;
    // Gives thousandths of a percent of the line width: a dash of 4 on a line of 2 is 200000,
    // twice the width. A value above kHugeDash is replaced by the width less 2, and a negative
    // result becomes 0, as it does for a line of width 1.
    auto share = [&](double value) {
        if (value > kHugeDash) {
            value = static_cast<double>(lineWidth) - 2.0;
        }
        return std::max(value, 0.0) * 100000.0 / divisor;
    };
    w->writeStartElement("a:custDash");
    for (size_t i = 0; i + 1 < dash.size(); i += 2) {
        w->writeStartElement("a:ds");
        w->writeAttributeFormat("d", "%0.0f", share(dash[i]));
        w->writeAttributeFormat("sp", "%0.0f", share(dash[i + 1]));
        w->writeEndElement();
    }
    w->writeEndElement();
}

// These theme references are only the fallback: the fill and outline that write_spPr() writes on
// the shape itself take precedence.
void QVPPTXFreeform::write_style()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:style");
    writeStyleReference(w, "a:lnRef", "1", "accent1", "50000");
    writeStyleReference(w, "a:fillRef", "1", "accent1", nullptr);
    writeStyleReference(w, "a:effectRef", "0", "accent1", nullptr);
    writeStyleReference(w, "a:fontRef", "minor", "lt1", nullptr);
    w->writeEndElement();
}

// A text body needs at least one paragraph, so an empty one is written even when the shape has
// none. Only the alignment and languages of the last paragraph are carried over, not its text.
void QVPPTXFreeform::write_txBody()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:txBody");
    w->writeStartElement("a:bodyPr");
    w->writeAttributeFormat("rtlCol", "%d", bodyProperty.rtlCol ? 1 : 0);
    w->writeAttribute("anchor", bodyProperty.anchor);
    w->writeEndElement();
    w->writeEmptyElement("a:lstStyle");
    w->writeStartElement("a:p");
    if (!paragraphs().empty()) {
        const QVPPTX_PPr& last = paragraphs().back()->pProperty;
        w->writeStartElement("a:pPr");
        w->writeAttribute("algn", last.algn);
        w->writeEndElement();
        w->writeStartElement("a:endParaRPr");
        w->writeAttribute("lang", last.lang);
        w->writeAttribute("altLang", last.altLang);
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeEndElement();
}
