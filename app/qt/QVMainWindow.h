#pragma once
// The desktop program's main window: the batch list on the left, the settings pane on the
// right, and the application menu with its Quit command.
#include <QMainWindow>

class QAction;
class QMenu;

class QVMainWindow : public QMainWindow {
public:
    explicit QVMainWindow(QWidget* parent = nullptr);

    // Owned by the window.
    QMenu* applicationMenu() const { return mu_app_; }
    // Owned by the window; quits the application.
    QAction* quitAction() const { return quitAction_; }
    // The two panes, owned by the window.
    QWidget* listPane() const { return listPane_; }
    QWidget* settingsPane() const { return settingsPane_; }

private:
    QMenu* mu_app_ = nullptr;
    QAction* quitAction_ = nullptr;
    QWidget* listPane_ = nullptr;
    QWidget* settingsPane_ = nullptr;
};
