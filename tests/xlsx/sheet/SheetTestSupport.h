// Hand-made string items and cells for the sheet tests: runs placed so that the item's text
// box (0.2 inside the runs) is the box the test names.
#pragma once

#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "tests/xlsx/runs/ExcelXmlCapture.h"
#include "xlsx/cells/QVExcelCell.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/runs/QVExcelStringItemInfo.h"

namespace sheettest {

// The text box of an item, in page points.
struct Box {
    float x, y, width, height;
};

// Where an item sits and what it spans.
struct Place {
    int row, column;
    int rowSpan = 0;
    int columnSpan = 0;
};

// A new run owned by the caller whose item box would be `box`, at the place given.
inline QVExcelRunText* newPlacedRun(const char* text, Box box, Place place)
{
    QVExcelRunText* run = xlsxtest::newRun(text, box.x - 0.2f, box.x + box.width + 0.2f);
    run->yTop = box.y - 0.2f;
    run->yBottom = box.y + box.height + 0.2f;
    // The baseline a font would give: a fifth of the height above the bottom.
    run->yBase = box.y + box.height * 0.8f;
    run->rowIndex = place.row;
    run->columnIndex = place.column;
    run->rowSpan = place.rowSpan;
    run->columnSpan = place.columnSpan;
    return run;
}

// Appends to `items` a new item at the place holding one run per text, side by side within
// the box (the first run starts at the box's left edge, the last ends at its right edge).
inline QVExcelStringItem* addItem(QVArray* items, Place place, Box box,
                                  const std::vector<const char*>& texts)
{
    auto* item = new QVExcelStringItem();
    item->rowIndex = place.row;
    item->columnIndex = place.column;
    const float share = box.width / static_cast<float>(texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        Box part{box.x + share * static_cast<float>(i), box.y, share, box.height};
        QVExcelRunText* run = newPlacedRun(texts[i], part, place);
        item->addRunText(run);
        run->release();
    }
    items->addObject(item);
    item->release();
    return item;
}

inline QVExcelStringItem* addItem(QVArray* items, Place place, Box box, const char* text = "x")
{
    return addItem(items, place, box, std::vector<const char*>{text});
}

// A new cell owned by the caller whose item has one run (none when `withRun` is false), the
// column span and exactly this text box.
inline QVExcelCell* newBoxCell(Box box, int columnSpan = 0, bool withRun = true)
{
    auto* item = new QVExcelStringItem();
    item->columnIndex = 1;
    item->rowIndex = 1;
    item->columnSpan = columnSpan;
    if (withRun) {
        QVExcelRunText* run = newPlacedRun("x", box, {1, 1, 0, columnSpan});
        item->addRunText(run);
        run->release();
    }
    item->info->rect = QVRectMake(box.x, box.y, box.width, box.height);
    auto* cell = new QVExcelCell();
    cell->setStringItem(item);
    item->release();
    return cell;
}

} // namespace sheettest
