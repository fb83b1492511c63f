#include "docx/writers/text2docx/QVText2DocxParagraph.h"

#include <cmath>
#include <utility>

#include "docx/writers/text2docx/QVText2DocxRunText.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// A blank line whose height rounds below one point takes a normal line's step instead.
constexpr float kFallbackStep = 12.0f;
// A gap less than this much above one line is filled by a single paragraph.
constexpr float kSingleParagraphSlack = 8.0f;
// Blank paragraphs are this wide: they only hold space.
constexpr float kBlankParagraphWidth = 2.0f;

} // namespace

QVText2DocxParagraph::QVText2DocxParagraph()
    : pProperty(QVText2DocxUtilities::defaultPProperty()),
      rProperty(QVText2DocxUtilities::defaultRProperty()),
      sectProperty(QVText2DocxUtilities::defaultSectPropertyHidden()), lines_(new QVArray()),
      paragraphText_(new QVString(-1, " "))
{ }

QVText2DocxParagraph::QVText2DocxParagraph(QVString* text, QVDocx_RPr rPr, QVDocx_PPr pPr,
                                           QVDocx_SectPr sectPr, QVRect frame)
    : QVText2DocxParagraph()
{
    rProperty = rPr;
    pProperty = pPr;
    sectProperty = sectPr;
    sectProperty.present = 0;
    columnBreak = false;
    columnFrame = frame;
    addTextToWriteRunArray(text);
}

QVText2DocxParagraph::QVText2DocxParagraph(QVString* text)
    : QVText2DocxParagraph(text, QVText2DocxUtilities::defaultRProperty(),
                           QVText2DocxUtilities::defaultPProperty(),
                           QVText2DocxUtilities::defaultSectPropertyHidden(), QVRectZero)
{ }

QVText2DocxParagraph::~QVText2DocxParagraph()
{
    QVReleaseAndClear(lines_);
    QVReleaseAndClear(paragraphText_);
}

QVText2DocxParagraph* QVText2DocxParagraph::copy()
{
    auto* paragraph = new QVText2DocxParagraph();
    paragraph->pProperty = pProperty;
    paragraph->rProperty = rProperty;
    paragraph->sectProperty = sectProperty;
    QVReleaseAndClear(paragraph->lines_);
    paragraph->lines_ = lines_ ? lines_->retain() : nullptr;
    QVReleaseAndClear(paragraph->paragraphText_);
    paragraph->paragraphText_ = paragraphText_->retain();
    paragraph->columnBreak = columnBreak;
    paragraph->pageBreak = pageBreak;
    paragraph->yBefore = yBefore;
    paragraph->yHeight = yHeight;
    paragraph->yAfter = yAfter;
    paragraph->columnFrame = columnFrame;
    paragraph->contentFrame = contentFrame;
    return paragraph;
}

void QVText2DocxParagraph::addTextToWriteRunArray(QVString* text)
{
    QVReleaseAndClear(paragraphText_);
    paragraphText_ = text != nullptr ? text->retain() : new QVString();
    if (lines_ == nullptr) {
        lines_ = new QVArray();
    }
    lines_->removeAllObjects();
    auto* run = new QVText2DocxRunText();
    run->isAnnotation = false;
    run->pdfAnnotationIndex = 1;
    run->pdfScanIndex = 1;
    run->textScanIndex = run->pdfScanIndex;
    run->rProperty = rProperty;
    run->textWidth = 0.0f;
    run->spaceWidth = 0.0f;
    if (text != nullptr) {
        run->setRunText(text);
    } else {
        // Built from no text: a blank that holds its column's place.
        QVString space(-1, " ");
        run->setRunText(&space);
    }
    auto* line = new QVArray();
    line->addObject(run);
    run->release();
    lines_->addObject(line);
    line->release();
}

void QVText2DocxParagraph::setLineText(QVString* text, bool breaksPageBefore)
{
    QVText2DocxRunText* run = lastRunText();
    if (run == nullptr || text == nullptr) {
        addTextToWriteRunArray(text);
    } else {
        text->retain();
        QVReleaseAndClear(paragraphText_);
        paragraphText_ = text;
        run->setRunText(text);
    }
    pageBreak = breaksPageBefore;
}

void QVText2DocxParagraph::setYBefore(float before, float height, float after)
{
    yBefore = before;
    yHeight = height;
    yAfter = after;
}

void QVText2DocxParagraph::setBlankParagraphSpaceLine(float line)
{
    pProperty.lineSpacing = line;
    if (rProperty.fontSize > line) {
        rProperty.fontSize = line;
        rProperty.reservedSize = line;
    }
    contentFrame.size.width = kBlankParagraphWidth;
    contentFrame.size.height = line;
}

