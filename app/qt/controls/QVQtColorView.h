#pragma once
// A view filled with a gradient from a starting to an ending colour at an angle (by default
// light grey to a little darker, top to bottom), or flat with the starting colour when there is
// no ending colour or both are the same.
#include <QColor>
#include <QWidget>

class QVQtColorView : public QWidget {
public:
    explicit QVQtColorView(QWidget* parent = nullptr);

    void setStartingColor(const QColor& color);
    // An invalid colour is no ending colour.
    void setEndingColor(const QColor& color);
    // Degrees, counter-clockwise from left-to-right with y up (270 runs top to bottom).
    void setAngle(int degrees);
    QColor startingColor() const { return starting_; }
    QColor endingColor() const { return ending_; }
    int angle() const { return angle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor starting_;
    QColor ending_;
    int angle_;
};
