#include "xlsx/runs/QVExcelStringItem.h"

#include <cmath>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVBidi.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/records/QVExcelUtilities.h"
#include "xlsx/runs/QVExcelCellText.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/runs/QVExcelStringItemInfo.h"

namespace {

// Starting corners of the text box: far beyond any page for the minimum, the origin for the
// maximum.
constexpr float kBoxStart = 99000.0f;
// The box lies this far inside the runs' outer edges, so that a cell frame found from it does
// not catch the neighbouring cells' borders.
constexpr float kBoxInset = 0.2f;
// Runs further apart than this are separate words and get a blank between them.
constexpr float kWordGap = 1.0f;

// Whether the run at index i of count, after previous, stands apart from it and gets a blank:
// runs further apart than a word gap, unless it is the last and holds no text.
bool standsApart(QVExcelRunText* run, QVExcelRunText* previous, long i, long count)
{
    const bool last = i == count - 1;
    return previous && std::fabs(run->xLeft - previous->xRight) >= kWordGap &&
           !(last && (run->text->byteLength() == 0 || run->text->isOnlyWhitespace()));
}

// A cell drawn right to left, in reading order: a new array (the caller releases it) of run
// copies, one per stretch of one run and one direction, the blanks between runs that stand
// apart already in their texts. Null when the cell holds no right-to-left text: its runs are
// read as they stand.
QVArray* newLogicalRuns(QVArray* runs)
{
    bool rightToLeft = false;
    const long count = static_cast<long>(runs->count());
    for (long i = 0; i < count && !rightToLeft; ++i) {
        QVExcelRunText* run = runs->objectAtIndexAs<QVExcelRunText>(i);
        rightToLeft =
            run && QVBidi::hasRightToLeft(std::string_view(
                       QVString::CharsOf(run->text), static_cast<size_t>(run->text->byteLength())));
    }
    if (!rightToLeft) {
        return nullptr;
    }
    std::vector<QVExcelRunText*> order;
    std::vector<std::string> texts;
    QVExcelRunText* previous = nullptr;
    for (long i = 0; i < count; ++i) {
        QVExcelRunText* run = runs->objectAtIndexAs<QVExcelRunText>(i);
        if (!run || run == previous) {
            continue;
        }
        std::string text = standsApart(run, previous, i, count) ? " " : "";
        text.append(QVString::CharsOf(run->text), static_cast<size_t>(run->text->byteLength()));
        order.push_back(run);
        texts.push_back(std::move(text));
        previous = run;
    }
    const std::vector<std::string_view> pieces(texts.begin(), texts.end());
    auto* logical = new QVArray();
    for (const QVBidi::Segment& segment : QVBidi::logicalLine(pieces).segments) {
        QVExcelRunText* part = order[segment.piece]->copy();
        auto* text = new QVString(static_cast<long>(segment.text.size()), segment.text.c_str());
        part->setText(text);
        text->release();
        logical->addObject(part);
        part->release();
    }
    return logical;
}

} // namespace

QVExcelStringItem::QVExcelStringItem() : runs(new QVArray()), info(new QVExcelStringItemInfo())
{ }

QVExcelStringItem::~QVExcelStringItem()
{
    QVReleaseAndClear(runs);
    QVReleaseAndClear(info);
}

QVExcelStringItem* QVExcelStringItem::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelStringItem::idClassName()
{
    return typeid(QVExcelStringItem*).name();
}

const char* QVExcelStringItem::className()
{
    return "QVExcelStringItem";
}

void QVExcelStringItem::addRunText(QVExcelRunText* run)
{
    runs->addObject(run);
}

bool QVExcelStringItem::containRunText(QVExcelRunText* run) const
{
    return run && run->columnIndex == columnIndex && run->rowIndex == rowIndex;
}

QVExcelStringItemInfo* QVExcelStringItem::calculatStringItemInfo()
{
    float minX = kBoxStart;
    float minY = kBoxStart;
    float maxX = 0.0f;
    float maxY = 0.0f;
    const long count = static_cast<long>(runs->count());
    for (long i = 0; i < count; ++i) {
        QVExcelRunText* run = runs->objectAtIndexAs<QVExcelRunText>(i);
        if (!run) {
            continue;
        }
        minX = std::fmin(minX, run->xLeft + kBoxInset);
        minY = std::fmin(minY, run->yTop + kBoxInset);
        maxX = std::fmax(maxX, run->xRight - kBoxInset);
        maxY = std::fmax(maxY, run->yBottom - kBoxInset);
        if (run->rowSpan > rowSpan) {
            rowSpan = run->rowSpan;
        }
        if (run->columnSpan > columnSpan) {
            columnSpan = run->columnSpan;
        }
    }
    info->rect = QVRectMake(minX, minY, maxX - minX, maxY - minY);
    return info;
}

