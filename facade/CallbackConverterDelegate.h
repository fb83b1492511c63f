#pragma once
// The converter's listener inside the wrapper: holds the callbacks of the current request and
// posts every engine event to the main queue, where the callbacks run in posting order.
//
// Ownership: the callback slots live in a shared record that posted closures keep alive, so a
// closure drained after the wrapper has gone finds them still there. The queue is borrowed
// and must outlive every closure posted to it.
#include <functional>
#include <memory>
#include <string>

#include "facade/QVPDF2AllConverterDelegate.h"

class QVMainQueue;

class CallbackConverterDelegate : public QVPDF2AllConverterDelegate {
public:
    using StartHandler = std::function<void(bool ok, const std::string& message)>;
    using ProgressHandler =
        std::function<void(long mergedPages, long totalPages, bool ok, const std::string& message)>;
    using WillSaveHandler = std::function<void()>;
    using CompletionHandler = std::function<void(bool ok, const std::string& message)>;

    // The four slots; written on the main thread between conversions only.
    struct Slots {
        StartHandler didStartHandler;
        ProgressHandler progressHandler;
        WillSaveHandler willSaveHandler;
        CompletionHandler completionHandler;
    };

    explicit CallbackConverterDelegate(QVMainQueue* queue);

    // Empties the four slots.
    void clearHandlers();
    Slots& slots() { return *slots_; }

    void didStartConversion(QVPDF2AllConverter* sender, bool ok, char* message) override;
    void didEndConversion(QVPDF2AllConverter* sender, bool ok, char* message) override;
    void didEndPageIndex(QVPDF2AllConverter* sender, int mergedPages, int totalPages, bool ok,
                         char* message) override;
    void willSaveDoc(QVPDF2AllConverter* sender) override;
    void catchException(QVPDF2AllConverter* sender, void* exception) override;

private:
    QVMainQueue* queue_;
    std::shared_ptr<Slots> slots_;
};
