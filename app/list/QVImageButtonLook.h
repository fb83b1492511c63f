#pragma once
// How an image button looks in a state: which of its images is drawn, its opacity and its
// title's font size, and whether a release sends its action. Toolkit-free, so the Qt button
// only draws what these answer. Names of images are the program's image resources; an image
// is usable when it is named and has a width and a height above 0.
#include <string>

struct QVButtonImage {
    std::string name;
    double width = 0;
    double height = 0;
    bool usable() const { return !name.empty() && width > 0 && height > 0; }
};

struct QVImageButtonImages {
    QVButtonImage normal, disabled, mouseDown, mouseIn;
    QVButtonImage normalDark, disabledDark, mouseDownDark, mouseInDark;
};

struct QVImageButtonState {
    bool enabled = true;
    bool mouseDown = false;
    bool mouseInside = false;
    bool dark = false;
};

class QVImageButtonLook {
public:
    QVImageButtonLook() = delete;

    // Opacity of a disabled button: the single-precision 0.6 of the design.
    static constexpr double kDisabledAlpha = double(0.6f);

    // The image drawn: by state (pressed inside, hovered, else normal; disabled: the disabled
    // image), falling back to the normal one when the chosen one is not usable, and the dark
    // variant instead when dark and that variant is usable. Null when the normal image itself
    // is not usable (the platform's own drawing then shows).
    static const QVButtonImage* imageForState(const QVImageButtonImages& images,
                                              const QVImageButtonState& state);
    static double alphaForState(const QVImageButtonState& state)
    {
        return state.enabled ? 1.0 : kDisabledAlpha;
    }
    // The title's font size for an image rectangle of that height: half of it, at least 6.
    static double titleFontSize(double imageHeight);
    // A release sends the action only inside an enabled button.
    static bool releaseSendsAction(const QVImageButtonState& state)
    {
        return state.enabled && state.mouseInside;
    }
};
