#pragma once
// A translucent cover laid over a pane while it must not be used: the pane shows faintly
// through it (white, or black in the dark appearance) and every press and release on it stops
// here, so nothing under it is clicked.
#include <QWidget>

class JwQtHideView : public QWidget {
public:
    explicit JwQtHideView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
