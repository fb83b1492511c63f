/*
 * Tracks the pointer over an image and runs an action when a click completes. The mouse handlers
 * copy the state, let QVImageViewTapLook change the copy, and hand it to setState(), which
 * repaints if something changed. paintEvent() draws from the stored state alone.
 */
#include "app/qt/controls/QVQtImageViewTap.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/images/QVImageGeometry.h"
#include "app/qt/controls/QVQtControlColor.h"

QVQtImageViewTap::QVQtImageViewTap(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setFocusPolicy(Qt::ClickFocus);
}

// The one place where state_ changes; an equal state causes no repaint.
void QVQtImageViewTap::setState(const QVImageViewTapState& state)
{
    if (state.mouseInside != state_.mouseInside || state.mouseDown != state_.mouseDown) {
        state_ = state;
        update();
    }
}

void QVQtImageViewTap::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!image_.isNull()) {
        const QVRectD fit = QVImageGeometry::aspectFitRect(
            image_.width(), image_.height(), QVRectD{0, 0, double(width()), double(height())});
        painter.drawPixmap(QRectF(fit.x, fit.y, fit.width, fit.height), image_,
                           QRectF(image_.rect()));
    }
    // The wash lies over the whole view, not just the fitted image, and is drawn even when there
    // is no image.
    if (const auto wash = QVImageViewTapLook::wash(state_)) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), QVImageViewTapLook::kWashRadius,
                            QVImageViewTapLook::kWashRadius);
        painter.fillPath(path, qvQtColor(*wash));
    }
}

// Entering and leaving keep mouseDown as it was, so a press survives the pointer being dragged out
// and back in.
void QVQtImageViewTap::enterEvent(QEnterEvent*)
{
    setState({true, state_.mouseDown});
}

void QVQtImageViewTap::leaveEvent(QEvent*)
{
    setState({false, state_.mouseDown});
}

void QVQtImageViewTap::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    QVImageViewTapState next = state_;
    QVImageViewTapLook::press(next, rect().contains(event->position().toPoint()));
    setState(next);
}

void QVQtImageViewTap::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // release() both updates the copy and answers whether the click counts, so it must see the
    // state as it was during the press.
    QVImageViewTapState next = state_;
    const bool send =
        QVImageViewTapLook::release(next, rect().contains(event->position().toPoint()));
    setState(next);
    // The action runs last, when the view already holds its released state.
    if (send && action_) {
        action_();
    }
}
