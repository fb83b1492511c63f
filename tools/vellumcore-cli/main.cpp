#include "platform/mainqueue/QVMainQueue.h"
#include "tools/vellumcore-cli/VellumcoreCli.h"

int main(int argc, char** argv)
{
    return VellumcoreCliRun(argc, argv, stdout, stderr, QVMainQueue::mainQueue());
}
