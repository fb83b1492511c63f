/*
 * Clicks the controls of the preferences window and compares the window, its controller and the
 * stored settings. Each test builds the controller first and hands it to the window, so a click
 * goes from the control through the controller to the store, while showWindow() on the controller
 * shows or hides the window.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>

#include <cmath>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/qt/settings/QVQtPreferencesWindow.h"
#include "tests/app/qt/QtTestApplication.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

using Preferences = QVPreferencesWindowController;
using settingstest::storedValue;

class QtPreferencesTest : public ::testing::Test {
protected:
    QtPreferencesTest() : fixture_("qt-preferences") { }
    settingstest::SettingsFixture fixture_;
};

TEST_F(QtPreferencesTest, LoadsTheSettingsAndStoresAChoice)
{
    // Stored before the controller and the window are built, so that they load it. 2000 comes out
    // as 1200, the last of the ten buttons, id 9.
    QVSettingsStore::standard().setValue(kQVKeyConversionImageDPI, int64_t(2000));
    Preferences controller;
    QVQtPreferencesWindow window(controller);
    EXPECT_EQ(window.windowTitle().toStdString(), "Preferences");
    EXPECT_EQ(controller.imageDPI(), 1200);
    QButtonGroup* dpi = window.controls().buttonGroup(Preferences::kImageDPI);
    ASSERT_EQ(dpi->buttons().size(), 10);
    EXPECT_EQ(dpi->checkedId(), 9);
    auto* open =
        qobject_cast<QCheckBox*>(window.controls().widget(Preferences::kOpenFileAfterConversion));
    EXPECT_TRUE(open->isChecked());
    EXPECT_EQ(open->text().toStdString(), "Open file after conversion");

    open->click();
    dpi->button(3)->click();
    EXPECT_FALSE(controller.openFileAfterConversion());
    EXPECT_EQ(storedValue(kQVKeyOpenFileAfterConversion), QVSettingsValue(false));
    EXPECT_EQ(storedValue(kQVKeyConversionImageDPI), QVSettingsValue(int64_t(96)));
}

TEST_F(QtPreferencesTest, CommandTwiceClosesTheWindow)
{
    Preferences controller;
    QVQtPreferencesWindow window(controller);
    controller.showWindow();
    EXPECT_TRUE(window.isVisible());
    controller.showWindow();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(controller.visible());
    // Closed by the user, the next command shows it again.
    controller.showWindow();
    // This close starts at the window, so the controller has to hear of it. With a stale visible()
    // the next showWindow() would hide instead of show.
    window.close();
    EXPECT_FALSE(controller.visible());
    controller.showWindow();
    EXPECT_TRUE(window.isVisible());
    window.close();
}

// The General item resizes the window around its content's top edge, centred in the old width,
// and shows the page when the animation ends.
TEST_F(QtPreferencesTest, GeneralPageKeepsTheTopEdgeAndIsCentred)
{
    Preferences controller;
    QVQtPreferencesWindow window(controller);
    window.setGeometry(200, 150, 900, 600);
    controller.showWindow();
    qttest::spinUntil([&] { return window.isVisible(); });
    const QVWindowRect before = window.contentRect();

    qobject_cast<QAbstractButton*>(window.controls().widget(Preferences::kGeneralItem))->click();
    // The animation needs the event loop, so right after the click the page is still hidden. The
    // final rectangle may be read only after the wait.
    EXPECT_FALSE(window.generalPage()->isVisible());
    ASSERT_TRUE(qttest::spinUntil([&] { return window.generalPage()->isVisible(); }));
    const QVWindowRect after = window.contentRect();
    EXPECT_NEAR(after.y, before.y, 1.0);
    // Compares centres, not left edges: content 900 wide at x 200 has its centre at 650, so a page
    // 500 wide would belong at x 400.
    EXPECT_NEAR(after.x + after.width / 2, before.x + before.width / 2, 1.0);
    EXPECT_NEAR(after.width, window.pageWidth(), 1.0);
    EXPECT_NEAR(after.height, window.pageHeight(), 1.0);
    window.close();
}

} // namespace
