// The desktop program: the main window over the Qt event loop, which also runs the engine's
// main queue (conversion callbacks arrive there).
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMenu>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/manager/QVAppDelegate.h"
#include "app/manager/QVConversionEngine.h"
#include "app/manager/QVHalvernManager.h"
#include "app/qt/QVMainWindow.h"
#include "app/qt/QVQtMainQueueBridge.h"
#include "app/qt/QVQtQuitOnSignal.h"
#include "app/qt/list/QVSourceListWidget.h"
#include "app/qt/settings/QVQtPreferencesWindow.h"
#include "app/qt/settings/QVQtSettingsPane.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "platform/paths/QVPlatformPaths.h"

namespace {

// Quitting waits this long at most for a cancelled conversion to end; pages stop within one
// page's work, so this is a bound for a runaway, not an expected wait.
constexpr std::chrono::seconds kQuitWait(120);

void addHelpCommand(QMenu* menu, const char* title, std::function<void()> command)
{
    QAction* action = menu->addAction(QString::fromUtf8(title));
    QObject::connect(action, &QAction::triggered, menu,
                     [command = std::move(command)] { command(); });
}

} // namespace

int main(int argc, char** argv)
{
    // Without the engine's resources nothing converts: a broken install says so once, at start.
    const std::string problem = qv_platform_resource_problem();
    if (!problem.empty()) {
        std::fprintf(stderr, "gridmason: %s\n", problem.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    // Qt has set the locale from the environment; numbers and times the program formats stay
    // in the "C" form whatever the user's language.
    std::setlocale(LC_NUMERIC, "C");
    std::setlocale(LC_TIME, "C");
    QApplication::setApplicationName(QStringLiteral("Gridmason"));
    QVQtQuitOnSignal quitOnSignal;
    QVMainQueue* queue = QVMainQueue::mainQueue();
    QVQtMainQueueBridge bridge(queue);

    QVWrapperConversionEngine engine(queue);
    QVHalvernManager manager(engine, *queue);
    QVMainWindow window;
    auto* list = new QVSourceListWidget(window.listPane()); // owned by the pane
    QVQtSettingsPane* pane = QVQtSettingsPane::installIn(window.settingsPane());
    const std::string resources =
        QCoreApplication::applicationDirPath().toStdString() + "/gridmason-resources";
    QVAppDelegate delegate(window, list->controller(), pane->controller(), manager, resources);
    window.setConvertAction([&delegate] { delegate.startOrStopConversion(); });
    window.setSettingsToggleAction([&delegate] { delegate.showOrHidenSettingView(); });
    // The button's command from the keyboard as well.
    QAction* convert = new QAction(QStringLiteral("Convert or Cancel"), &window);
    convert->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    window.applicationMenu()->insertAction(window.quitAction(), convert);
    QObject::connect(convert, &QAction::triggered, &window,
                     [&delegate] { delegate.startOrStopConversion(); });

    // The Preferences window (and its settings) come into being at the first command.
    std::unique_ptr<QVQtPreferencesWindow> preferences;
    QAction* showPreferences =
        window.applicationMenu()->addAction(QStringLiteral("Preferences..."));
    window.applicationMenu()->insertAction(window.quitAction(), showPreferences);
    showPreferences->setShortcut(QKeySequence::Preferences);
    QObject::connect(showPreferences, &QAction::triggered, &window, [&preferences] {
        if (!preferences) {
            preferences = std::make_unique<QVQtPreferencesWindow>(
                QVPreferencesWindowController::sharedInstance());
        }
        preferences->controller().showWindow();
    });
    QMenu* help = window.helpMenu();
    addHelpCommand(help, "Getting Started Sample", [&] { delegate.support_copySampleFiles(); });
    addHelpCommand(help, "Online Manual", [&] { delegate.support_userManual(); });
    addHelpCommand(help, "Release Notes", [&] { delegate.checkUpdates(); });
    help->addSeparator();
    addHelpCommand(help, "Technical Support", [&] { delegate.support_TechnicalSupport(); });
    addHelpCommand(help, "Tell a Friend", [&] { delegate.support_tellAFriend(); });
    addHelpCommand(help, "Follow Us", [&] { delegate.support_followUs(); });
    addHelpCommand(help, "Rate Gridmason", [&] { delegate.support_openInAppStore(); });
    help->addSeparator();
    addHelpCommand(help, "Gridmason Website", [&] { delegate.support_VistOurWebsite(); });

    window.restoreFrame();
    window.show();
    delegate.applicationDidFinishLaunching();
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        files.emplace_back(argv[i]);
    }
    delegate.openFiles(files);

    const int status = QApplication::exec();
    window.saveFrame();
    // Whatever ended the loop (menu, window, signal), a running conversion is cancelled and
    // its end awaited before the engine goes, so no partial output stays.
    delegate.applicationWillTerminate();
    queue->runUntil([&delegate] { return delegate.conversionSettled(); },
                    std::chrono::duration_cast<std::chrono::milliseconds>(kQuitWait));
    queue->drain();
    // Temporary files live in one private folder of this process; it goes with the process.
    QVPrivateTempFolder::shared().removeMadeFolder();
    return status;
}
