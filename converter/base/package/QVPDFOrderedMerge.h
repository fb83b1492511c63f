#pragma once
// The order in which a document's pages reach its output. Page workers finish pages in any
// order; the output takes them strictly by ordinal (1..count). Each ordinal waits until its
// page is ready or known to have failed: a ready page is handed to the document's take step,
// a failed one is stepped over, and the pages behind either go on. At the end, ordinals that
// never arrived are stepped over too (passWaiting), so that no ready page stays behind.
//
// Contract, one line per operation:
//   reset        count ordinals, every one waiting, the next to take is 1.
//   markReady    a waiting ordinal's page can be taken; false outside 1..count or when settled.
//   markFailed   a waiting ordinal will never be taken; false outside 1..count or when settled.
//   take         hands every ready ordinal next in order to the step, stepping over failed
//                ones; stops at the first still waiting, or with passWaiting goes past it.
//   nextOrdinal  the ordinal the merge waits for; count + 1 once every ordinal went by.
//
// Concurrency: none of its own. The document calls it under the lock that guards its pages,
// and the take step runs under that same lock.
//
// Ownership: a plain value; it holds no page, only the state of each ordinal.
#include <functional>
#include <vector>

class QVPDFOrderedMerge {
public:
    enum class State : unsigned char { Waiting, Ready, Failed };

    // No ordinal at all until reset; a negative count counts as none.
    explicit QVPDFOrderedMerge(int count = 0) { reset(count); }

    void reset(int count);
    bool markReady(int ordinal);
    bool markFailed(int ordinal);
    // Waiting for an ordinal outside 1..count.
    State state(int ordinal) const;
    // The number of ordinals handed to step.
    int take(const std::function<void(int ordinal)>& step, bool passWaiting = false);
    int nextOrdinal() const { return next_; }
    int count() const { return static_cast<int>(states_.size()) - 1; }

private:
    bool settle(int ordinal, State state);

    // By ordinal; index 0 unused.
    std::vector<State> states_;
    int next_ = 1;
};
