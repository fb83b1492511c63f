/*
 * Places one rectangle in another and turns geometry values into text and back. Placement first
 * settles the size from the scaling mode, then the origin from the alignment and that size. All
 * text output runs through formatInCLocale. Reading a point uses scanInteger twice with a shared
 * position, and every failure leaves through failScan as the same QVScanError.
 */
#include "app/utilities/QVGeometryText.h"

#include "foundation/core/QVCLocale.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

QVDoubleRect QVImagePlacementRect(QVDoubleRect source, QVDoubleRect target, int scaling,
                                  int alignment)
{
    QVDoubleRect result;
    if (scaling == QVImageScalingToFill) {
        return target;
    }
    const double w = source.size.width;
    const double h = source.size.height;
    const double X = target.origin.x;
    const double Y = target.origin.y;
    const double W = target.size.width;
    const double H = target.size.height;
    if (scaling == QVImageScalingNone) {
        result.size = {w, h};
    } else if (scaling == QVImageScalingProportionally) {
        // The factor is kept in single precision, as the views' drawing code has it.
        const float s = static_cast<float>(std::min(W / w, H / h));
        result.size = {w * s, h * s};
    }
    const double sw = result.size.width;
    const double sh = result.size.height;
    // Since y grows upwards, the top alignments add the spare height and the bottom ones add none.
    // With the 100 by 50 result in a target at (10, 20), the centre gives y = 45, the top y = 70
    // and the bottom y = 20. An unscaled source larger than the target gets negative spare space
    // and sticks out.
    switch (alignment) {
    case QVImageAlignCenter:
        result.origin = {(W - sw) / 2 + X, (H - sh) / 2 + Y};
        break;
    case QVImageAlignTop:
        result.origin = {(W - sw) / 2 + X, Y + H - sh};
        break;
    case QVImageAlignTopLeft:
        result.origin = {X, Y + H - sh};
        break;
    case QVImageAlignTopRight:
        result.origin = {X + W - sw, Y + H - sh};
        break;
    case QVImageAlignLeft:
        result.origin = {X, (H - sh) / 2 + Y};
        break;
    case QVImageAlignBottom:
        result.origin = {(W - sw) / 2 + X, Y};
        break;
    case QVImageAlignBottomLeft:
        result.origin = {X, Y};
        break;
    case QVImageAlignBottomRight:
        result.origin = {X + W - sw, Y};
        break;
    case QVImageAlignRight:
        result.origin = {X + W - sw, (H - sh) / 2 + Y};
        break;
    default:
        break;
    }
    return result;
}

namespace {

// The attribute lets the compiler check arguments against the format. It stands on a separate
// declaration because this trailing position is not accepted on a definition.
std::string formatInCLocale(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string formatInCLocale(const char* format, ...)
{
    // Lives until the return, so the measuring and the writing pass run under the same locale and
    // agree on the length.
    QVCLocaleScope cLocale;
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up its argument list, so the second pass needs its own copy.
    va_copy(again, args);
    const int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    if (length > 0) {
        text.resize(static_cast<size_t>(length));
        // The extra byte is for the terminating null, which lands on the string's own terminator.
        // A failed or empty format leaves the text empty.
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    return text;
}

[[noreturn]] void failScan()
{
    throw QVScanError("Could not scan CIntegerPoint");
}

// Reads an optionally signed decimal integer after optional white space, as a scanner does.
ssize_t scanInteger(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    size_t digits = at;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-')) {
        ++digits;
    }
    // Checked before strtoll, which would report a missing number as 0. A sign must be followed
    // directly by a digit, so "- 5" fails.
    if (digits >= text.size() || !std::isdigit(static_cast<unsigned char>(text[digits]))) {
        failScan();
    }
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str() + at, &end, 10);
    if (errno == ERANGE) {
        failScan();
    }
    // Moves the caller's position just past the last digit, where the next step goes on.
    at = static_cast<size_t>(end - text.c_str());
    return static_cast<ssize_t>(value);
}

} // namespace

std::string QVStringFromCIntegerPoint(CIntegerPoint point)
{
    return formatInCLocale("%zd,%zd", point.x, point.y);
}

CIntegerPoint QVCIntegerPointFromString(std::string_view view)
{
    const std::string text(view);
    size_t at = 0;
    CIntegerPoint point;
    point.x = scanInteger(text, at);
    // White space before the comma is skipped too: " 12 ,-7" reads as (12, -7). Nothing after the
    // second integer is looked at.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
        ++at;
    }
    if (at >= text.size() || text[at] != ',') {
        failScan();
    }
    ++at;
    point.y = scanInteger(text, at);
    return point;
}

// "%f" keeps six decimals, so 1.5 reads "1.500000" and finer differences are lost; the text is no
// exact copy of the values.
std::string QVStringFromRect(QVDoubleRect rect)
{
    return formatInCLocale("[%f, %f, %f, %f]", rect.origin.x, rect.origin.y, rect.size.width,
                           rect.size.height);
}

std::string QVStringFromPoint(QVDoublePoint point)
{
    return formatInCLocale("[%f, %f]", point.x, point.y);
}

std::string QVStringFromSize(QVDoubleSize size)
{
    return formatInCLocale("[%f, %f]", size.width, size.height);
}

std::string QVStringFromAffineTransform(QVDoubleTransform t)
{
    return formatInCLocale("[%f, %f, %f, %f, %f, %f]", t.a, t.b, t.c, t.d, t.tx, t.ty);
}
