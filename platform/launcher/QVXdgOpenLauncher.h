#pragma once
// The launcher of the Linux desktop: runs "xdg-open TARGET" (found on PATH) by argument vector,
// never through a shell, so blanks, quotes, ";" or "$(...)" in a path reach it as one argument.
#include "platform/launcher/QVLauncher.h"

class QVXdgOpenLauncher : public QVLauncher {
public:
    // waitForExit false (the program's choice): open() answers whether xdg-open started and a
    // background thread collects its exit, so the caller's thread never blocks on it. true:
    // open() waits and answers whether xdg-open exited with status 0.
    explicit QVXdgOpenLauncher(bool waitForExit = false) : waitForExit_(waitForExit) { }

    bool open(const std::string& target) override;

private:
    bool waitForExit_;
};
