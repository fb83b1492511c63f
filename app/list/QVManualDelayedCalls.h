#pragma once
// Delayed calls on a clock that only moves when told to: for headless tests of controllers.
#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "app/list/QVDelayedCalls.h"

class QVManualDelayedCalls : public QVDelayedCalls {
public:
    void callAfter(double seconds, std::function<void()> call) override
    {
        pending_.push_back({now_ + std::max(seconds, 0.0), serial_++, std::move(call)});
    }

    // Moves the clock by seconds and runs, in time order, every call that fell due (also those
    // that the calls themselves schedule within the new time).
    void advance(double seconds)
    {
        const double until = now_ + seconds;
        for (;;) {
            auto next = std::min_element(
                pending_.begin(), pending_.end(), [](const Pending& a, const Pending& b) {
                    return a.due < b.due || (a.due == b.due && a.serial < b.serial);
                });
            if (next == pending_.end() || next->due > until) {
                break;
            }
            now_ = std::max(now_, next->due);
            std::function<void()> call = std::move(next->call);
            pending_.erase(next);
            call();
        }
        now_ = until;
    }

    size_t pendingCount() const { return pending_.size(); }
    double now() const { return now_; }

private:
    struct Pending {
        double due;
        unsigned long long serial;
        std::function<void()> call;
    };
    std::vector<Pending> pending_;
    double now_ = 0;
    unsigned long long serial_ = 0;
};
