#include "app/qt/controls/JwQtHideView.h"

#include <QMouseEvent>
#include <QPainter>

#include "app/list/QVCoverLook.h"
#include "app/qt/controls/QVQtControlColor.h"
#include "app/qt/list/QVSourceListDelegate.h"

JwQtHideView::JwQtHideView(QWidget* parent) : QWidget(parent)
{ }

void JwQtHideView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), qvQtColor(QVCoverLook::fill(QVSourceListDelegate::isDark(palette()))));
}

// Accepted, the events go no further: not to the parent, and the widgets under the cover never
// see them. A double click arrives as a press too.
void JwQtHideView::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void JwQtHideView::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
