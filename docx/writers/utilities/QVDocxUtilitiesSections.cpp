// Section properties and borders as WordprocessingML: w:sectPr and the border elements.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "docx/writers/properties/QVDocxNames.h"
#include "docx/writers/utilities/QVDocxNumbers.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "foundation/text/QVCharString.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// A border stands at most this far (points) from the text or page edge: the largest distance
// a border's w:space holds.
constexpr float kLargestBorderSpace = 31.0f;
// Border widths are written in eighths of a point.
constexpr double kEighthsPerPoint = 8.0;
// Column counts beyond this are not a layout: the count written stays a 32-bit number.
constexpr int64_t kLargestColumnCount = INT32_MAX;

// A length of a border held to 0 or more and made finite, rounded to a quarter point.
double quarterPoints(float points)
{
    double value = QVDocxFiniteValue(static_cast<double>(points));
    if (value < 0.0) {
        value = 0.0;
    }
    return std::round(value * 4.0) / 4.0;
}

void writeColumns(const QVDocx_Cols& cols, QVXMLFileWriter* writer)
{
    if (cols.count < 2) {
        return;
    }
    const int64_t count = cols.count > kLargestColumnCount ? kLargestColumnCount : cols.count;
    writer->writeStartElement("w:cols");
    if (cols.separator) {
        writer->writeAttribute("w:sep", "0");
    }
    writer->writeAttributeFormat("w:num", "%d", static_cast<int>(count));
    if (cols.equalWidth > 0.0f) {
        // Equal columns without a spacing of their own are given their width as the space.
        QVDocxWriteTwips(writer, "w:space", cols.spacing > 0.0f ? cols.spacing : cols.equalWidth);
    } else if (cols.listedCount > 0) {
        // Explicit widths exist only where the section builder listed the columns.
        writer->writeAttribute("w:equalWidth", "0");
        const int64_t listed = std::min<int64_t>(
            {count, static_cast<int64_t>(cols.listedCount), kQVDocxMaxGridColumns});
        for (int64_t i = 0; i < listed; ++i) {
            const QVDocx_Col& col = cols.columns[i];
            writer->writeStartElement("w:col");
            QVDocxWriteTwips(writer, "w:w", col.width);
            if (col.spacing > 0.0f) {
                QVDocxWriteTwips(writer, "w:space", col.spacing);
            }
            writer->writeEndElement();
        }
    }
    writer->writeEndElement();
}

} // namespace

void QVDocxUtilities::WriteSectProperty(const QVDocx_SectPr& sectPr, QVXMLFileWriter* writer)
{
    if (!writer) {
        return;
    }
    writer->writeStartElement("w:sectPr");
    if (const char* type = _sectTypeValue(sectPr.type)) {
        writer->writeStartElement("w:type");
        writer->writeAttribute("w:val", type);
        writer->writeEndElement();
    }

    writer->writeStartElement("w:pgSz");
    QVDocxWriteTwips(writer, "w:w", sectPr.pageWidth);
    QVDocxWriteTwips(writer, "w:h", sectPr.pageHeight);
    if (sectPr.pageWidth > sectPr.pageHeight) {
        writer->writeAttribute("w:orient", "landscape");
    }
    writer->writeEndElement();

    writer->writeStartElement("w:pgMar");
    QVDocxWriteTwips(writer, "w:top", sectPr.margins.top);
    QVDocxWriteTwips(writer, "w:right", sectPr.margins.right);
    QVDocxWriteTwips(writer, "w:bottom", sectPr.margins.bottom);
    QVDocxWriteTwips(writer, "w:left", sectPr.margins.left);
    QVDocxWriteTwips(writer, "w:header", sectPr.margins.header);
    QVDocxWriteTwips(writer, "w:footer", sectPr.margins.footer);
    writer->writeAttribute("w:gutter", "0");
    writer->writeEndElement();

    if (sectPr.pageBorderType > 0) {
        writer->writeStartElement("w:pgBorders");
        writer->writeAttribute("w:offsetFrom", "page");
        _WriteBorderProperty(sectPr.pageBorders.top, "w:top", writer);
        _WriteBorderProperty(sectPr.pageBorders.left, "w:left", writer);
        _WriteBorderProperty(sectPr.pageBorders.bottom, "w:bottom", writer);
        _WriteBorderProperty(sectPr.pageBorders.right, "w:right", writer);
        writer->writeEndElement();
    }

    writeColumns(sectPr.columns, writer);

    if (strnlen(sectPr.docGridType, sizeof sectPr.docGridType) > 0) {
        char gridType[kQVDocxGridTypeSize];
        qv_utf8_copy_n(gridType, sizeof gridType, sectPr.docGridType, sizeof sectPr.docGridType);
        writer->writeStartElement("w:docGrid");
        writer->writeAttribute("w:type", gridType);
        QVDocxWriteTwips(writer, "w:linePitch", sectPr.linePitch);
        writer->writeEndElement();
    }
    writer->writeEndElement();
}

void QVDocxUtilities::_WriteBorderProperty(QVDocx_Border border, const char* elementName,
                                           QVXMLFileWriter* writer)
{
    if (!writer || !elementName) {
        return;
    }
    writer->writeStartElement(elementName);
    writer->writeAttribute("w:val", TableBorderTypeString(border.style));
    QVDocxWriteWholeNumber(writer, "w:sz", quarterPoints(border.size) * kEighthsPerPoint);
    const float space = border.space > kLargestBorderSpace ? kLargestBorderSpace : border.space;
    QVDocxWriteWholeNumber(writer, "w:space", quarterPoints(space));
    QVDocxWriteColor(writer, "w:color", border.color);
    if (border.shadow) {
        writer->writeAttribute("w:shadow", "true");
    }
    writer->writeEndElement();
}
