#include "tools/vellumcore-cli/SignalWatcher.h"

#include <chrono>

#include "converter/api/QVPDF2AllConverterWrapper.h"

namespace {

// How often the signal watcher looks whether it should stop.
const std::chrono::milliseconds kWatchPoll(100);

std::atomic<int> caughtSignal{0};

} // namespace

SignalWatcher::SignalWatcher()
{
    caughtSignal.store(0);
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set_, &oldMask_);
    watcher_ = std::thread([this] { watch(); });
}

SignalWatcher::~SignalWatcher()
{
    stop_.store(true);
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
    while (!stop_.load()) {
        const int signal = sigtimedwait(&set_, nullptr, &wait);
        if (signal <= 0) {
            continue;
        }
        caughtSignal.store(signal);
        std::lock_guard<std::mutex> lock(mutex_);
        if (wrapper_ != nullptr) {
            wrapper_->cancelConversion();
        }
    }
}
