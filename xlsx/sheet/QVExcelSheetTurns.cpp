#include "xlsx/sheet/QVExcelSheetTurns.h"

#include <typeinfo>
#include <utility>

#include "foundation/core/QVLog.h"

namespace {

void releaseAll(std::vector<QVObject*>* pages)
{
    for (QVObject* page : *pages) {
        page->release();
    }
    pages->clear();
}

} // namespace

QVExcelSheetTurns::QVExcelSheetTurns(int sheetCount)
    : states_(static_cast<size_t>(sheetCount > 0 ? sheetCount : 0) + 1, kNone),
      parked_(states_.size(), nullptr)
{ }

QVExcelSheetTurns::~QVExcelSheetTurns()
{
    clear();
}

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

std::vector<QVObject*> QVExcelSheetTurns::arrive(int sheetNumber, QVObject* page,
                                                 const FillStep& fill)
{
    std::vector<QVObject*> done;
    if (page == nullptr) {
        return done;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    if (!inRange(sheetNumber) || states_[size_t(sheetNumber)] == kEnded ||
        states_[size_t(sheetNumber)] == kParked) {
        // No place in the order (or its turn was passed over): it goes on its own.
        lock.unlock();
        done.push_back(page->retain());
        try {
            fill(page);
        } catch (...) {
            releaseAll(&done);
            throw;
        }
        return done;
    }
    states_[size_t(sheetNumber)] = kParked;
    parked_[size_t(sheetNumber)] = page->retain();
    ++parkedCount_;
    try {
        advanceLocked(lock, fill, false, &done);
        // Too many pages behind a slow one: this worker waits for the turns to move, and
        // passes over an unannounced number once its grace time is over.
        while (parkedCount_ > kMaxParkedSheets && done.empty()) {
            moved_.wait_for(lock, std::chrono::milliseconds(kUnannouncedGraceMs));
            advanceLocked(lock, fill, false, &done);
        }
    } catch (...) {
        lock.unlock();
        releaseAll(&done);
        throw;
    }
    return done;
}

void QVExcelSheetTurns::end(int sheetNumber)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (inRange(sheetNumber) && states_[size_t(sheetNumber)] != kParked) {
        states_[size_t(sheetNumber)] = kEnded;
    }
}

std::vector<QVObject*> QVExcelSheetTurns::advance(const FillStep& fill, bool passAll)
{
    std::vector<QVObject*> done;
    std::unique_lock<std::mutex> lock(mutex_);
    try {
        advanceLocked(lock, fill, passAll, &done);
        // At the end, a fill still running on another worker is waited for: every page is
        // then filled and handed out.
        while (passAll && (filling_ || parkedCount_ > 0)) {
            moved_.wait_for(lock, std::chrono::milliseconds(kUnannouncedGraceMs));
            advanceLocked(lock, fill, passAll, &done);
        }
    } catch (...) {
        lock.unlock();
        releaseAll(&done);
        throw;
    }
    return done;
}

void QVExcelSheetTurns::advanceLocked(std::unique_lock<std::mutex>& lock, const FillStep& fill,
                                      bool passAll, std::vector<QVObject*>* done)
{
    // One worker fills at a time, outside the lock; the others only park their pages, which
    // the filling worker takes up before it stops.
    if (filling_) {
        return;
    }
    filling_ = true;
    try {
        while (QVObject* page = nextLocked(passAll)) {
            // Handed back before the fill, so that a fill that throws still lets it go.
            done->push_back(page);
            lock.unlock();
            try {
                fill(page);
            } catch (...) {
                lock.lock();
                throw;
            }
            lock.lock();
            moved_.notify_all();
        }
    } catch (...) {
        filling_ = false;
        moved_.notify_all();
        throw;
    }
    filling_ = false;
}

QVObject* QVExcelSheetTurns::nextLocked(bool passAll)
{
    while (static_cast<size_t>(firstOpen_) < states_.size()) {
        const size_t at = size_t(firstOpen_);
        State& state = states_[at];
        if (state == kParked) {
            QVObject* page = parked_[at];
            parked_[at] = nullptr;
            --parkedCount_;
            state = kEnded;
            ++firstOpen_;
            return page;
        }
        if (state == kEnded) {
            ++firstOpen_;
            continue;
        }
        if (passAll) {
            state = kEnded;
            continue;
        }
        if (state == kStarted) {
            return nullptr;
        }
        // Never announced: passed over once it has been missing for the grace time.
        const auto now = std::chrono::steady_clock::now();
        if (stalledAt_ != firstOpen_) {
            stalledAt_ = firstOpen_;
            stalledSince_ = now;
        }
        if (now - stalledSince_ < std::chrono::milliseconds(kUnannouncedGraceMs) ||
            parkedCount_ == 0) {
            return nullptr;
        }
        QV_LOG("QVExcelSheetTurns: sheet %d never started, the sheets behind it go on", firstOpen_);
        state = kEnded;
    }
    return nullptr;
}

void QVExcelSheetTurns::clear()
{
    std::vector<QVObject*> pages;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (size_t at = 0; at < parked_.size(); ++at) {
            if (parked_[at] != nullptr) {
                pages.push_back(parked_[at]);
                parked_[at] = nullptr;
                states_[at] = kEnded;
            }
        }
        parkedCount_ = 0;
    }
    // Outside the lock: a page let go ends its turn here.
    releaseAll(&pages);
    moved_.notify_all();
}
