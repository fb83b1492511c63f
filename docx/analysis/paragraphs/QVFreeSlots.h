#pragma once
// The slots 0..n-1 of an array walked in order while elements are taken out of it: find(i)
// answers the first slot at or after i not yet taken (n when none is left), in near-constant
// amortised time, so that repeated walks over what is left cost no more than one walk.
#include <cstddef>
#include <vector>

class QVFreeSlots {
public:
    explicit QVFreeSlots(size_t n) : next_(n + 1)
    {
        for (size_t i = 0; i <= n; ++i) {
            next_[i] = i;
        }
    }

    // The first slot at or after i (at most n) not yet taken.
    size_t find(size_t i)
    {
        while (next_[i] != i) {
            next_[i] = next_[next_[i]];
            i = next_[i];
        }
        return i;
    }

    // Takes slot i (i < n) out; taking it again changes nothing.
    void take(size_t i) { next_[i] = i + 1; }

private:
    std::vector<size_t> next_;
};
