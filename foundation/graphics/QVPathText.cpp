// QVPath: VML path text, SVG path data and the debug description.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/core/QVCLocale.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"

namespace {

constexpr size_t kDescriptionBytes = 10240;
constexpr size_t kDescriptionElementsUpTo = 9216;

double scaled(float v, float scale)
{
    return static_cast<double>(v * scale);
}

// The two control points of the cubic that draws the quadratic (from, control, end) exactly.
void quadraticAsCubic(QVPoint from, QVPoint control, QVPoint end, QVPoint* c1, QVPoint* c2)
{
    const float twoThirds = 2.0f / 3.0f;
    *c1 = QVPoint{from.x + twoThirds * (control.x - from.x),
                  from.y + twoThirds * (control.y - from.y)};
    *c2 = QVPoint{end.x + twoThirds * (control.x - end.x), end.y + twoThirds * (control.y - end.y)};
}

// Appends printf text at *length within the buffer, keeping it NUL-terminated and cut at its end.
void appendTo(char* buffer, size_t* length, const char* format, ...) QV_PRINTF_FORMAT(3, 4);
void appendTo(char* buffer, size_t* length, const char* format, ...)
{
    if (*length + 1 >= kDescriptionBytes) {
        return;
    }
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer + *length, kDescriptionBytes - *length, format, args);
    va_end(args);
    if (written > 0) {
        *length = std::min(kDescriptionBytes - 1, *length + static_cast<size_t>(written));
    }
}

// Path text built in one buffer that grows geometrically (a path of many thousand elements
// appended to a string one element at a time would copy it whole each time), formatted in the
// "C" locale.
class PathText {
public:
    void appendFormat(const char* format, ...) QV_PRINTF_FORMAT(2, 3)
    {
        char piece[256];
        va_list args;
        va_start(args, format);
        const int written = std::vsnprintf(piece, sizeof piece, format, args);
        va_end(args);
        if (written > 0) {
            text_.append(piece, std::min(static_cast<size_t>(written), sizeof piece - 1));
        }
    }
    void appendChars(const char* chars) { text_.append(chars); }
    // A new string (+1, the caller releases it).
    QVString* make() const { return new QVString(static_cast<long>(text_.size()), text_.c_str()); }

private:
    QVCLocaleScope locale_;
    std::string text_;
};

} // namespace

QVString* QVPath::textString(float scale)
{
    PathText builder;
    PathText* text = &builder;
    bool movePending = false;
    QVPoint move = QVPointZero;
    QVPoint current = QVPointZero;
    QVPoint subpathStart = QVPointZero;
    auto writeMove = [&]() {
        if (movePending) {
            text->appendFormat("m%0.0f,%0.0f", scaled(move.x, scale), scaled(move.y, scale));
        }
        movePending = false;
    };
    for (int32_t i = 0; i < count_; ++i) {
        const QVPathElement& e = elements_[i];
        switch (e.type) {
        case kQVPathElementTypeMoveToPoint:
            move = current = subpathStart = e.points[0];
            movePending = true;
            break;
        case kQVPathElementTypeAddLineToPoint:
            writeMove();
            text->appendFormat("l%0.0f,%0.0f", scaled(e.points[0].x, scale),
                               scaled(e.points[0].y, scale));
            current = e.points[0];
            break;
        case kQVPathElementTypeAddQuadCurveToPoint: {
            // VML's "c" takes two control points and an end point: the quadratic is written as
            // the cubic that draws it.
            writeMove();
            QVPoint c1, c2;
            quadraticAsCubic(current, e.points[0], e.points[1], &c1, &c2);
            text->appendFormat("c%0.0f,%0.0f,%0.0f,%0.0f,%0.0f,%0.0f", scaled(c1.x, scale),
                               scaled(c1.y, scale), scaled(c2.x, scale), scaled(c2.y, scale),
                               scaled(e.points[1].x, scale), scaled(e.points[1].y, scale));
            current = e.points[1];
            break;
        }
        case kQVPathElementTypeAddCurveToPoint:
            writeMove();
            text->appendFormat("c%0.0f,%0.0f,%0.0f,%0.0f,%0.0f,%0.0f", scaled(e.points[0].x, scale),
                               scaled(e.points[0].y, scale), scaled(e.points[1].x, scale),
                               scaled(e.points[1].y, scale), scaled(e.points[2].x, scale),
                               scaled(e.points[2].y, scale));
            current = e.points[2];
            break;
        case kQVPathElementTypeCloseSubpath:
            text->appendChars("x");
            current = subpathStart;
            break;
        }
    }
    return builder.make();
}

