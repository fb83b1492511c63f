#pragma once
// A clickable image: the image fitted into the view and centred, a rounded wash over it while
// the pointer is over it (darker while pressed), and its action on a release inside.
#include <QPixmap>
#include <QWidget>

#include <functional>

#include "app/list/QVImageViewTapLook.h"

class QVQtImageViewTap : public QWidget {
public:
    explicit QVQtImageViewTap(QWidget* parent = nullptr);

    void setImage(const QPixmap& image)
    {
        image_ = image;
        update();
    }
    void setAction(std::function<void()> action) { action_ = std::move(action); }
    const QVImageViewTapState& state() const { return state_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setState(const QVImageViewTapState& state);

    QPixmap image_;
    QVImageViewTapState state_;
    std::function<void()> action_;
};
