/*
 * Paints the band in layers: a clip that shapes it, two gradients stacked one above the other,
 * then the title. The height is measured from the window's frame at each paint, so it follows the
 * window without being stored. When the measured band is zero or less, nothing is drawn.
 */
#include "app/qt/controls/QVQtTitleBar.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/list/QVTitleBarLook.h"
#include "app/qt/controls/QVQtControlColor.h"

namespace {

void fillGradient(QPainter& painter, const QRect& part, const QVTitleBarGradient& colors)
{
    // A split at either end of the band leaves one part empty, and there is nothing to fill then.
    if (part.isEmpty()) {
        return;
    }
    // Top to bottom of the part.
    QLinearGradient gradient(0, part.top(), 0, part.top() + part.height());
    gradient.setColorAt(0, qvQtColor(colors.top));
    gradient.setColorAt(1, qvQtColor(colors.bottom));
    painter.fillRect(part, gradient);
}

} // namespace

QVQtTitleBar::QVQtTitleBar(QWidget* parent) : QWidget(parent)
{ }

int QVQtTitleBar::bandHeight() const
{
    // geometry() leaves the frame out and frameGeometry() includes it: with tops at 128 and 100,
    // the frame above is 28.
    const QWidget* top = window();
    // The frame above the content is the window's title bar; a window without a frame of its
    // own (offscreen, frameless) measures 0 here.
    const int frameAbove = top->geometry().top() - top->frameGeometry().top();
    return QVTitleBarLook::bandHeight(frameAbove, height());
}

void QVQtTitleBar::paintEvent(QPaintEvent*)
{
    const int band = bandHeight();
    if (band <= 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The rounded shape covers the whole view, so its lower corners fall outside a band shorter
    // than the view and only the top ones show.
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), QVTitleBarLook::kCornerRadius,
                           QVTitleBarLook::kCornerRadius);
    painter.setClipPath(rounded);
    // IntersectClip keeps the rounded path in force; the default operation would replace it.
    painter.setClipRect(QRect(0, 0, width(), band), Qt::IntersectClip);

    const int split = QVTitleBarLook::split(band);
    fillGradient(painter, QRect(0, 0, width(), split), QVTitleBarLook::kUpper);
    // The lower part takes what the upper leaves, so the two meet without a gap: a band of 28
    // split at 14 fills rows 0 to 13 and 14 to 27.
    fillGradient(painter, QRect(0, split, width(), band - split), QVTitleBarLook::kLower);
    drawString(painter, QString::fromLatin1(QVTitleBarLook::kTitle),
               QRect(0, QVTitleBarLook::kTitleDrop, width(), band));
}

void QVQtTitleBar::drawString(QPainter& painter, const QString& text, const QRect& band) const
{
    QFont font;
    font.setBold(true);
    font.setPointSizeF(QVTitleBarLook::kTitleFontSize);
    painter.setFont(font);
    // Shortened once, so that the shadow and the title show the same text.
    const QString shown = QFontMetrics(font).elidedText(text, Qt::ElideRight, band.width());
    painter.setPen(QColor::fromRgbF(0, 0, 0, float(QVTitleBarLook::kTitleShadowAlpha)));
    painter.drawText(band.translated(0, 1), Qt::AlignCenter, shown);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, shown);
}
