/*
 * Checks for a GUI application before asking for the primary screen, so a plain QCoreApplication
 * also gets (0, 0).
 */
#include "app/qt/QVQtScreen.h"

#include <QGuiApplication>
#include <QScreen>

QSizeF DisplayDeviceScreenDPI()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        return QSizeF(0, 0);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        return QSizeF(0, 0);
    }
    return QSizeF(screen->physicalDotsPerInchX(), screen->physicalDotsPerInchY());
}
