/*
 * Turns a sheet's columns, rows, merged ranges or text items into worksheet XML or tab-separated
 * text, leaving out what lies outside the sheet. Control starts in one of two places: the
 * worksheet entry, which wraps its lists in two callbacks and hands them to the routine that owns
 * the document frame, or the CSV entry, which builds the whole text in memory before saving it. A
 * single limit flag is passed down by pointer through the helpers; they only ever raise it, so one
 * cut cell anywhere stays visible in the final outcome. Positions below 1 are dropped without
 * raising it.
 */
#include "xlsx/sheet/QVExcelSheetPartWriter.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace {

bool rowInLimits(long row)
{
    return row >= 1 && row <= QVExcelSheetPartWriter::kMaxRows;
}

bool columnInLimits(long column)
{
    return column >= 1 && column <= QVExcelSheetPartWriter::kMaxColumns;
}

// Only numbers past the end count as cut: numbers below 1 are not positions at all.
bool beyondLimits(long row, long column)
{
    return row > QVExcelSheetPartWriter::kMaxRows || column > QVExcelSheetPartWriter::kMaxColumns;
}

// A null list has length 0, so the loops over it end before they touch the pointer.
long countOf(QVArray* list)
{
    return list ? static_cast<long>(list->count()) : 0;
}

// Answers whether a cell may stay, and raises the flag only for positions past the end. Column
// 16385 answers false and raises it; column 0 answers false and leaves it alone. A null cell also
// answers true, so a caller that dereferences the cell must test for null itself.
bool cellInLimits(QVExcelCell* cell, bool* limitExceeded)
{
    if (cell == nullptr || cell->stringItem == nullptr) {
        return true; // writes nothing anyway
    }
    const QVExcelStringItem* item = cell->stringItem;
    if (rowInLimits(item->rowIndex) && columnInLimits(item->columnIndex)) {
        return true;
    }
    if (beyondLimits(item->rowIndex, item->columnIndex)) {
        *limitExceeded = true;
    }
    return false;
}

// The row as it is written, or, when some of its cells lie outside the sheet, a stand-in with
// the same attributes holding only the cells inside. The caller releases the answer.
QVExcelRow* rowWithinLimits(QVExcelRow* row, bool* limitExceeded)
{
    const long count = countOf(row->cells);
    bool allInside = true;
    // This first pass only looks for a reason to copy and stops at the first cell outside. The
    // second pass starts again from cell 0, so a cell past the end that follows a cell at column 0
    // still raises the flag.
    for (long i = 0; i < count && allInside; ++i) {
        bool cut = false;
        allInside = cellInLimits(row->cells->objectAtIndexAs<QVExcelCell>(i), &cut);
        *limitExceeded = *limitExceeded || cut;
    }
    if (allInside) {
        return row->retain();
    }
    // Cells are filtered into a new row because the caller's row is only read and must keep its
    // full cell list.
    auto* kept = new QVExcelRow();
    kept->rowIndex = row->rowIndex;
    kept->height = row->height;
    kept->customHeight = row->customHeight;
    kept->defaultHeight = row->defaultHeight;
    if (row->spans != nullptr) {
        kept->spans->release();
        kept->spans = row->spans->retain();
    }
    for (long i = 0; i < count; ++i) {
        auto* cell = row->cells->objectAtIndexAs<QVExcelCell>(i);
        if (cellInLimits(cell, limitExceeded)) {
            kept->addCell(cell);
        }
    }
    return kept;
}

void writeEmptyWithAttributes(QVXMLFileWriter* writer, const char* name,
                              std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    writer->writeStartElement(name);
    for (const auto& [key, value] : attributes) {
        writer->writeAttribute(key, value);
    }
    writer->writeEndElement();
}

