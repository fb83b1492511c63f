#include "platform/launcher/QVLauncher.h"

#include "platform/launcher/QVXdgOpenLauncher.h"

#include <atomic>
#include <cctype>

namespace {

std::atomic<QVLauncher*> installed{nullptr};

bool startsWithIgnoringCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) !=
                                    static_cast<unsigned char>(prefix[i])) {
            return false;
        }
    }
    return text.size() > i;
}

} // namespace

bool QVLauncher::isOpenableTarget(const std::string& target)
{
    for (char c : target) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            return false;
        }
    }
    if (!target.empty() && target[0] == '/') {
        return true;
    }
    return startsWithIgnoringCase(target, "http://") ||
           startsWithIgnoringCase(target, "https://") || startsWithIgnoringCase(target, "mailto:");
}

QVLauncher& QVLauncher::current()
{
    if (QVLauncher* launcher = installed.load()) {
        return *launcher;
    }
    // Never destroyed: a detached reaper may still refer to the process's launcher at exit.
    static QVXdgOpenLauncher* xdgOpen = new QVXdgOpenLauncher();
    return *xdgOpen;
}

void QVLauncher::setCurrent(QVLauncher* launcher)
{
    installed.store(launcher);
}
