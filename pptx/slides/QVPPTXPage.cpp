/*
 * Collects one slide's shapes and image relationships, and holds the text box still being filled.
 * openTextBox starts that box empty, the cachedTextBox calls add paragraphs and measure them, and
 * closeTextBox discards the cache. Closing does not turn the box into a shape: whoever fills it
 * must take what is needed and call addShape before closing. writePageSlide then writes the shapes
 * inside a group that leaves their coordinates alone.
 */
#include "pptx/slides/QVPPTXPage.h"

#include <algorithm>
#include <typeinfo>

#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/shapes/QVPPTXShape.h"
#include "pptx/shapes/QVPPTXTextBoxInfo.h"
#include "pptx/text/QVPPTXParagraph.h"
#include "pptx/text/QVPPTXRunText.h"

const char* const QVPPTXPage::kLayoutRelationshipId = "rId_1";

namespace {

// Clearing the list matters as much as releasing: the page goes on using the same vector for the
// next box.
void releaseAll(std::vector<QVPPTXParagraph*>& paragraphs)
{
    for (QVPPTXParagraph* paragraph : paragraphs) {
        paragraph->release();
    }
    paragraphs.clear();
}

void emptyWithPoint(QVXMLFileWriter* w, const char* name, const char* x, const char* y)
{
    w->writeStartElement(name);
    w->writeAttribute(x, "0");
    w->writeAttribute(y, "0");
    w->writeEndElement();
}

} // namespace

QVPPTXPage::QVPPTXPage(int slideNumber) : slideNumber_(slideNumber)
{ }

QVPPTXPage::~QVPPTXPage()
{
    for (QVPPTXShape* shape : shapes_) {
        shape->release();
    }
    releaseAll(cachedParagraphs_);
    QVReleaseAndClear(textBoxInfo_);
}

QVPPTXPage* QVPPTXPage::retain()
{
    QVObject::retain();
    return this;
}

const char* QVPPTXPage::idClassName()
{
    return typeid(QVPPTXPage*).name();
}

const char* QVPPTXPage::className()
{
    return "QVPPTXPage";
}

void QVPPTXPage::addShape(QVPPTXShape* shape)
{
    if (shape != nullptr) {
        shapes_.push_back(shape->retain());
    }
}

void QVPPTXPage::addRelationshipWithImagePath(const std::string& name, const std::string& id)
{
    // The target is relative to the slide part's folder: a name of "a.png" gives "../media/a.png".
    imageRelationships_.push_back(
        {id, std::string(QVPDFOpenXMLNameSpace::nameSpace_r()) + "/image", "../media/" + name});
}

void QVPPTXPage::writePageSlide(QVXMLFileWriter* w)
{
    w->writeStartElement("p:sld");
    w->writeAttribute("xmlns:a", QVPDFOpenXMLNameSpace::nameSpace_a());
    w->writeAttribute("xmlns:r", QVPDFOpenXMLNameSpace::nameSpace_r());
    w->writeAttribute("xmlns:p", QVPDFOpenXMLNameSpace::nameSpace_p());
    w->writeStartElement("p:cSld");
    w->writeStartElement("p:spTree");
    w->writeStartElement("p:nvGrpSpPr");
    w->writeStartElement("p:cNvPr");
    // Taken by the group itself; shapeId() starts at 2 so that no shape repeats it.
    w->writeAttribute("id", "1");
    w->writeAttribute("name", "1");
    w->writeEndElement();
    w->writeEmptyElement("p:cNvGrpSpPr");
    w->writeEmptyElement("p:nvPr");
    w->writeEndElement();
    w->writeStartElement("p:grpSpPr");
    w->writeStartElement("a:xfrm");
    // Outer and child rectangles are both zero, so the group adds no shift or scale and the shapes
    // stay in slide coordinates.
    emptyWithPoint(w, "a:off", "x", "y");
    emptyWithPoint(w, "a:ext", "cx", "cy");
    emptyWithPoint(w, "a:chOff", "x", "y");
    emptyWithPoint(w, "a:chExt", "cx", "cy");
    w->writeEndElement();
    w->writeEndElement();
    // Order is stacking order: a later shape covers an earlier one.
    for (QVPPTXShape* shape : shapes_) {
        shape->writeShapeWith(w);
    }
    w->writeEndElement();
    w->writeEndElement();
    w->writeStartElement("p:clrMapOvr");
    w->writeEmptyElement("a:masterClrMapping");
    w->writeEndElement();
    w->writeEndElement();
}

