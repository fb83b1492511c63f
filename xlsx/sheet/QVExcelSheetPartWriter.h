#pragma once
// The one place that turns a sheet model into a worksheet part or a CSV file, shared by the
// page writers (one part per page) and the all-in-one writer (one part for the document).
//
// Sheet limits: a worksheet holds at most 1,048,576 rows and 16,384 columns. Rows, cells,
// columns and merged ranges beyond them are left out and the outcome says so, so that the
// conversion can tell the user the sheet is not complete.
//
// Ownership: nothing is kept; the caller's lists are only read. NewCSVText answers a new
// string the caller releases.
#include <functional>
#include <string>

class QVArray;
class QVExcelMergedCell;
class QVExcelRow;
class QVString;
class QVXMLFileWriter;

class QVExcelSheetPartWriter {
public:
    QVExcelSheetPartWriter() = delete;

    static constexpr int kMaxRows = 1048576;
    static constexpr int kMaxColumns = 16384;

    struct Outcome {
        // Every byte reached the file and it closed.
        bool written = false;
        // Something lay beyond the sheet limits and was left out.
        bool limitExceeded = false;
    };

    // Writes the worksheet part at path (its folder is created): sheet view, format,
    // `cols` when columns holds any column within the limits (null: none), `sheetData` with the
    // rows in list order, `mergeCells` when any range lies within the limits, page margins.
    // Null lists count as empty.
    static Outcome WriteWorksheet(QVString* path, QVArray* columns, QVArray* rows,
                                  QVArray* mergedCells);
    // Writes what lies inside `sheetData`, called while its start tag is still open (close it
    // before raw bytes; left open, the element is written empty). Raises the flag for what it
    // leaves out; false when the rows could not be written completely.
    using SheetDataWriter = std::function<bool(QVXMLFileWriter* writer, bool* limitExceeded)>;
    // Writes the `mergeCells` element, or nothing when no range is written (WriteMergedCell).
    using MergedCellsWriter = std::function<void(QVXMLFileWriter* writer, bool* limitExceeded)>;
    // WriteWorksheet with the rows and the merged ranges given by the two writers instead of
    // lists.
    static Outcome WriteWorksheetWith(QVString* path, QVArray* columns,
                                      const SheetDataWriter& sheetData,
                                      const MergedCellsWriter& mergedCells);
    // One `mergeCell` as WriteWorksheet writes it, the `mergeCells` element started before the
    // first (*started; the caller ends it). Nothing for a null range or one starting before
    // the sheet; a range reaching past the sheet is left out and raises *limitExceeded.
    static void WriteMergedCell(QVXMLFileWriter* writer, QVExcelMergedCell* merged, bool* started,
                                bool* limitExceeded);
    // One `row` element as WriteWorksheet writes it: nothing for a null row or a row outside
    // the sheet, only the cells within the sheet. Raises *limitExceeded for what is left out.
    static void WriteRow(QVXMLFileWriter* writer, QVExcelRow* row, bool* limitExceeded);
    // The `c` elements of the cells (QVExcelCell) that lie within the sheet, in list order.
    static void WriteCells(QVXMLFileWriter* writer, QVArray* cells, bool* limitExceeded);
    // Whether a row number lies within the sheet; raises *limitExceeded when it lies past it.
    static bool RowInLimits(long row, bool* limitExceeded);
    // Whether an item's position lies within the sheet; raises *limitExceeded when past it.
    static bool ItemInLimits(int row, int column, bool* limitExceeded);

    // The CSV text of string items (QVExcelStringItem): a byte order mark, one line per row
    // number from 1 to the largest row within the limits, cells separated by tabs up to their
    // column. A new string (+1) the caller releases.
    static QVString* NewCSVText(QVArray* items, bool* limitExceeded);
    // Writes the items' CSV text at path in UTF-16LE (its folder is created, an existing file
    // replaced). With skipWhenEmpty, items without any row write nothing and answer written.
    static Outcome WriteCSV(QVString* path, QVArray* items, bool skipWhenEmpty);
    // Appends one cell text: quoted, inner quotes doubled, when it holds a line feed, carriage
    // return, tab, ';', ',' or '"' (so that it reads back as one cell), else as it is.
    static void AppendCSVField(std::string& out, const char* text);
    // Appends one cell of a CSV line: tabs from *counter up to `column`, then the field; the
    // counter becomes `column` (a cell at or left of it follows without a tab).
    static void AppendCSVCell(std::string& line, int* counter, int column, const char* text);
};
