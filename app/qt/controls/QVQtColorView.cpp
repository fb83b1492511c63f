/*
 * Keeps two colours and an angle and turns them into a fill at paint time. The setters only store
 * a value and ask for a repaint; paintEvent() then lets QVColorViewLook choose between a flat fill
 * and a gradient, and place the gradient's line.
 */
#include "app/qt/controls/QVQtColorView.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/list/QVColorViewLook.h"
#include "app/qt/controls/QVQtControlColor.h"

namespace {

QVControlColor controlColor(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

} // namespace

QVQtColorView::QVQtColorView(QWidget* parent)
    : QWidget(parent), starting_(qvQtColor(QVColorViewLook::kDefaultStartingColor)),
      ending_(qvQtColor(QVColorViewLook::kDefaultEndingColor)),
      angle_(QVColorViewLook::kDefaultAngle)
{ }

void QVQtColorView::setStartingColor(const QColor& color)
{
    starting_ = color;
    update();
}

void QVQtColorView::setEndingColor(const QColor& color)
{
    ending_ = color;
    update();
}

void QVQtColorView::setAngle(int degrees)
{
    angle_ = degrees;
    update();
}

// The line is worked out from the current size at each paint, so a resize needs no stored geometry
// to be updated.
void QVQtColorView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // An invalid QColor still has components, so it must become an empty optional here or it would
    // count as a real ending colour.
    const std::optional<QVControlColor> ending =
        ending_.isValid() ? std::optional(controlColor(ending_)) : std::nullopt;
    if (QVColorViewLook::fillsFlat(controlColor(starting_), ending)) {
        painter.fillRect(rect(), starting_);
        return;
    }
    const QVGradientLine line =
        QVColorViewLook::gradientLine(QVRectD{0, 0, double(width()), double(height())}, angle_);
    QLinearGradient gradient(line.x0, line.y0, line.x1, line.y1);
    gradient.setColorAt(0, starting_);
    gradient.setColorAt(1, ending_);
    painter.fillRect(rect(), gradient);
}
