/*
 * Converts seconds to timer milliseconds: 0.25 gives 250, negative or non-finite values give 0,
 * and a day is the limit.
 */
#include "app/qt/list/QVQtDelayedCalls.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

void QVQtDelayedCalls::callAfter(double seconds, std::function<void()> call)
{
    const int ms = std::isfinite(seconds) ? int(std::clamp(seconds, 0.0, 86400.0) * 1000) : 0;
    QTimer::singleShot(ms, &context_, [call = std::move(call)] { call(); });
}
