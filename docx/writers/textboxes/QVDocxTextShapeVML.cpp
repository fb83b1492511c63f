/*
 * Writes the markup that opens and closes a VML shape inside a run and leaves the shape's content
 * to the caller. The calls belong in the order WriteRunStart, WriteShapeStart, content,
 * WriteShapeEnd: the two start calls leave three elements open on the shared writer, and the end
 * call closes exactly that many, innermost first.
 */
#include "docx/writers/textboxes/QVDocxTextShapeVML.h"

#include <string>

#include "docx/writers/pictures/QVDocxTextShapeInfo.h"
#include "docx/writers/properties/QVDocxNames.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

void QVDocxTextShapeVML::WriteRunStart(QVXMLFileWriter* writer, const QVDocx_RPr& rPr)
{
    const char* w = gl_namespace_xmlns_w;
    writer->writeStartElementWithNamespace(w, "r");
    QVDocxUtilities::WriteRProperty(rPr, writer);
    writer->writeStartElementWithNamespace(w, "pict");
}

void QVDocxTextShapeVML::WriteShapeStart(QVXMLFileWriter* writer, const char* id,
                                         const char* shapeType, const char* style,
                                         QVDocxTextShapeInfo* info, bool strokeDashes)
{
    const char* v = gl_namespace_xmlns_v;
    writer->writeStartElementWithNamespace(v, "shape");
    writer->writeAttribute("id", id);
    writer->writeAttributeWithNamespace(gl_namespace_xmlns_o, "spid", shapeType);
    writer->writeAttribute("type", (std::string("#") + shapeType).c_str());
    writer->writeAttribute("style", style);
    writer->writeAttribute("filled", info->filled ? "t" : "f");
    if (info->filled) {
        writer->writeAttribute("fillcolor", info->fillcolorString());
    }
    writer->writeAttribute("stroked", info->stroked ? "t" : "f");
    // Returning here still leaves the shape open, so WriteShapeEnd is owed with or without an
    // outline.
    if (!info->stroked) {
        return;
    }
    // Whole points only: a width of 1.4 is written "1pt" and 0.4 becomes "0pt".
    writer->writeAttributeFormat("strokeweight", "%0.0fpt",
                                 static_cast<double>(info->strokeweight));
    writer->writeAttribute("strokecolor", info->strokecolorString());
    // The stroke child comes after the last shape attribute, because an attribute written once a
    // child has started would no longer belong to the shape.
    if (strokeDashes && info->dashPattern != nullptr && info->dashPattern->count() > 0) {
        const char* dash =
            LineDashTypeStringForDashPattern(info->dashPattern, info->strokeweight, 2006);
        writer->writeStartElementWithNamespace(v, "stroke");
        writer->writeAttribute("dashstyle", dash != nullptr ? dash : "");
        // A phase of zero or less writes no attribute.
        if (info->dashPhase > 0) {
            writer->writeAttribute("dashPhase", info->strokeDashPhaseString());
        }
        writer->writeEndElement();
    }
}

void QVDocxTextShapeVML::WriteShapeEnd(QVXMLFileWriter* writer)
{
    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w10, "wrap");
    writer->writeAttribute("anchorx", "page");
    writer->writeAttribute("anchory", "page");
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
}
