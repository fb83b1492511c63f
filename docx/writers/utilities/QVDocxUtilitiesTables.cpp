// Table properties as WordprocessingML: w:tblPr, w:tblGrid, w:trPr, w:tcPr and margins. A cell
// writes only the borders that differ from the table border they would repeat, so a regular
// grid is described once, on the table.
#include <cmath>
#include <cstring>

#include "docx/writers/properties/QVDocxCompare.h"
#include "docx/writers/properties/QVDocxNames.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// Positions, indents and spacings within this of 0 (points) count as none.
constexpr float kNegligibleLength = 0.1f;
// Captions and style names shorter than this many bytes are not written.
constexpr size_t kShortestWrittenName = 2;

// The sign does not matter, so -5 counts as a real offset, while 0.1 itself does not. NaN compares
// false and counts as none.
bool beyondNegligible(float value)
{
    return std::fabs(value) > kNegligibleLength;
}

void valueElement(QVXMLFileWriter* writer, const char* name, const char* value)
{
    writer->writeStartElement(name);
    writer->writeAttribute("w:val", value);
    writer->writeEndElement();
}

// Shared by table width, cell spacing, indent and margins, which all have the same pair of
// attributes. Callers decide beforehand whether the element is wanted; nothing is filtered here.
void typedWidthElement(QVXMLFileWriter* writer, const char* name, QVDocx_Width_Type type,
                       float width)
{
    writer->writeStartElement(name);
    writer->writeAttribute("w:type", TableWidthTypeString(type));
    QVDocxWriteTwips(writer, "w:w", width);
    writer->writeEndElement();
}

// A text field written as w:val when it holds at least kShortestWrittenName bytes.
void nameElement(QVXMLFileWriter* writer, const char* name, const char* field, size_t fieldSize)
{
    // The count stops at the field's size, so a field without a NUL is not overrun. Empty and
    // one-byte names leave the element out instead of writing a value of no use.
    if (strnlen(field, fieldSize) < kShortestWrittenName) {
        return;
    }
    char text[kQVDocxCaptionSize];
    qv_utf8_copy_n(text, sizeof text, field, fieldSize);
    valueElement(writer, name, text);
}

// Margins are written as a full set or not at all: one side with type 0 suppresses the whole
// element, even if the other three are filled in.
bool marginsAllTyped(const QVDocx_Margins& margins)
{
    return margins.top.type != 0 && margins.left.type != 0 && margins.bottom.type != 0 &&
           margins.right.type != 0;
}

// The sides go top, left, bottom, right, the sequence the schema gives for both w:tblCellMar and
// w:tcMar.
void writeMargins(QVXMLFileWriter* writer, const char* name, const QVDocx_Margins& margins)
{
    writer->writeStartElement(name);
    QVDocxUtilities::_WriteMarginProperty(margins.top, "w:top", writer);
    QVDocxUtilities::_WriteMarginProperty(margins.left, "w:left", writer);
    QVDocxUtilities::_WriteMarginProperty(margins.bottom, "w:bottom", writer);
    QVDocxUtilities::_WriteMarginProperty(margins.right, "w:right", writer);
    writer->writeEndElement();
}

// Whether a range [location, location + length) ends exactly at `count`, without overflow.
bool endsAt(_QVRange range, int64_t count)
{
    // Signed overflow is undefined in C++, so the sum is checked first. A location of INT64_MAX
    // with a length of 1 ends nowhere in the table and returns false, which makes the cell use an
    // inside border.
    int64_t end = 0;
    if (__builtin_add_overflow(range.location, range.length, &end)) {
        return false;
    }
    return end == count;
}

// The table borders a cell's four sides would repeat: outer borders on the table's edge,
// the inside borders elsewhere.
struct ApplicableBorders {
    QVDocx_Border top;
    QVDocx_Border bottom;
    QVDocx_Border left;
    QVDocx_Border right;
};

