#pragma once
// Menu helpers of the desktop program.
#include <QStringList>

class QMenu;

// Every item of the menu (its own items, not those of submenus) whose title is one of the
// titles is set to the off state. A null menu does nothing.
void TurnOffMenus(QMenu* menu, const QStringList& titles);
