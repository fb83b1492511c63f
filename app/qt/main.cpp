// The desktop program: the main window over the Qt event loop, which also runs the engine's
// main queue (conversion callbacks arrive there).
#include <QApplication>

#include "app/qt/QVMainWindow.h"
#include "app/qt/QVQtMainQueueBridge.h"
#include "app/qt/QVQtQuitOnSignal.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "platform/mainqueue/QVMainQueue.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gridmason"));
    QVQtQuitOnSignal quitOnSignal;
    QVQtMainQueueBridge bridge(QVMainQueue::mainQueue());
    QVMainWindow window;
    window.show();
    const int status = QApplication::exec();
    // Temporary files live in one private folder of this process; it goes with the process.
    QVPrivateTempFolder::shared().removeMadeFolder();
    return status;
}
