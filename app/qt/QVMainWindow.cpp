#include "app/qt/QVMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>

QVMainWindow::QVMainWindow(QWidget* parent) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Gridmason"));
    setMinimumSize(720, 480);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    listPane_ = new QWidget(splitter);
    listPane_->setObjectName(QStringLiteral("listPane"));
    settingsPane_ = new QWidget(splitter);
    settingsPane_->setObjectName(QStringLiteral("settingsPane"));
    splitter->addWidget(listPane_);
    splitter->addWidget(settingsPane_);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    setCentralWidget(splitter);

    mu_app_ = menuBar()->addMenu(QStringLiteral("Gridmason"));
    quitAction_ = mu_app_->addAction(QStringLiteral("Quit Gridmason"));
    quitAction_->setShortcut(QKeySequence::Quit);
    // Queued so that a quit chosen inside a nested loop still ends the main one.
    connect(quitAction_, &QAction::triggered, qApp, &QApplication::quit, Qt::QueuedConnection);
}
