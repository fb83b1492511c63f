#include <malloc.h>
#include <sys/resource.h>

#include <csignal>
#include <new>
#include <system_error>

#include "foundation/core/QVMemory.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

namespace {

// Address space a limit leaves per malloc arena: each arena of a thread reserves 64 MB of it.
constexpr rlim_t kAddressSpacePerArena = rlim_t(256) << 20;

// Under an address-space limit (ulimit -v) the C library's arenas for new threads cannot be
// reserved, and a thread without one then maps a page for every small allocation: the run
// crawls for minutes and spends the limit on page rounding. Few arenas, shared, keep it
// allocating from the heap.
void fitArenasToAddressSpaceLimit()
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return;
    }
    const rlim_t arenas = limit.rlim_cur / kAddressSpacePerArena;
    mallopt(M_ARENA_MAX, arenas < 1 ? 1 : arenas > 64 ? 64 : static_cast<int>(arenas));
}

} // namespace

int main(int argc, char** argv)
{
    fitArenasToAddressSpaceLimit();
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