// Chooses each side by where the cell's range starts and ends. In a table of 3 columns, a cell at
// column 0 with length 1 gets the table's left border and insideV on its right. A merged cell at
// column 1 with length 2 ends at 3, so it gets insideV on its left and the table's right border.
// Rows work the same way with insideH.
ApplicableBorders applicableBorders(_QVRange columns, _QVRange rows, const QVDocx_TblPr& tblPr)
{
    const QVDocx_Borders& table = tblPr.borders;
    ApplicableBorders result;
    result.top = rows.location == 0 ? table.top : table.insideH;
    // The end of the range decides, not its start: a cell merged down to the last row touches the
    // bottom edge even though it begins higher up.
    result.bottom = endsAt(rows, tblPr.rowCount) ? table.bottom : table.insideH;
    result.left = columns.location == 0 ? table.left : table.insideV;
    result.right = endsAt(columns, tblPr.columnCount) ? table.right : table.insideV;
    return result;
}

} // namespace

void QVDocxUtilities::_WriteMarginProperty(QVDocx_Margin margin, const char* elementName,
                                           QVXMLFileWriter* writer)
{
    if (!writer || !elementName) {
        return;
    }
    typedWidthElement(writer, elementName, margin.type, margin.width);
}

// Writes w:tblPr. Most children appear only when their value says something; w:jc and w:tblLayout
// are always written. The borders given here are the ones WriteTcProperty compares cells against,
// so both must be called with the same tblPr.
void QVDocxUtilities::WriteTblProperty(QVDocx_TblPr tblPr, QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("w:tblPr");
    // Children follow the schema's table-property sequence (CT_TblPrBase).
    nameElement(writer, "w:tblStyle", tblPr.style, sizeof tblPr.style);
    const QVDocx_TblpPr& position = tblPr.position;
    // w:tblpPr makes the table float, so it needs both an anchor and some position or distance
    // from the text. An anchored table with tblpX at 0.05 and no distances stays in the text flow,
    // and so does one with offsets but no anchor.
    const bool anchored = position.vertAnchor != 0 || position.horzAnchor != 0;
    const bool placed = beyondNegligible(position.tblpX) || beyondNegligible(position.tblpY) ||
                        position.leftFromText > 0.0f || position.rightFromText > 0.0f ||
                        position.topFromText > 0.0f || position.bottomFromText > 0.0f;
    if (anchored && placed) {
        writer->writeStartElement("w:tblpPr");
        QVDocxWriteTwips(writer, "w:leftFromText", position.leftFromText);
        QVDocxWriteTwips(writer, "w:rightFromText", position.rightFromText);
        QVDocxWriteTwips(writer, "w:topFromText", position.topFromText);
        QVDocxWriteTwips(writer, "w:bottomFromText", position.bottomFromText);
        writer->writeAttribute("w:vertAnchor", TableAnchorTypeString(position.vertAnchor));
        writer->writeAttribute("w:horzAnchor", TableAnchorTypeString(position.horzAnchor));
        QVDocxWriteTwips(writer, "w:tblpX", position.tblpX);
        QVDocxWriteTwips(writer, "w:tblpY", position.tblpY);
        writer->writeEndElement();
    }
    // Band sizes say how many rows or columns share one stripe of the table style; 0 or less
    // leaves the element out, and readers then use their default of one.
    if (tblPr.rowBandSize > 0) {
        writer->writeStartElement("w:tblStyleRowBandSize");
        writer->writeAttributeFormat("w:val", "%d", tblPr.rowBandSize);
        writer->writeEndElement();
    }
    if (tblPr.colBandSize > 0) {
        writer->writeStartElement("w:tblStyleColBandSize");
        writer->writeAttributeFormat("w:val", "%d", tblPr.colBandSize);
        writer->writeEndElement();
    }
    if (tblPr.widthType != 0) {
        typedWidthElement(writer, "w:tblW", tblPr.widthType, tblPr.width);
    }
    valueElement(writer, "w:jc", TableTextAlignmentTypeString(tblPr.justification));
    // Cell spacing needs both a type and a length beyond 0.1 points. The indent below is decided
    // by its length alone.
    if (tblPr.cellSpacingType != 0 && beyondNegligible(tblPr.cellSpacing)) {
        typedWidthElement(writer, "w:tblCellSpacing", tblPr.cellSpacingType, tblPr.cellSpacing);
    }
    if (beyondNegligible(tblPr.indent)) {
        typedWidthElement(writer, "w:tblInd", tblPr.indentType, tblPr.indent);
    }
    const QVDocx_Borders& borders = tblPr.borders;
    // A single side with a style above 1 is enough to write all six, so sides with style 0 or 1
    // are then stated explicitly too. When no side is above 1 the element is left out. The
    // diagonals are not part of w:tblBorders and are dealt with by the cells.
    if (borders.top.style > 1 || borders.left.style > 1 || borders.bottom.style > 1 ||
        borders.right.style > 1 || borders.insideH.style > 1 || borders.insideV.style > 1) {
        writer->writeStartElement("w:tblBorders");
        _WriteBorderProperty(borders.top, "w:top", writer);
        _WriteBorderProperty(borders.left, "w:left", writer);
        _WriteBorderProperty(borders.bottom, "w:bottom", writer);
        _WriteBorderProperty(borders.right, "w:right", writer);
        _WriteBorderProperty(borders.insideH, "w:insideH", writer);
        _WriteBorderProperty(borders.insideV, "w:insideV", writer);
        writer->writeEndElement();
    }
    if (tblPr.shading.style != 0) {
        writer->writeStartElement("w:shd");
        writer->writeAttribute("w:val", TableShadingTypeString(tblPr.shading.style));
        // A clear shading draws no pattern, so the pattern colour has no visible effect and is
        // written as "auto"; the fill carries the background.
        if (tblPr.shading.style == QVDocx_Shading_Style_Clear) {
            writer->writeAttribute("w:color", "auto");
        } else {
            QVDocxWriteColor(writer, "w:color", tblPr.shading.color);
        }
        QVDocxWriteColor(writer, "w:fill", tblPr.shading.fill);
        writer->writeEndElement();
    }
    writer->writeStartElement("w:tblLayout");
    writer->writeAttribute("w:type", TableLayoutTypeString(tblPr.layout));
    writer->writeEndElement();

    if (marginsAllTyped(tblPr.cellMargins)) {
        writeMargins(writer, "w:tblCellMar", tblPr.cellMargins);
    }
    const bool hasLook = strnlen(tblPr.look, sizeof tblPr.look) > 0;
    // w:tblLook tells readers which conditional parts of the table style apply. It is opened by a
    // first or last row or column flag, or by a look text.
    if (tblPr.firstColumn || tblPr.lastColumn || tblPr.firstRow || tblPr.lastRow || hasLook) {
        writer->writeStartElement("w:tblLook");
        const struct {
            bool set;
            const char* name;
        } flags[] = {{tblPr.firstRow, "w:firstRow"},       {tblPr.lastRow, "w:lastRow"},
                     {tblPr.firstColumn, "w:firstColumn"}, {tblPr.lastColumn, "w:lastColumn"},
                     {tblPr.noHBand, "w:noHBand"},         {tblPr.noVBand, "w:noVBand"}};
        // Flags that are false are left out rather than written as "false".
        for (const auto& flag : flags) {
            if (flag.set) {
                writer->writeAttribute(flag.name, "true");
            }
        }
        if (hasLook) {
            char look[kQVDocxTableTextSize];
            qv_utf8_copy_n(look, sizeof look, tblPr.look, sizeof tblPr.look);
            writer->writeAttribute("w:val", look);
        }
        writer->writeEndElement();
    }
    nameElement(writer, "w:tblCaption", tblPr.caption, sizeof tblPr.caption);
    writer->writeEndElement();
}

