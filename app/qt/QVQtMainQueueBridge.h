#pragma once
// Lets the Qt event loop drain the engine's main queue: every post to the queue, from any
// thread, schedules one drain() on the thread that made the bridge (the GUI thread). Posts that
// arrive before the scheduled drain has started share it.
#include <atomic>
#include <memory>

#include <QObject>

class QVMainQueue;

class QVQtMainQueueBridge {
public:
    // Make it on the thread whose event loop should run the queue's closures, after the
    // application object. Closures already waiting get a drain at once.
    explicit QVQtMainQueueBridge(QVMainQueue* queue);
    // Removes the hook; drains scheduled but not yet run are dropped (the closures stay queued).
    ~QVQtMainQueueBridge();
    QVQtMainQueueBridge(const QVQtMainQueueBridge&) = delete;
    QVQtMainQueueBridge& operator=(const QVQtMainQueueBridge&) = delete;

private:
    void scheduleDrain();
    void runDrain();

    QVMainQueue* queue_;
    std::unique_ptr<QObject> receiver_; // queued calls die with it
    std::atomic<bool> scheduled_{false};
};
