#pragma once
// The custom controls' colours as the toolkit's colours.
#include <QColor>

#include "app/list/QVControlColor.h"

inline QColor qvQtColor(const QVControlColor& c)
{
    return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}
