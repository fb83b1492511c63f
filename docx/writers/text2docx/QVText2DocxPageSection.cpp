// The tool's page section: columns, the text groups and the write list.
#include "docx/writers/text2docx/QVText2DocxPageSection.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "docx/writers/text2docx/QVText2DocxParagraph.h"
#include "docx/writers/text2docx/QVText2DocxProperty.h"
#include "docx/writers/text2docx/QVText2DocxUtilities.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

namespace {

// Space left below the columns smaller than this is not worth a blank paragraph.
constexpr float kSmallestFootBlank = 8.0f;
// Sections inside text boxes and table cells carry this type and never close the document.
constexpr int32_t kEmbeddedSectionType = 6;

QVArray* copyArray(QVArray* source)
{
    return source != nullptr ? new QVArray(source) : new QVArray();
}

} // namespace

QVText2DocxPageSection::QVText2DocxPageSection()
    : QVText2DocxPageSection(QVText2DocxUtilities::defaultSectPropertyHidden())
{ }

QVText2DocxPageSection::QVText2DocxPageSection(QVDocx_SectPr sectPr)
    : sectProperty(sectPr), paragraphGroupArray_(new QVArray()),
      headBlankParagraphArray_(new QVArray()), footBlankParagraphArray_(new QVArray())
{ }

QVText2DocxPageSection::~QVText2DocxPageSection()
{
    QVReleaseAndClear(paragraphGroupArray_);
    QVReleaseAndClear(headBlankParagraphArray_);
    QVReleaseAndClear(footBlankParagraphArray_);
    QVReleaseAndClear(previousSection_);
    QVReleaseAndClear(writeObjects_);
    QV_LOG("QVText2DocxPageSection-dealloc");
}

QVText2DocxPageSection* QVText2DocxPageSection::copy()
{
    auto* section = new QVText2DocxPageSection(sectProperty);
    section->page = page;
    section->sectionArea = sectionArea;
    section->isDocumentFirstPage = isDocumentFirstPage;
    section->isDocumentLastPage = isDocumentLastPage;
    section->isPageHeadSection = isPageHeadSection;
    section->isPageFootSection = isPageFootSection;
    section->sectionFrame = sectionFrame;
    section->columnGroupFrame = columnGroupFrame;
    section->footBlankHeight = footBlankHeight;
    QVReleaseAndClear(section->paragraphGroupArray_);
    section->paragraphGroupArray_ = copyArray(paragraphGroupArray_);
    QVReleaseAndClear(section->headBlankParagraphArray_);
    section->headBlankParagraphArray_ = copyArray(headBlankParagraphArray_);
    QVReleaseAndClear(section->footBlankParagraphArray_);
    section->footBlankParagraphArray_ = copyArray(footBlankParagraphArray_);
    if (previousSection_ != nullptr) {
        previousSection_->retain();
        section->previousSection_ = previousSection_;
    }
    section->writeObjects_ = writeObjects_ ? writeObjects_->retain() : nullptr;
    return section;
}

QVDocx_Col* QVText2DocxPageSection::createSectProperty_Cols(int columnCount)
{
    if (columnCount < 2) {
        return nullptr;
    }
    const int count = columnCount > kMaxColumns ? kMaxColumns : columnCount;
    const QVDocx_PgMar& margins = sectProperty.margins;
    const float width = (sectProperty.pageWidth - margins.left - margins.right -
                         kColumnSpacing * static_cast<float>(count - 1)) /
                        static_cast<float>(count);
    QVDocx_Cols& cols = sectProperty.columns;
    for (int i = 0; i < count; ++i) {
        cols.columns[i] = QVDocx_Col{width, kColumnSpacing};
    }
    cols.listedCount = count;
    cols.count = count;
    cols.separator = true;
    cols.spacing = kColumnSpacing;
    cols.equalWidth = width;
    return cols.columns;
}

