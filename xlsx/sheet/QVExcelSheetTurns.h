#pragma once
// The order in which the sheets of a workbook draw on its shared tables (shared strings, number
// formats, cell formats). Pages are parsed, laid out and built on several workers at once, but
// the indices these tables hand out follow the order of the calls; to give the same workbook
// on any number of workers, a sheet fills its cells' values only when every sheet numbered
// below it has filled its own or will never do so (its page failed, or was let go unbuilt).
//
// No worker waits for its turn: a built page arrives and is parked, and whichever worker
// makes the turns move on (an arrival, an end) fills the values of every page whose turn has
// come, in sheet order, and hands those pages back to be written. A worker only waits when
// more than kMaxParkedSheets pages are parked behind a slow one, so that they cannot pile up.
//
// A page announces its sheet when it joins the workbook (started). A sheet number that was
// never announced is waited for only briefly: a worker reads its page before it parses it, so
// a lower number not announced by then belongs to a page the driver could not read.
//
// Concurrency: every member may be called from any worker; one mutex guards the states and
// the parked pages. One worker at a time runs the fill step, outside the mutex, so fills
// never overlap and go in sheet order, and a worker that arrives meanwhile only parks its page
// for the filling worker to take up. The fill step must not call back into the turns.
//
// Ownership: reference-counted; the document makes it, pages retain it while they hold a turn.
// Parked pages are retained until their turn comes (or clear()); the pages handed back are
// retained for the caller, who releases each.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

#include "foundation/core/QVObject.h"

class QVExcelSheetTurns : public QVObject {
public:
    // Fills a page's values; runs under the turns' lock, in sheet order.
    using FillStep = std::function<void(QVObject* page)>;

    // Turns for the sheets 1 to sheetCount; other numbers never wait.
    explicit QVExcelSheetTurns(int sheetCount);
    ~QVExcelSheetTurns() override;

    QVExcelSheetTurns* retain() override;
    const char* idClassName() override;
    const char* className() override;

    void started(int sheetNumber);
    // The sheet's page is built. Parks it, then fills every page whose turn has come (this one
    // when every lower sheet is done) and answers them in sheet order, retained. A number
    // outside the workbook is filled and answered at once.
    std::vector<QVObject*> arrive(int sheetNumber, QVObject* page, const FillStep& fill);
    // The sheet will never arrive (taken or given up); nothing is filled here.
    void end(int sheetNumber);
    // Fills and answers the pages whose turn has come, as arrive does. With passAll (the end of
    // the run) every sheet still missing is passed over, so no parked page stays behind.
    std::vector<QVObject*> advance(const FillStep& fill, bool passAll = false);
    // Lets go of the parked pages unfilled (a run that ends without a package).
    void clear();

    // How long a lower sheet that was never announced is waited for, in milliseconds.
    static constexpr int kUnannouncedGraceMs = 1000;
    // Pages parked behind a slow page before the next arrival waits: bounds the memory they
    // hold, with room for every worker (at most 16) to park a few.
    static constexpr size_t kMaxParkedSheets = 64;

private:
    enum State : unsigned char { kNone, kStarted, kParked, kEnded };
    bool inRange(int sheetNumber) const;
    // With lock held: fills (outside it) and appends to done the pages whose turn has come,
    // unless another worker is filling already.
    void advanceLocked(std::unique_lock<std::mutex>& lock, const FillStep& fill, bool passAll,
                       std::vector<QVObject*>* done);
    // Under mutex_: takes the next page whose turn has come, or null.
    QVObject* nextLocked(bool passAll);

    std::mutex mutex_;
    std::condition_variable moved_;
    std::vector<State> states_;
    // By sheet number: the parked page, retained, or null.
    std::vector<QVObject*> parked_;
    size_t parkedCount_ = 0;
    // A worker is filling pages (outside the lock).
    bool filling_ = false;
    // The lowest sheet whose turn has not ended (1 at first).
    int firstOpen_ = 1;
    // The unannounced sheet the turns stopped at, and since when.
    int stalledAt_ = 0;
    std::chrono::steady_clock::time_point stalledSince_;
};
