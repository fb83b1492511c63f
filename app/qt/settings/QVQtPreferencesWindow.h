#pragma once
// The Preferences window as Qt widgets: a toolbar with its General item and the General page
// (two check boxes and the resolution segments). The controller decides; this window shows,
// closes and resizes itself as told, the resize being a geometry animation.
#include <QMainWindow>

#include "app/qt/settings/QVQtControlSet.h"
#include "app/settings/QVPreferencesWindowController.h"

class QAction;
class QPropertyAnimation;

class QVQtPreferencesWindow : public QMainWindow,
                              public QVQtControlsViewOf<QVPreferencesWindowView> {
public:
    // Binds (and loads) the controller, which must outlive the window.
    explicit QVQtPreferencesWindow(QVPreferencesWindowController& controller,
                                   QWidget* parent = nullptr);
    ~QVQtPreferencesWindow() override;

    QVPreferencesWindowController& controller() const { return controller_; }
    // Owned by the window.
    QWidget* generalPage() const { return page_; }
    QAction* generalAction() const { return general_; }

    void setWindowTitle(const std::string& title) override;
    void showWindow() override;
    void closeWindow() override;
    bool isPageInContent() const override;
    void addPageToContent() override;
    void hideAllPages() override;
    void placePageAtOrigin() override;
    void setPageVisible(bool visible) override;
    double pageWidth() const override;
    double pageHeight() const override;
    QVWindowRect contentRect() const override;
    void animateContentRect(const QVWindowRect& rect, double seconds,
                            std::function<void()> done) override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QVPreferencesWindowController& controller_;
    QWidget* content_ = nullptr;
    QWidget* page_ = nullptr;
    QAction* general_ = nullptr;
    QPropertyAnimation* animation_ = nullptr;
};
