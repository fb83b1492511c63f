#pragma once
// The places where the page parser glued the texts of a line into one run, kept so that a
// rule drawn between two of them parts them again once the page is scanned: many producers
// draw a table's borders after its text, so the gluing cannot see them. A join is the byte at
// which a glued text starts in its run's text, the gap on the page before it and whether the
// gluing put a blank into that gap.
//
// Cost: recording is constant time; splitting visits each recorded join once and asks the
// rules about its gap.
//
// Ownership: the joins borrow their runs, which must stay alive and keep their texts (only
// appended to) until splitAtRules or clear.
#include <cstddef>
#include <vector>

class QVArray;
class QVExcelRules;
class QVExcelRunText;

class QVExcelRunJoins {
public:
    // No rule fits a narrower gap: texts this close are one word.
    static constexpr double kMinGap = 0.25;

    // Records that a text glued to `run` starts at byte `offset` of its text (after the blank
    // at offset - 1 when `blank`), the gap before it running from gapLo to gapHi. Gaps narrower
    // than kMinGap are not kept.
    void add(QVExcelRunText* run, long offset, bool blank, double gapLo, double gapHi);
    void clear() { joins_.clear(); }
    size_t count() const { return joins_.size(); }

    // A new list (owned by the caller) of the runs of `runs` in order, with every run that a
    // vertical rule parts at one of its joins replaced by its pieces: new runs with the run's
    // look and line, each holding its part of the text (without the blank the gluing put in)
    // and the box from the end of the gap before it to the start of the gap after it. Null
    // when no run is parted (the list stays as it is). The joins are forgotten either way.
    QVArray* newListSplitAtRules(QVArray* runs, const QVExcelRules& rules);

private:
    struct Join {
        QVExcelRunText* run;
        long offset;
        bool blank;
        double gapLo;
        double gapHi;
    };
    std::vector<Join> joins_;
};