QVString* QVPath::svgString(float scale)
{
    PathText builder;
    PathText* text = &builder;
    bool movePending = false;
    QVPoint move = QVPointZero;
    auto writeMove = [&](bool trailingSpace) {
        if (movePending) {
            text->appendFormat(trailingSpace ? "M %0.4f %0.4f " : "M %0.4f %0.4f",
                               scaled(move.x, scale), scaled(move.y, scale));
        }
        movePending = false;
    };
    for (int32_t i = 0; i < count_; ++i) {
        const QVPathElement& e = elements_[i];
        switch (e.type) {
        case kQVPathElementTypeMoveToPoint:
            move = e.points[0];
            movePending = true;
            break;
        case kQVPathElementTypeAddLineToPoint:
            writeMove(true);
            text->appendFormat("L %0.4f %0.4f ", scaled(e.points[0].x, scale),
                               scaled(e.points[0].y, scale));
            break;
        case kQVPathElementTypeAddQuadCurveToPoint:
            writeMove(true);
            text->appendFormat("Q %0.0f %0.0f %0.0f %0.0f ", scaled(e.points[0].x, scale),
                               scaled(e.points[0].y, scale), scaled(e.points[1].x, scale),
                               scaled(e.points[1].y, scale));
            break;
        case kQVPathElementTypeAddCurveToPoint:
            writeMove(false);
            text->appendFormat("C %0.4f %0.4f %0.4f %0.4f %0.4f %0.4f ",
                               scaled(e.points[0].x, scale), scaled(e.points[0].y, scale),
                               scaled(e.points[1].x, scale), scaled(e.points[1].y, scale),
                               scaled(e.points[2].x, scale), scaled(e.points[2].y, scale));
            break;
        case kQVPathElementTypeCloseSubpath:
            text->appendChars("Z ");
            break;
        }
    }
    return builder.make();
}

const char* QVPath::pathDescription()
{
    thread_local char buffer[kDescriptionBytes];
    QVCLocaleScope cLocale;
    size_t length = 0;
    buffer[0] = '\0';
    for (int32_t i = 0; i < count_ && length <= kDescriptionElementsUpTo; ++i) {
        const QVPathElement& e = elements_[i];
        const double x0 = e.points[0].x, y0 = e.points[0].y;
        const double x1 = e.points[1].x, y1 = e.points[1].y;
        const double x2 = e.points[2].x, y2 = e.points[2].y;
        switch (e.type) {
        case kQVPathElementTypeMoveToPoint:
            appendTo(buffer, &length, i == 0 ? "moveTo(%f, %f)" : " moveTo(%f, %f)", x0, y0);
            break;
        case kQVPathElementTypeAddLineToPoint:
            appendTo(buffer, &length, " lineTo(%f, %f)", x0, y0);
            break;
        case kQVPathElementTypeAddQuadCurveToPoint:
            appendTo(buffer, &length, " quadCurveTo(%f, %f)(%f, %f)", x0, y0, x1, y1);
            break;
        case kQVPathElementTypeAddCurveToPoint:
            appendTo(buffer, &length, " curveTo(%f, %f)(%f, %f)(%f, %f)", x0, y0, x1, y1, x2, y2);
            break;
        case kQVPathElementTypeCloseSubpath:
            appendTo(buffer, &length, " close()");
            break;
        }
    }
    if (length == 0) {
        appendTo(buffer, &length, "(null path)");
    }
    appendTo(buffer, &length, fillMode == 1 ? " fillMode(EO)" : " fillMode(Normal)");
    const QVRect box = boundingBox();
    appendTo(buffer, &length, " boundingBox(%f, %f, %f, %f)", static_cast<double>(box.origin.x),
             static_cast<double>(box.origin.y), static_cast<double>(box.size.width),
             static_cast<double>(box.size.height));
    return buffer;
}
