// The style rules of a cell: which font, number format and alignment a text or number cell
// gets, turned into a cell-format index of the workbook's styles.
#include <cstring>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/numbers/QVExcelNumber.h"
#include "xlsx/options/QVExcelOptionValues.h"
#include "xlsx/runs/QVExcelRunText.h"
#include "xlsx/runs/QVExcelRunTextProperty.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/runs/QVExcelStringItem.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleFont.h"

namespace {

// Fonts below this size are unreadable in a cell.
constexpr double kMinFontSize = 6.0;
// Light text (luminance above 200) is darkened by this fraction so that it shows on the
// white cells, unless the workbook paints cell fills.
constexpr float kDarkenFraction = 0.3f;

double fontSizeFor(const QVExcelRunTextProperty* property, const QVExcelOptionValues& options)
{
    if (options.needDefaultFontSize) {
        return QVExcelUtilities::defaultFontSize();
    }
    // Also catches a NaN size.
    return property->fontSize >= kMinFontSize ? property->fontSize : kMinFontSize;
}

// The font record of a property: the default record with the name (the default name when the
// options ask for it or the property has none), the size and the flags.
QVExcel_Font fontRecordFor(const QVExcelRunTextProperty* property, double size,
                           const QVExcelOptionValues& options)
{
    const char* name = QVString::CharsOf(property->fontName);
    if (options.needDefaultFontName || name == nullptr || name[0] == '\0') {
        name = QVExcelUtilities::defaultFontNameChars();
    }
    const bool plain = options.specialVersion;
    return QVExcelUtilities::makeExcelFont(size, name, !plain && property->bold,
                                           !plain && property->italic);
}

int collectFont(QVExcelStyle* style, const QVExcel_Font& record, QVColor* color)
{
    auto* font = new QVExcelStyleFont(record, color);
    const int id = style->collectStyleFonts(font);
    font->release();
    return id;
}

} // namespace

int QVExcelDocument::collectFontsWithRun(QVExcelRunText* run, int)
{
    if (run == nullptr || run->runProperty == nullptr) {
        return -1;
    }
    QVExcelRunTextProperty* property = run->runProperty;
    if (options_.needDefaultFontName) {
        auto* name = new QVString(-1, QVExcelUtilities::defaultFontNameChars());
        property->setFontName(name);
        name->release();
    }
    const double size = fontSizeFor(property, options_);
    property->fontSize = size;
    // QVColor(null) is opaque black: a run without colour gets a black font.
    auto* color = new QVColor(property->color);
    if (!options_.needCollectFills) {
        QVDarkenColorByPercentageIfNeed(color, kDarkenFraction);
    }
    property->setColor(color);
    const int id = collectFont(style_, fontRecordFor(property, size, options_), color);
    color->release();
    return id;
}

int QVExcelDocument::collectCellStyleIndexForNumberFormat_Text(
    QVExcelStringItem* item, QVExcel_Xf_Alignment_Horizontal horizontal)
{
    if (item == nullptr || item->runs == nullptr || item->runs->count() == 0) {
        return -1;
    }
    auto* first = item->runs->objectAtIndexAs<QVExcelRunText>(0);
    QVExcelRunTextProperty* property = first ? first->runProperty : nullptr;
    if (property == nullptr) {
        return -1;
    }
    int fontId = 0;
    // Rich text carries its fonts in its runs; the cell keeps the default font.
    if (!item->isAttributeRunText()) {
        const double size = fontSizeFor(property, options_);
        // The run's own colour is darkened in place, so that the shared string shows the
        // same colour as the cell font; the font keeps a copy of its own.
        if (property->color && !options_.needCollectFills) {
            QVDarkenColorByPercentageIfNeed(property->color, kDarkenFraction);
        }
        auto* color = new QVColor(property->color);
        fontId = collectFont(style_, fontRecordFor(property, size, options_), color);
        color->release();
        if (fontId < 0) {
            fontId = 0;
        }
    }
    return style_->collectCellXfs(fontId, QVExcel_Xf_Alignment_HorizontalName(horizontal),
                                  "center");
}

int QVExcelDocument::collectCellStyleIndexForNumberFormat_Number(
    QVExcelRunText* run, QVExcelNumber* number, int fillId,
    QVExcel_Xf_Alignment_Horizontal horizontal)
{
    if (run == nullptr || number == nullptr) {
        return -1;
    }
    if (number->numFmtId == -1) {
        number->numFmtId = style_->collectNumberFormat(number->formatCode);
    }
    // A number that was never recognised has no code to point at.
    if (number->numFmtId < 0) {
        return -1;
    }
    int fontId = collectFontsWithRun(run);
    if (fontId < 0) {
        fontId = 0;
    }
    const QVExcel_Xf_Alignment alignment = QVExcel_CreateExcelXFAlignment(
        QVExcel_Xf_Alignment_HorizontalName(horizontal), "center", options_.needWrapText);
    return style_->collectCellXfs(number->numFmtId, fontId, fillId, alignment);
}

bool QVExcelDocument::enterSharedString(QVExcelStringItem* item, int* index)
{
    if (sharedStrings_ == nullptr) {
        return false;
    }
    QVArray* entry = QVArray::NewArrayWithObjects(item);
    *index = sharedStrings_->collectStringItemsFromArray(entry);
    entry->release();
    return true;
}

int QVExcelDocument::fillIdForFrame(QVRect frame)
{
    return style_->getFillIdWithCellFrame(frame);
}

int QVExcelDocument::textCellFormat(QVExcelStringItem* item,
                                    QVExcel_Xf_Alignment_Horizontal horizontal)
{
    return collectCellStyleIndexForNumberFormat_Text(item, horizontal);
}

int QVExcelDocument::numberCellFormat(QVExcelRunText* run, QVExcelNumber* number, int fillId,
                                      QVExcel_Xf_Alignment_Horizontal horizontal)
{
    return collectCellStyleIndexForNumberFormat_Number(run, number, fillId, horizontal);
}