void QVText2DocxPageSection::setupPageWithColumNumber(int columnCount)
{
    QVReleaseAndClear(paragraphGroupArray_);
    const QVDocx_PgMar& m = sectProperty.margins;
    sectionFrame = QVRect{
        {m.left, m.top},
        {sectProperty.pageWidth - m.left - m.right, sectProperty.pageHeight - m.top - m.bottom}};
    columnGroupFrame = sectionFrame;
    const int count = columnCount < kMinColumns   ? kMinColumns
                      : columnCount > kMaxColumns ? kMaxColumns
                                                  : columnCount;
    createSectProperty_Cols(count);
    const float step = sectionFrame.size.width / static_cast<float>(count);
    paragraphGroupArray_ = new QVArray();
    for (int i = 0; i < count; ++i) {
        auto* group = new QVArray();
        if (i > 0) {
            auto* blank = new QVText2DocxParagraph(nullptr);
            blank->pProperty = QVText2DocxUtilities::defaultPProperty();
            blank->rProperty = QVText2DocxUtilities::defaultRProperty();
            blank->sectProperty = sectProperty;
            const QVRect frame{{m.left + static_cast<float>(i) * step, m.top},
                               {step, sectionFrame.size.height}};
            blank->columnFrame = frame;
            blank->contentFrame = frame;
            group->addObject(blank);
            blank->release();
        }
        paragraphGroupArray_->addObject(group);
        group->release();
    }
}

void QVText2DocxPageSection::addParagraphToColumWithText(QVString* text, QVDocx_RPr rPr,
                                                         QVDocx_PPr pPr, QVRect columnFrame,
                                                         int columnIndex)
{
    if (paragraphGroupArray_ == nullptr || paragraphGroupArray_->count() < 1) {
        QV_LOG("paragraphGroupArray is < 1");
        return;
    }
    auto* paragraph = new QVText2DocxParagraph(text, rPr, pPr, sectProperty, columnFrame);
    addObjectToColumn(paragraph, columnIndex);
    paragraph->release();
}

void QVText2DocxPageSection::addObjectToColumn(QVText2DocxObject* object, int columnIndex)
{
    if (object == nullptr || paragraphGroupArray_ == nullptr || paragraphGroupArray_->count() < 1) {
        return;
    }
    int64_t index = columnIndex < 0 ? 0 : columnIndex;
    if (index >= paragraphGroupArray_->count()) {
        index = paragraphGroupArray_->count() - 1;
    }
    if (auto* group = paragraphGroupArray_->objectAtIndexAs<QVArray>(index)) {
        group->addObject(object);
    }
}

void QVText2DocxPageSection::evenColumnEnds()
{
    const int64_t groups = paragraphGroupArray_ ? paragraphGroupArray_->count() : 0;
    if (groups < 2) {
        return;
    }
    QVText2DocxParagraph* chosen = nullptr;
    for (int64_t i = 0; i < groups; ++i) {
        auto* group = paragraphGroupArray_->objectAtIndexAs<QVArray>(i);
        auto* last = group && group->count() > 0
                         ? dynamic_cast<QVText2DocxParagraph*>(group->lastObject())
                         : nullptr;
        if (last != nullptr &&
            (chosen == nullptr || last->pProperty.spaceAfter < chosen->pProperty.spaceAfter)) {
            chosen = last;
        }
    }
    if (chosen == nullptr) {
        return;
    }
    footBlankHeight += chosen->pProperty.spaceAfter;
    for (int64_t i = 0; i < groups; ++i) {
        auto* group = paragraphGroupArray_->objectAtIndexAs<QVArray>(i);
        auto* last = group && group->count() > 0
                         ? dynamic_cast<QVText2DocxParagraph*>(group->lastObject())
                         : nullptr;
        if (last != nullptr) {
            last->pProperty.spaceAfter =
                last == chosen && footBlankHeight < kSmallestFootBlank ? footBlankHeight : 0.0f;
        }
    }
    if (footBlankHeight < kSmallestFootBlank) {
        footBlankHeight = 0.0f;
    }
}

