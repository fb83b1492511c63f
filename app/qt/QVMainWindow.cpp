/*
 * Builds the main window, with two panes in a splitter above a bar of buttons, and carries out
 * what the delegate asks of it. It decides nothing about conversions: clicks run actions set from
 * outside, and the outcome comes back through setConvertButton, applyWindowPanes and
 * showStatusMessage. restoreFrame takes the minimum size from the layouts, so what the panes hold
 * by then decides how small the window can get. Closing the window stores its frame for the next
 * restoreFrame and ends the program.
 */
#include "app/qt/QVMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/qt/list/QVQtImageButton.h"
#include "platform/settings/QVSettingsStore.h"

namespace {

// The pane's own width when it is shown again after a hidden start.
constexpr int kSettingsPaneWidth = 340;

} // namespace

QVMainWindow::QVMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Gridmason"));
    setMinimumSize(720, 480);

    // The widgets are created with parents, which delete them, so the raw pointers kept as members
    // must not be deleted by hand.
    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* splitter = new QSplitter(Qt::Horizontal, central);
    listPane_ = new QWidget(splitter);
    listPane_->setObjectName(QStringLiteral("listPane"));
    settingsPane_ = new QWidget(splitter);
    settingsPane_->setObjectName(QStringLiteral("settingsPane"));
    splitter->addWidget(listPane_);
    splitter->addWidget(settingsPane_);
    // Extra width goes to the list when the window grows, while the settings pane keeps its own.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // Dragging the divider stops at a pane's minimum size, so the settings pane disappears only by
    // being hidden.
    splitter->setChildrenCollapsible(false);
    column->addWidget(splitter, 1);

    auto* bar = new QWidget(central);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    btn_settings_ = new QToolButton(bar);
    btn_settings_->setObjectName(QStringLiteral("btn_settings"));
    btn_settings_->setText(QStringLiteral("Settings"));
    btn_settings_->setToolTip(QStringLiteral("Show or hide the settings"));
    btn_convert_ = new QVQtImageButton(bar);
    btn_convert_->setObjectName(QStringLiteral("btn_convert"));
    btn_convert_->setFixedSize(160, 36);
    row->addWidget(btn_settings_);
    row->addStretch(1);
    row->addWidget(btn_convert_);
    column->addWidget(bar);
    setCentralWidget(central);
    // The first call creates the status bar, which gives it its place in the layout before there
    // is a message.
    statusBar();

    mu_app_ = menuBar()->addMenu(QStringLiteral("Gridmason"));
    quitAction_ = mu_app_->addAction(QStringLiteral("Quit Gridmason"));
    quitAction_->setShortcut(QKeySequence::Quit);
    // Queued so that a quit chosen inside a nested loop still ends the main one.
    connect(quitAction_, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
    mu_help_ = menuBar()->addMenu(QStringLiteral("Help"));
}

void QVMainWindow::setConvertAction(std::function<void()> action)
{
    btn_convert_->setAction(std::move(action));
}

