#include "docx/writers/utilities/QVDocxNumbers.h"

#include <cmath>
#include <cstdint>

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
    // A whole number within the bound prints as its digits; written without printf, which
    // costs more than the rest of a run's properties.
    char digits[24];
    char* at = digits + sizeof digits;
    *--at = '\0';
    const bool negative = whole < 0.0;
    auto magnitude = static_cast<uint64_t>(negative ? -whole : whole);
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative) {
        *--at = '-';
    }
    writer->writeAttribute(name, at);
}

void QVDocxWriteTwips(QVXMLFileWriter* writer, const char* name, float points)
{
    QVDocxWriteWholeNumber(writer, name, static_cast<double>(points) * 20.0);
}

void QVDocxColorHex(QVDocx_Color color, char out[7])
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const int bytes[3] = {byteOf(color.red), byteOf(color.green), byteOf(color.blue)};
    for (int i = 0; i < 3; ++i) {
        out[2 * i] = kHex[bytes[i] >> 4];
        out[2 * i + 1] = kHex[bytes[i] & 0xF];
    }
    out[6] = '\0';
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
