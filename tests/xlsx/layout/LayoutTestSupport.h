// Helpers of the layout tests: runs made by hand with a box, and a page's runs written as
// "r<row>c<column> <text>" lines that a test compares as one string.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/text/QVString.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"

namespace layouttest {

// A run as a test describes it: text, left edge, top, width; the baseline and bottom lie 8
// and 10 below the top unless given.
struct RunShape {
    const char* text;
    float xLeft;
    float yTop;
    float width;
    float base = 8.0f;
    float bottom = 10.0f;
    double fontSize = 12.0;
    bool bold = false;
};

// A new run owned by the caller, with a 12-point "Calibri" property unless sized otherwise.
inline QVExcelRunText* newRun(const RunShape& shape, int scanIndex = 0)
{
    auto* run = new QVExcelRunText();
    auto* text = new QVString(-1, shape.text);
    run->setText(text);
    text->release();
    auto* name = new QVString(-1, "Calibri");
    run->runProperty->setFontName(name);
    run->runProperty->setFamilyName(name);
    name->release();
    run->runProperty->fontSize = shape.fontSize;
    run->runProperty->bold = shape.bold;
    run->xLeft = shape.xLeft;
    run->xRight = shape.xLeft + shape.width;
    run->Width = shape.width;
    run->yTop = shape.yTop;
    run->yBase = shape.yTop + shape.base;
    run->yBottom = shape.yTop + shape.bottom;
    run->pdfScanIndex = scanIndex;
    return run;
}

// Appends new runs for the shapes to list, numbered in order.
inline void addRuns(QVArray* list, const std::vector<RunShape>& shapes)
{
    int index = static_cast<int>(list->count());
    for (const RunShape& shape : shapes) {
        QVExcelRunText* run = newRun(shape, index++);
        list->addObject(run);
        run->release();
    }
}

// A new list owned by the caller holding new runs for the shapes.
inline QVArray* newRunList(const std::vector<RunShape>& shapes)
{
    auto* list = new QVArray();
    addRuns(list, shapes);
    return list;
}

inline std::string textOf(QVObject* object)
{
    auto* run = dynamic_cast<QVExcelRunText*>(object);
    const char* text = run ? static_cast<const char*>(*run->text) : nullptr;
    return text ? text : "";
}

// The texts of the list in order, joined by '|'.
inline std::string texts(QVArray* list)
{
    std::string out;
    for (long i = 0; list && i < list->count(); ++i) {
        out += (i ? "|" : "") + textOf(list->objectAtIndex(i));
    }
    return out;
}

// The runs as "r1c2 text" (with "+r1"/"+c2" for spans) ordered by row, column and text,
// joined by "; ".
inline std::string cells(QVArray* list)
{
    std::vector<std::tuple<int, int, std::string>> rows;
    for (long i = 0; list && i < list->count(); ++i) {
        auto* run = dynamic_cast<QVExcelRunText*>(list->objectAtIndex(i));
        if (!run) {
            continue;
        }
        std::string line =
            "r" + std::to_string(run->rowIndex) + "c" + std::to_string(run->columnIndex);
        if (run->rowSpan) {
            line += "+r" + std::to_string(run->rowSpan);
        }
        if (run->columnSpan) {
            line += "+c" + std::to_string(run->columnSpan);
        }
        rows.emplace_back(run->rowIndex, run->columnIndex, line + " " + textOf(run));
    }
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const auto& row : rows) {
        out += (out.empty() ? "" : "; ") + std::get<2>(row);
    }
    return out;
}

} // namespace layouttest
