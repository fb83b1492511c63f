// Hand-made sheet models for the document tests: items, cells, rows, columns and pages built
// directly, without the layout or the sheet builder, and readers for the written files.
#pragma once

#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "tests/xlsx/XlsxTestSupport.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/cells/QVExcelColumn.h"
#include "xlsx/cells/QVExcelMergedCell.h"
#include "xlsx/cells/QVExcelRow.h"
#include "xlsx/page/QVExcelPage.h"
#include "xlsx/runs/QVExcelStringItem.h"

namespace xlsxtest {

// A new item (caller releases) at row and column holding one run with the text.
inline QVExcelStringItem* newItem(int row, int column, const char* text)
{
    auto* item = new QVExcelStringItem();
    item->rowIndex = row;
    item->columnIndex = column;
    QVExcelRunText* run = newRun(text);
    run->rowIndex = row;
    run->columnIndex = column;
    item->addRunText(run);
    run->release();
    return item;
}

// A new text cell (caller releases) whose shared-string index is `index`.
inline QVExcelCell* newCell(int row, int column, const char* text, int index = 0)
{
    auto* cell = new QVExcelCell();
    QVExcelStringItem* item = newItem(row, column, text);
    cell->setStringItem(item);
    item->release();
    auto* value = new QVString("%d", index);
    cell->setCellValue(value);
    value->release();
    return cell;
}

struct CellText {
    int row;
    int column;
    const char* text;
};

// A page (caller releases) whose sheet lists hold the cells: one row per row number, one
// column per column number (width `width` points), in the order the cells first name them.
inline QVExcelPage* newPage(int sheetNumber, QVString* workFolder,
                            const std::vector<CellText>& cells, float width = 50.0f)
{
    auto* page = new QVExcelPage(sheetNumber, workFolder);
    int index = 0;
    for (const CellText& wanted : cells) {
        QVExcelCell* cell = newCell(wanted.row, wanted.column, wanted.text, index++);
        QVExcelRow* row = nullptr;
        for (int64_t i = 0; i < page->sheetRows->count() && !row; ++i) {
            auto* r = dynamic_cast<QVExcelRow*>(page->sheetRows->objectAtIndex(i));
            if (r->rowIndex == wanted.row) {
                row = r;
            }
        }
        if (!row) {
            row = new QVExcelRow();
            row->rowIndex = wanted.row;
            row->setHeight(12.0f);
            page->sheetRows->addObject(row);
            row->release();
        }
        row->addCell(cell);
        QVExcelColumn* column = nullptr;
        for (int64_t i = 0; i < page->sheetColumns->count() && !column; ++i) {
            auto* c = dynamic_cast<QVExcelColumn*>(page->sheetColumns->objectAtIndex(i));
            if (c->columnIndex == wanted.column) {
                column = c;
            }
        }
        if (!column) {
            column = new QVExcelColumn();
            column->columnIndex = wanted.column;
            column->setWidth(width);
            page->sheetColumns->addObject(column);
            column->release();
        }
        column->addCell(cell);
        cell->release();
    }
    return page;
}

inline QVExcelPage* newPage(int sheetNumber, QVString* workFolder,
                            std::initializer_list<CellText> cells, float width = 50.0f)
{
    return newPage(sheetNumber, workFolder, std::vector<CellText>(cells), width);
}

inline void addMerged(QVExcelPage* page, unsigned row1, unsigned column1, unsigned row2,
                      unsigned column2)
{
    auto* start = new QVExcelPoint(row1, column1);
    auto* end = new QVExcelPoint(row2, column2);
    auto* merged = new QVExcelMergedCell(start, end);
    page->sheetMergeCells->addObject(merged);
    merged->release();
    start->release();
    end->release();
}

// An autoreleased path string.
inline QVString* pathString(const std::string& path)
{
    return QVString::InitWithFormat("%s", path.c_str());
}

// A UTF-16LE file read back as UTF-8 (byte order mark kept as EF BB BF), only for the
// characters of the basic plane the tests use; "<no file>" when it cannot be read, and
// "<no BOM>" when it does not start with FF FE.
inline std::string readUtf16(const std::string& path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0) {
        return "<no file>";
    }
    const std::string bytes = readFile(path);
    if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') {
        return "<no BOM>";
    }
    std::string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned unit =
            static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        if (unit < 0x80) {
            out += static_cast<char>(unit);
        } else if (unit < 0x800) {
            out += static_cast<char>(0xC0 | (unit >> 6));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (unit >> 12));
            out += static_cast<char>(0x80 | ((unit >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (unit & 0x3F));
        }
    }
    return out;
}

inline bool exists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// The text between the first `<name` and its end, "" when missing.
inline std::string elementOf(const std::string& xml, const std::string& name)
{
    const size_t at = xml.find("<" + name);
    if (at == std::string::npos) {
        return "";
    }
    const size_t close = xml.find("</" + name + ">", at);
    if (close == std::string::npos) {
        const size_t end = xml.find("/>", at);
        return xml.substr(at, end + 2 - at);
    }
    return xml.substr(at, close + name.size() + 3 - at);
}

} // namespace xlsxtest
