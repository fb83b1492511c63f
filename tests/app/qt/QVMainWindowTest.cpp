#include <gtest/gtest.h>

#include <signal.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

#include "app/qt/QVMainWindow.h"
#include "app/qt/QVQtMainQueueBridge.h"
#include "app/qt/QVQtScreen.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/app/qt/QtTestApplication.h"
#include "tests/support/RunProgram.h"

namespace {

// The window opens with its two panes and its Quit command, and a closure posted by a worker
// runs while it is up. (Quitting the real loop is left to the program test below: an
// application object that has quit once does not come back for the other tests.)
TEST(QVMainWindowTest, OpensWithItsPanesAndRunsTheMainQueue)
{
    QVMainQueue queue;
    QVQtMainQueueBridge bridge(&queue);
    QVMainWindow window;
    window.show();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle().toStdString(), "Gridmason");
    ASSERT_NE(window.listPane(), nullptr);
    ASSERT_NE(window.settingsPane(), nullptr);
    EXPECT_TRUE(window.isAncestorOf(window.listPane()));
    EXPECT_TRUE(window.isAncestorOf(window.settingsPane()));
    EXPECT_TRUE(window.applicationMenu()->actions().contains(window.quitAction()));
    EXPECT_EQ(window.quitAction()->shortcut(), QKeySequence(QKeySequence::Quit));

    bool ranWhileShown = false;
    std::thread([&] { queue.post([&] { ranWhileShown = window.isVisible(); }); }).join();
    EXPECT_TRUE(qttest::spinUntil([&] { return ranWhileShown; }));
    window.close();
}

TEST(QVMainWindowTest, MainScreenResolutionIsReported)
{
    const QSizeF dpi = DisplayDeviceScreenDPI();
    EXPECT_TRUE(std::isfinite(dpi.width()) && dpi.width() > 0);
    EXPECT_TRUE(std::isfinite(dpi.height()) && dpi.height() > 0);
}

// Whether the process has its own handler for the signal yet (SigCgt of /proc/PID/status).
bool catchesSignal(pid_t pid, int sig)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (sig - 1)) & 1ULL;
        }
    }
    return false;
}

// The real program, offscreen: it starts, and a session's SIGTERM ends it through the normal
// exit path (status 0, and no leak report from the sanitizers on the way out).
TEST(QVMainWindowTest, ProgramStartsAndQuitsCleanlyOnTerminate)
{
    testsupport::RunningProgram program({std::string(VC_BIN_DIR) + "/gridmason"});
    ASSERT_TRUE(program.started());
    for (int i = 0; i < 3000 && !catchesSignal(program.pid(), SIGTERM); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(catchesSignal(program.pid(), SIGTERM));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    program.kill(SIGTERM);
    const testsupport::RunResult result = program.finish();
    EXPECT_EQ(result.status, 0) << result.err;
}

} // namespace
