// The desktop program: the main window over the Qt event loop, which also runs the engine's
// main queue (conversion callbacks arrive there).
#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>

#include <cstdio>
#include <memory>
#include <string>

#include "app/qt/QVMainWindow.h"
#include "app/qt/QVQtMainQueueBridge.h"
#include "app/qt/QVQtQuitOnSignal.h"
#include "app/qt/list/QVSourceListWidget.h"
#include "app/qt/settings/QVQtPreferencesWindow.h"
#include "app/qt/settings/QVQtSettingsPane.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "platform/paths/QVPlatformPaths.h"

int main(int argc, char** argv)
{
    // Without the engine's resources nothing converts: a broken install says so once, at start.
    const std::string problem = qv_platform_resource_problem();
    if (!problem.empty()) {
        std::fprintf(stderr, "gridmason: %s\n", problem.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridmason"));
    QVQtQuitOnSignal quitOnSignal;
    QVQtMainQueueBridge bridge(QVMainQueue::mainQueue());
    QVMainWindow window;
    new QVSourceListWidget(window.listPane()); // owned by the pane
    QVQtSettingsPane::installIn(window.settingsPane());
    // The Preferences window (and its settings) come into being at the first command.
    std::unique_ptr<QVQtPreferencesWindow> preferences;
    QAction* showPreferences =
        window.applicationMenu()->addAction(QStringLiteral("Preferences..."));
    showPreferences->setShortcut(QKeySequence::Preferences);
    QObject::connect(showPreferences, &QAction::triggered, &window, [&preferences] {
        if (!preferences) {
            preferences = std::make_unique<QVQtPreferencesWindow>(
                QVPreferencesWindowController::sharedInstance());
        }
        preferences->controller().showWindow();
    });
    window.show();
    const int status = QApplication::exec();
    // Temporary files live in one private folder of this process; it goes with the process.
    QVPrivateTempFolder::shared().removeMadeFolder();
    return status;
}
