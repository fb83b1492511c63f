/*
 * Converts the main window's frame to and from its settings text and fits a frame into a given
 * area. A stored text goes through parse, which refuses malformed or empty frames, and the result
 * can then be bounded by fitted. Both axes share fitSegment, so width and height follow one rule.
 */
#include "app/defaults/QVWindowFrameSetting.h"

#include <algorithm>
#include <charconv>

namespace {

// Fits a segment (start, length) into the area's (areaStart, areaLength), length at least
// minimum.
void fitSegment(int64_t& start, int64_t& length, int64_t areaStart, int64_t areaLength,
                int64_t minimum)
{
    // The minimum wins over the area, and the start of the area over its end. With an area of 0 to
    // 800 and a minimum of 1000, length becomes 1000 and the upper bound for start is -200, which
    // the outer max lifts back to 0.
    length = std::max(std::min(length, areaLength), minimum);
    start = std::max(std::min(start, areaStart + areaLength - length), areaStart);
}

} // namespace

std::optional<QVWindowFrame> QVWindowFrameSetting::parse(std::string_view text)
{
    int64_t values[4];
    size_t at = 0;
    for (int64_t& value : values) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) {
            return std::nullopt;
        }
        // 32 bits, so that no sum of two values can overflow.
        int32_t number = 0;
        // from_chars ignores the locale and reports a number beyond 32 bits as an error. It stops
        // at the first character that is no digit, so "12px" is caught by the check for a blank
        // below.
        const auto result = std::from_chars(text.data() + at, text.data() + text.size(), number);
        if (result.ec != std::errc()) {
            return std::nullopt;
        }
        at = static_cast<size_t>(result.ptr - text.data());
        if (at < text.size() && text[at] != ' ' && text[at] != '\t') {
            return std::nullopt;
        }
        value = number;
    }
    if (text.find_first_not_of(" \t", at) != std::string_view::npos) {
        return std::nullopt;
    }
    const QVWindowFrame frame{values[0], values[1], values[2], values[3]};
    if (frame.width <= 0 || frame.height <= 0) {
        return std::nullopt;
    }
    return frame;
}

std::string QVWindowFrameSetting::text(const QVWindowFrame& frame)
{
    return std::to_string(frame.x) + " " + std::to_string(frame.y) + " " +
           std::to_string(frame.width) + " " + std::to_string(frame.height);
}

bool QVWindowFrameSetting::meets(const QVWindowFrame& a, const QVWindowFrame& b)
{
    // The comparisons are strict, so rectangles that only touch do not meet: one ending at x = 100
    // and one starting there share no pixel.
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width &&
           b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

QVWindowFrame QVWindowFrameSetting::fitted(const QVWindowFrame& frame, const QVWindowFrame& area,
                                           int64_t minimumWidth, int64_t minimumHeight)
{
    const QVWindowFrame& space = area.width > 0 && area.height > 0 ? area : kFallbackArea;
    QVWindowFrame out = frame;
    fitSegment(out.x, out.width, space.x, space.width, std::max<int64_t>(minimumWidth, 1));
    fitSegment(out.y, out.height, space.y, space.height, std::max<int64_t>(minimumHeight, 1));
    return out;
}
