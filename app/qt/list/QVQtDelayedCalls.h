#pragma once
// Delayed calls on the Qt event loop: a single-shot timer per call. Calls still pending when
// this object goes are dropped.
#include <QObject>

#include "app/list/QVDelayedCalls.h"

class QVQtDelayedCalls : public QVDelayedCalls {
public:
    void callAfter(double seconds, std::function<void()> call) override;

private:
    QObject context_; // owns the pending timers' connections
};
