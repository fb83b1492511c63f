#include <csignal>
#include <new>
#include <system_error>

#include "foundation/core/QVMemory.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails with EFBIG, which the run reports and cleans up
    // after like a full disk, instead of the signal ending the process amid its work.
    signal(SIGXFSZ, SIG_IGN);
    try {
        return VellumcoreCliRun(argc, argv, stdout, stderr, QVMainQueue::mainQueue());
    } catch (const std::bad_alloc&) {
        // No memory left for the program's own steps (or for a thread's stack): it ends as the
        // engine does when memory runs out, its unfinished files removed.
        qvOutOfMemory();
    } catch (const std::system_error& e) {
        if (e.code() == std::errc::resource_unavailable_try_again) {
            qvOutOfMemory();
        }
        throw;
    }
}
