#include <csignal>

#include "platform/mainqueue/QVMainQueue.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

int main(int argc, char** argv)
{
    // Past a file-size limit a write then fails with EFBIG, which the run reports and cleans up
    // after like a full disk, instead of the signal ending the process amid its work.
    signal(SIGXFSZ, SIG_IGN);
    return VellumcoreCliRun(argc, argv, stdout, stderr, QVMainQueue::mainQueue());
}
