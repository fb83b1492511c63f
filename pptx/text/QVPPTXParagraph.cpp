/*
 * Holds one paragraph's runs and writes them as an a:p, properties first and then the runs in
 * stored order. The width and frame are worked out from the runs at each call, so they follow
 * later additions. A paragraph without runs measures zero and writes nothing.
 */
#include "pptx/text/QVPPTXParagraph.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/text/QVPPTXRunText.h"

namespace {

// a:spcPts in hundredths of a point, kept inside the schema's range (a line spacing taken
// from a huge glyph box would exceed it).
void writeSpacing(QVXMLFileWriter* w, const char* name, int points)
{
    // 12 points become 1200, and a negative value becomes 0. The casts give all three arguments
    // the one type std::clamp requires.
    const long hundredths = std::clamp(static_cast<long>(points) * 100, 0L,
                                       static_cast<long>(QVPPTXUtilities::kMaxSpacingHundredths));
    w->writeStartElement(name);
    w->writeStartElement("a:spcPts");
    w->writeAttributeFormat("val", "%ld", hundredths);
    w->writeEndElement();
    w->writeEndElement();
}

} // namespace

QVPPTXParagraph::QVPPTXParagraph() : pProperty(QVPPTXUtilities::defaultPProperty())
{ }

QVPPTXParagraph::~QVPPTXParagraph()
{
    for (QVPPTXRunText* run : runs_) {
        run->release();
    }
}

QVPPTXParagraph* QVPPTXParagraph::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXParagraph::idClassName()
{
    return typeid(QVPPTXParagraph*).name();
}

const char* QVPPTXParagraph::className()
{
    return "QVPPTXParagraph";
}

void QVPPTXParagraph::addRun(QVPPTXRunText* run)
{
    if (run != nullptr) {
        // The paragraph takes its own reference; the caller keeps its own and still has to release
        // it.
        runs_.push_back(run->retain());
    }
}

QVPPTXRunText* QVPPTXParagraph::lastRunText() const
{
    return runs_.empty() ? nullptr : runs_.back();
}

QVPPTXRunText* QVPPTXParagraph::firstRunText() const
{
    return runs_.empty() ? nullptr : runs_.front();
}

float QVPPTXParagraph::textWidth() const
{
    float width = 0.0f;
    for (const QVPPTXRunText* run : runs_) {
        // Adds up the runs' own widths; a gap between two run frames is not counted, so this can
        // differ from the width of textFrame().
        width += run->textWidth;
    }
    return width;
}

QVRect QVPPTXParagraph::textFrame() const
{
    QVRect frame = {};
    bool first = true;
    for (const QVPPTXRunText* run : runs_) {
        // The first run's frame seeds the union, which keeps the zero rectangle out of it.
        frame = first ? run->ctmInfo.frame : QVRectUnion(frame, run->ctmInfo.frame);
        first = false;
    }
    return frame;
}

void QVPPTXParagraph::writeParagraphWithXMLWriter(QVXMLFileWriter* w)
{
    // The text box relies on this: it adds an empty a:p itself when no paragraph has runs.
    if (runs_.empty()) {
        return;
    }
    const QVPPTX_PPr& p = pProperty;
    w->writeStartElement("a:p");
    w->writeStartElement("a:pPr");
    if (p.rtl) {
        w->writeAttribute("rtl", "1");
    }
    // Zero is the default and a negative margin is outside the schema's range, so both are
    // omitted.
    if (p.marL > 0) {
        QVPPTXUtilities::WriteEmuAttribute(w, "marL", p.marL);
    }
    // The schema fixes the order of these children: line spacing, space before, then the tab list.
    writeSpacing(w, "a:lnSpc", p.lnSpc);
    // A negative value means that no space before is stated; zero is written out explicitly.
    if (p.spcBef >= 0) {
        writeSpacing(w, "a:spcBef", p.spcBef);
    }
    // The position is held in points and written in EMU: 72 points, one inch, is 914400.
    if (p.tabPos > 0) {
        w->writeStartElement("a:tabLst");
        w->writeStartElement("a:tab");
        w->writeAttributeFormat("pos", "%ld",
                                static_cast<long>(p.tabPos) *
                                    static_cast<long>(QVPPTXUtilities::kEmuPerPoint));
        w->writeAttribute("algn", p.tabAlgn);
        w->writeEndElement();
        w->writeEndElement();
    }
    w->writeEndElement();
    // Runs must follow a:pPr, which the schema allows only as the first child of a:p.
    for (QVPPTXRunText* run : runs_) {
        run->writeRunWithXMLWriter(w);
    }
    w->writeEndElement();
}
