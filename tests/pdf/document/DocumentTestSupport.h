#pragma once
// Helpers of the document tests: fixture paths and decoded stream bytes.
#include <cstdio>
#include <string>

#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/Stream.h"

namespace doctest_support {

inline std::string fixture(const std::string& folder, const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/" + folder + "/" + name;
}

// The decoded bytes of object num/gen, or "" when it is not a stream.
inline std::string streamBytes(XRef* xref, int num, int gen)
{
    Object obj;
    std::string out;
    if (xref->fetch(num, gen, &obj)->isStream()) {
        obj.getStream()->reset();
        int c;
        while ((c = obj.getStream()->getChar()) != EOF) {
            out += static_cast<char>(c);
        }
    }
    obj.free();
    return out;
}

} // namespace doctest_support
