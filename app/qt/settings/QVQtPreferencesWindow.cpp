/*
 * Shows the preferences page in a window whose closing, page placement and size are steered by a
 * controller. The constructor builds the toolbar and the page, registers the controls, and then
 * binds the controller with loadView. The page is placed by hand in a content widget without a
 * layout, so its size hint is the measure for both the page and the window. Closing goes through
 * closeEvent, where the controller can refuse; the window is then only hidden and can be shown
 * again.
 */
#include "app/qt/settings/QVQtPreferencesWindow.h"

#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QToolBar>
#include <QToolButton>

#include <cmath>

namespace {

using Preferences = QVPreferencesWindowController;

} // namespace

QVQtPreferencesWindow::QVQtPreferencesWindow(QVPreferencesWindowController& controller,
                                             QWidget* parent)
    : QMainWindow(parent), QVQtControlsViewOf<QVPreferencesWindowView>(&controller),
      controller_(controller)
{
    setObjectName(QStringLiteral("QVPreferencesWindowController"));
    auto* toolbar = addToolBar(QStringLiteral("tb_top"));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    general_ = toolbar->addAction(QIcon::fromTheme(QStringLiteral("preferences-system")),
                                  QStringLiteral("General"));
    general_->setObjectName(QString::fromLatin1(Preferences::kGeneralItemIdentifier));
    // The one page's item is always the selected one.
    general_->setCheckable(true);
    general_->setChecked(true);
    // A click toggles a checkable action, so a second click would uncheck it; the handler checks
    // it again. setChecked does not emit triggered, so this does not repeat itself.
    connect(general_, &QAction::triggered, general_, [this] { general_->setChecked(true); });

    content_ = new QWidget;
    setCentralWidget(content_);

    // Made without a parent: isPageInContent stays false until addPageToContent moves the page
    // into the content widget.
    page_ = new QWidget;
    page_->setObjectName(QStringLiteral("preView_General"));
    auto* column = new QVBoxLayout(page_);
    auto* open = new QCheckBox;
    column->addWidget(open);
    auto* annots = new QCheckBox;
    column->addWidget(annots);
    auto* label = new QLabel;
    column->addWidget(label);
    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    column->addLayout(segments);
    column->addStretch(1);

    QVQtControlSet& set = controls();
    // The toolbar makes its own button for the action; that button is what gets registered.
    set.addButton(Preferences::kGeneralItem,
                  qobject_cast<QAbstractButton*>(toolbar->widgetForAction(general_)));
    set.addCheckBox(Preferences::kOpenFileAfterConversion, open);
    set.addCheckBox(Preferences::kParserPDFAnnots, annots);
    set.addLabel(Preferences::kImageDPILabel, label);
    set.addSegments(Preferences::kImageDPI, segments, this);

    animation_ = new QPropertyAnimation(this, "geometry", this);
    // Comes after the page, the controls and the animation exist, since the controller may use
    // them from this call on.
    controller_.loadView(this);
    // The window opens around its page.
    const QSize page = page_->sizeHint();
    // With a page hint of 300 by 160 and a toolbar 50 high, the window becomes 300 by 210.
    resize(page.width(), page.height() + toolbar->sizeHint().height());
}

QVQtPreferencesWindow::~QVQtPreferencesWindow()
{
    controls().setTarget(nullptr);
    controller_.loadView(nullptr);
    // A window closed earlier has already made this call in closeEvent, so the controller can get
    // it twice, the second time after its view was unbound.
    controller_.windowWillClose();
}

void QVQtPreferencesWindow::setWindowTitle(const std::string& title)
{
    // The qualified call is needed because this override hides Qt's method of the same name.
    QMainWindow::setWindowTitle(QString::fromStdString(title));
}

void QVQtPreferencesWindow::showWindow()
{
    show();
    raise();
    activateWindow();
}

void QVQtPreferencesWindow::closeWindow()
{
    close();
}

void QVQtPreferencesWindow::closeEvent(QCloseEvent* event)
{
    if (controller_.windowShouldClose()) {
        controller_.windowWillClose();
        event->accept();
    } else {
        event->ignore();
    }
}

bool QVQtPreferencesWindow::isPageInContent() const
{
    return page_->parentWidget() == content_;
}

void QVQtPreferencesWindow::addPageToContent()
{
    page_->setParent(content_);
    page_->resize(page_->sizeHint());
    // setParent hides a widget, so the page has to be shown again.
    page_->show();
}

void QVQtPreferencesWindow::hideAllPages()
{
    // Only direct children are hidden; the controls inside a page keep their own visibility and
    // reappear with it.
    for (QWidget* child : content_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        child->hide();
    }
}

void QVQtPreferencesWindow::placePageAtOrigin()
{
    page_->resize(page_->sizeHint());
    page_->move(0, 0);
}

void QVQtPreferencesWindow::setPageVisible(bool visible)
{
    page_->setVisible(visible);
}

double QVQtPreferencesWindow::pageWidth() const
{
    return page_->sizeHint().width();
}

double QVQtPreferencesWindow::pageHeight() const
{
    return page_->sizeHint().height();
}

QVWindowRect QVQtPreferencesWindow::contentRect() const
{
    // geometry() is in screen coordinates without the window frame; adding the content's offset in
    // the window gives the content's place on the screen.
    const QRect window = geometry();
    const QPoint origin = content_->mapTo(this, QPoint(0, 0));
    return {double(window.x() + origin.x()), double(window.y() + origin.y()),
            double(content_->width()), double(content_->height())};
}

void QVQtPreferencesWindow::animateContentRect(const QVWindowRect& rect, double seconds,
                                               std::function<void()> done)
{
    // The window keeps its chrome (the toolbar) around the content: it moves and grows by what
    // the content does.
    const QVWindowRect now = contentRect();
    const QRect window = geometry();
    // Only differences are applied: if the content is 160 high and rect asks for 220, the window
    // grows by 60, toolbar included.
    const QRect target(window.x() + int(std::lround(rect.x - now.x)),
                       window.y() + int(std::lround(rect.y - now.y)),
                       window.width() + int(std::lround(rect.width - now.width)),
                       window.height() + int(std::lround(rect.height - now.height)));
    animation_->stop();
    // Drops the done callback of an earlier run, which would otherwise be called again when this
    // one finishes. A run stopped midway does not call its own.
    animation_->disconnect(this);
    animation_->setDuration(int(std::lround(seconds * 1000)));
    animation_->setStartValue(window);
    animation_->setEndValue(target);
    // done must hold a function, as it is called without a check.
    connect(animation_, &QPropertyAnimation::finished, this, [done = std::move(done)] { done(); });
    animation_->start();
}
