#include "docx/writers/utilities/QVDocxNumbers.h"

#include <cmath>
#include <cstdio>

#include "foundation/writers/QVXMLFileWriter.h"

namespace {

int byteOf(int32_t component)
{
    return component < 0 ? 0 : (component > 255 ? 255 : component);
}

} // namespace

double QVDocxFiniteValue(double v)
{
    if (std::isnan(v)) {
        return 0.0;
    }
    if (v > kQVDocxLargestAttributeValue) {
        return kQVDocxLargestAttributeValue;
    }
    if (v < -kQVDocxLargestAttributeValue) {
        return -kQVDocxLargestAttributeValue;
    }
    return v;
}

double QVDocxRoundHalfAway(double v)
{
    return std::round(QVDocxFiniteValue(v));
}

void QVDocxWriteWholeNumber(QVXMLFileWriter* writer, const char* name, double value)
{
    if (!writer) {
        return;
    }
    // printf rounds in the current rounding mode; doing the same here tells a value that
    // prints as zero, so that its sign can be dropped.
    double whole = std::nearbyint(QVDocxFiniteValue(value));
    if (whole == 0.0) {
        whole = 0.0;
    }
    writer->writeAttributeFormat(name, "%0.0f", whole);
}

void QVDocxWriteTwips(QVXMLFileWriter* writer, const char* name, float points)
{
    QVDocxWriteWholeNumber(writer, name, static_cast<double>(points) * 20.0);
}

void QVDocxColorHex(QVDocx_Color color, char out[7])
{
    std::snprintf(out, 7, "%02X%02X%02X", byteOf(color.red), byteOf(color.green),
                  byteOf(color.blue));
}

void QVDocxWriteColor(QVXMLFileWriter* writer, const char* name, QVDocx_Color color)
{
    if (!writer) {
        return;
    }
    char hex[7];
    QVDocxColorHex(color, hex);
    writer->writeAttribute(name, hex);
}