// Writes one w:gridCol per column, in order from the left; the cells' w:gridSpan values count in
// these columns. The count comes from QVDocxTblGridColumnCount and limits the reads of
// columnWidths.
void QVDocxUtilities::WriteTblGridProperty(QVDocx_TblGrid tblGrid, QVXMLFileWriter* writer)
{
    const int32_t count = QVDocxTblGridColumnCount(tblGrid);
    // A grid without columns writes nothing at all, not an empty w:tblGrid.
    if (!writer || count == 0) {
        return;
    }
    writer->writeStartElement("w:tblGrid");
    for (int32_t i = 0; i < count; ++i) {
        writer->writeStartElement("w:gridCol");
        QVDocxWriteTwips(writer, "w:w", tblGrid.columnWidths[i]);
        writer->writeEndElement();
    }
    writer->writeEndElement();
}

// Writes w:trPr, which stays empty for a row with no special properties. Each child has its own
// condition, so a default row takes everything from the table.
void QVDocxUtilities::WriteTrProperty(QVDocx_TrPr trPr, QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("w:trPr");
    // In the order of the schema's row-property list (CT_TrPrBase).
    if (trPr.cantSplit) {
        valueElement(writer, "w:cantSplit", "true");
    }
    // The rule decides, not the height: with a rule of 0 the height is ignored and the row fits
    // its content.
    if (trPr.heightRule != 0) {
        writer->writeStartElement("w:trHeight");
        QVDocxWriteTwips(writer, "w:val", trPr.height);
        writer->writeAttribute("w:hRule", TableHeightTypeString(trPr.heightRule));
        writer->writeEndElement();
    }
    // Marks the row as a heading that is repeated at the top of each page the table runs on to.
    if (trPr.tblHeader) {
        valueElement(writer, "w:tblHeader", "true");
    }
    // The same test as for the table, here as an exception for a single row.
    if (trPr.cellSpacingType != 0 && beyondNegligible(trPr.cellSpacing)) {
        typedWidthElement(writer, "w:tblCellSpacing", trPr.cellSpacingType, trPr.cellSpacing);
    }
    if (trPr.justification > 0) {
        valueElement(writer, "w:jc", TableTextAlignmentTypeString(trPr.justification));
    }
    if (trPr.hidden) {
        valueElement(writer, "w:hidden", "true");
    }
    writer->writeEndElement();
}