void QVMainWindow::setSettingsToggleAction(std::function<void()> action)
{
    connect(btn_settings_, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
}

bool QVMainWindow::restoreFrame()
{
    // A fixed floor alone lets a tall pane be squeezed until its controls overlap.
    setMinimumSize(minimumSizeHint().expandedTo(QSize(720, 480)));
    // The minimum is the larger value on each axis: a hint of 800 by 400 gives 800 by 480, and a
    // window of 720 by 600 then grows to 800 by 600.
    resize(size().expandedTo(minimumSize()));
    const auto value = QVSettingsStore::standard().valueForKey(kFrameKey);
    const std::string* text = value ? std::get_if<std::string>(&*value) : nullptr;
    const std::optional<QVWindowFrame> stored =
        text != nullptr ? QVWindowFrameSetting::parse(*text) : std::nullopt;
    // A missing value, one that is not a string and text that does not parse all end here, and the
    // window keeps the size it has.
    if (!stored) {
        return false;
    }
    const QVWindowFrame area = screensArea();
    // Uses the minimum size set above, so that step has to come first.
    const QVWindowFrame frame =
        QVWindowFrameSetting::fitted(*stored, area, minimumWidth(), minimumHeight());
    // A frame from a larger or removed screen is only sized, and the window manager places it.
    if (QVWindowFrameSetting::meets(*stored, area)) {
        move(int(frame.x), int(frame.y));
    }
    resize(int(frame.width), int(frame.height));
    return true;
}

void QVMainWindow::saveFrame() const
{
    const QRect geometry = this->geometry();
    // The floor is just 1 by 1 here; the real minimum is applied on restore, when the layouts may
    // ask for a different one.
    const QVWindowFrame frame = QVWindowFrameSetting::fitted(
        {geometry.x(), geometry.y(), geometry.width(), geometry.height()}, screensArea(), 1, 1);
    QVSettingsStore& store = QVSettingsStore::standard();
    store.setValue(kFrameKey, QVWindowFrameSetting::text(frame));
    store.synchronize();
}

QVWindowFrame QVMainWindow::screensArea()
{
    const QScreen* screen = QApplication::primaryScreen();
    if (screen == nullptr) {
        return QVWindowFrameSetting::kFallbackArea;
    }
    // The whole virtual desktop rather than the primary screen alone, so a frame on a second
    // monitor still counts as on screen.
    const QRect area = screen->availableVirtualGeometry();
    return {area.x(), area.y(), area.width(), area.height()};
}

void QVMainWindow::setConvertButton(const QVConvertButtonLook& look)
{
    // The order differs from the struct's: the mouse-in image goes before the mouse-down one.
    btn_convert_->setImages(QString::fromStdString(look.normalImage),
                            QString::fromStdString(look.mouseInImage),
                            QString::fromStdString(look.mouseDownImage), QString());
    btn_convert_->setButtonTitle(QString::fromStdString(look.title));
    btn_convert_->setAccessibleName(QString::fromStdString(look.title));
    btn_convert_->update();
}

QVWindowPanes QVMainWindow::windowPanes() const
{
    QVWindowPanes panes;
    panes.windowWidth = width();
    panes.windowHeight = height();
    panes.minWidth = minimumWidth();
    panes.maxWidth = maximumWidth();
    panes.leftWidth = listPane_->width();
    // isHidden() and not !isVisible(): before the window is shown no child is visible, and the
    // pane would be taken for hidden.
    panes.rightHidden = settingsPane_->isHidden();
    // A hidden pane, or one without a width yet, is reported as 340 wide, so a toggle has a width
    // to work with.
    panes.rightWidth = panes.rightHidden || settingsPane_->width() <= 0 ? kSettingsPaneWidth
                                                                        : settingsPane_->width();
    panes.rightX = settingsPane_->x();
    panes.rightY = settingsPane_->y();
    panes.rightHeight = settingsPane_->height();
    return panes;
}

void QVMainWindow::applyWindowPanes(const QVWindowPanes& panes, bool)
{
    // The splitter lays the two panes out itself; the window takes the computed width.
    settingsPane_->setHidden(panes.rightHidden);
    // Qt keeps the result within the window's limits: a width of 600 with a minimum of 720 gives
    // 720. The height stays as the user left it.
    resize(static_cast<int>(panes.windowWidth), height());
}

void QVMainWindow::bringWindowToFront()
{
    show();
    raise();
    activateWindow();
}

void QVMainWindow::showStatusMessage(const std::string& text)
{
    if (text.empty()) {
        statusBar()->clearMessage();
    } else {
        // No timeout is given, so the line stays until it is replaced or cleared.
        statusBar()->showMessage(QString::fromStdString(text));
    }
}

void QVMainWindow::closeEvent(QCloseEvent* event)
{
    // Saved first, while the window still has its geometry on screen; the quit below is queued and
    // runs after this event is done.
    saveFrame();
    event->accept();
    // Nothing brings a closed window back, so closing it ends the program, also while the
    // Preferences window is open.
    QMetaObject::invokeMethod(qApp, &QApplication::quit, Qt::QueuedConnection);
}
