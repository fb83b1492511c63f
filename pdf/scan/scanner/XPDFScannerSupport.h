#pragma once
// Small helpers the scanner's sources share.
#include <cstddef>

#include "foundation/core/QVObject.h"

// Opacities below this are invisible. Compared in single precision widened to double, so the
// limit is 0.009999999776482582; NaN never counts as invisible.
constexpr double kXPDFMinOpacity = static_cast<double>(0.01f);

inline bool xpdfBelowOpacity(double value)
{
    return value < kXPDFMinOpacity;
}

// Releases an object the scanner made for an event when the scope ends, also when the
// receiver throws.
class XPDFScopedRelease {
public:
    explicit XPDFScopedRelease(QVObject* objectA) : object(objectA) { }
    ~XPDFScopedRelease()
    {
        if (object) {
            object->release();
        }
    }
    XPDFScopedRelease(const XPDFScopedRelease&) = delete;
    XPDFScopedRelease& operator=(const XPDFScopedRelease&) = delete;

private:
    QVObject* object;
};
