#include "docx/analysis/sections/QVDocxPageSection.h"

#include <cstdlib>
#include <typeinfo>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/containers/QVArray.h"

namespace {

// Blank paragraphs written in a row in plain text, at most: more would only add empty lines.
constexpr int kMaxBlankParagraphsInRow = 2;

} // namespace

QVDocxPageSection::QVDocxPageSection()
    : columnGroupArray(new QVArray()), columnParagraphArray(new QVArray()),
      headBlankParagraphArray(new QVArray()), tableArray(new QVArray()),
      floatTableArray(new QVArray())
{
    sectProperty = QVDocxUtilities::defaultSectPropertyHidden();
}

QVDocxPageSection::QVDocxPageSection(const QVDocx_SectPr& sectPr) : QVDocxPageSection()
{
    sectProperty = sectPr;
}

QVDocxPageSection* QVDocxPageSection::copy()
{
    auto* section = new QVDocxPageSection();
    section->page = page;
    section->sectProperty = sectProperty;
    section->sectionArea = sectionArea;
    section->isDocumentFirstPage = isDocumentFirstPage;
    section->isDocumentLastPage = isDocumentLastPage;
    section->isPageHeadSection = isPageHeadSection;
    section->isPageFootSection = isPageFootSection;
    section->previousSection = previousSection != nullptr ? previousSection->retain() : nullptr;
    section->sectionFrame = sectionFrame;
    section->columnGroupFrame = columnGroupFrame;
    section->setColumnGroupArray(columnGroupArray);
    QVReleaseAndClear(section->columnParagraphArray);
    section->columnParagraphArray = new QVArray(columnParagraphArray);
    QVReleaseAndClear(section->headBlankParagraphArray);
    section->headBlankParagraphArray = new QVArray(headBlankParagraphArray);
    section->footBlankHeight = footBlankHeight;
    QVReleaseAndClear(section->tableArray);
    section->tableArray = tableArray->retain();
    if (writeObjectArray != nullptr) {
        section->writeObjectArray = writeObjectArray->retain();
    }
    return section;
}

QVDocxPageSection::~QVDocxPageSection()
{
    QVReleaseAndClear(columnGroupArray);
    QVReleaseAndClear(columnParagraphArray);
    QVReleaseAndClear(previousSection);
    QVReleaseAndClear(headBlankParagraphArray);
    QVReleaseAndClear(tableArray);
    QVReleaseAndClear(floatTableArray);
    QVReleaseAndClear(writeObjectArray);
}

QVDocxPageSection* QVDocxPageSection::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxPageSection::idClassName()
{
    return typeid(QVDocxPageSection*).name();
}

const char* QVDocxPageSection::className()
{
    return "QVDocxPageSection";
}

void QVDocxPageSection::addWriteObject(QVDocxObject* object)
{
    if (writeObjectArray == nullptr) {
        writeObjectArray = new QVArray();
    }
    writeObjectArray->addObject(object);
}

QVDocxParagraph* QVDocxPageSection::LastParagraph(QVArray* list, bool includeSectionCarriers)
{
    for (int64_t i = list != nullptr ? list->count() - 1 : -1; i >= 0; --i) {
        auto* paragraph = dynamic_cast<QVDocxParagraph*>(list->objectAtIndex(static_cast<long>(i)));
        if (paragraph == nullptr) {
            continue;
        }
        if (includeSectionCarriers || !QVDocxSectPrIsPresent(paragraph->sectProperty)) {
            return paragraph;
        }
    }
    return nullptr;
}

QVArray* QVDocxPageSection::collectAllRunTextArray()
{
    auto* result = new QVArray();
    auto collect = [result](QVArray* list) {
        for (int64_t i = 0; list != nullptr && i < list->count(); ++i) {
            QVObject* object = list->objectAtIndex(static_cast<long>(i));
            if (auto* paragraph = dynamic_cast<QVDocxParagraph*>(object)) {
                QVArray* runs = paragraph->collectAllRunTextArray();
                result->addObjectsFromArray(runs);
                runs->release();
            }
        }
    };
    if (writeObjectArray != nullptr) {
        collect(writeObjectArray);
    } else {
        for (int64_t c = 0; c < columnParagraphArray->count(); ++c) {
            collect(
                dynamic_cast<QVArray*>(columnParagraphArray->objectAtIndex(static_cast<long>(c))));
        }
    }
    return result;
}

void QVDocxPageSection::writeWithXMLWriter(QVXMLFileWriter* writer, bool)
{
    for (int64_t i = 0;
         writer != nullptr && writeObjectArray != nullptr && i < writeObjectArray->count(); ++i) {
        auto* object =
            dynamic_cast<QVDocxObject*>(writeObjectArray->objectAtIndex(static_cast<long>(i)));
        if (object == nullptr) {
            continue;
        }
        object->sectionProperty = &sectProperty;
        auto* paragraph = dynamic_cast<QVDocxParagraph*>(object);
        if (paragraph != nullptr && paragraph->isCanIgnore()) {
            continue;
        }
        object->writeWithXMLWriter(writer);
    }
}

void QVDocxPageSection::writeWithXMLWriter(QVXMLFileWriter* writer)
{
    writeWithXMLWriter(writer, false);
}

void QVDocxPageSection::writeWithWriter_TXT(QVTextFileWriter* writer, bool flag)
{
    int blanksInRow = 0;
    for (int64_t i = 0;
         writer != nullptr && writeObjectArray != nullptr && i < writeObjectArray->count(); ++i) {
        auto* object =
            dynamic_cast<QVDocxObject*>(writeObjectArray->objectAtIndex(static_cast<long>(i)));
        if (object == nullptr) {
            continue;
        }
        object->sectionProperty = &sectProperty;
        auto* paragraph = dynamic_cast<QVDocxParagraph*>(object);
        if (paragraph == nullptr) {
            object->writeWithWriter_TXT(writer, flag);
            blanksInRow = 0;
        } else if (paragraph->isCanIgnore()) {
            continue;
        } else if (!paragraph->isParagraphBlankText()) {
            paragraph->writeWithWriter_TXT(writer, flag);
            blanksInRow = 0;
        } else {
            if (blanksInRow < kMaxBlankParagraphsInRow) {
                paragraph->writeWithWriter_TXT(writer, flag);
            }
            ++blanksInRow;
        }
    }
}

QVDocxParagraph* QVDocxPageSection::firstParagraph(bool)
{
    return nullptr;
}

QVDocxParagraph* QVDocxPageSection::lastParagraph(bool)
{
    return nullptr;
}

QVDocxParagraph* QVDocxPageSection::getParagraphForInsertPoint(QVPoint, bool)
{
    return nullptr;
}

void QVDocxPageSection::moveUpParagraphIfNeed(float)
{ }
