/*
 * Settles the image by button state first and by light or dark last, so the dark variant drawn
 * belongs to the light image already chosen.
 */
#include "app/list/QVImageButtonLook.h"

#include <algorithm>

namespace {

const QVButtonImage* pick(const QVButtonImage& light, const QVButtonImage& dark, bool isDark)
{
    // An unusable dark variant gives way to its own light image, not to normalDark.
    return isDark && dark.usable() ? &dark : &light;
}

} // namespace

const QVButtonImage* QVImageButtonLook::imageForState(const QVImageButtonImages& images,
                                                      const QVImageButtonState& state)
{
    if (!images.normal.usable()) {
        return nullptr;
    }
    const QVButtonImage* light = &images.normal;
    const QVButtonImage* dark = &images.normalDark;
    if (!state.enabled) {
        if (images.disabled.usable()) {
            light = &images.disabled;
            dark = &images.disabledDark;
        }
    } else if (state.mouseInside && state.mouseDown) {
        if (images.mouseDown.usable()) {
            light = &images.mouseDown;
            dark = &images.mouseDownDark;
        }
    } else if (state.mouseInside) {
        if (images.mouseIn.usable()) {
            light = &images.mouseIn;
            dark = &images.mouseInDark;
        }
    }
    // The result points into images, so it is valid only as long as images is.
    return pick(*light, *dark, state.dark);
}

double QVImageButtonLook::titleFontSize(double imageHeight)
{
    // A height of 20 gives 10; heights below 12 give 6.
    return std::max(imageHeight * 0.5, 6.0);
}
