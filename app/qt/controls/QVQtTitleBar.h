#pragma once
// A drawn title band across the top of the view, as tall as the window's own title bar: two
// amber gradients meeting in its middle, rounded top corners, and the program's title in bold
// white with a soft shadow.
#include <QWidget>

class QVQtTitleBar : public QWidget {
public:
    explicit QVQtTitleBar(QWidget* parent = nullptr);

    // The band's height now, from the window's frame (see QVTitleBarLook::bandHeight).
    int bandHeight() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawString(QPainter& painter, const QString& text, const QRect& band) const;
};
