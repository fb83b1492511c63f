#pragma once
// Ends the Qt event loop cleanly on SIGTERM, SIGINT or SIGHUP (a session logout, a Ctrl-C), so
// that the program leaves through the normal return from main with its state written, instead
// of dying inside the signal.
class QSocketNotifier;

class QVQtQuitOnSignal {
public:
    // Installs the handlers at once; the quit itself happens when the event loop runs. Make it
    // after the application object, on its thread. Answers through installed() whether it
    // worked (no pipe, no handlers otherwise).
    QVQtQuitOnSignal();
    // Puts the default handlers back.
    ~QVQtQuitOnSignal();
    QVQtQuitOnSignal(const QVQtQuitOnSignal&) = delete;
    QVQtQuitOnSignal& operator=(const QVQtQuitOnSignal&) = delete;

    bool installed() const { return notifier_ != nullptr; }

private:
    QSocketNotifier* notifier_ = nullptr; // owned
};