void QVText2DocxPageSection::writeBeforeBlankParagraphs(QVText2DocxParagraph* paragraph)
{
    const QVDocx_PPr& p = paragraph->pProperty;
    QVDocx_SectPr hidden = paragraph->sectProperty;
    hidden.present = 0;
    QVArray* blanks = QVText2DocxParagraph::BlankParagraphs(
        p.spaceBefore, p.lineSpacing, p.leftIndent, p.rightIndent, p.justification,
        paragraph->rProperty, hidden, paragraph->contentFrame.origin.y - p.spaceBefore,
        paragraph->columnFrame);
    for (int64_t i = 0; i < blanks->count(); ++i) {
        auto* blank = blanks->objectAtIndexAs<QVText2DocxParagraph>(i);
        if (blank != nullptr && i == 0) {
            blank->columnBreak = paragraph->columnBreak;
        }
        writeObjects_->addObject(blanks->objectAtIndex(i));
    }
    blanks->release();
}

void QVText2DocxPageSection::writeContentWithTableArray()
{
    const int64_t groups = paragraphGroupArray_ ? paragraphGroupArray_->count() : 0;
    for (int64_t i = 0; i < groups; ++i) {
        auto* group = paragraphGroupArray_->objectAtIndexAs<QVArray>(i);
        for (int64_t j = 0; group != nullptr && j < group->count(); ++j) {
            QVObject* object = group->objectAtIndex(j);
            auto* paragraph = dynamic_cast<QVText2DocxParagraph*>(object);
            if (j == 0 && paragraph != nullptr && groups >= 2 &&
                paragraph->pProperty.spaceBefore > paragraph->rProperty.fontSize) {
                writeBeforeBlankParagraphs(paragraph);
                paragraph->pProperty.spaceBefore = 0.0f;
                paragraph->columnBreak = false;
            }
            writeObjects_->addObject(object);
        }
    }
}

void QVText2DocxPageSection::createXMLObjects()
{
    if (writeObjects_ == nullptr) {
        writeObjects_ = new QVArray();
    }
    writeObjects_->removeAllObjects();
    evenColumnEnds();
    writeContentWithTableArray();
    if (sectProperty.type != kEmbeddedSectionType && isDocumentLastPage && isPageFootSection) {
        QVDocx_SectPr last = sectProperty;
        last.present = 1;
        last.type = QVDocx_PPr_SectType_Continuous;
        auto* property = QVText2DocxProperty::NewWriteSectProperty(last);
        writeObjects_->addObject(property);
        property->release();
    }
}

void QVText2DocxPageSection::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    for (int64_t i = 0; writeObjects_ != nullptr && i < writeObjects_->count(); ++i) {
        auto* object = writeObjects_->objectAtIndexAs<QVText2DocxObject>(i);
        auto* paragraph = dynamic_cast<QVText2DocxParagraph*>(object);
        if (object == nullptr || (paragraph != nullptr && paragraph->isCanIgnore())) {
            continue;
        }
        object->writeWithXMLWriter(writer);
    }
}

QVText2DocxParagraph* QVText2DocxPageSection::lastParagraph(bool fromWriteList)
{
    auto lastIn = [](QVArray* array) -> QVText2DocxParagraph* {
        for (int64_t i = array ? array->count() - 1 : -1; i >= 0; --i) {
            auto* paragraph = array->objectAtIndexAs<QVText2DocxParagraph>(i);
            if (paragraph != nullptr && !QVDocxSectPrIsPresent(paragraph->sectProperty)) {
                return paragraph;
            }
        }
        return nullptr;
    };
    if (fromWriteList) {
        return lastIn(writeObjects_);
    }
    for (int64_t g = paragraphGroupArray_ ? paragraphGroupArray_->count() - 1 : -1; g >= 0; --g) {
        if (QVText2DocxParagraph* found =
                lastIn(paragraphGroupArray_->objectAtIndexAs<QVArray>(g))) {
            return found;
        }
    }
    return nullptr;
}

