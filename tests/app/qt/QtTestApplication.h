#pragma once
// The one QApplication of the Qt test program (offscreen), made before the first test.
#include <functional>

#include <QApplication>

namespace qttest {

// Runs the Qt event loop until done() answers true or the seconds pass; answers done().
bool spinUntil(const std::function<bool()>& done, int seconds = 10);

} // namespace qttest
