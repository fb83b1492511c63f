#pragma once
// Colour spaces written as PDF text, for the colour tests.
#include <memory>
#include <string>

#include "pdf/document/objects/Object.h"
#include "pdf/scan/color/GfxColorSpace.h"
#include "tests/pdf/scan/functions/ScanObjectSupport.h"

namespace scantest {

inline std::unique_ptr<GfxColorSpace> colorSpace(const std::string& text)
{
    ScopedObject obj;
    parseObj(text, obj.get());
    return std::unique_ptr<GfxColorSpace>(GfxColorSpace::parse(obj.get()));
}

// [/ICCBased stream] with the stream's dictionary written in PDF syntax.
inline std::unique_ptr<GfxColorSpace> iccSpace(const std::string& streamDict)
{
    ScopedObject arr;
    Object elem;
    arr->initArray(nullptr);
    arr->arrayAdd(elem.initName("ICCBased"));
    makeStream(streamDict, "profile", &elem);
    arr->arrayAdd(&elem);
    return std::unique_ptr<GfxColorSpace>(GfxColorSpace::parse(arr.get()));
}

// A colour of up to four components given as reals.
inline GfxColor color(double c0, double c1 = 0, double c2 = 0, double c3 = 0)
{
    GfxColor c = {};
    c.c[0] = dblToCol(c0);
    c.c[1] = dblToCol(c1);
    c.c[2] = dblToCol(c2);
    c.c[3] = dblToCol(c3);
    return c;
}

} // namespace scantest
