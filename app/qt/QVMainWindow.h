#pragma once
// The desktop program's main window: the batch list on the left, the settings pane on the
// right, the Convert/Cancel button and the pane's toggle below them, a status line, and the
// application menu with its Quit command. It is the passive view of the program's delegate.
// Its frame is kept in the settings when it closes and taken back at the next start; closing
// it ends the program.
#include <QMainWindow>

#include <functional>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/defaults/QVWindowFrameSetting.h"
#include "app/manager/QVAppDelegate.h"

class QAction;
class QMenu;
class QToolButton;
class QVQtImageButton;

class QVMainWindow : public QMainWindow, public QVMainWindowView {
public:
    // The settings key of the window's frame ("x y width height").
    static constexpr const char* kFrameKey = kQVKeyWindowFrame;

    explicit QVMainWindow(QWidget* parent = nullptr);

    // Owned by the window.
    QMenu* applicationMenu() const { return mu_app_; }
    QMenu* helpMenu() const { return mu_help_; }
    // Owned by the window; quits the application.
    QAction* quitAction() const { return quitAction_; }
    // The two panes, owned by the window.
    QWidget* listPane() const { return listPane_; }
    QWidget* settingsPane() const { return settingsPane_; }
    // Owned by the window.
    QVQtImageButton* convertButton() const { return btn_convert_; }
    QToolButton* settingsToggle() const { return btn_settings_; }

    // What the Convert/Cancel button and the pane's toggle run.
    void setConvertAction(std::function<void()> action);
    void setSettingsToggleAction(std::function<void()> action);

    // The frame the settings keep, when it is usable; true when one was taken. Either way the
    // window first grows to what its panes need (call it once they are installed). The frame
    // is kept within the screens both when it is taken and when it is saved.
    bool restoreFrame();
    void saveFrame() const;

    // QVMainWindowView
    void setConvertButton(const QVConvertButtonLook& look) override;
    QVWindowPanes windowPanes() const override;
    void applyWindowPanes(const QVWindowPanes& panes, bool animate) override;
    void bringWindowToFront() override;
    void showStatusMessage(const std::string& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The usable space of every screen; QVWindowFrameSetting's fallback without a screen.
    static QVWindowFrame screensArea();

    QMenu* mu_app_ = nullptr;
    QMenu* mu_help_ = nullptr;
    QAction* quitAction_ = nullptr;
    QWidget* listPane_ = nullptr;
    QWidget* settingsPane_ = nullptr;
    QVQtImageButton* btn_convert_ = nullptr;
    QToolButton* btn_settings_ = nullptr;
};
