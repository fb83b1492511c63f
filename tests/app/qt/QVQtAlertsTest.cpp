/*
 * Checks the alert that reports an exception, first as a box that is built but not shown, then as
 * one requested by a worker thread. In the second case the request goes into the main queue, the
 * bridge lets the Qt event loop drain it, and the box opens on the GUI thread. A timer plays the
 * user and presses OK.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include "app/qt/QVQtAlerts.h"
#include "app/qt/QVQtMainQueueBridge.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "tests/app/qt/QtTestApplication.h"

namespace {

// The main text is the same for each exception; the details go into the informative text.
const char* const kMessage =
    "An error has occurred. Please copy the log and send it to us for debugging";

struct AlertCase {
    const char* what;
    QVExceptionInfo info;
    const char* informative;
};

TEST(QVQtAlertsTest, ExceptionAlertTextsButtonAndIcon)
{
    // The expected texts fix the layout: entries appear in the order given, separated by a
    // semicolon and a space, and an empty list still prints its braces.
    const std::vector<AlertCase> cases = {
        {"with details",
         {"NSRangeException", "index 7 beyond bounds", {{"page", "7"}, {"file", "a.pdf"}}},
         "Name: NSRangeException\nReason: index 7 beyond bounds\nInfo: {page = 7; file = a.pdf}"},
        {"without details",
         {"Failure", "disk full", {}},
         "Name: Failure\nReason: disk full\nInfo: {}"},
        // Placeholders inside the values are text, not places to fill.
        {"placeholders in values",
         {"%2", "%1 and %3", {{"%1", "%2"}}},
         "Name: %2\nReason: %1 and %3\nInfo: {%1 = %2}"},
        {"non-ASCII",
         {"Fehler", "Datei „ä.pdf“ fehlt", {}},
         "Name: Fehler\nReason: Datei „ä.pdf“ fehlt\nInfo: {}"},
    };
    for (const AlertCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QMessageBox> alert = QVMakeExceptionAlert(c.info);
        EXPECT_EQ(alert->text().toStdString(), kMessage);
        EXPECT_EQ(alert->informativeText().toStdString(), c.informative);
        EXPECT_EQ(alert->icon(), QMessageBox::Critical);
        // Fatal, because front() on the next line needs a button.
        ASSERT_EQ(alert->buttons().size(), 1);
        EXPECT_EQ(alert->buttons().front()->text().toStdString(), "OK");
    }
}

// From a worker, the alert must appear on the GUI thread, modally, through the main queue that
// the Qt loop drains; OK closes it and the caller's worker is never blocked.
TEST(QVQtAlertsTest, AlertFromAWorkerIsShownModallyOnTheGuiThread)
{
    // The alert function uses the program-wide queue, so the bridge has to serve that one and not
    // a queue local to the test.
    QVQtMainQueueBridge bridge(QVMainQueue::mainQueue());
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        ShowAlertWithExceptionInMainThread({"WorkerFailure", "page 3 failed", {}});
        posted = true;
    });
    // No event loop is running yet, so this join would hang if the worker waited for its alert to
    // be answered.
    worker.join();
    EXPECT_TRUE(posted.load());

    bool seen = false;
    bool onGuiThread = false;
    std::string informative;
    QTimer poll;
    // The timer fires on the GUI thread, also while the modal box is up, so the plain variables it
    // shares with the test need no lock.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // Acts on the first box found and ignores later ticks, so OK is pressed once.
        if (box == nullptr || seen) {
            return;
        }
        seen = true;
        onGuiThread = box->thread() == QApplication::instance()->thread();
        informative = box->informativeText().toStdString();
        box->buttons().front()->click();
    });
    poll.start(10);
    // Waits for the box to close and the queue to empty as well, so nothing is left over for the
    // next test.
    EXPECT_TRUE(qttest::spinUntil([&] {
        return seen && QApplication::activeModalWidget() == nullptr &&
               QVMainQueue::mainQueue()->pendingCount() == 0;
    }));
    EXPECT_TRUE(onGuiThread);
    EXPECT_EQ(informative, "Name: WorkerFailure\nReason: page 3 failed\nInfo: {}");
}

} // namespace
