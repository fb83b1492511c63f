#pragma once
// A launcher for tests: records what it was asked to open instead of opening it, applying the
// same refusal rules as the real one.
#include "platform/launcher/QVLauncher.h"

#include <vector>

class QVRecordingLauncher : public QVLauncher {
public:
    bool open(const std::string& target) override
    {
        if (!isOpenableTarget(target)) {
            refused.push_back(target);
            return false;
        }
        opened.push_back(target);
        return answer;
    }

    std::vector<std::string> opened;
    std::vector<std::string> refused;
    bool answer = true; // what open() answers for an accepted target
};
