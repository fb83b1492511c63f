#include "converter/base/package/QVPDFOrderedMerge.h"

void QVPDFOrderedMerge::reset(int count)
{
    states_.assign(static_cast<size_t>(count > 0 ? count : 0) + 1, State::Waiting);
    next_ = 1;
}

bool QVPDFOrderedMerge::settle(int ordinal, State state)
{
    if (ordinal < 1 || ordinal > count()) {
        return false;
    }
    State& slot = states_[static_cast<size_t>(ordinal)];
    // A page is settled once: a second word on it (a late failure after its page was entered,
    // a page entered after it was given up) changes nothing.
    if (slot != State::Waiting) {
        return false;
    }
    slot = state;
    return true;
}

bool QVPDFOrderedMerge::markReady(int ordinal)
{
    return settle(ordinal, State::Ready);
}

bool QVPDFOrderedMerge::markFailed(int ordinal)
{
    return settle(ordinal, State::Failed);
}

QVPDFOrderedMerge::State QVPDFOrderedMerge::state(int ordinal) const
{
    if (ordinal < 1 || ordinal > count()) {
        return State::Waiting;
    }
    return states_[static_cast<size_t>(ordinal)];
}

int QVPDFOrderedMerge::take(const std::function<void(int ordinal)>& step, bool passWaiting)
{
    int taken = 0;
    while (next_ <= count()) {
        const State state = states_[static_cast<size_t>(next_)];
        if (state == State::Waiting && !passWaiting) {
            break;
        }
        // Advanced before the step runs: a step that throws does not hand its page over twice.
        const int ordinal = next_++;
        if (state == State::Ready) {
            ++taken;
            step(ordinal);
        }
    }
    return taken;
}
