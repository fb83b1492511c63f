#pragma once
// Screen details of the desktop program.
#include <QSizeF>

// The main screen's device resolution, horizontal and vertical dots per inch; (0, 0) when there
// is no screen (no application object or no display).
QSizeF DisplayDeviceScreenDPI();