bool QVExcelStringItem::isAttributeRunText() const
{
    const long count = static_cast<long>(runs->count());
    if (count < 2) {
        return false;
    }
    QVExcelRunText* first = runs->objectAtIndexAs<QVExcelRunText>(0);
    if (!first) {
        return false;
    }
    for (long i = 1; i < count; ++i) {
        QVExcelRunText* run = runs->objectAtIndexAs<QVExcelRunText>(i);
        if (run && !run->runProperty->isEqualToRPr(first->runProperty)) {
            return true;
        }
    }
    return false;
}

QVExcelRunTextProperty* QVExcelStringItem::runProperty() const
{
    QVExcelRunText* first = runs->count() > 0 ? runs->objectAtIndexAs<QVExcelRunText>(0) : nullptr;
    return first ? first->runProperty : nullptr;
}

void QVExcelStringItem::warnCut() const
{
    char letters[8] = {};
    QVExcel_ColumnLetters(columnIndex, letters);
    QV_LOG("QVExcelStringItem: the text of cell %s%d holds more than %ld characters, which is "
           "all a cell holds: the rest is cut",
           letters, rowIndex, QVExcelCellText::kMaxCharacters);
}

QVString* QVExcelStringItem::content() const
{
    // The same joining as the rich text of the shared string: a run placed twice counts once,
    // and runs that stand apart get a blank between them, so that CSV and workbook agree.
    QVString* joined = _QVStringFromChar("");
    if (QVArray* logical = newLogicalRuns(runs)) {
        for (long i = 0; i < static_cast<long>(logical->count()); ++i) {
            joined->appendString(logical->objectAtIndexAs<QVExcelRunText>(i)->text);
        }
        logical->release();
    } else {
        QVExcelRunText* previous = nullptr;
        const long count = static_cast<long>(runs->count());
        for (long i = 0; i < count; ++i) {
            QVExcelRunText* run = runs->objectAtIndexAs<QVExcelRunText>(i);
            if (!run || run == previous) {
                continue;
            }
            if (standsApart(run, previous, i, count)) {
                joined->appendChars(" ");
            }
            joined->appendString(run->text);
            previous = run;
        }
    }
    long room = QVExcelCellText::kMaxCharacters;
    const size_t length = static_cast<size_t>(joined->byteLength());
    const size_t keep = QVExcelCellText::fittingPrefix(QVString::CharsOf(joined), length, &room);
    if (keep < length) {
        joined->deleteCharactersInRange(
            _QVRange{static_cast<long>(keep), static_cast<long>(length - keep)});
        warnCut();
    }
    return joined;
}

void QVExcelStringItem::writeWithXMLWriter(QVXMLFileWriter* writer,
                                           const QVExcelOptionValues& options)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("si");
    // The runs share what one cell holds; past it the rest of the text is left out.
    long room = QVExcelCellText::kMaxCharacters;
    bool whole = true;
    QVArray* logical = newLogicalRuns(runs);
    const long count = static_cast<long>(runs->count());
    if (logical != nullptr) {
        // Reading order: the blanks between runs are in the texts already.
        const long parts = static_cast<long>(logical->count());
        for (long i = 0; i < parts; ++i) {
            QVExcelRunText* run = logical->objectAtIndexAs<QVExcelRunText>(i);
            whole =
                run->writeRichRun(writer, i == 0, i == parts - 1, false, options, &room) && whole;
        }
        logical->release();
    } else if (count == 1) {
        if (QVExcelRunText* run = runs->objectAtIndexAs<QVExcelRunText>(0)) {
            whole = run->writeRichRun(writer, true, true, false, options, &room);
        }
    } else {
        QVExcelRunText* previous = nullptr;
        for (long i = 0; i < count; ++i) {
            QVExcelRunText* run = runs->objectAtIndexAs<QVExcelRunText>(i);
            // The same run placed twice in one cell is text drawn once.
            if (!run || run == previous) {
                continue;
            }
            if (!previous) {
                whole = run->writeRichRun(writer, true, false, false, options, &room) && whole;
            } else {
                const bool last = i == count - 1;
                const bool apart = std::fabs(run->xLeft - previous->xRight) >= kWordGap;
                whole = run->writeRichRun(writer, false, last, apart, options, &room) && whole;
            }
            previous = run;
        }
    }
    writer->writeEndElement(); // si
    if (!whole) {
        warnCut();
    }
}
