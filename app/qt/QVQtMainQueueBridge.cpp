#include "app/qt/QVQtMainQueueBridge.h"

#include <exception>

#include <QMetaObject>

#include "foundation/core/QVLog.h"
#include "platform/mainqueue/QVMainQueue.h"

QVQtMainQueueBridge::QVQtMainQueueBridge(QVMainQueue* queue)
    : queue_(queue), receiver_(std::make_unique<QObject>())
{
    queue_->setPostHook([this] { scheduleDrain(); });
    if (queue_->pendingCount() > 0) {
        scheduleDrain();
    }
}

QVQtMainQueueBridge::~QVQtMainQueueBridge()
{
    // After this returns the hook is not running anywhere, so the receiver may go.
    queue_->setPostHook(nullptr);
}

void QVQtMainQueueBridge::scheduleDrain()
{
    if (scheduled_.exchange(true)) {
        return;
    }
    QMetaObject::invokeMethod(
        receiver_.get(), [this] { runDrain(); }, Qt::QueuedConnection);
}

void QVQtMainQueueBridge::runDrain()
{
    // Cleared first: a post made while this drain runs must get a drain of its own in case it
    // lands after the queue was found empty.
    scheduled_.store(false);
    try {
        queue_->drain();
    } catch (const std::exception& error) {
        // An exception must not cross the Qt event loop; the rest of the queue still runs.
        QV_LOG("main queue closure threw: %s", error.what());
        if (queue_->pendingCount() > 0) {
            scheduleDrain();
        }
    } catch (...) {
        QV_LOG("main queue closure threw a non-standard exception");
        if (queue_->pendingCount() > 0) {
            scheduleDrain();
        }
    }
}
