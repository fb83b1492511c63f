#pragma once
// Helpers of the page picture tests: shadings, patterns and paths made from PDF text, clip
// lists, small image files, and the decoded pictures the kit saves.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/images/QVPngUtils.h"
#include "pdf/scan/patterns/GfxPattern.h"
#include "pdf/scan/patterns/GfxShading.h"
#include "pdf/scan/state/GfxPath.h"
#include "tests/pdf/scan/export/ExportTestSupport.h"

namespace picturetest {

using exporttest::load;
using exporttest::Picture;

// The page parsers' scale: 300 pixels per inch.
constexpr float kScale300 = 4.1666665f;
const QVSize kLetter = {612, 792};
// User space of a page of 792 points into the top-down page context.
const QVTransform kFlipLetter = {1, 0, 0, -1, 0, 792};
// Whatever a caller left in an out argument before the call.
const QVRect kUntouchedRect = {{-7, -7}, {-7, -7}};
const QVSize kUntouchedSize = {-3, -3};

inline std::string rectText(QVRect r)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return buf;
}

inline std::string sizeText(QVSize s)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g x %g", s.width, s.height);
    return buf;
}

// A new shading (the caller deletes it) from its dictionary in PDF syntax.
inline GfxShading* shadingFrom(const std::string& text)
{
    Object obj;
    scantest::parseObj(text, &obj);
    GfxShading* shading = GfxShading::parse(&obj);
    obj.free();
    EXPECT_NE(shading, nullptr) << text;
    return shading;
}

// The dictionary of an axial shading in DeviceRGB from (x0, 0) to (x1, 0) between two colours
// given as PDF arrays ("[1 0 0]").
inline std::string axialText(double x0, double x1, const std::string& c0, const std::string& c1)
{
    char coords[96];
    std::snprintf(coords, sizeof coords, "[%g 0 %g 0]", x0, x1);
    return std::string("<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords ") + coords +
           " /Function << /FunctionType 2 /Domain [0 1] /C0 " + c0 + " /C1 " + c1 +
           " /N 1 >> /Extend [true true] >>";
}

// A new pattern (the caller deletes it) from its dictionary in PDF syntax, named.
inline GfxPattern* patternFrom(const std::string& text, const char* name)
{
    Object obj;
    scantest::parseObj(text, &obj);
    GfxPattern* pattern = GfxPattern::parse(&obj);
    obj.free();
    EXPECT_NE(pattern, nullptr) << text;
    if (pattern) {
        pattern->setName(name);
    }
    return pattern;
}

// A new engine path (the caller deletes it): one closed rectangle.
inline GfxPath* rectGfxPath(double x, double y, double w, double h)
{
    GfxPath* path = new GfxPath();
    path->moveTo(x, y);
    path->lineTo(x + w, y);
    path->lineTo(x + w, y + h);
    path->lineTo(x, y + h);
    path->close();
    return path;
}

// A new path (one reference): a closed rectangle carrying a clip transform.
inline QVPath* rectPath(QVRect r, QVTransform clipTransform = QVTransformIdentity)
{
    QVPath* path = new QVPath();
    path->addRect(r);
    path->close();
    path->transform = clipTransform;
    return path;
}

// A new path (one reference): a circle of four cubic curves.
inline QVPath* circlePath(float cx, float cy, float r)
{
    const float k = 0.5523f * r;
    QVPath* path = new QVPath();
    path->moveTo(cx + r, cy);
    path->curveTo(cx + r, cy + k, cx + k, cy + r, cx, cy + r);
    path->curveTo(cx - k, cy + r, cx - r, cy + k, cx - r, cy);
    path->curveTo(cx - r, cy - k, cx - k, cy - r, cx, cy - r);
    path->curveTo(cx + k, cy - r, cx + r, cy - k, cx + r, cy);
    path->close();
    return path;
}

// A new list (one reference) holding the paths; the list takes over their references.
inline QVArray* listOf(std::initializer_list<QVObject*> objects)
{
    QVArray* list = new QVArray();
    for (QVObject* object : objects) {
        list->addObject(object);
        object->release();
    }
    return list;
}

struct Rgba {
    unsigned r, g, b, a;
    bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

inline std::string rgbaText(Rgba c)
{
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
           ", " + std::to_string(c.a) + ")";
}

inline Rgba pixel(const Picture& p, int x, int y)
{
    if (x < 0 || y < 0 || x >= p.width || y >= p.height) {
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") outside " << p.width << " x "
                      << p.height;
        return {0, 0, 0, 0};
    }
    const unsigned char* v = p.at(x, y);
    return {v[0], v[1], v[2], v[3]};
}

// A PNG of width × height pixels coloured by colorAt(x, y), x from the left, y from the top.
inline std::string writePng(const std::string& path, int width, int height,
                            const std::function<Rgba(int, int)>& colorAt)
{
    std::vector<unsigned char> pixels(size_t(width) * size_t(height) * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = colorAt(x, y);
            unsigned char* p = pixels.data() + (size_t(y) * size_t(width) + size_t(x)) * 4;
            p[0] = static_cast<unsigned char>(c.r);
            p[1] = static_cast<unsigned char>(c.g);
            p[2] = static_cast<unsigned char>(c.b);
            p[3] = static_cast<unsigned char>(c.a);
        }
    }
    EXPECT_EQ(png_utils_save_buffer_rgba_to_png(path.c_str(), pixels.data(), width, height), 1);
    return path;
}

// A 2 x 2 picture with one colour per quadrant, to tell orientations apart.
const Rgba kTopLeft = {255, 0, 0, 255};
const Rgba kTopRight = {0, 255, 0, 255};
const Rgba kBottomLeft = {0, 0, 255, 255};
const Rgba kBottomRight = {255, 255, 0, 255};

inline Rgba quadrant(int x, int y)
{
    return y == 0 ? (x == 0 ? kTopLeft : kTopRight) : (x == 0 ? kBottomLeft : kBottomRight);
}

// The test's own folder and autorelease pool; the kit answers autoreleased paths.
class PictureTest : public exporttest::ExportTest {
protected:
    std::string file(QVString* path) { return path ? nameOf(path) : std::string("(null)"); }
};

} // namespace picturetest
