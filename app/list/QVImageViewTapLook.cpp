#include "app/list/QVImageViewTapLook.h"

std::optional<QVControlColor> QVImageViewTapLook::wash(const QVImageViewTapState& state)
{
    if (!state.mouseInside) {
        return std::nullopt;
    }
    return QVControlColor::white(state.mouseDown ? 0 : 1, kWashAlpha);
}

void QVImageViewTapLook::press(QVImageViewTapState& state, bool inside)
{
    state.mouseDown = true;
    state.mouseInside = inside;
}

bool QVImageViewTapLook::release(QVImageViewTapState& state, bool inside)
{
    // A release without a press of ours (the press went to another view) does nothing.
    const bool pressed = state.mouseDown;
    state.mouseDown = false;
    state.mouseInside = inside;
    return pressed && inside;
}
