/*
 * Paints a row from what the controller reports for it at that moment; the delegate itself keeps
 * no row data. The layers go from the back forwards: background, hover wash, selection, separator,
 * then icons and texts. The static rect functions place the parts relative to the row, so hit
 * tests that use them agree with the drawing. For a row 400 wide starting at 0, the texts take x
 * 52 to 295, the remove button 303 to 320, the status icon 327 to 342 and the output icon 355 to
 * 386.
 */
#include "app/qt/list/QVSourceListDelegate.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "app/list/QVHoverRowLook.h"
#include "app/list/QVSourceFileViewController.h"
#include "app/qt/list/QVListImages.h"

namespace {

QColor colorOf(const QVRowColor& c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

// The image is stretched to the rect; a missing one leaves the place blank.
void drawImage(QPainter* painter, const QRect& rect, const std::string& name)
{
    const QPixmap image = QVListImages::image(QString::fromStdString(name));
    if (!image.isNull()) {
        painter->drawPixmap(rect, image);
    }
}

// Leaves its font and pen set on the painter, so the caller must save and restore it.
void drawText(QPainter* painter, const QRect& rect, const std::string& text, int pixelSize,
              bool bold, const QColor& color)
{
    QFont font = painter->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    painter->setFont(font);
    painter->setPen(color);
    // Cutting in the middle keeps both ends of a file name, including its extension.
    const QString elided =
        QFontMetrics(font).elidedText(QString::fromStdString(text), Qt::ElideMiddle, rect.width());
    painter->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter, elided);
}

// The row's conversion display while busy: a spinner where the status icon sits and a bar
// under the texts.
void drawBusy(QPainter* painter, const QRect& row, const QRect& statusRect, double progress,
              const QColor& accent)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPen pen(accent, 2.5);
    pen.setCapStyle(Qt::RoundCap);
    painter->setPen(pen);
    // The spinner turns with time; its frame changes at every repaint the progress causes.
    const int start = int(std::fmod(progress * 36.0, 360.0) * 16);
    // Angles are in sixteenths of a degree. The arc spans 270 degrees and its start moves 36
    // degrees per percent, a full turn every 10 percent: progress 12.5 gives 450, which wraps to
    // 90.
    painter->drawArc(statusRect.adjusted(2, 2, -2, -2), start, 270 * 16);
    // Starts at the texts' left edge, just below the last line, which ends at 44. A row 400 wide
    // gets a bar of 228; the minimum of 20 keeps narrow rows from a negative width.
    const QRect bar(row.left() + 52, row.top() + 45, std::max(row.width() - 172, 20), 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 0, 0, 40));
    painter->drawRoundedRect(bar, 2, 2);
    QRect done = bar;
    // Clamped so that the filled part stays within the bar: 50 percent of 228 fills 114.
    done.setWidth(int(bar.width() * std::clamp(progress, 0.0, 100.0) / 100.0));
    painter->setBrush(accent);
    painter->drawRoundedRect(done, 2, 2);
    painter->restore();
}

} // namespace

bool QVSourceListDelegate::isDark(const QPalette& palette)
{
    // Lightness runs from 0 to 255, so 127 is dark and 128 is not.
    return palette.color(QPalette::Window).lightness() < 128;
}

QRect QVSourceListDelegate::removeButtonRect(const QRect& row)
{
    // right() is the last column inside the row, left plus width minus 1.
    return QRect(row.right() - 96, row.top() + 17, 18, 18);
}

QRect QVSourceListDelegate::sourceIconRect(const QRect& row)
{
    return QRect(row.left() + 8, row.top() + 8, 36, 36);
}

QRect QVSourceListDelegate::outputIconRect(const QRect& row)
{
    return QRect(row.right() - 44, row.top() + 10, 32, 32);
}

QSize QVSourceListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return QSize(option.rect.width(), int(QVSourceFileViewController::kRowHeight));
}

void QVSourceListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    // With no controller set, the row stays unpainted. A valid index also makes the conversion of
    // its row number to size_t sound.
    if (!controller_ || !index.isValid()) {
        return;
    }
    const size_t row = size_t(index.row());
    const QRect r = option.rect;
    const bool dark = isDark(option.palette);
    const QVSourceTableCellContent content = controller_->rowContent(row);
    const QVSourceRowProgress progress = controller_->rowProgress(row);
    // The controller's answer about the remove button also decides the hover wash, so the two
    // appear together.
    const bool hovered = controller_->rowRemoveButtonVisible(row);

    painter->save();
    painter->fillRect(r, option.palette.color(QPalette::Base));
    if (hovered) {
        painter->fillRect(r, colorOf(QVHoverRowLook::hoverFill(dark)));
    }
    if (option.state & QStyle::State_Selected) {
        // Half a pixel in, the outline runs through pixel centres instead of along the row's edge.
        const QRectF inset = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->fillRect(inset, colorOf(QVHoverRowLook::selectionFill(dark)));
        painter->setPen(
            QPen(colorOf(QVHoverRowLook::kSelectionStroke), QVHoverRowLook::kSelectionStrokeWidth));
        painter->drawRect(inset);
    }
    painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1),
                      colorOf(QVHoverRowLook::kSeparator));

    drawImage(painter, sourceIconRect(r), content.sourceIcon);
    const QColor text = option.palette.color(QPalette::Text);
    QColor secondary = text;
    secondary.setAlphaF(0.7f);
    // Leaves 52 for the source icon on the left and 104 for the parts on the right.
    const int textWidth = std::max(r.width() - 52 - 104, 20);
    drawText(painter, QRect(r.left() + 52, r.top() + 3, textWidth, 16), content.title, 13, true,
             text);
    drawText(painter, QRect(r.left() + 52, r.top() + 18, textWidth, 14), content.info, 11, false,
             secondary);
    drawText(painter, QRect(r.left() + 52, r.top() + 31, textWidth, 14), content.conversionInfo, 11,
             false, secondary);

    const QRect statusRect(r.right() - 72, r.top() + 18, 16, 16);
    if (progress.busy) {
        drawBusy(painter, r, statusRect, progress.progress,
                 option.palette.color(QPalette::Highlight));
    } else {
        drawImage(painter, statusRect, content.statusImage);
    }
    if (!content.outputEnabled) {
        painter->setOpacity(0.4);
    }
    drawImage(painter, outputIconRect(r), content.outputIcon);
    // Back to full opacity, or the remove button would be faded with a disabled output icon.
    painter->setOpacity(1);
    if (hovered) {
        drawImage(painter, removeButtonRect(r), "btn-remove");
    }
    painter->restore();
}
