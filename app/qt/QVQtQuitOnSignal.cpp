/*
 * Turns a termination signal into ordinary event loop work: the handler writes one byte to a pipe,
 * and a notifier on the read end drains it and calls quit(). The pipe is shared by the whole
 * process, so while one object holds it a second one installs nothing.
 */
#include "app/qt/QVQtQuitOnSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace {

// Written by the handler, read by the loop: only a write() happens inside the signal.
int g_signalPipe[2] = {-1, -1};
const int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int)
{
    // write() may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    const char byte = 1;
    ssize_t ignored = write(g_signalPipe[1], &byte, 1);
    (void)ignored;
    errno = saved;
}

} // namespace

QVQtQuitOnSignal::QVQtQuitOnSignal()
{
    // Non-blocking ends keep a full pipe from stalling the handler and let the draining loop stop
    // once the pipe is empty.
    if (g_signalPipe[0] >= 0 || pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        return;
    }
    notifier_ = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier_, &QSocketNotifier::activated, [] {
        char bytes[16];
        while (read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QCoreApplication::quit();
    });
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals) {
        sigaction(sig, &action, nullptr);
    }
}

QVQtQuitOnSignal::~QVQtQuitOnSignal()
{
    if (notifier_ == nullptr) {
        return;
    }
    // The handlers go first, so that no later signal writes to a closed descriptor.
    for (int sig : kSignals) {
        signal(sig, SIG_DFL);
    }
    delete notifier_;
    close(g_signalPipe[0]);
    close(g_signalPipe[1]);
    g_signalPipe[0] = -1;
    g_signalPipe[1] = -1;
}
