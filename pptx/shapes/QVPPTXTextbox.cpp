/*
 * Writes a text box as the hooks of a p:sp: its identity, its placement and its text. The base
 * class keeps the writer and calls the hooks in order, so each one reads it from writer().
 * Placement converts the box info into the unrotated box that DrawingML expects. The text hook
 * writes one a:p per paragraph that has runs, first putting lines with right-to-left text into
 * reading order through a temporary paragraph.
 */
#include "pptx/shapes/QVPPTXTextbox.h"

#include <string_view>
#include <typeinfo>
#include <vector>

#include "foundation/text/QVBidi.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/shapes/QVPPTXTextBoxInfo.h"
#include "pptx/text/QVPPTXParagraph.h"
#include "pptx/text/QVPPTXRunText.h"

using QVPPTXUtilities::WriteEmuAttribute;

QVPPTXParagraph* QVPPTXTextbox::NewLogicalOrderParagraph(const QVPPTXParagraph* paragraph)
{
    // The views borrow the runs' characters, so the source paragraph must stay unchanged until the
    // segments have been built.
    std::vector<std::string_view> pieces;
    for (const QVPPTXRunText* run : paragraph->runs()) {
        pieces.emplace_back(run->textChars());
    }
    if (!QVBidi::hasRightToLeft(pieces)) {
        return nullptr;
    }
    const QVBidi::Line line = QVBidi::logicalLine(pieces);
    auto* logical = new QVPPTXParagraph();
    logical->pProperty = paragraph->pProperty;
    logical->pProperty.rtl = line.rightToLeft;
    for (const QVBidi::Segment& segment : line.segments) {
        // Pieces were gathered in run order, so segment.piece is also an index into runs(). One
        // source run can yield several segments, each taking that run's formatting.
        const QVPPTXRunText* source = paragraph->runs()[segment.piece];
        auto* run = new QVPPTXRunText();
        run->ctmInfo = source->ctmInfo;
        run->pdfScanIndex = source->pdfScanIndex;
        run->spaceWidth = source->spaceWidth;
        run->rProperty = source->rProperty;
        run->setText(segment.text.c_str());
        // addRun takes its own reference; releasing the creation reference leaves the paragraph as
        // the run's only owner.
        logical->addRun(run);
        run->release();
    }
    return logical;
}

QVPPTXTextbox::QVPPTXTextbox(int number) : QVPPTXShape(number, QVPPTX_Shape_TextBox)
{ }

QVPPTXTextbox::~QVPPTXTextbox()
{
    QVReleaseAndClear(info_);
}

QVPPTXTextbox* QVPPTXTextbox::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXTextbox::idClassName()
{
    return typeid(QVPPTXTextbox*).name();
}

const char* QVPPTXTextbox::className()
{
    return "QVPPTXTextbox";
}

void QVPPTXTextbox::setBoxInfo(QVPPTXTextBoxInfo* info)
{
    // Retaining first keeps the info alive when the box is given the one it already holds.
    if (info != nullptr) {
        info->retain();
    }
    QVReleaseAndClear(info_);
    info_ = info;
}

void QVPPTXTextbox::write_nvSpPr()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:nvSpPr");
    w->writeStartElement("p:cNvPr");
    w->writeAttributeFormat("id", "%d", shapeId());
    w->writeAttributeFormat("name", "TextBox %d", shapeId());
    w->writeEndElement();
    w->writeStartElement("p:cNvSpPr");
    w->writeAttribute("txBox", "1");
    w->writeEndElement();
    w->writeEmptyElement("p:nvPr");
    w->writeEndElement();
}

void QVPPTXTextbox::write_spPr()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:spPr");
    if (info_ != nullptr) {
        const float X = info_->origin.x;
        const float Y = info_->origin.y;
        const float W = info_->size.width;
        const float H = info_->size.height;
        const float r = info_->rotation;
        // The box is placed unrotated and then turned about its centre: for a quarter turn
        // the unrotated box has the turned box's width and height exchanged.
        float x = X, y = Y, cx = W, cy = H;
        // Here the origin is the top right corner of the turned box. With X = 100, Y = 50, W = 20,
        // H = 80, the turned box spans x 80 to 100 and y 50 to 130, centred on (90, 90). The
        // result x = 50, y = 80, cx = 80, cy = 20 has the same centre.
        if (r == 90.0f) {
            x = X - (W + H) / 2;
            y = Y + (H - W) / 2;
            cx = H;
            cy = W;
        } else if (r == 270.0f) {
            // Here the origin is the bottom left corner. With X = 100, Y = 200, W = 20, H = 80,
            // the result is x = 70, y = 150, cx = 80, cy = 20, centred on (110, 160) like the
            // turned box.
            x = X + (W - H) / 2;
            y = Y - (H + W) / 2;
            cx = H;
            cy = W;
        } else if (r == 180.0f) {
            // A half turn keeps width and height; X is the right edge, so the box starts one width
            // to its left.
            x = X - W;
        }
        w->writeStartElement("a:xfrm");
        // Written in 60000ths of a degree: 270 becomes 16200000. Angles other than the three
        // handled above keep the origin and size as given and only add this attribute.
        if (r > 0) {
            w->writeAttributeFormat("rot", "%0.0f", static_cast<double>(r) * 60000.0);
        }
        w->writeStartElement("a:off");
        WriteEmuAttribute(w, "x", x);
        WriteEmuAttribute(w, "y", y);
        w->writeEndElement();
        w->writeStartElement("a:ext");
        WriteEmuAttribute(w, "cx", cx);
        WriteEmuAttribute(w, "cy", cy);
        w->writeEndElement();
        w->writeEndElement();
    }
    w->writeStartElement("a:prstGeom");
    w->writeAttribute("prst", "rect");
    w->writeEmptyElement("a:avLst");
    w->writeEndElement();
    w->writeEmptyElement("a:noFill");
    w->writeEndElement();
}

void QVPPTXTextbox::write_txBody()
{
    QVXMLFileWriter* w = writer();
    w->writeStartElement("p:txBody");
    w->writeStartElement("a:bodyPr");
    w->writeAttribute("wrap", bodyProperty.wrap);
    w->writeAttributeFormat("lIns", "%d", bodyProperty.lIns);
    w->writeAttributeFormat("tIns", "%d", bodyProperty.tIns);
    w->writeAttributeFormat("rIns", "%d", bodyProperty.rIns);
    w->writeAttributeFormat("bIns", "%d", bodyProperty.bIns);
    w->writeAttributeFormat("rtlCol", "%d", bodyProperty.rtlCol ? 1 : 0);
    // Asks the presentation program to resize the shape to its text, so the extent written in
    // p:spPr is a starting size.
    w->writeEmptyElement("a:spAutoFit");
    w->writeEndElement();
    w->writeEmptyElement("a:lstStyle");
    bool wrote = false;
    for (QVPPTXParagraph* paragraph : paragraphs()) {
        // A paragraph without runs writes nothing, so this records whether at least one a:p will
        // come out.
        wrote = wrote || !paragraph->runs().empty();
        // Each paragraph is one line of the page: a line drawn right to left is written in
        // reading order.
        if (QVPPTXParagraph* logical = NewLogicalOrderParagraph(paragraph)) {
            // The temporary is owned here and released once written. The stored paragraph keeps
            // its drawn order, so writing the box again gives the same result.
            logical->writeParagraphWithXMLWriter(w);
            logical->release();
        } else {
            paragraph->writeParagraphWithXMLWriter(w);
        }
    }
    if (!wrote) {
        w->writeEmptyElement("a:p");
    }
    w->writeEndElement();
}
