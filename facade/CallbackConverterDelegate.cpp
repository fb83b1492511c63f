/*
 * Carries converter events from the engine's threads to the main queue, where the callbacks of the
 * request run. An event method checks its slot, then posts a closure that holds the shared slot
 * record and copies of the event's values, but no pointer to this object. The closure of the end
 * event also empties the record before it calls the completion.
 */
#include "facade/CallbackConverterDelegate.h"

#include "platform/mainqueue/QVMainQueue.h"

namespace {

// A null message becomes an empty string, since building a std::string from a null pointer is
// undefined.
std::string textOf(const char* message)
{
    return message != nullptr ? std::string(message) : std::string();
}

} // namespace

CallbackConverterDelegate::CallbackConverterDelegate(QVMainQueue* queue)
    : queue_(queue), slots_(std::make_shared<Slots>())
{ }

// Overwrites the contents and keeps the record itself, so closures already posted see empty slots
// and skip their calls.
void CallbackConverterDelegate::clearHandlers()
{
    *slots_ = Slots();
}

// Each event reads its slot on the engine's thread (empty: nothing is posted) and again when
// the closure runs (emptied since: the call is skipped). The message is copied before posting,
// so the engine may reuse its buffer at once.
void CallbackConverterDelegate::didStartConversion(QVPDF2AllConverter*, bool ok, char* message)
{
    if (!slots_->didStartHandler) {
        return;
    }
    std::shared_ptr<Slots> slots = slots_;
    queue_->post([slots, ok, text = textOf(message)] {
        if (slots->didStartHandler) {
            slots->didStartHandler(ok, text);
        }
    });
}

void CallbackConverterDelegate::didEndPageIndex(QVPDF2AllConverter*, int mergedPages,
                                                int totalPages, bool ok, char* message)
{
    if (!slots_->progressHandler) {
        return;
    }
    std::shared_ptr<Slots> slots = slots_;
    queue_->post([slots, mergedPages, totalPages, ok, text = textOf(message)] {
        if (slots->progressHandler) {
            slots->progressHandler(mergedPages, totalPages, ok, text);
        }
    });
}

void CallbackConverterDelegate::willSaveDoc(QVPDF2AllConverter*)
{
    if (!slots_->willSaveHandler) {
        return;
    }
    std::shared_ptr<Slots> slots = slots_;
    queue_->post([slots] {
        if (slots->willSaveHandler) {
            slots->willSaveHandler();
        }
    });
}

void CallbackConverterDelegate::didEndConversion(QVPDF2AllConverter*, bool ok, char* message)
{
    if (!slots_->completionHandler) {
        return;
    }
    std::shared_ptr<Slots> slots = slots_;
    queue_->post([slots, ok, text = textOf(message)] {
        // Moved to a local before the reset, so the handler may fill the slots for a next request
        // without having them wiped after it returns.
        CompletionHandler completion = std::move(slots->completionHandler);
        *slots = Slots();
        if (completion) {
            completion(ok, text);
        }
    });
}

void CallbackConverterDelegate::catchException(QVPDF2AllConverter*, void*)
{
    if (!slots_->completionHandler) {
        return;
    }
    std::shared_ptr<Slots> slots = slots_;
    queue_->post([slots] {
        if (slots->completionHandler) {
            slots->completionHandler(false, "Internal exception occurred");
        }
    });
}