bool QVText2DocxParagraph::isCanIgnore() const
{
    return pProperty.lineSpacing <= 1.0f && !QVDocxSectPrIsPresent(sectProperty);
}

QVText2DocxRunText* QVText2DocxParagraph::lastRunText()
{
    if (lines_ == nullptr) {
        lines_ = new QVArray();
    }
    if (lines_->count() == 0) {
        return nullptr;
    }
    auto* line = lines_->objectAtIndexAs<QVArray>(0);
    for (int64_t i = 0; line != nullptr && i < line->count(); ++i) {
        if (auto* run = line->objectAtIndexAs<QVText2DocxRunText>(i)) {
            return run;
        }
    }
    return nullptr;
}

QVText2DocxParagraph* QVText2DocxParagraph::FirstParagraph(QVArray* objects)
{
    for (int64_t i = 0; objects != nullptr && i < objects->count(); ++i) {
        if (auto* paragraph = objects->objectAtIndexAs<QVText2DocxParagraph>(i)) {
            return paragraph;
        }
    }
    return nullptr;
}

void QVText2DocxParagraph::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return;
    }
    writer->writeStartElement("w:p");
    QVText2DocxRunText* only = lastRunText();
    const bool emptyLine = only != nullptr && only->text()->byteLength() == 0;
    if (emptyLine) {
        // No run to carry the size: the paragraph mark does, as the run would.
        QVDocx_RPr mark = only->rProperty;
        mark.characterSpacing = only->outsideSpacing;
        writer->writeStartElement("w:pPr");
        only->writeProperty(mark, writer);
        writer->writeEndElement();
    }
    for (const auto& [wanted, type] : {std::pair{columnBreak, "column"}, {pageBreak, "page"}}) {
        if (wanted) {
            writer->writeStartElement("w:r");
            writer->writeStartElement("w:rPr");
            writer->writeEndElement();
            writer->writeStartElement("w:br");
            writer->writeAttribute("w:type", type);
            writer->writeEndElement();
            writer->writeEndElement();
        }
    }
    for (int64_t i = 0; lines_ != nullptr && i < lines_->count() && !emptyLine; ++i) {
        auto* line = lines_->objectAtIndexAs<QVArray>(i);
        for (int64_t j = 0; line != nullptr && j < line->count(); ++j) {
            if (auto* run = line->objectAtIndexAs<QVText2DocxObject>(j)) {
                run->writeWithXMLWriter(writer);
            }
        }
    }
    writer->writeEndElement();
}

QVArray* QVText2DocxParagraph::BlankParagraphs(float gap, float line, float leftIndent,
                                               float rightIndent, QVDocx_PPr_JC justification,
                                               QVDocx_RPr rPr, QVDocx_SectPr sectPr, float top,
                                               QVRect frame)
{
    const float height = std::fmax(rPr.fontSize, line);
    float step = std::ceil(height);
    if (!(step >= 1.0f)) {
        step = kFallbackStep;
    }
    int64_t count = static_cast<int64_t>(std::floor(gap / step));
    if (count < 2) {
        count = 1;
    }
    float lineSpacing = step;
    float extra = gap - static_cast<float>(count) * step;
    if (height + kSingleParagraphSlack > gap) {
        count = 1;
        lineSpacing = gap;
        extra = 0.0f;
    }
    QVDocx_PPr pPr = QVText2DocxUtilities::defaultPProperty();
    pPr.spaceBefore = pPr.spaceAfter = 0.0f;
    pPr.lineSpacing = lineSpacing;
    qv_utf8_copy(pPr.lineRule, sizeof pPr.lineRule, "exact");
    pPr.firstLine = 0.0f;
    pPr.leftIndent = leftIndent;
    pPr.rightIndent = rightIndent;
    pPr.justification = justification;

    auto* result = new QVArray();
    QVText2DocxParagraph* last = nullptr;
    for (int64_t i = 0; i < count; ++i) {
        auto* paragraph = new QVText2DocxParagraph(nullptr, rPr, pPr, sectPr, frame);
        // Blank paragraphs keep the section record as given, write flag included.
        paragraph->sectProperty = sectPr;
        paragraph->contentFrame =
            QVRect{{frame.origin.x + leftIndent, top + static_cast<float>(i) * lineSpacing},
                   {kBlankParagraphWidth, lineSpacing}};
        paragraph->setYBefore(0.0f, lineSpacing, 0.0f);
        result->addObject(paragraph);
        last = paragraph;
        paragraph->release();
    }
    if (extra > 0.0f && last != nullptr) {
        last->contentFrame =
            QVRect{{frame.origin.x + leftIndent, top + static_cast<float>(count - 1) * lineSpacing},
                   {kBlankParagraphWidth, lineSpacing + extra}};
        last->pProperty.lineSpacing += extra;
    }
    return result;
}
