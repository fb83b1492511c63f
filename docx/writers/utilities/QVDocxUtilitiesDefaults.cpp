// The default value of every property record.
#include <cstring>

#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"

namespace {

// The fourth component is 255, which a zero-filled record would leave at 0; colours therefore need
// setting explicitly after each "= {}".
constexpr QVDocx_Color kOpaqueBlack = {0, 0, 0, 255};
constexpr const char* kDefaultFont = "Times New Roman";

// Hidden and blank sections: the page size and top margin they have always been given.
constexpr float kHiddenPageWidth = 578.0f;
constexpr float kHiddenPageHeight = 640.0f;
constexpr float kHiddenTopMargin = 63.0f;
// The one grid column of a default grid, points.
constexpr float kDefaultGridColumnWidth = 64.0f;
// Row borders of the default row record: none, eight points wide.
constexpr float kDefaultRowBorderSize = 8.0f;

// Only style and colour are set; the size and the other fields stay zero. The single and row
// borders start from this record too, so a change here reaches them.
QVDocx_Border noneBorder()
{
    QVDocx_Border border = {};
    border.style = QVDocx_Border_Style_None;
    border.color = kOpaqueBlack;
    return border;
}

// One point wide, which is 8 in the eighths of a point that border sizes are written in.
QVDocx_Border singleBorder()
{
    QVDocx_Border border = noneBorder();
    border.style = QVDocx_Border_Style_Single;
    border.size = 1.0f;
    return border;
}

} // namespace

namespace {

// The names are arrays inside the record, so sizeof gives each copy its bound and the record can
// be copied whole with nothing to free. If a field became a pointer, sizeof would measure the
// pointer instead.
QVDocx_RPr makeDefaultRProperty()
{
    QVDocx_RPr rPr = {};
    qv_utf8_copy(rPr.language, sizeof rPr.language, "en-US");
    qv_utf8_copy(rPr.fontName, sizeof rPr.fontName, kDefaultFont);
    qv_utf8_copy(rPr.fontNameHAnsi, sizeof rPr.fontNameHAnsi, kDefaultFont);
    qv_utf8_copy(rPr.fontNameCS, sizeof rPr.fontNameCS, kDefaultFont);
    qv_utf8_copy(rPr.fontNameEastAsia, sizeof rPr.fontNameEastAsia, kDefaultFont);
    qv_utf8_copy(rPr.fontNameGeneral, sizeof rPr.fontNameGeneral, kDefaultFont);
    // 12 points, which is 24 in the half points that font sizes are written in.
    rPr.fontSize = 12.0f;
    rPr.reservedSize = 8.0f;
    rPr.color = kOpaqueBlack;
    rPr.highlightColor = kOpaqueBlack;
    rPr.scale = 100.0f;
    rPr.reservedNumber = 15;
    rPr.reservedFlag = true;
    return rPr;
}

} // namespace

QVDocx_RPr QVDocxUtilities::defaultRProperty()
{
    // Built once: every run starts from this record, and filling its names costs more than
    // copying it.
    static const QVDocx_RPr kDefault = makeDefaultRProperty();
    // Returned by value, so a caller's changes stay in its own copy. A local static is initialised
    // once even when several threads arrive here together.
    return kDefault;
}

QVDocx_PPr QVDocxUtilities::defaultPProperty()
{
    QVDocx_PPr pPr = {};
    // This is the four-letter text "null", not an empty name, so a test for an empty string does
    // not catch it.
    qv_utf8_copy(pPr.styleName, sizeof pPr.styleName, "null");
    // The paragraph mark's record starts almost empty: only these fields have values.
    pPr.markRProperty.fontSize = 8.0f;
    // Unlike defaultRProperty, the mark's record keeps empty font names, a scale of 0 and colours
    // whose components are all 0; code that needs a usable run should not start from it.
    pPr.markRProperty.reservedSize = 8.0f;
    pPr.markRProperty.reservedNumber = 15;
    pPr.markRProperty.reservedFlag = true;
    // Goes with the "exact" rule below: 12 points is 240 in twentieths of a point.
    pPr.lineSpacing = 12.0f;
    qv_utf8_copy(pPr.lineRule, sizeof pPr.lineRule, "exact");
    qv_utf8_copy(pPr.reservedTexts[0], sizeof pPr.reservedTexts[0], "none");
    qv_utf8_copy(pPr.reservedTexts[1], sizeof pPr.reservedTexts[1], "left");
    return pPr;
}

QVDocx_Tabs QVDocxUtilities::defaultTabsProperty()
{
    // A null array goes with the count of 0, so readers must go by the count before touching the
    // pointer.
    return QVDocx_Tabs{0, nullptr};
}

QVDocx_Cols QVDocxUtilities::defaultColsProperty()
{
    QVDocx_Cols cols = {};
    cols.count = 1;
    return cols;
}

QVDocx_PgMar QVDocxUtilities::defaultPageMarginProperty()
{
    return QVDocx_PgMar{};
}

QVDocx_SectPr QVDocxUtilities::defaultSectPropertyHidden()
{
    QVDocx_SectPr sectPr = {};
    sectPr.present = 0;
    sectPr.type = QVDocx_PPr_SectType_Continuous;
    sectPr.pageWidth = kHiddenPageWidth;
    sectPr.pageHeight = kHiddenPageHeight;
    sectPr.margins = defaultPageMarginProperty();
    // Set after the whole margins record is assigned, which would otherwise reset it to 0. In
    // twentieths of a point the top margin is 1260 and the page 11560 by 12800.
    sectPr.margins.top = kHiddenTopMargin;
    sectPr.columns = defaultColsProperty();
    sectPr.pageBorders = defaultPageBordersNone();
    return sectPr;
}

