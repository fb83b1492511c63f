// The small settings parts of a presentation package: presentation properties, view
// properties and table styles.
#include "converter/base/package/QVPDFPackageWriter.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/package/QVPPTXPartPaths.h"

namespace {

using Empty = QVPDFPackageWriter;

// Must be called straight after the root's start element, since these are attributes of whichever
// element is open. Child elements with the a: or p: prefix rely on them.
void declarePresentationPrefixes(QVXMLFileWriter* w)
{
    w->writeAttribute("xmlns:a", QVPDFOpenXMLNameSpace::nameSpace_a());
    w->writeAttribute("xmlns:r", QVPDFOpenXMLNameSpace::nameSpace_r());
    w->writeAttribute("xmlns:p", QVPDFOpenXMLNameSpace::nameSpace_p());
}

// A scale is a fraction n/d for each axis; 100/100 shows the view at full size. The slide view and
// the notes view share it.
void writeScale(QVXMLFileWriter* w)
{
    w->writeStartElement("p:scale");
    Empty::WriteEmptyElement(w, "a:sx", {{"n", "100"}, {"d", "100"}});
    Empty::WriteEmptyElement(w, "a:sy", {{"n", "100"}, {"d", "100"}});
    w->writeEndElement();
}

// The common ending of the parts in this group: closes the part and, on failure, records the given
// message on the package. The writer is not used again afterwards.
bool finish(QVPDFPackageWriter& package, QVXMLFileWriter* w, const char* what)
{
    if (!QVPDFPackageWriter::finishPart(w)) {
        package.failWrite(what);
        return false;
    }
    return true;
}

} // namespace

// The root is written with its namespaces and no settings, which leaves each property at its
// reader's default.
bool QVPPTXPackageParts::WritePresProps(QVPDFPackageWriter& package)
{
    QVXMLFileWriter* w = package.openPart(QVPPTXPartPaths::kPresProps);
    w->writeStartElement("p:presentationPr");
    declarePresentationPrefixes(w);
    w->writeEndElement();
    return finish(package, w, "The presentation properties could not be written");
}

// The views follow the schema's sequence: normal view, slide view, notes text view, then grid
// spacing. Each start needs its matching end in this nesting, since writeEndElement takes no name
// and closes whichever element is innermost.
bool QVPPTXPackageParts::WriteViewProps(QVPDFPackageWriter& package)
{
    QVXMLFileWriter* w = package.openPart(QVPPTXPartPaths::kViewProps);
    w->writeStartElement("p:viewPr");
    declarePresentationPrefixes(w);
    w->writeStartElement("p:normalViewPr");
    w->writeAttribute("showOutlineIcons", "0");
    // Pane sizes are in thousandths of a percent: 15620 is 15.62% for the left pane, and 94660
    // below is 94.66% for the top one.
    Empty::WriteEmptyElement(w, "p:restoredLeft", {{"sz", "15620"}});
    Empty::WriteEmptyElement(w, "p:restoredTop", {{"sz", "94660"}});
    w->writeEndElement();
    w->writeStartElement("p:slideViewPr");
    w->writeStartElement("p:cSldViewPr");
    w->writeStartElement("p:cViewPr");
    w->writeAttribute("varScale", "1");
    writeScale(w);
    Empty::WriteEmptyElement(w, "p:origin", {{"x", "-252"}, {"y", "-84"}});
    w->writeEndElement();
    w->writeStartElement("p:guideLst");
    Empty::WriteEmptyElement(w, "p:guide", {{"orient", "horz"}, {"pos", "2160"}});
    // Without an orient attribute a guide is vertical, the schema's default; the one before it has
    // to say "horz".
    Empty::WriteEmptyElement(w, "p:guide", {{"pos", "2880"}});
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
    w->writeStartElement("p:notesTextViewPr");
    w->writeStartElement("p:cViewPr");
    writeScale(w);
    Empty::WriteEmptyElement(w, "p:origin", {{"x", "0"}, {"y", "0"}});
    w->writeEndElement();
    w->writeEndElement();
    Empty::WriteEmptyElement(w, "p:gridSpacing", {{"cx", "78028800"}, {"cy", "78028800"}});
    w->writeEndElement();
    return finish(package, w, "The view properties could not be written");
}

// Writes a list that defines no style of its own; the def attribute only names, by its GUID, the
// style that serves as the default.
bool QVPPTXPackageParts::WriteTableStyles(QVPDFPackageWriter& package)
{
    QVXMLFileWriter* w = package.openPart(QVPPTXPartPaths::kTableStyles);
    w->writeStartElement("a:tblStyleLst");
    w->writeAttribute("xmlns:a", QVPDFOpenXMLNameSpace::nameSpace_a());
    w->writeAttribute("def", "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}");
    w->writeEndElement();
    return finish(package, w, "The table styles could not be written");
}
