#pragma once
// An image button: per-state images (normal, hovered, pressed, disabled) with dark variants and
// a title drawn over them, as QVImageButtonLook chooses; the Convert and Cancel button of the
// main window. A release inside an enabled button runs its action.
#include <QString>
#include <QWidget>

#include <functional>

#include "app/list/QVImageButtonLook.h"

class QVQtImageButton : public QWidget {
public:
    explicit QVQtImageButton(QWidget* parent = nullptr);

    // Image names of the program's images; an empty name is no image.
    void setImages(const QString& normal, const QString& mouseIn, const QString& mouseDown,
                   const QString& disabled);
    void setDarkImages(const QString& normal, const QString& mouseIn, const QString& mouseDown,
                       const QString& disabled);
    void setButtonTitle(const QString& title)
    {
        title_ = title;
        update();
    }
    void setButtonTitleColor(const QColor& color)
    {
        titleColor_ = color;
        update();
    }
    void setEnable(bool enabled);
    bool enable() const { return state_.enabled; }
    void setAction(std::function<void()> action) { action_ = std::move(action); }

    const QVImageButtonState& state() const { return state_; }
    // The image the button draws now (empty when none) and its opacity.
    QString currentImage() const;
    double currentAlpha() const { return QVImageButtonLook::alphaForState(state_); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QVImageButtonImages lookImages() const;
    QVImageButtonState currentState() const;

    QString names_[8]; // normal, in, down, disabled; then their dark variants
    QString title_;
    QColor titleColor_;
    QVImageButtonState state_;
    std::function<void()> action_;
};
