#pragma once
// The spreadsheet options of one conversion as plain values: what each behaviour switch of the
// options record selects, worked out once. The exporter takes them from the options holder
// when the conversion begins and the document keeps its own copy; every stage below is handed
// them (by const reference, or as the few fields it needs), so two documents built in one
// process each follow their own options.
//
// Copyable; holds no pointer. A default-constructed value is what a default options record
// gives.
#include <string>

#include "converter/base/options/QVPDFFormatOptions.h"

struct QVExcelOptionValues {
    QVExcelOptionValues() : QVExcelOptionValues(QVPDF2ExcelOptions()) { }
    explicit QVExcelOptionValues(const QVPDF2ExcelOptions& options)
        : overlapText(options.overlapText),
          needValidNumbers(options.formatStyle == 2 ? false : options.validNumbers),
          needDefaultFontName(options.formatStyle == 2),
          needDefaultFontSize(options.formatStyle != 0),
          needDefaultColumnWidth(options.formatStyle != 0),
          needDefaultRowHeight(options.formatStyle != 0), needWrapText(options.formatStyle == 0),
          needMergeCells(true), specialVersion(options.formatStyle == 2),
          needCollectFills(options.collectCGPaths ? options.collectFills : false),
          allInOneSheet(options.allInOneSheet),
          allInOneSheetAddToRow(options.allInOneSheetAddToRow), zipCSV(options.zipCSV != 0),
          thousandSeparator(ThousandSeparatorFor(options.thousandSeparator))
    { }

    // The separator text of a thousandSeparator code: 0 "" (detected per number), 2 ".",
    // 3 " ", 4 "'", any other value ",". A static string.
    static const char* ThousandSeparatorFor(int code)
    {
        switch (code) {
        case 0:
            return "";
        case 2:
            return ".";
        case 3:
            return " ";
        case 4:
            return "'";
        default:
            return ",";
        }
    }

    // How runs along a row are glued (a QVPDFToExcelOverlapText value).
    int overlapText;
    bool needValidNumbers;
    bool needDefaultFontName;
    bool needDefaultFontSize;
    bool needDefaultColumnWidth;
    bool needDefaultRowHeight;
    bool needWrapText;
    bool needMergeCells;
    // Plain cells: default font name, no bold or italic.
    bool specialVersion;
    bool needCollectFills;
    bool allInOneSheet;
    bool allInOneSheetAddToRow;
    // CSV output goes into one zip archive instead of a folder.
    bool zipCSV;
    // The thousands separator of the number recognition; empty: detected from each number.
    std::string thousandSeparator;
};
