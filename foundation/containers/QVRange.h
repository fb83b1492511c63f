#pragma once
// The range record of strings and arrays: a location and a length, both signed 64-bit.
// QVRangeZero, {-1, -1}, is the one "not found" value (not {0, 0}).
#include <cstdint>

struct _QVRange {
    int64_t location;
    int64_t length;
};

inline constexpr _QVRange QVRangeZero = {-1, -1};

inline bool QVEqualRanges(_QVRange a, _QVRange b)
{
    return a.location == b.location && a.length == b.length;
}