QVText2DocxParagraph* QVText2DocxPageSection::firstParagraph(bool fromWriteList)
{
    auto firstIn = [](QVArray* array) -> QVText2DocxParagraph* {
        for (int64_t i = 0; array != nullptr && i < array->count(); ++i) {
            auto* paragraph = array->objectAtIndexAs<QVText2DocxParagraph>(i);
            if (paragraph != nullptr && !QVDocxSectPrIsPresent(paragraph->sectProperty)) {
                return paragraph;
            }
        }
        return nullptr;
    };
    if (fromWriteList) {
        return firstIn(writeObjects_);
    }
    for (int64_t g = 0; paragraphGroupArray_ != nullptr && g < paragraphGroupArray_->count(); ++g) {
        if (QVText2DocxParagraph* found =
                firstIn(paragraphGroupArray_->objectAtIndexAs<QVArray>(g))) {
            return found;
        }
    }
    return nullptr;
}

QVText2DocxParagraph* QVText2DocxPageSection::firstTextParagraph(bool fromWriteList)
{
    if (fromWriteList) {
        return firstParagraph(true);
    }
    for (int64_t g = 0; paragraphGroupArray_ != nullptr && g < paragraphGroupArray_->count(); ++g) {
        auto* group = paragraphGroupArray_->objectAtIndexAs<QVArray>(g);
        for (int64_t i = 0; group != nullptr && i < group->count(); ++i) {
            auto* paragraph = group->objectAtIndexAs<QVText2DocxParagraph>(i);
            if (paragraph != nullptr && !QVDocxSectPrIsPresent(paragraph->sectProperty) &&
                paragraph->paragraphText()->byteLength() > 0) {
                return paragraph;
            }
        }
    }
    return nullptr;
}

QVArray* QVText2DocxPageSection::collectAllParagraphs()
{
    auto* all = new QVArray();
    for (int64_t g = 0; paragraphGroupArray_ != nullptr && g < paragraphGroupArray_->count(); ++g) {
        auto* group = paragraphGroupArray_->objectAtIndexAs<QVArray>(g);
        for (int64_t i = 0; group != nullptr && i < group->count(); ++i) {
            if (auto* paragraph = group->objectAtIndexAs<QVText2DocxParagraph>(i)) {
                all->addObject(paragraph);
            }
        }
    }
    all->autorelease();
    return all;
}

float QVText2DocxPageSection::moveUpParagraphIfNeed(float amount)
{
    if (amount < 0.0f) {
        return 0.0f;
    }
    float left = amount;
    for (int64_t g = 0; paragraphGroupArray_ != nullptr && g < paragraphGroupArray_->count(); ++g) {
        auto* group = paragraphGroupArray_->objectAtIndexAs<QVArray>(g);
        QVText2DocxParagraph* first = QVText2DocxParagraph::FirstParagraph(group);
        QVText2DocxParagraph* last = nullptr;
        for (int64_t i = group ? group->count() - 1 : -1; i >= 0 && last == nullptr; --i) {
            last = group->objectAtIndexAs<QVText2DocxParagraph>(i);
        }
        left = amount;
        if (first != nullptr && first->pProperty.spaceBefore > 0.0f) {
            const float taken = std::min(first->pProperty.spaceBefore, left);
            first->pProperty.spaceBefore -= taken;
            left -= taken;
        }
        if (left > 0.0f && last != nullptr) {
            const float taken = std::min(
                last->pProperty.spaceAfter < 0.0f ? 0.0f : last->pProperty.spaceAfter, left);
            last->pProperty.spaceAfter -= taken;
            left -= taken;
        }
    }
    return left;
}
