/*
 * Runs a batch as a loop spread over turns of the main queue. startConversion fills ready_,
 * continueConversion takes its front item, startConvertPDFItem hands that to the engine, and the
 * finished callback posts the step that calls continueConversion again. currentItem_ marks the
 * file in flight and converting_ says whether another may start; they are separate because a
 * stopped batch still has to wait for its current file. The notice that closes a batch comes from
 * continueConversion.
 */
#include "app/manager/QVHalvernManager.h"

#include "app/items/QVSourceFileItem.h"
#include "app/manager/QVConversionEngine.h"
#include "app/settings/QVPreferencesWindowController.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/mainqueue/QVMainQueue.h"

namespace {

// An empty message is no error: the engine reports success with one.
std::optional<std::string> errorOfMessage(const std::string& message)
{
    if (message.empty()) {
        return std::nullopt;
    }
    return message;
}

QVConversionPreferences sharedPreferences()
{
    auto& preferences = QVPreferencesWindowController::sharedInstance();
    return {preferences.parserPDFAnnots(), preferences.imageDPI()};
}

} // namespace

QVHalvernManager::QVHalvernManager(QVConversionEngine& engine, QVMainQueue& queue)
    : engine_(engine), queue_(queue), preferences_(sharedPreferences)
{ }

QVHalvernManager::~QVHalvernManager()
{
    *alive_ = false;
}

void QVHalvernManager::setPreferencesSource(std::function<QVConversionPreferences()> source)
{
    // An empty source falls back to the shared Preferences, so preferences_ can be called without
    // a check.
    preferences_ =
        source ? std::move(source) : std::function<QVConversionPreferences()>(sharedPreferences);
}

int32_t QVHalvernManager::WorkerCountForPages(size_t pageCount)
{
    if (pageCount < 6) {
        return 2;
    }
    if (pageCount < 100) {
        return 4;
    }
    return 5;
}

void QVHalvernManager::startConversion()
{
    ready_ = sourceItems_;
    if (delegate_) {
        delegate_->QVHalvernManagerWillStartConversion(*this);
    }
    // Set after the notice, so a delegate asking isConverting() during it still gets the earlier
    // state.
    converting_ = true;
    // A cancelled file still in flight starts this batch from the step after its end.
    if (!isFileInFlight()) {
        continueConversion();
    }
}

void QVHalvernManager::stopConversion()
{
    // Cleared before the cancel, so the step after the file's end finds the batch stopped and
    // closes it instead of taking the next file.
    converting_ = false;
    engine_.cancelConversion();
}

void QVHalvernManager::continueConversion()
{
    if (converting_ && !ready_.empty()) {
        // A copy, because after the erase a reference to the front would show the next item.
        QVManagerItemRef item = ready_.front();
        ready_.erase(ready_.begin());
        startConvertPDFItem(item);
        return;
    }
    // Cleared before the notice, so a batch that the delegate starts from inside it is not
    // switched off again. An empty batch gets here directly from startConversion.
    converting_ = false;
    if (delegate_) {
        delegate_->QVHalvernManagerDidEndConversion(*this);
    }
}

void QVHalvernManager::startConvertPDFItem(const QVManagerItemRef& item)
{
    currentItem_ = item;
    const std::string source = item->sourcePath();
    const std::optional<std::string> password = item->sourcePassword();
    std::vector<int> pages;
    for (int64_t page : item->outputPDFPageIndexs()) {
        pages.push_back(static_cast<int>(page));
    }
    const std::string format = item->outputFileFormat();

    const QVConversionPreferences preferences = preferences_();
    QVPDFOptions* options = item->convertOpts();
    options->annotationsEnabled = preferences.parserPDFAnnots ? 1 : 0;
    // Written as the Preferences give it (36 to 1200), past the engine's own setter limits.
    options->imageDPI = static_cast<int32_t>(preferences.imageDPI);
    // Counts the pages requested, not those in the document: 3 chosen pages of a long file get 2
    // workers.
    options->threadCount = WorkerCountForPages(pages.size());

    // The copy lives until the step after the finished callback, which frees it.
    auto copy =
        std::make_shared<std::unique_ptr<QVPDFOptions>>(std::make_unique<QVPDFOptions>(options));
    const std::string output = item->newOutputPath();

    // The closures hold a weak reference and test it before touching a member, since the engine
    // may call them after the manager is gone.
    std::weak_ptr<bool> alive = alive_;
    auto started = [this, alive](bool, const std::string& message) {
        if (alive.expired() || !delegate_ || !currentItem_) {
            return;
        }
        delegate_->QVHalvernManagerDidStartConversion(*this, currentItem_, errorOfMessage(message));
    };
    // Emptied before the hand-over, so converting an item again does not add to the notes of its
    // last run.
    item->setPageNotes(std::string());
    auto progress = [this, alive](long done, long total, bool, const std::string& message) {
        if (alive.expired() || !currentItem_) {
            return;
        }
        if (!message.empty()) {
            const std::string& notes = currentItem_->pageNotes();
            currentItem_->setPageNotes(notes.empty() ? message : notes + "\n" + message);
        }
        if (!delegate_) {
            return;
        }
        // A negative count becomes 0 first; cast directly, -1 would turn into a huge unsigned
        // number.
        delegate_->QVHalvernManagerDidConvertPage(*this, currentItem_,
                                                  static_cast<uint64_t>(done < 0 ? 0 : done),
                                                  static_cast<uint64_t>(total < 0 ? 0 : total));
    };
    auto willSave = [this, alive] {
        if (alive.expired() || !delegate_ || !currentItem_) {
            return;
        }
        delegate_->QVHalvernManagerWillSaveDoc(*this, currentItem_);
    };
    auto finished = [this, alive, copy](bool ok, const std::string& message) {
        if (alive.expired()) {
            // With the manager gone no later step is posted, so the copy is freed here.
            copy->reset();
            return;
        }
        const QVManagerItemRef item = currentItem_;
        const std::optional<std::string> error = errorOfMessage(message);
        if (item) {
            // Error and path are stored before the notice, so the delegate finds the item already
            // up to date.
            item->setConversionError(error);
            // The engine may have written elsewhere than asked (a zip, a numbered name).
            const std::string written = engine_.writtenPath();
            if (ok && !written.empty()) {
                item->setOutputPath(written);
            }
            if (delegate_) {
                delegate_->QVHalvernManagerDidEndConversion(*this, item, error);
            }
        }
        // Posted rather than called, so the engine's callback has returned before the next file is
        // handed over.
        queue_.post([this, alive, copy] {
            copy->reset();
            if (alive.expired()) {
                return;
            }
            // Kept until now so that a batch started from the file's end notice waits for this
            // step instead of handing over a second file.
            currentItem_.reset();
            continueConversion();
        });
    };
    engine_.convertPDFAtPath(source, password, pages, format, output, copy->get(),
                             std::move(started), std::move(progress), std::move(willSave),
                             std::move(finished));
}
