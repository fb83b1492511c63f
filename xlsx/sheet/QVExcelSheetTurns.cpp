#include "xlsx/sheet/QVExcelSheetTurns.h"

#include <chrono>
#include <typeinfo>

#include "foundation/core/QVLog.h"

QVExcelSheetTurns::QVExcelSheetTurns(int sheetCount)
    : states_(static_cast<size_t>(sheetCount > 0 ? sheetCount : 0) + 1, kNone)
{ }

QVExcelSheetTurns::~QVExcelSheetTurns() = default;

QVExcelSheetTurns* QVExcelSheetTurns::retain()
{
    QVObject::retain();
    return this;
}

const char* QVExcelSheetTurns::idClassName()
{
    return typeid(QVExcelSheetTurns*).name();
}

const char* QVExcelSheetTurns::className()
{
    return "QVExcelSheetTurns";
}

bool QVExcelSheetTurns::inRange(int sheetNumber) const
{
    return sheetNumber >= 1 && static_cast<size_t>(sheetNumber) < states_.size();
}

void QVExcelSheetTurns::started(int sheetNumber)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (inRange(sheetNumber) && states_[size_t(sheetNumber)] == kNone) {
        states_[size_t(sheetNumber)] = kStarted;
    }
}

void QVExcelSheetTurns::begin(int sheetNumber)
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!inRange(sheetNumber)) {
        return;
    }
    const auto grace =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(kUnannouncedGraceMs);
    for (;;) {
        // Every sheet below firstOpen_ has ended, so only the ones in flight are looked at.
        while (static_cast<size_t>(firstOpen_) < states_.size() &&
               states_[size_t(firstOpen_)] == kEnded) {
            ++firstOpen_;
        }
        bool waitStarted = false;
        bool waitUnannounced = false;
        for (int lower = firstOpen_; lower < sheetNumber; ++lower) {
            waitStarted = waitStarted || states_[size_t(lower)] == kStarted;
            waitUnannounced = waitUnannounced || states_[size_t(lower)] == kNone;
        }
        if (!waitStarted && !waitUnannounced) {
            return;
        }
        if (!waitStarted && std::chrono::steady_clock::now() >= grace) {
            // Pages that never came: their numbers are passed over for good.
            for (int lower = firstOpen_; lower < sheetNumber; ++lower) {
                if (states_[size_t(lower)] == kNone) {
                    QV_LOG("QVExcelSheetTurns: sheet %d never started, sheet %d goes on", lower,
                           sheetNumber);
                    states_[size_t(lower)] = kEnded;
                }
            }
            return;
        }
        if (waitStarted) {
            changed_.wait(lock);
        } else {
            changed_.wait_until(lock, grace);
        }
    }
}

void QVExcelSheetTurns::end(int sheetNumber)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!inRange(sheetNumber)) {
            return;
        }
        states_[size_t(sheetNumber)] = kEnded;
    }
    changed_.notify_all();
}