QVDocx_Borders QVDocxUtilities::defaultPageBordersNone()
{
    const QVDocx_Border none = noneBorder();
    return QVDocx_Borders{none, none, none, none, none, none, none, none};
}

QVDocx_Border QVDocxUtilities::defaultBorder_SingleLine()
{
    return singleBorder();
}

QVDocx_Border QVDocxUtilities::defaultBorder_None()
{
    return noneBorder();
}

QVDocx_Margin QVDocxUtilities::defaultMargin()
{
    // A zero width that still has a unit, unlike the Nil margins of the default cell record.
    return QVDocx_Margin{0.0f, QVDocx_Width_Type_Dxa};
}

QVDocx_Margins QVDocxUtilities::defaultMargins()
{
    const QVDocx_Margin margin = defaultMargin();
    return QVDocx_Margins{margin, margin, margin, margin};
}

QVDocx_Shading QVDocxUtilities::defaultShading()
{
    QVDocx_Shading shading = {};
    shading.value = 255;
    // Both colours are black although the style is Nil, so a caller that changes only the style
    // keeps a black fill.
    shading.fill = kOpaqueBlack;
    shading.color = kOpaqueBlack;
    shading.style = QVDocx_Shading_Style_Nil;
    return shading;
}

QVDocx_Borders QVDocxUtilities::defaultTableBorders()
{
    const QVDocx_Border single = singleBorder();
    const QVDocx_Border none = noneBorder();
    // Filled by position: the first six borders are single and the last two none. Reordering the
    // fields of QVDocx_Borders would silently move the lines here and in the other functions that
    // build it this way.
    return QVDocx_Borders{single, single, single, single, single, single, none, none};
}

QVDocx_Borders QVDocxUtilities::defaultCellBorders()
{
    const QVDocx_Border single = singleBorder();
    const QVDocx_Border none = noneBorder();
    // Only the first four are single, where the table default has six; the last two are none in
    // both records.
    return QVDocx_Borders{single, single, single, single, none, none, none, none};
}

QVDocx_TblpPr QVDocxUtilities::defaultTblpProperty()
{
    QVDocx_TblpPr tblpPr = {};
    tblpPr.vertAnchor = QVDocx_Anchor_Type_Page;
    tblpPr.horzAnchor = QVDocx_Anchor_Type_Page;
    // The text "NULL", not a null pointer or an empty string; code that reads these two fields has
    // to compare the letters.
    qv_utf8_copy(tblpPr.tblpXSpec, sizeof tblpPr.tblpXSpec, "NULL");
    qv_utf8_copy(tblpPr.tblpYSpec, sizeof tblpPr.tblpYSpec, "NULL");
    return tblpPr;
}

QVDocx_TblPr QVDocxUtilities::defaultTblProperty()
{
    QVDocx_TblPr tblPr = {};
    tblPr.position = defaultTblpProperty();
    qv_utf8_copy(tblPr.style, sizeof tblPr.style, "TableGrid");
    tblPr.width = 0.0f;
    tblPr.widthType = QVDocx_Width_Type_Auto;
    tblPr.justification = 0;
    tblPr.indent = 0.0f;
    tblPr.indentType = QVDocx_Width_Type_Dxa;
    // The nested records come from the other defaults by value, so changing defaultShading alters
    // both tables and cells, while a caller's edits touch only its own table.
    tblPr.borders = defaultTableBorders();
    tblPr.shading = defaultShading();
    tblPr.cellMargins = defaultMargins();
    tblPr.cellSpacing = 0.0f;
    tblPr.cellSpacingType = QVDocx_Width_Type_Dxa;
    tblPr.layout = 0;
    qv_utf8_copy(tblPr.look, sizeof tblPr.look, "01E0");
    return tblPr;
}

QVDocx_TblGrid QVDocxUtilities::defaultTblGridProperty()
{
    QVDocx_TblGrid grid = {};
    // The count and the widths go together: raising the count alone adds columns of width 0, since
    // the rest of the array is zero-filled. The one width here, 64 points, is 1280 in twentieths
    // of a point.
    grid.columnCount = 1;
    grid.columnWidths[0] = kDefaultGridColumnWidth;
    return grid;
}

QVDocx_TrPr QVDocxUtilities::defaultTrProperty()
{
    QVDocx_TrPr trPr = {};
    trPr.cellSpacingType = QVDocx_Width_Type_Nil;
    trPr.heightRule = 2;
    QVDocx_Border border = noneBorder();
    // The style stays none, so a caller that turns one of these borders on by style alone gets
    // eight points, not the one point of defaultBorder_SingleLine.
    border.size = kDefaultRowBorderSize;
    trPr.top = border;
    trPr.left = border;
    trPr.bottom = border;
    trPr.right = border;
    return trPr;
}

QVDocx_TcPr QVDocxUtilities::defaultTcProperty()
{
    QVDocx_TcPr tcPr = {};
    tcPr.shading = defaultShading();
    // Built by hand because defaultMargins would give type Dxa, a zero margin with a unit, in
    // place of Nil.
    const QVDocx_Margin nilMargin = {0.0f, QVDocx_Width_Type_Nil};
    tcPr.cellMargins = QVDocx_Margins{nilMargin, nilMargin, nilMargin, nilMargin};
    tcPr.borders = defaultCellBorders();
    tcPr.widthType = QVDocx_Width_Type_Auto;
    return tcPr;
}
