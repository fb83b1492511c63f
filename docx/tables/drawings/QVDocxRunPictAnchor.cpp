// The head every floating DrawingML drawing shares: the anchor and where it stands.
#include <cmath>

#include "docx/tables/drawings/QVDocxRunPict.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// An element holding one whole number of EMU, written as the attributes are (no "-0").
void writeEmuElement(QVXMLFileWriter* writer, const char* uri, const char* name, float points)
{
    // Rounds to a whole EMU before the zero test, because a small negative offset such as -0.3 EMU
    // rounds to negative zero.
    double whole = std::nearbyint(QVDocxFiniteValue(QVDocxRun::PointToEmus(points)));
    // Negative zero compares equal to 0.0, so this assignment replaces it with positive zero;
    // otherwise the format below would print "-0".
    if (whole == 0.0) {
        whole = 0.0;
    }
    writer->writeStartElementWithNamespace(uri, name);
    writer->writeCharactersFormat("%0.0f", whole);
    writer->writeEndElement();
}

} // namespace

// Leaves w:drawing and wp:anchor open on return, so each call must be followed by the caller's own
// content and two end elements. The children are written in the sequence the DrawingML schema
// demands: simplePos, positionH, positionV, extent, effectExtent, then the wrapping.
void QVDocxRunPict::writeDrawingAnchorHead(QVXMLFileWriter* writer, QVRect r, float offsetY) const
{
    const char* wp = gl_namespace_xmlns_wp;
    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "drawing");
    writer->writeStartElementWithNamespace(wp, "anchor");
    for (const char* side : {"distT", "distB", "distL", "distR"}) {
        writer->writeAttribute(side, "0");
    }
    writer->writeAttribute("simplePos", "0");
    writer->writeAttributeFormat("relativeHeight", "%lld",
                                 static_cast<long long>(RelativeHeightFor(zIndex())));
    // Only layer 5 is put behind the text; any other layer value counts as in front here, although
    // ZIndexFor treats layers besides 5 and 6 separately.
    writer->writeAttribute("behindDoc", pictLayer == kLayerBehindText ? "1" : "0");
    writer->writeAttribute("locked", "0");
    writer->writeAttribute("layoutInCell", "1");
    writer->writeAttribute("allowOverlap", "1");

    // The schema requires this element even though the simplePos attribute above is 0, which tells
    // readers to ignore its coordinates.
    writer->writeStartElementWithNamespace(wp, "simplePos");
    writer->writeAttribute("x", "0");
    writer->writeAttribute("y", "0");
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(wp, "positionH");
    writer->writeAttribute("relativeFrom", "page");
    writeEmuElement(writer, wp, "posOffset", r.origin.x);
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(wp, "positionV");
    // The offset below is written as given, so the caller must measure offsetY from the same
    // reference this line picks: the anchor paragraph when one is set, else the page.
    writer->writeAttribute("relativeFrom", anchorParagraph != nullptr ? "paragraph" : "page");
    writeEmuElement(writer, wp, "posOffset", offsetY);
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(wp, "extent");
    QVDocxWriteWholeNumber(writer, "cx", PointToEmus(r.size.width));
    QVDocxWriteWholeNumber(writer, "cy", PointToEmus(r.size.height));
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(wp, "effectExtent");
    for (const char* side : {"l", "t", "r", "b"}) {
        writer->writeAttribute(side, "0");
    }
    writer->writeEndElement();
    writer->writeEmptyElementWithNamespace(wp, "wrapNone");
}