void writeColumns(QVXMLFileWriter* writer, QVArray* columns, bool* limitExceeded)
{
    // The `cols` element starts at the first column that passes the checks, so a list that is
    // empty or wholly outside the sheet leaves no empty element behind.
    bool started = false;
    for (long i = 0; i < countOf(columns); ++i) {
        auto* column = columns->objectAtIndexAs<QVExcelColumn>(i);
        if (column == nullptr) {
            continue;
        }
        if (!columnInLimits(column->columnIndex)) {
            *limitExceeded = *limitExceeded || beyondLimits(1, column->columnIndex);
            continue;
        }
        if (!started) {
            writer->writeStartElement("cols");
            started = true;
        }
        column->writeWithXMLWriter(writer);
    }
    if (started) {
        writer->writeEndElement();
    }
}

void writeRows(QVXMLFileWriter* writer, QVArray* rows, bool* limitExceeded)
{
    for (long i = 0; i < countOf(rows); ++i) {
        QVExcelSheetPartWriter::WriteRow(writer, rows->objectAtIndexAs<QVExcelRow>(i),
                                         limitExceeded);
    }
}

void writeMergedCells(QVXMLFileWriter* writer, QVArray* mergedCells, bool* limitExceeded)
{
    // Shared with each call below: the first range that is accepted starts `mergeCells` and sets
    // this, and only then is there an element to end.
    bool started = false;
    for (long i = 0; i < countOf(mergedCells); ++i) {
        QVExcelSheetPartWriter::WriteMergedCell(
            writer, mergedCells->objectAtIndexAs<QVExcelMergedCell>(i), &started, limitExceeded);
    }
    if (started) {
        writer->writeEndElement();
    }
}

} // namespace

void QVExcelSheetPartWriter::WriteMergedCell(QVXMLFileWriter* writer, QVExcelMergedCell* merged,
                                             bool* started, bool* limitExceeded)
{
    if (merged == nullptr) {
        return;
    }
    // The two corners may come in either order, so both extremes are worked out first. A start row
    // of 5 with an end row of 2 gives last row 5 and first row 2.
    const long lastRow = std::max(merged->start->row, merged->end->row);
    const long lastColumn = std::max(merged->start->column, merged->end->column);
    const long firstRow = std::min(merged->start->row, merged->end->row);
    const long firstColumn = std::min(merged->start->column, merged->end->column);
    // A range reaching past the sheet is dropped whole, not clipped to the edge. This test comes
    // before the one for positions below 1, so a range from row 0 to row 1048577 still counts as
    // cut.
    if (beyondLimits(lastRow, lastColumn)) {
        *limitExceeded = true;
        return;
    }
    if (firstRow < 1 || firstColumn < 1) {
        return;
    }
    if (!*started) {
        writer->writeStartElement("mergeCells");
        *started = true;
    }
    writer->writeStartElement("mergeCell");
    writer->writeAttribute("ref", QVString::CharsOf(merged->mergerCellInfo()));
    writer->writeEndElement();
}

bool QVExcelSheetPartWriter::RowInLimits(long row, bool* limitExceeded)
{
    if (rowInLimits(row)) {
        return true;
    }
    *limitExceeded = *limitExceeded || beyondLimits(row, 1);
    return false;
}

void QVExcelSheetPartWriter::WriteRow(QVXMLFileWriter* writer, QVExcelRow* row, bool* limitExceeded)
{
    // The null test must come first, since the limit test reads the row's number. A row outside
    // the sheet is dropped here with its cells unexamined.
    if (row == nullptr || !RowInLimits(row->rowIndex, limitExceeded)) {
        return;
    }
    // The answer is always one owned reference, balanced by the release after writing.
    QVExcelRow* written = rowWithinLimits(row, limitExceeded);
    written->writeWithXMLWriter(writer);
    written->release();
}

