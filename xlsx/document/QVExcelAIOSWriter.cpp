#include "xlsx/document/QVExcelAIOSWriter.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <typeinfo>
#include <utility>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/text/QVUTF8.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/document/QVExcelSheetSpill.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/sheet/QVExcelSheetPartWriter.h"

namespace {

// The spill lies beside the part, in the work folder, and is gone before the folder is
// packaged or moved into place.
constexpr char kSpillSuffix[] = ".rows";

// Bytes read back from the spill at a time while the part is assembled.
constexpr size_t kCopyBlock = size_t{1} << 20;

long countOf(QVArray* list)
{
    return list ? static_cast<long>(list->count()) : 0;
}

// Numbers past the int range stay at its end: such rows lie beyond the sheet anyway and are
// left out when the part is written.
int shifted(int number, int offset)
{
    const int64_t sum = static_cast<int64_t>(number) + offset;
    return sum > INT_MAX ? INT_MAX : static_cast<int>(sum);
}

unsigned int shifted(unsigned int number, int offset)
{
    const uint64_t sum = static_cast<uint64_t>(number) + static_cast<uint64_t>(offset);
    return sum > UINT_MAX ? UINT_MAX : static_cast<unsigned int>(sum);
}

// A width or height that is not a number gives way to the other one.
float larger(float collected, float page)
{
    if (std::isnan(collected)) {
        return page;
    }
    return std::max(collected, page);
}

QVExcelColumn* columnNumbered(QVArray* columns, int number)
{
    for (long i = 0; i < countOf(columns); ++i) {
        auto* column = columns->objectAtIndexAs<QVExcelColumn>(i);
        if (column != nullptr && column->columnIndex == number) {
            return column;
        }
    }
    return nullptr;
}

// The column's record for the part: its number and width, not its cells.
QVExcelColumn* newColumnRecord(QVExcelColumn* column)
{
    auto* record = new QVExcelColumn();
    record->columnIndex = column->columnIndex;
    record->width = column->width;
    record->customWidth = column->customWidth;
    return record;
}

// Inserts before the first column whose number is larger, so that the columns of the part
// stay ascending, which spreadsheet programs require.
void insertColumnInOrder(QVArray* list, QVExcelColumn* column)
{
    long at = countOf(list);
    while (at > 0) {
        auto* before = list->objectAtIndexAs<QVExcelColumn>(at - 1);
        if (before == nullptr || before->columnIndex <= column->columnIndex) {
            break;
        }
        --at;
    }
    if (at == countOf(list)) {
        list->addObject(column);
    } else {
        list->insertObjectAtIndex(at, column);
    }
}

// The row's attributes without its cells.
QVExcelRow* newRowHeader(QVExcelRow* row)
{
    auto* header = new QVExcelRow();
    header->rowIndex = row->rowIndex;
    header->height = row->height;
    header->customHeight = row->customHeight;
    header->defaultHeight = row->defaultHeight;
    if (row->spans != nullptr) {
        header->spans->release();
        header->spans = row->spans->retain();
    }
    return header;
}

// Writes UTF-8 text as UTF-16LE units, invalid sequences as U+FFFD. Cut only after a line
// feed, the pieces give the bytes of the whole text converted at once: a sequence never takes
// an ASCII byte.
bool putUTF16(FILE* file, const std::string& text)
{
    const size_t length = text.size();
    if (length == 0) {
        return true;
    }
    std::vector<utf16_t> units(length);
    int32_t errors = 0;
    const size_t written =
        utf8toutf16(text.data(), length, units.data(), length * sizeof(utf16_t), &errors);
    const size_t count = written / sizeof(utf16_t);
    std::string bytes(count * 2, '\0');
    for (size_t i = 0; i < count; ++i) {
        bytes[2 * i] = static_cast<char>(units[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<char>(units[i] >> 8);
    }
    return count > 0 && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Converts and writes the complete lines of `pending`, keeping an unfinished last line.
bool putCompleteLines(FILE* file, std::string& pending)
{
    const size_t end = pending.rfind('\n');
    if (end == std::string::npos) {
        return true;
    }
    const bool ok = putUTF16(file, pending.substr(0, end + 1));
    pending.erase(0, end + 1);
    return ok;
}

} // namespace

QVExcelAIOSWriter::QVExcelAIOSWriter(QVString* path, Output output)
    : sheetPath(path ? path->retain() : new QVString()), output_(output), columns_(new QVArray())
{
    std::string spillPath;
    if (const char* chars = QVString::CharsOf(sheetPath); chars != nullptr && *chars != '\0') {
        QVFileManagerCreateDirectoryIfNeedS(sheetPath->stringByDeletingLastPathComponent());
        spillPath = std::string(chars) + kSpillSuffix;
    }
    spill_ = std::make_unique<QVExcelSheetSpill>(spillPath);
    if (output_ == Output::Worksheet) {
        spillWriter_ = new QVXMLFileWriter(spill_->stream());
    }
}

QVExcelAIOSWriter::~QVExcelAIOSWriter()
{
    // The writer borrows the spill's stream: it goes first.
    QVReleaseAndClear(spillWriter_);
    spill_.reset();
    for (GatheredRow& row : gatheredRows_) {
        QVReleaseAndClear(row.header);
    }
    QVReleaseAndClear(sheetPath);
    QVReleaseAndClear(columns_);
}

QVExcelAIOSWriter* QVExcelAIOSWriter::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelAIOSWriter::idClassName()
{
    return typeid(QVExcelAIOSWriter*).name();
}

const char* QVExcelAIOSWriter::className()
{
    return "QVExcelAIOSWriter";
}

int QVExcelAIOSWriter::highestRowNumber()
{
    return highestRow_;
}

int QVExcelAIOSWriter::highestColumnNumber()
{
    return highestColumn_;
}

bool QVExcelAIOSWriter::takeLayout(Layout layout)
{
    if (layout_ == Layout::None) {
        layout_ = layout;
    }
    if (layout_ != layout) {
        QV_LOG("Error: a page of the one sheet came with the other layout");
        layoutBroken_ = true;
        return false;
    }
    return true;
}

// Raises the running highest numbers by what an appended page uses. Pages change only while
// they are appended, so the running values equal a scan of every page taken, without keeping
// them.
void QVExcelAIOSWriter::noteAppendedPage(QVExcelPage* page)
{
    int highRow = highestRow_;
    int highColumn = highestColumn_;
    for (long i = 0; i < countOf(page->sheetColumns); ++i) {
        auto* column = page->sheetColumns->objectAtIndexAs<QVExcelColumn>(i);
        if (column != nullptr) {
            highColumn = std::max(highColumn, column->columnIndex);
        }
    }
    for (long i = 0; i < countOf(page->sheetRows); ++i) {
        auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
        if (row == nullptr) {
            continue;
        }
        highRow = std::max(highRow, row->rowIndex);
        for (long j = 0; j < countOf(row->cells); ++j) {
            auto* cell = row->cells->objectAtIndexAs<QVExcelCell>(j);
            if (cell != nullptr && cell->stringItem != nullptr) {
                highRow = std::max(highRow, cell->stringItem->rowIndex);
                highColumn = std::max(highColumn, cell->stringItem->columnIndex);
            }
        }
    }
    for (long i = 0; i < countOf(page->sheetMergeCells); ++i) {
        auto* merged = page->sheetMergeCells->objectAtIndexAs<QVExcelMergedCell>(i);
        if (merged == nullptr) {
            continue;
        }
        const unsigned int lastRow = std::max(merged->start->row, merged->end->row);
        const unsigned int lastColumn = std::max(merged->start->column, merged->end->column);
        highRow = static_cast<int>(std::max<int64_t>(highRow, std::min<int64_t>(lastRow, INT_MAX)));
        highColumn =
            static_cast<int>(std::max<int64_t>(highColumn, std::min<int64_t>(lastColumn, INT_MAX)));
    }
    highestRow_ = highRow;
    highestColumn_ = highColumn;
}

void QVExcelAIOSWriter::collectPageXMLToRow(QVExcelPage* page)
{
    if (page == nullptr || !takeLayout(Layout::Below)) {
        return;
    }
    const int offset = highestRowNumber();
    if (output_ == Output::Worksheet) {
        mergeColumnsBelow(page);
    }
    for (long i = 0; i < countOf(page->sheetRows); ++i) {
        auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
        if (row != nullptr && offset > 0) {
            row->setAllRowIndex(shifted(row->rowIndex, offset));
        }
    }
    for (long i = 0; i < countOf(page->sheetMergeCells); ++i) {
        auto* merged = page->sheetMergeCells->objectAtIndexAs<QVExcelMergedCell>(i);
        if (merged != nullptr) {
            merged->start->row = shifted(merged->start->row, offset);
            merged->end->row = shifted(merged->end->row, offset);
        }
    }
    keepMergedRanges(page);
    if (output_ == Output::Worksheet) {
        spillRowsBelow(page);
    } else {
        spillLinesBelow(page);
    }
    noteAppendedPage(page);
}

void QVExcelAIOSWriter::collectPageXMLToColumn(QVExcelPage* page)
{
    if (page == nullptr || !takeLayout(Layout::Beside)) {
        return;
    }
    const int offset = highestColumnNumber();
    for (long i = 0; i < countOf(page->sheetColumns); ++i) {
        auto* column = page->sheetColumns->objectAtIndexAs<QVExcelColumn>(i);
        if (column == nullptr) {
            continue;
        }
        if (offset > 0) {
            column->setAllColumnIndex(shifted(column->columnIndex, offset));
        }
        if (output_ == Output::Worksheet) {
            QVExcelColumn* record = newColumnRecord(column);
            columns_->addObject(record);
            record->release();
        }
    }
    for (long i = 0; i < countOf(page->sheetMergeCells); ++i) {
        auto* merged = page->sheetMergeCells->objectAtIndexAs<QVExcelMergedCell>(i);
        if (merged != nullptr) {
            merged->start->column = shifted(merged->start->column, offset);
            merged->end->column = shifted(merged->end->column, offset);
        }
    }
    keepMergedRanges(page);
    if (output_ == Output::Worksheet) {
        gatherRowsBeside(page);
    } else {
        gatherLinesBeside(page);
    }
    noteAppendedPage(page);
}

// A CSV file has no merged ranges.
void QVExcelAIOSWriter::keepMergedRanges(QVExcelPage* page)
{
    if (output_ != Output::Worksheet) {
        return;
    }
    for (long i = 0; i < countOf(page->sheetMergeCells); ++i) {
        auto* merged = page->sheetMergeCells->objectAtIndexAs<QVExcelMergedCell>(i);
        if (merged != nullptr) {
            mergedRanges_.push_back(
                {merged->start->row, merged->start->column, merged->end->row, merged->end->column});
        }
    }
}

void QVExcelAIOSWriter::writeMergedRanges(QVXMLFileWriter* writer, bool* limitExceeded)
{
    auto* start = new QVExcelPoint();
    auto* end = new QVExcelPoint();
    auto* merged = new QVExcelMergedCell(start, end);
    bool started = false;
    for (const MergedRange& range : mergedRanges_) {
        // The range's reference is autoreleased.
        QVAutoReleasePoolScope pool;
        start->row = range.startRow;
        start->column = range.startColumn;
        end->row = range.endRow;
        end->column = range.endColumn;
        QVExcelSheetPartWriter::WriteMergedCell(writer, merged, &started, limitExceeded);
    }
    if (started) {
        writer->writeEndElement();
    }
    merged->release();
    start->release();
    end->release();
}

// Below each other a column number keeps the wider of its widths.
void QVExcelAIOSWriter::mergeColumnsBelow(QVExcelPage* page)
{
    const bool firstColumns = countOf(columns_) == 0;
    for (long i = 0; i < countOf(page->sheetColumns); ++i) {
        auto* column = page->sheetColumns->objectAtIndexAs<QVExcelColumn>(i);
        if (column == nullptr) {
            continue;
        }
        QVExcelColumn* same =
            firstColumns ? nullptr : columnNumbered(columns_, column->columnIndex);
        if (same != nullptr) {
            same->width = larger(same->width, column->width);
            continue;
        }
        QVExcelColumn* record = newColumnRecord(column);
        if (firstColumns) {
            columns_->addObject(record);
        } else {
            insertColumnInOrder(columns_, record);
        }
        record->release();
    }
}

// Below each other the rows of a page follow every earlier row: they go to the spill as the
// part will hold them.
void QVExcelAIOSWriter::spillRowsBelow(QVExcelPage* page)
{
    if (spillWriter_ == nullptr) {
        spill_->fail();
        return;
    }
    for (long i = 0; i < countOf(page->sheetRows); ++i) {
        QVExcelSheetPartWriter::WriteRow(spillWriter_,
                                         page->sheetRows->objectAtIndexAs<QVExcelRow>(i),
                                         &limitExceededWhileTaking_);
    }
}

// Beside each other a row number gathers the cells of every page that has it: each page's
// cells of the row go to the spill as one piece; the row keeps the attributes of the first
// page that had it and the larger height.
void QVExcelAIOSWriter::gatherRowsBeside(QVExcelPage* page)
{
    if (spillWriter_ == nullptr) {
        spill_->fail();
        return;
    }
    const bool firstRows = gatheredRows_.empty();
    for (long i = 0; i < countOf(page->sheetRows); ++i) {
        auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
        if (row == nullptr) {
            continue;
        }
        Piece piece;
        bool outside = false;
        // A row outside the sheet is left out whole when the part is written.
        if (QVExcelSheetPartWriter::RowInLimits(row->rowIndex, &outside)) {
            piece.offset = spill_->size();
            QVExcelSheetPartWriter::WriteCells(spillWriter_, row->cells,
                                               &limitExceededWhileTaking_);
            piece.length = spill_->size() - piece.offset;
        }
        GatheredRow* same = nullptr;
        if (!firstRows) {
            for (GatheredRow& gathered : gatheredRows_) {
                if (gathered.header->rowIndex == row->rowIndex) {
                    same = &gathered;
                    break;
                }
            }
        }
        if (same != nullptr) {
            same->header->height = larger(same->header->height, row->height);
            if (piece.length > 0) {
                same->pieces.push_back(piece);
            }
            continue;
        }
        GatheredRow gathered;
        gathered.header = newRowHeader(row);
        if (piece.length > 0) {
            gathered.pieces.push_back(piece);
        }
        // Rows stay ascending: a new number goes before the first larger one.
        size_t at = gatheredRows_.size();
        while (!firstRows && at > 0 && gatheredRows_[at - 1].header->rowIndex > row->rowIndex) {
            --at;
        }
        gatheredRows_.insert(gatheredRows_.begin() + static_cast<std::ptrdiff_t>(at),
                             std::move(gathered));
    }
}

// Below each other the lines of a page follow every earlier line: finished with the page,
// they go to the spill in order, with an empty line for each number without a cell.
void QVExcelAIOSWriter::spillLinesBelow(QVExcelPage* page)
{
    struct Line {
        int counter = 1;
        std::string text;
    };
    std::map<int, Line> lines;
    {
        // The joined texts are autoreleased: a page can hold thousands of them.
        QVAutoReleasePoolScope pool;
        for (long i = 0; i < countOf(page->sheetRows); ++i) {
            auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
            for (long j = 0; row != nullptr && j < countOf(row->cells); ++j) {
                auto* cell = row->cells->objectAtIndexAs<QVExcelCell>(j);
                QVExcelStringItem* item = cell != nullptr ? cell->stringItem : nullptr;
                if (item == nullptr ||
                    !QVExcelSheetPartWriter::ItemInLimits(item->rowIndex, item->columnIndex,
                                                          &limitExceededWhileTaking_)) {
                    continue;
                }
                if (item->rowIndex <= spilledLines_) {
                    // Pages number their rows from 1, so this cannot happen; were it to, the
                    // line is already written.
                    QV_LOG("Error: a cell of line %d came after the line", item->rowIndex);
                    continue;
                }
                Line& line = lines[item->rowIndex];
                QVExcelSheetPartWriter::AppendCSVCell(line.text, &line.counter, item->columnIndex,
                                                      QVString::CharsOf(item->content()));
            }
        }
    }
    std::string text;
    for (auto& [number, line] : lines) {
        text.append(static_cast<size_t>(number - spilledLines_ - 1), '\n');
        text += line.text;
        text += '\n';
        spilledLines_ = number;
    }
    spill_->append(text.data(), text.size());
}

// Beside each other a line gathers the cells of every page: each page's part of a line goes
// to the spill as one piece, its tabs counted from the line's last cell so far.
void QVExcelAIOSWriter::gatherLinesBeside(QVExcelPage* page)
{
    std::map<int, std::string> pieces;
    {
        QVAutoReleasePoolScope pool;
        for (long i = 0; i < countOf(page->sheetRows); ++i) {
            auto* row = page->sheetRows->objectAtIndexAs<QVExcelRow>(i);
            for (long j = 0; row != nullptr && j < countOf(row->cells); ++j) {
                auto* cell = row->cells->objectAtIndexAs<QVExcelCell>(j);
                QVExcelStringItem* item = cell != nullptr ? cell->stringItem : nullptr;
                if (item == nullptr ||
                    !QVExcelSheetPartWriter::ItemInLimits(item->rowIndex, item->columnIndex,
                                                          &limitExceededWhileTaking_)) {
                    continue;
                }
                GatheredLine& line = gatheredLines_[item->rowIndex];
                QVExcelSheetPartWriter::AppendCSVCell(pieces[item->rowIndex], &line.counter,
                                                      item->columnIndex,
                                                      QVString::CharsOf(item->content()));
            }
        }
    }
    for (const auto& [number, text] : pieces) {
        Piece piece;
        if (!text.empty() && spillPiece(text, &piece)) {
            gatheredLines_[number].pieces.push_back(piece);
        }
    }
}

bool QVExcelAIOSWriter::spillPiece(const std::string& text, Piece* piece)
{
    piece->offset = spill_->size();
    piece->length = text.size();
    return spill_->append(text.data(), text.size());
}

bool QVExcelAIOSWriter::copyPieces(const std::vector<Piece>& pieces, QVXMLFileWriter* writer)
{
    std::string bytes;
    for (const Piece& piece : pieces) {
        if (!spill_->readInto(piece.offset, piece.length, bytes)) {
            return false;
        }
        if (bytes.size() >= kCopyBlock) {
            writer->writeNChars(bytes.data(), bytes.size());
            bytes.clear();
        }
    }
    writer->writeNChars(bytes.data(), bytes.size());
    return true;
}

bool QVExcelAIOSWriter::writeSpilledRows(QVXMLFileWriter* writer)
{
    const uint64_t size = spill_->size();
    if (spillWriter_ == nullptr || spillWriter_->hasError() || !spill_->finish()) {
        return false;
    }
    if (size > 0) {
        writer->writeCloseStartElement();
    }
    std::string block;
    for (uint64_t at = 0; at < size; at += kCopyBlock) {
        block.clear();
        if (!spill_->readInto(at, std::min<uint64_t>(kCopyBlock, size - at), block)) {
            return false;
        }
        writer->writeNChars(block.data(), block.size());
    }
    return true;
}

bool QVExcelAIOSWriter::writeGatheredRows(QVXMLFileWriter* writer, bool* limitExceeded)
{
    if (spillWriter_ == nullptr || spillWriter_->hasError() || !spill_->finish()) {
        return false;
    }
    for (const GatheredRow& row : gatheredRows_) {
        if (!QVExcelSheetPartWriter::RowInLimits(row.header->rowIndex, limitExceeded)) {
            continue;
        }
        row.header->writeStartWithXMLWriter(writer);
        if (!row.pieces.empty()) {
            writer->writeCloseStartElement();
            if (!copyPieces(row.pieces, writer)) {
                return false;
            }
        }
        writer->writeEndElement();
    }
    return true;
}

bool QVExcelAIOSWriter::writePageSheet()
{
    bool written = false;
    bool leftOut = false;
    if (output_ == Output::Worksheet && !layoutBroken_) {
        const QVExcelSheetPartWriter::Outcome outcome = QVExcelSheetPartWriter::WriteWorksheetWith(
            sheetPath, columns_,
            [this](QVXMLFileWriter* writer, bool* limitExceeded) {
                return layout_ == Layout::Beside ? writeGatheredRows(writer, limitExceeded)
                                                 : writeSpilledRows(writer);
            },
            [this](QVXMLFileWriter* writer, bool* limitExceeded) {
                writeMergedRanges(writer, limitExceeded);
            });
        written = outcome.written;
        leftOut = outcome.limitExceeded;
    }
    limitExceeded_ = leftOut || limitExceededWhileTaking_;
    QVReleaseAndClear(spillWriter_);
    spill_->remove();
    return written;
}

bool QVExcelAIOSWriter::writeCSVFile(bool* written)
{
    const int lineCount = layout_ == Layout::Beside
                              ? (gatheredLines_.empty() ? 0 : gatheredLines_.rbegin()->first)
                              : spilledLines_;
    if (!spill_->finish()) {
        return false;
    }
    // The byte order mark alone: no line, no file.
    if (lineCount == 0) {
        *written = false;
        return true;
    }
    *written = true;
    const char* path = QVString::CharsOf(sheetPath);
    QVFileManagerCreateDirectoryIfNeedS(sheetPath->stringByDeletingLastPathComponent());
    qv_delete_utf8(path);
    FILE* file = qv_fopen_utf8(path, "w");
    if (file == nullptr) {
        return false;
    }
    bool ok = true;
    std::string pending = "\xEF\xBB\xBF";
    if (layout_ == Layout::Beside) {
        for (int number = 1; number <= lineCount && ok; ++number) {
            const auto line = gatheredLines_.find(number);
            if (line != gatheredLines_.end()) {
                for (const Piece& piece : line->second.pieces) {
                    ok = ok && spill_->readInto(piece.offset, piece.length, pending);
                }
            }
            pending += '\n';
            if (pending.size() >= kCopyBlock) {
                ok = ok && putCompleteLines(file, pending);
            }
        }
    } else {
        const uint64_t size = spill_->size();
        for (uint64_t at = 0; at < size && ok; at += kCopyBlock) {
            ok = spill_->readInto(at, std::min<uint64_t>(kCopyBlock, size - at), pending) &&
                 putCompleteLines(file, pending);
        }
    }
    ok = ok && putUTF16(file, pending);
    if (std::fflush(file) != 0 || std::ferror(file)) {
        ok = false;
    }
    if (std::fclose(file) != 0) {
        ok = false;
    }
    return ok;
}

bool QVExcelAIOSWriter::writePageCSV()
{
    bool ok = false;
    if (output_ == Output::CSV && !layoutBroken_) {
        bool fileWritten = false;
        ok = writeCSVFile(&fileWritten);
        if (!ok && fileWritten) {
            QV_LOG("Error: csv writeToFile, %s", QVString::CharsOf(sheetPath));
        }
    }
    limitExceeded_ = limitExceededWhileTaking_;
    spill_->remove();
    return ok;
}
