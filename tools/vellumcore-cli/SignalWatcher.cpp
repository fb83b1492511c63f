#include "tools/vellumcore-cli/SignalWatcher.h"

#include <unistd.h>

#include <optional>

#include "facade/QVPDF2AllConverterWrapper.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often the signal watcher looks whether it should stop or the grace period is over.
const std::chrono::milliseconds kWatchPoll(100);
// A signal this soon after the first is the same request delivered twice: a sender such as
// timeout(1) signals the program and then its whole process group.
const std::chrono::milliseconds kRepeatWindow(250);

std::atomic<int> caughtSignal{0};

} // namespace

SignalWatcher::SignalWatcher(FILE* err) : err_(err)
{
    caughtSignal.store(0);
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set_, &oldMask_);
    watcher_ = std::thread([this] { watch(); });
}

SignalWatcher::~SignalWatcher()
{
    stop_.store(true);
    // Woken at once rather than at its next look: every run would otherwise end up to a whole
    // poll late. A signal aimed at the watcher alone is taken by it or dies with it. After a
    // signal the watcher keeps its last look: a sender's repeat of it is still swallowed.
    if (caught() == 0) {
        pthread_kill(watcher_.native_handle(), SIGHUP);
    }
    watcher_.join();
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
}

void SignalWatcher::target(QVPDF2AllConverterWrapper* wrapper)
{
    std::lock_guard<std::mutex> lock(mutex_);
    wrapper_ = wrapper;
    if (wrapper_ != nullptr && caught() != 0) {
        wrapper_->cancelConversion();
    }
}

int SignalWatcher::caught()
{
    return caughtSignal.load();
}

int SignalWatcher::exitStatus()
{
    return 128 + caughtSignal.load();
}

void SignalWatcher::watch()
{
    const struct timespec wait = {0, kWatchPoll.count() * 1000000L};
    std::optional<Clock::time_point> first;
    while (!stop_.load()) {
        const int signal = sigtimedwait(&set_, nullptr, &wait);
        if (stop_.load()) {
            break;
        }
        const Clock::time_point now = Clock::now();
        if (signal > 0 && !first) {
            first = now;
            caughtSignal.store(signal);
            cancel();
        } else if (signal > 0 && now - *first >= kRepeatWindow) {
            endNow(signal);
        } else if (signal <= 0 && first && now - *first >= kGracePeriod) {
            endNow(caughtSignal.load());
        }
    }
}

void SignalWatcher::cancel()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (wrapper_ != nullptr) {
        wrapper_->cancelConversion();
    }
}

void SignalWatcher::endNow(int signal)
{
    // The engine's threads may still run: what they noted goes, and no destructor of the
    // program runs under their feet.
    QVPDFUnfinishedPaths::RemoveAll();
    fprintf(err_, "Ended before the conversion stopped; its unfinished files were removed.\n");
    fflush(err_);
    _exit(128 + signal);
}