void QVExcelSheetPartWriter::WriteCells(QVXMLFileWriter* writer, QVArray* cells,
                                        bool* limitExceeded)
{
    for (long i = 0; i < countOf(cells); ++i) {
        auto* cell = cells->objectAtIndexAs<QVExcelCell>(i);
        // The null test is needed although the limit test follows, because that one answers true
        // for a null cell.
        if (cell != nullptr && cellInLimits(cell, limitExceeded)) {
            cell->writeWithXMLWriter(writer);
        }
    }
}

QVExcelSheetPartWriter::Outcome QVExcelSheetPartWriter::WriteWorksheet(QVString* path,
                                                                       QVArray* columns,
                                                                       QVArray* rows,
                                                                       QVArray* mergedCells)
{
    // The lambdas hold plain pointers to the caller's lists and are used only during this call.
    // The row lambda answers true because writing from a list reports no failure of its own.
    return WriteWorksheetWith(
        path, columns,
        [rows](QVXMLFileWriter* writer, bool* limitExceeded) {
            writeRows(writer, rows, limitExceeded);
            return true;
        },
        [mergedCells](QVXMLFileWriter* writer, bool* limitExceeded) {
            writeMergedCells(writer, mergedCells, limitExceeded);
        });
}

QVExcelSheetPartWriter::Outcome QVExcelSheetPartWriter::WriteWorksheetWith(
    QVString* path, QVArray* columns, const SheetDataWriter& sheetData,
    const MergedCellsWriter& mergedCells)
{
    Outcome outcome;
    if (path == nullptr) {
        // Both flags are still false here, so a null path reads as not written.
        return outcome;
    }
    QVString* folder = path->stringByDeletingLastPathComponent();
    // The folder has to exist before the writer is made for a file inside it.
    QVFileManagerCreateDirectoryIfNeedS(folder);
    auto* writer = new QVXMLFileWriter(path, true);
    writer->setPrefix("r", QVPDFOpenXMLNameSpace::nameSpace_r());
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    writer->writeStartElement("worksheet");
    writer->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    writer->writeStartElement("sheetViews");
    writer->writeStartElement("sheetView");
    writer->writeAttribute("tabSelected", "1");
    writer->writeAttribute("workbookViewId", "0");
    writeEmptyWithAttributes(writer, "selection", {{"activeCell", "A1"}, {"sqref", "A1"}});
    writer->writeEndElement();
    writer->writeEndElement();
    writeEmptyWithAttributes(writer, "sheetFormatPr",
                             {{"defaultRowHeight", "18.000000"}, {"defaultColWidth", "15.000000"}});
    // The order of these steps is part of the format: the worksheet schema expects `cols`,
    // `sheetData`, `mergeCells` and `pageMargins` in this sequence, after the view and format
    // elements.
    writeColumns(writer, columns, &outcome.limitExceeded);
    writer->writeStartElement("sheetData");
    // A failure here does not stop the document: the remaining elements are still written and
    // closed, and the result only counts in the outcome.
    const bool rowsWritten = sheetData(writer, &outcome.limitExceeded);
    writer->writeEndElement();
    mergedCells(writer, &outcome.limitExceeded);
    writeEmptyWithAttributes(writer, "pageMargins",
                             {{"left", "0"},
                              {"right", "0"},
                              {"top", "0"},
                              {"bottom", "0"},
                              {"header", "0"},
                              {"footer", "0"}});
    writer->writeEndElement();
    // Ending the document stands on the left of the `&&` so that it runs even when the rows
    // failed; swapped, a failed row step would skip it.
    outcome.written = writer->writeEndDocument() && rowsWritten;
    writer->release();
    return outcome;
}

void QVExcelSheetPartWriter::AppendCSVField(std::string& out, const char* text)
{
    if (text == nullptr) {
        return;
    }
    // Text without a separator, quote or line break is copied unchanged. Otherwise it is wrapped
    // and its quotes doubled, so a"b becomes "a""b".
    if (std::strpbrk(text, "\n\r\t;,\"") == nullptr) {
        out += text;
        return;
    }
    out += '"';
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '"') {
            out += '"';
        }
        out += *p;
    }
    out += '"';
}

