#include "platform/launcher/QVXdgOpenLauncher.h"

#include "foundation/core/QVLog.h"

#include <errno.h>
#include <spawn.h>
#include <sys/wait.h>

#include <thread>

extern char** environ;

namespace {

int waitForChild(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool QVXdgOpenLauncher::open(const std::string& target)
{
    if (!isOpenableTarget(target)) {
        QV_LOG("launcher: refused to open a target that is not an absolute path or an address");
        return false;
    }
    std::string program = "xdg-open";
    std::string argument = target;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) != 0) {
        QV_LOG("launcher: cannot run xdg-open");
        return false;
    }
    if (waitForExit_) {
        return waitForChild(pid) == 0;
    }
    std::thread([pid] { waitForChild(pid); }).detach();
    return true;
}
