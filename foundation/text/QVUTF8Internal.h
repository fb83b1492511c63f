#pragma once
// Helpers shared by the sources of the UTF-8 library (QVUTF8*.cpp); not for other callers.
#include <cstddef>
#include <cstdint>

#include "foundation/text/QVUTF8.h"
#include "foundation/text/QVUnicodeTables.h"

namespace qvutf8 {

constexpr unicode_t kReplacement = 0xFFFD;
constexpr unicode_t kMaxCodePoint = 0x10FFFF;

inline uint8_t lookupProperty(const uint16_t* index, const uint8_t* data, unicode_t cp)
{
    if (cp > kMaxCodePoint) {
        return 0;
    }
    return data[index[cp >> 5] + (cp & 31)];
}

inline uint8_t categoryOf(unicode_t cp)
{
    return lookupProperty(GeneralCategoryIndex, GeneralCategoryData, cp);
}
inline uint8_t combiningClassOf(unicode_t cp)
{
    return lookupProperty(CanonicalCombiningClassIndex, CanonicalCombiningClassData, cp);
}

// The UTF-8 text that cp maps to in a three-level mapping table; false when it has none.
inline bool lookupMapping(const uint32_t* index1, const uint32_t* index2, const uint32_t* data,
                          unicode_t cp, const char** text, size_t* length)
{
    if (cp > kMaxCodePoint) {
        return false;
    }
    const uint32_t i = index2[index1[cp >> 12] + ((cp >> 5) & 0x7F)] + (cp & 31);
    if (i == 0 || data[i] == 0) {
        return false;
    }
    *text = MappingStringData + (data[i] & 0xFFFFFF);
    *length = data[i] >> 24;
    return true;
}

// True when the two byte ranges are too close to be input and output of one call: the
// distance between their middles is below half their summed sizes.
inline bool buffersOverlap(const void* a, size_t aSize, const void* b, size_t bSize)
{
    const uintptr_t middleA = reinterpret_cast<uintptr_t>(a) + aSize / 2;
    const uintptr_t middleB = reinterpret_cast<uintptr_t>(b) + bSize / 2;
    const uintptr_t distance = middleA > middleB ? middleA - middleB : middleB - middleA;
    return distance < aSize / 2 + bSize / 2 + ((aSize & 1) + (bSize & 1)) / 2;
}

inline void setError(int32_t* errors, int32_t value)
{
    if (errors) {
        *errors = value;
    }
}

// Output of UTF-8 text into a caller's buffer (or only measuring, with a null target),
// remembering when the buffer ran out.
struct Utf8Sink {
    char* target;
    size_t room;
    size_t written = 0;
    bool full = false;

    Utf8Sink(char* t, size_t size) : target(t), room(size) { }

    bool putBytes(const char* bytes, size_t length);
    bool putCodePoint(unicode_t cp);
};

// Shared argument checks of the UTF-8 to UTF-8 functions. Answers true when the call is
// settled (null or empty input, overlap) with *result holding its answer.
bool checkUtf8Arguments(const char* input, size_t inputSize, char* target, size_t targetSize,
                        int32_t* errors, size_t* result);

} // namespace qvutf8
