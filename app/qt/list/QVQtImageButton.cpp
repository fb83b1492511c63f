/*
 * Draws a button from named images and runs its action on a completed click. The event handlers
 * record hover, press and enabled flags in state_ and ask for a repaint; at paint time
 * QVImageButtonLook picks an image from the names and those flags. Image names rather than pixmaps
 * are stored, and the pixmaps come from QVListImages when needed.
 */
#include "app/qt/list/QVQtImageButton.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/qt/list/QVListImages.h"
#include "app/qt/list/QVSourceListDelegate.h"

namespace {

// Describes an image to the look code by name and size. A missing image keeps its name but
// measures 0 by 0.
QVButtonImage lookImage(const QString& name)
{
    const QPixmap image = QVListImages::image(name);
    return {name.toStdString(), image.isNull() ? 0.0 : double(image.width()),
            image.isNull() ? 0.0 : double(image.height())};
}

} // namespace

QVQtImageButton::QVQtImageButton(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
}

void QVQtImageButton::setImages(const QString& normal, const QString& mouseIn,
                                const QString& mouseDown, const QString& disabled)
{
    names_[0] = normal;
    names_[1] = mouseIn;
    names_[2] = mouseDown;
    names_[3] = disabled;
    update();
}

// Slots 4 to 7 repeat the order of slots 0 to 3, which lookImages() relies on.
void QVQtImageButton::setDarkImages(const QString& normal, const QString& mouseIn,
                                    const QString& mouseDown, const QString& disabled)
{
    names_[4] = normal;
    names_[5] = mouseIn;
    names_[6] = mouseDown;
    names_[7] = disabled;
    update();
}

void QVQtImageButton::setEnable(bool enabled)
{
    if (state_.enabled != enabled) {
        state_.enabled = enabled;
        update();
    }
}

QVImageButtonImages QVQtImageButton::lookImages() const
{
    QVImageButtonImages images;
    images.normal = lookImage(names_[0]);
    images.mouseIn = lookImage(names_[1]);
    images.mouseDown = lookImage(names_[2]);
    images.disabled = lookImage(names_[3]);
    images.normalDark = lookImage(names_[4]);
    images.mouseInDark = lookImage(names_[5]);
    images.mouseDownDark = lookImage(names_[6]);
    images.disabledDark = lookImage(names_[7]);
    return images;
}

// Adds the appearance to a copy of the state. It is read from the palette on each call, so a theme
// change needs no update of state_, whose own dark flag is not set here.
QVImageButtonState QVQtImageButton::currentState() const
{
    QVImageButtonState state = state_;
    state.dark = QVSourceListDelegate::isDark(palette());
    return state;
}

QString QVQtImageButton::currentImage() const
{
    const QVImageButtonImages images = lookImages();
    const QVButtonImage* image = QVImageButtonLook::imageForState(images, currentState());
    return image ? QString::fromStdString(image->name) : QString();
}

void QVQtImageButton::paintEvent(QPaintEvent*)
{
    // Without an image the title is not drawn either.
    const QString name = currentImage();
    if (name.isEmpty()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The opacity stays set for the rest of the paint, so it fades the title along with the image.
    painter.setOpacity(currentAlpha());
    painter.drawPixmap(rect(), QVListImages::image(name));
    if (title_.isEmpty()) {
        return;
    }
    QFont font = painter.font();
    font.setPointSizeF(QVImageButtonLook::titleFontSize(height()));
    painter.setFont(font);
    const QString text = QFontMetrics(font).elidedText(title_, Qt::ElideRight, width());
    // A soft shadow one point below, then the title: white in the dark appearance.
    painter.setPen(QColor(0, 0, 0, 115));
    painter.drawText(rect().translated(0, 1), Qt::AlignCenter, text);
    const bool dark = currentState().dark;
    // The set title colour counts only in the light appearance, and white stands in when none was
    // set.
    painter.setPen(dark || !titleColor_.isValid() ? QColor(Qt::white) : titleColor_);
    painter.drawText(rect(), Qt::AlignCenter, text);
}

void QVQtImageButton::enterEvent(QEnterEvent*)
{
    state_.mouseInside = true;
    update();
}

void QVQtImageButton::leaveEvent(QEvent*)
{
    state_.mouseInside = false;
    update();
}

void QVQtImageButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        return;
    }
    state_.mouseDown = true;
    // Taken from the event's position, so the flag is right even if no enter event came first.
    state_.mouseInside = rect().contains(event->position().toPoint());
    update();
}

void QVQtImageButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a left press that began on this button.
    if (event->button() != Qt::LeftButton || !state_.mouseDown) {
        return;
    }
    state_.mouseInside = rect().contains(event->position().toPoint());
    // Asked before mouseDown is cleared, so the look code still sees the press.
    const bool send = QVImageButtonLook::releaseSendsAction(state_);
    state_.mouseDown = false;
    update();
    // Runs last, because the action may change the button, for example its images or enabled flag.
    if (send && action_) {
        action_();
    }
}