void QVExcelSheetPartWriter::AppendCSVCell(std::string& line, int* counter, int column,
                                           const char* text)
{
    // With the counter at 1, a cell in column 1 gets no tab, and one in column 4 after it gets
    // three, which leaves columns 2 and 3 empty.
    if (column > *counter) {
        line.append(static_cast<size_t>(column - *counter), '\t');
    }
    AppendCSVField(line, text);
    *counter = column;
}

bool QVExcelSheetPartWriter::ItemInLimits(int row, int column, bool* limitExceeded)
{
    if (rowInLimits(row) && columnInLimits(column)) {
        return true;
    }
    *limitExceeded = *limitExceeded || beyondLimits(row, column);
    return false;
}

QVString* QVExcelSheetPartWriter::NewCSVText(QVArray* items, bool* limitExceeded)
{
    // Items by row, keeping item order within a row.
    std::vector<std::pair<int, QVExcelStringItem*>> byRow;
    for (long i = 0; i < countOf(items); ++i) {
        auto* item = items->objectAtIndexAs<QVExcelStringItem>(i);
        if (item == nullptr) {
            continue;
        }
        if (rowInLimits(item->rowIndex) && columnInLimits(item->columnIndex)) {
            byRow.emplace_back(item->rowIndex, item);
        } else if (beyondLimits(item->rowIndex, item->columnIndex) && limitExceeded != nullptr) {
            *limitExceeded = true;
        }
    }
    // Only the row is compared, so the sort must be stable for cells of one row to keep their list
    // order; they are not put in column order here.
    std::stable_sort(byRow.begin(), byRow.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // After the sort the last entry has the largest row. With no entries the count is 0 and the
    // loop below writes no line.
    const int rowCount = byRow.empty() ? 0 : byRow.back().first;

    // These are the three UTF-8 bytes of the byte order mark. The empty check in WriteCSV compares
    // against that length, so the two must change together.
    std::string text = "\xEF\xBB\xBF";
    size_t next = 0;
    // One cursor moves through the sorted items while the rows count up, so each item is visited
    // once. Items in rows 1 and 3 give three lines, the second of them empty.
    for (int row = 1; row <= rowCount; ++row) {
        int counter = 1;
        // The joined texts are autoreleased: one sheet can hold a million of them.
        std::optional<QVAutoReleasePoolScope> rowPool;
        // A pool is made only for rows that hold items, so long gaps cost just a line feed each.
        // It ends with the loop pass, after the texts have been copied into the result.
        if (next < byRow.size() && byRow[next].first == row) {
            rowPool.emplace();
        }
        for (; next < byRow.size() && byRow[next].first == row; ++next) {
            QVExcelStringItem* item = byRow[next].second;
            AppendCSVCell(text, &counter, item->columnIndex, QVString::CharsOf(item->content()));
        }
        text += '\n';
    }
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

QVExcelSheetPartWriter::Outcome QVExcelSheetPartWriter::WriteCSV(QVString* path, QVArray* items,
                                                                 bool skipWhenEmpty)
{
    Outcome outcome;
    if (path == nullptr) {
        return outcome;
    }
    QVString* text = NewCSVText(items, &outcome.limitExceeded);
    // The byte order mark alone: no row.
    if (skipWhenEmpty && text->byteLength() <= 3) {
        text->release();
        // Having nothing to write counts as success, and a limit flag raised while building the
        // text is still passed on.
        outcome.written = true;
        return outcome;
    }
    QVFileManagerCreateDirectoryIfNeedS(path->stringByDeletingLastPathComponent());
    outcome.written = text->writeToFileWithEncoding(path, true, true, QVStringEncodingUTF16);
    if (!outcome.written) {
        QV_LOG("Error: csv writeToFile, %s", QVString::CharsOf(path));
    }
    text->release();
    return outcome;
}
