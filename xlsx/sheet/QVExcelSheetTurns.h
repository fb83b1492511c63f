#pragma once
// The order in which the sheets of a workbook draw on its shared tables (shared strings, number
// formats, fonts, cell formats). Pages are parsed and laid out on several workers at once, but
// the indices these tables hand out follow the order of the calls; to give the same workbook
// on any number of workers, a sheet takes its turn only when every sheet numbered below it has
// taken its own or will never take one (its page failed, or its page was let go unbuilt).
//
// A page announces its sheet when it joins the workbook (started), waits for its turn before
// its cells take values and formats (begin), and gives the turn back after (end); a page that
// is let go without a build, or that fails, ends its turn unused. A sheet number that was
// never announced is waited for only briefly: a worker reads its page before it parses it, so
// a lower number not announced by then belongs to a page the driver could not read.
//
// Concurrency: every member may be called from any worker; one mutex guards the states.
// begin blocks the calling worker; the sheets it waits for never wait for a higher number,
// so the waiting always ends.
//
// Ownership: reference-counted; the document makes it, pages retain it while they hold a turn.
#include <condition_variable>
#include <mutex>
#include <vector>

#include "foundation/core/QVObject.h"

class QVExcelSheetTurns : public QVObject {
public:
    // Turns for the sheets 1 to sheetCount; other numbers never wait.
    explicit QVExcelSheetTurns(int sheetCount);
    ~QVExcelSheetTurns() override;

    QVExcelSheetTurns* retain() override;
    const char* idClassName() override;
    const char* className() override;

    void started(int sheetNumber);
    // Blocks until every lower sheet has ended its turn, or was never announced within the
    // grace time.
    void begin(int sheetNumber);
    // The turn is over (taken or given up). Wakes the sheets waiting behind it.
    void end(int sheetNumber);

    // How long a lower sheet that was never announced is waited for, in milliseconds.
    static constexpr int kUnannouncedGraceMs = 1000;

private:
    enum State : unsigned char { kNone, kStarted, kEnded };
    bool inRange(int sheetNumber) const;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<State> states_;
    // The lowest sheet whose turn has not ended (1 at first).
    int firstOpen_ = 1;
};
