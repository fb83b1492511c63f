/*
 * Checks that TurnOffMenus unchecks the items of a menu whose text equals one of the given titles
 * and leaves the others as they were. Each case builds a fresh menu with four checked items, a
 * separator and a submenu, makes one call and compares the check marks.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include "app/qt/QVQtMenus.h"

namespace {

struct MenuCase {
    const char* what;
    QStringList titles;
    std::vector<bool> checkedAfter; // "Low", "Medium", "High", separator skipped, "Custom…"
};

TEST(QVQtMenusTest, TurnsOffExactlyTheItemsNamedByTheTitles)
{
    // A title must match an item's whole text, case included: neither "medium" nor "Med" turns off
    // "Medium".
    const std::vector<MenuCase> cases = {
        {"one title", {"Medium"}, {true, false, true, true}},
        {"two titles", {"Low", "High"}, {false, true, false, true}},
        {"every title", {"Low", "Medium", "High", "Custom…"}, {false, false, false, false}},
        {"no match: case matters", {"medium", "Med"}, {true, true, true, true}},
        {"no titles", {}, {true, true, true, true}},
        {"submenu title only", {"Hidden"}, {true, true, true, true}},
    };
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.what);
        QMenu menu;
        std::vector<QAction*> items;
        for (const char* title : {"Low", "Medium", "High"}) {
            QAction* action = menu.addAction(QString::fromUtf8(title));
            action->setCheckable(true);
            action->setChecked(true);
            items.push_back(action);
        }
        // The separator and the submenu's entry are actions of the menu too, but they are kept out
        // of items, so "Custom…" has index 3 in checkedAfter.
        menu.addSeparator();
        QAction* custom = menu.addAction(QStringLiteral("Custom…"));
        custom->setCheckable(true);
        custom->setChecked(true);
        items.push_back(custom);
        QMenu* sub = menu.addMenu(QStringLiteral("More"));
        // Checked like the rest, so a call that went down into submenus would be noticed when
        // "Hidden" is named.
        QAction* hidden = sub->addAction(QStringLiteral("Hidden"));
        hidden->setCheckable(true);
        hidden->setChecked(true);

        TurnOffMenus(&menu, c.titles);
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->isChecked(), c.checkedAfter[i]) << items[i]->text().toStdString();
        }
        EXPECT_TRUE(hidden->isChecked()); // only the menu's own items
    }
    TurnOffMenus(nullptr, {"Low"}); // nothing to do, no crash
}

} // namespace