// True when the cell needs no w:tcBorders of its own. Its four sides must equal the table borders
// at its place, its diagonals must equal the table's, and it must have no inside borders. Those
// are tested against style 0, not against the table's insideH and insideV, because the table's
// inside borders have already been used for the cell's outer sides.
bool QVDocxUtilities::_IsBorderEqualTcProperty(QVDocx_TcPr tcPr, _QVRange columns, _QVRange rows,
                                               QVDocx_TblPr tblPr)
{
    const ApplicableBorders table = applicableBorders(columns, rows, tblPr);
    const QVDocx_Borders& cell = tcPr.borders;
    return IsEqualBorder(cell.top, table.top) && IsEqualBorder(cell.bottom, table.bottom) &&
           IsEqualBorder(cell.left, table.left) && IsEqualBorder(cell.right, table.right) &&
           cell.insideH.style == 0 && cell.insideV.style == 0 &&
           IsEqualBorder(cell.tl2br, tblPr.borders.tl2br) &&
           IsEqualBorder(cell.tr2bl, tblPr.borders.tr2bl);
}

// Writes w:tcPr. The ranges are the grid columns and rows the cell covers, counted from 0; a
// merged cell must pass its whole range, since its far edges are what decide between the table's
// outer and inside borders.
void QVDocxUtilities::WriteTcProperty(QVDocx_TcPr tcPr, _QVRange columns, _QVRange rows,
                                      QVDocx_TblPr tblPr, QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("w:tcPr");
    // Children follow the schema's cell-property sequence (CT_TcPrBase).
    if (beyondNegligible(tcPr.width)) {
        writer->writeStartElement("w:tcW");
        QVDocxWriteTwips(writer, "w:w", tcPr.width);
        writer->writeAttribute("w:type", TableWidthTypeString(tcPr.widthType));
        writer->writeEndElement();
    }
    if (tcPr.gridSpan > 0) {
        writer->writeStartElement("w:gridSpan");
        writer->writeAttributeFormat("w:val", "%d", tcPr.gridSpan);
        writer->writeEndElement();
    }
    // 0 means the cell takes no part in a vertical merge.
    if (tcPr.verticalMerge > 0) {
        writer->writeStartElement("w:vMerge");
        // 3 continues a merge without saying so: the element alone means "continue".
        if (tcPr.verticalMerge != 3) {
            writer->writeAttribute("w:val", TableMergeTypeString(tcPr.verticalMerge));
        }
        writer->writeEndElement();
    }
    // The tests inside are the ones _IsBorderEqualTcProperty combines, so the element always gets
    // at least one child. Keep the two in step: a side added to only one of them gives an empty
    // w:tcBorders or a border that is dropped. For a cell that differs from the grid only by a
    // thick lower edge, w:bottom is the single child.
    if (!_IsBorderEqualTcProperty(tcPr, columns, rows, tblPr)) {
        const ApplicableBorders table = applicableBorders(columns, rows, tblPr);
        const QVDocx_Borders& cell = tcPr.borders;
        writer->writeStartElement("w:tcBorders");
        if (!IsEqualBorder(cell.top, table.top)) {
            _WriteBorderProperty(cell.top, "w:top", writer);
        }
        if (!IsEqualBorder(cell.left, table.left)) {
            _WriteBorderProperty(cell.left, "w:left", writer);
        }
        if (!IsEqualBorder(cell.bottom, table.bottom)) {
            _WriteBorderProperty(cell.bottom, "w:bottom", writer);
        }
        if (!IsEqualBorder(cell.right, table.right)) {
            _WriteBorderProperty(cell.right, "w:right", writer);
        }
        // Inside borders have no counterpart to repeat, so any style other than 0 is written.
        if (cell.insideH.style != 0) {
            _WriteBorderProperty(cell.insideH, "w:insideH", writer);
        }
        if (cell.insideV.style != 0) {
            _WriteBorderProperty(cell.insideV, "w:insideV", writer);
        }
        if (!IsEqualBorder(cell.tl2br, tblPr.borders.tl2br)) {
            _WriteBorderProperty(cell.tl2br, "w:tl2br", writer);
        }
        if (!IsEqualBorder(cell.tr2bl, tblPr.borders.tr2bl)) {
            _WriteBorderProperty(cell.tr2bl, "w:tr2bl", writer);
        }
        writer->writeEndElement();
    }
    if (tcPr.shading.style != 0) {
        writer->writeStartElement("w:shd");
        QVDocxWriteColor(writer, "w:fill", tcPr.shading.fill);
        QVDocxWriteColor(writer, "w:color", tcPr.shading.color);
        writer->writeAttribute("w:val", TableShadingTypeString(tcPr.shading.style));
        writer->writeEndElement();
    }
    if (tcPr.noWrap) {
        valueElement(writer, "w:noWrap", "true");
    }
    // Overrides the table's w:tblCellMar for this cell; without a full set of typed sides the
    // table's margins stay in force.
    if (marginsAllTyped(tcPr.cellMargins)) {
        writeMargins(writer, "w:tcMar", tcPr.cellMargins);
    }
    // Asks the reader to fit the text to the cell's width by adjusting its character spacing.
    if (tcPr.tcFitText) {
        valueElement(writer, "w:tcFitText", "true");
    }
    if (tcPr.verticalAlignment > 0) {
        valueElement(writer, "w:vAlign", TableVerticalAlignmentTypeString(tcPr.verticalAlignment));
    }
    // Lets the reader ignore the end-of-cell mark when it works out the row height, so an empty
    // cell can be lower than a line of text.
    if (tcPr.hideMark) {
        valueElement(writer, "w:hideMark", "true");
    }
    writer->writeEndElement();
}
