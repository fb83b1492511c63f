/*
 * Unchecks matching entries of one menu, comparing titles exactly, with case and any mnemonic
 * ampersand counted.
 */
#include "app/qt/QVQtMenus.h"

#include <QAction>
#include <QMenu>

void TurnOffMenus(QMenu* menu, const QStringList& titles)
{
    if (menu == nullptr) {
        return;
    }
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && titles.contains(action->text())) {
            action->setChecked(false);
        }
    }
}
