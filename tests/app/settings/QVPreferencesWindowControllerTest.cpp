/*
 * Checks the preferences controller through a recording view and through the settings store. A
 * bare controller already answers value queries; loading a view adds the mapping from values to
 * control selections. Controllers share the store behind QVSettingsStore::standard(), so what one
 * writes the next one reads, and a test must prepare stored values before it creates its
 * controller.
 */
#include <gtest/gtest.h>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/settings/QVPreferencesWindowController.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

using Preferences = QVPreferencesWindowController;
using settingstest::RecordingPreferencesView;
using settingstest::storedValue;

class PreferencesTest : public ::testing::Test {
protected:
    PreferencesTest() : fixture_("settings-preferences") { }
    settingstest::SettingsFixture fixture_;
};

// A controller with its view attached. Members are destroyed in reverse order, so the view goes
// before the controller it points to.
struct LoadedPreferences {
    LoadedPreferences()
    {
        view.target = &preferences;
        preferences.loadView(&view);
    }
    Preferences preferences;
    RecordingPreferencesView view;
};

TEST_F(PreferencesTest, FirstStartStoresTheThreeDefaults)
{
    Preferences preferences;
    EXPECT_TRUE(preferences.openFileAfterConversion());
    EXPECT_TRUE(preferences.parserPDFAnnots());
    EXPECT_EQ(preferences.imageDPI(), 144);
    // These read the store itself, so the defaults must have been written there and not merely
    // returned by the getters.
    EXPECT_EQ(storedValue(kQVKeyOpenFileAfterConversion), QVSettingsValue(true));
    EXPECT_EQ(storedValue(kQVKeyParserPDFAnnots), QVSettingsValue(true));
    EXPECT_EQ(storedValue(kQVKeyConversionImageDPI), QVSettingsValue(int64_t(144)));
}

// A stored resolution outside 36..1200 is clamped as soon as it is read, before any window;
// one inside but off the table converts as stored while the control shows 144.
TEST_F(PreferencesTest, StoredResolutionIsClampedFromTheStart)
{
    const struct {
        int64_t stored;
        int64_t converts;
        int segment;
    } cases[] = {{2000, 1200, 9}, {100000, 1200, 9}, {-5, 36, 0}, {150, 150, 5}, {600, 600, 8}};
    for (const auto& c : cases) {
        QVSettingsStore::standard().setValue(kQVKeyConversionImageDPI, c.stored);
        QVSettingsStore::standard().synchronize();
        Preferences preferences;
        EXPECT_EQ(preferences.imageDPI(), c.converts) << c.stored;
        RecordingPreferencesView view;
        preferences.loadView(&view);
        EXPECT_EQ(view.at(Preferences::kImageDPI).selected, c.segment) << c.stored;
        // Showing 150 as segment 5, which stands for 144, must not feed 144 back into the value
        // used for converting.
        EXPECT_EQ(preferences.imageDPI(), c.converts) << c.stored;
        // The stored value is rewritten only by a choice.
        EXPECT_EQ(storedValue(kQVKeyConversionImageDPI), QVSettingsValue(c.stored));
    }
}

TEST_F(PreferencesTest, ChangesAreStoredAtOnce)
{
    LoadedPreferences p;
    EXPECT_EQ(p.view.windowTitle, "Preferences");
    EXPECT_EQ(p.view.text(Preferences::kOpenFileAfterConversion), "Open file after conversion");
    EXPECT_TRUE(p.view.pageInContent);

    p.view.choose(Preferences::kOpenFileAfterConversion, 0);
    p.view.choose(Preferences::kParserPDFAnnots, 0);
    // Segment 7 of the resolution table is 300.
    p.view.choose(Preferences::kImageDPI, 7);
    EXPECT_FALSE(p.preferences.openFileAfterConversion());
    EXPECT_FALSE(p.preferences.parserPDFAnnots());
    EXPECT_EQ(p.preferences.imageDPI(), 300);

    // Dropping the shared store stands for a restart: the next controller can only see what the
    // choices saved by themselves.
    QVSettingsStore::resetStandard();
    Preferences restarted;
    EXPECT_FALSE(restarted.openFileAfterConversion());
    EXPECT_FALSE(restarted.parserPDFAnnots());
    EXPECT_EQ(restarted.imageDPI(), 300);
    EXPECT_EQ(storedValue(kQVKeyConversionImageDPI), QVSettingsValue(int64_t(300)));
}

TEST_F(PreferencesTest, CommandTwiceClosesTheWindow)
{
    LoadedPreferences p;
    p.preferences.showWindow();
    EXPECT_TRUE(p.view.shown);
    EXPECT_TRUE(p.preferences.visible());
    p.preferences.showWindow();
    EXPECT_FALSE(p.view.shown);
    EXPECT_FALSE(p.preferences.visible());

    p.preferences.showWindow();
    // Without this notice the controller would still count the window as open, and the next
    // command would close it.
    p.preferences.windowWillClose(); // closed by the user
    p.preferences.showWindow();
    EXPECT_TRUE(p.preferences.visible());
}

// The General page keeps the content's top edge and is centred in the old width; it is shown
// once the resize has ended.
TEST_F(PreferencesTest, GeneralPageKeepsTheTopEdgeAndIsCentred)
{
    // The left edge moves by half the width difference: 100 + (600 - 400) / 2 = 200. A page wider
    // than the window moves it left: 0 + (300 - 500) / 2 = -100.
    EXPECT_EQ(Preferences::ContentRectForPage({100, 50, 600, 300}, 400, 180),
              (QVWindowRect{200, 50, 400, 180}));
    EXPECT_EQ(Preferences::ContentRectForPage({0, 10, 300, 100}, 500, 200),
              (QVWindowRect{-100, 10, 500, 200}));

    LoadedPreferences p;
    p.view.press(Preferences::kGeneralItem);
    EXPECT_EQ(p.view.content, (QVWindowRect{200, 50, 400, 180}));
    EXPECT_EQ(p.view.animationSeconds, 0.15);
    EXPECT_TRUE(p.view.pagePlaced);
    // Can be checked at once because the recording view ends the animation inside the call.
    EXPECT_TRUE(p.view.pageVisible);
}

} // namespace