void QVPPTXPage::openTextBox(QVPPTXTextBoxInfo* info)
{
    closeTextBox();
    if (info != nullptr) {
        info->retain();
    }
    textBoxInfo_ = info;
    // Kept apart from the info pointer, because a box may be opened with null info and still count
    // as open.
    textBoxOpen_ = true;
}

void QVPPTXPage::closeTextBox()
{
    releaseAll(cachedParagraphs_);
    QVReleaseAndClear(textBoxInfo_);
    textBoxOpen_ = false;
}

QVPPTXParagraph* QVPPTXPage::cachedTextBoxNewParagraph()
{
    auto* paragraph = new QVPPTXParagraph();
    if (!cachedParagraphs_.empty()) {
        // Read before the push below; afterwards back() would be the new paragraph itself.
        paragraph->pProperty = cachedParagraphs_.back()->pProperty;
    }
    // The creation reference passes to the cache. The caller must not release the returned
    // pointer, and must retain it to use it after closeTextBox.
    cachedParagraphs_.push_back(paragraph);
    return paragraph;
}

QVPPTXParagraph* QVPPTXPage::cachedTextBoxLastParagraph()
{
    if (cachedParagraphs_.empty()) {
        cachedParagraphs_.push_back(new QVPPTXParagraph());
    }
    return cachedParagraphs_.back();
}

void QVPPTXPage::cachedTextBoxUpdateParagraphsMarginLeft(float x)
{
    for (QVPPTXParagraph* paragraph : cachedParagraphs_) {
        // With x = 100 and a first run starting at 120, the margin becomes 20. A run starting left
        // of x gives a negative margin, which the paragraph writer leaves out. Paragraphs without
        // runs keep the margin they had.
        if (const QVPPTXRunText* first = paragraph->firstRunText()) {
            paragraph->pProperty.marL = first->ctmInfo.topLeft.x - x;
        }
    }
}

float QVPPTXPage::cachedTextBoxWidth() const
{
    float width = 0.0f;
    for (const QVPPTXParagraph* paragraph : cachedParagraphs_) {
        width = std::max(width, paragraph->textWidth());
    }
    return width;
}

float QVPPTXPage::cachedTextBoxWidthMax() const
{
    float width = 0.0f;
    for (const QVPPTXParagraph* paragraph : cachedParagraphs_) {
        // A margin of 20 and a text width of 180 count as 200. The margins must be up to date, so
        // cachedTextBoxUpdateParagraphsMarginLeft belongs before this call.
        width = std::max(width, paragraph->pProperty.marL + paragraph->textWidth());
    }
    return width;
}

float QVPPTXPage::cachedTextBoxHeight() const
{
    float height = 0.0f;
    for (const QVPPTXParagraph* paragraph : cachedParagraphs_) {
        // Only line spacing counts, not the space before a paragraph: spacings of 14, 14 and 16
        // give 44. A paragraph without runs adds its line too.
        height += static_cast<float>(paragraph->pProperty.lnSpc);
    }
    return height;
}

QVRect QVPPTXPage::cachedTextBoxFrame() const
{
    QVRect frame = {};
    bool first = true;
    for (const QVPPTXParagraph* paragraph : cachedParagraphs_) {
        // The first frame replaces the initial zero rectangle instead of being joined with it, so
        // the slide's origin does not enter the union.
        const QVRect text = paragraph->textFrame();
        frame = first ? text : QVRectUnion(frame, text);
        first = false;
    }
    return frame;
}
