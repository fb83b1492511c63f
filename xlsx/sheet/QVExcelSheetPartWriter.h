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
#include <string>

class QVArray;
class QVString;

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
};
