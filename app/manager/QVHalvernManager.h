#pragma once
// The conversion queue: converts the files of a batch one after another through the engine and
// turns the engine's callbacks into notices to its delegate. For each file it writes the
// annotations flag, the image resolution and the worker count into the file's own options,
// hands the engine a copy of them and frees that copy on the main queue after the file's
// finished callback; the next file starts only then, in a later turn of the main queue.
// Main thread only; no locks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVConversionEngine;
class QVHalvernManager;
class QVMainQueue;
class QVPDFOptions;
class QVSourceFileItem;

using QVManagerItemRef = std::shared_ptr<QVSourceFileItem>;

// The notices, each optional (the defaults do nothing). An error is the engine's message; none
// when the engine reported success with no message.
class QVHalvernManagerDelegate {
public:
    virtual ~QVHalvernManagerDelegate() = default;
    virtual void QVHalvernManagerWillStartConversion(QVHalvernManager&) { }
    // The batch has ended or was stopped, and no file is in flight.
    virtual void QVHalvernManagerDidEndConversion(QVHalvernManager&) { }
    virtual void QVHalvernManagerDidStartConversion(QVHalvernManager&, const QVManagerItemRef&,
                                                    const std::optional<std::string>&)
    { }
    virtual void QVHalvernManagerDidEndConversion(QVHalvernManager&, const QVManagerItemRef&,
                                                  const std::optional<std::string>&)
    { }
    virtual void QVHalvernManagerDidConvertPage(QVHalvernManager&, const QVManagerItemRef&,
                                                uint64_t /*pagesDone*/, uint64_t /*pagesRequested*/)
    { }
    virtual void QVHalvernManagerWillSaveDoc(QVHalvernManager&, const QVManagerItemRef&) { }
};

// The per-conversion values the Preferences give.
struct QVConversionPreferences {
    bool parserPDFAnnots = true;
    int64_t imageDPI = 144;
};

class QVHalvernManager {
public:
    // engine and queue are borrowed and must outlive the manager; the queue is where the step
    // after each finished callback is posted (the one the engine's callbacks arrive on).
    QVHalvernManager(QVConversionEngine& engine, QVMainQueue& queue);
    ~QVHalvernManager();
    QVHalvernManager(const QVHalvernManager&) = delete;
    QVHalvernManager& operator=(const QVHalvernManager&) = delete;

    // Not owned; may be null.
    void setDelegate(QVHalvernManagerDelegate* delegate) { delegate_ = delegate; }
    // Read at each file's start; the default reads the shared Preferences.
    void setPreferencesSource(std::function<QVConversionPreferences()> source);

    // The batch list's items; the batch takes a snapshot of them at start.
    void setSourceItems(std::vector<QVManagerItemRef> items) { sourceItems_ = std::move(items); }
    const std::vector<QVManagerItemRef>& sourceItems() const { return sourceItems_; }

    // Starts a batch over the source items. When a cancelled file is still in flight, the
    // batch is announced at once and its first file starts after that file's end.
    void startConversion();
    // Stops the batch: the file in flight is cancelled and still reports its end; the files
    // not started keep their state.
    void stopConversion();

    bool isConverting() const { return converting_; }
    // True from a file's hand-over to the engine until the step after its finished callback.
    bool isFileInFlight() const { return currentItem_ != nullptr; }
    const QVManagerItemRef& currentConvertItem() const { return currentItem_; }
    const std::vector<QVManagerItemRef>& readyToConvertItems() const { return ready_; }

    // Page workers for a request of that many pages: 2 below 6, 4 below 100, else 5.
    static int32_t WorkerCountForPages(size_t pageCount);

private:
    void continueConversion();
    void startConvertPDFItem(const QVManagerItemRef& item);

    QVConversionEngine& engine_;
    QVMainQueue& queue_;
    QVHalvernManagerDelegate* delegate_ = nullptr;
    std::function<QVConversionPreferences()> preferences_;
    std::vector<QVManagerItemRef> sourceItems_;
    std::vector<QVManagerItemRef> ready_;
    QVManagerItemRef currentItem_;
    bool converting_ = false;
    // Lets closures still queued after the manager has gone do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
