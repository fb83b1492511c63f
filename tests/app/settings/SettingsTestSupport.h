#pragma once
// A fresh start for settings tests: home, settings folder and interface language of one test,
// a listed PDF, and a pane loaded into a recording view with a delegate that counts reports.
#include <memory>
#include <optional>
#include <string>

#include "app/items/QVSourceFileItem.h"
#include "app/settings/QVSettingsViewController.h"
#include "platform/settings/QVSettingsStore.h"
#include "tests/app/ScopedConfigHome.h"
#include "tests/app/settings/RecordingSettingsViews.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace settingstest {

class CountingPaneDelegate : public QVSettingsViewControllerDelegate {
public:
    void QVSettingsViewControllerDidUpdateSettings(QVSettingsViewController&) override
    {
        ++updates;
    }
    void QVSettingsViewControllerDidCreationFirstOutputDirectory(QVSettingsViewController&) override
    {
        ++firstFolders;
    }
    int updates = 0;
    int firstFolders = 0;
};

// The settings the test's store holds now, as a restarted program reads them.
inline std::optional<QVSettingsValue> storedValue(const std::string& key)
{
    QVSettingsStore reread(QVSettingsStore::standardFilePath());
    return reread.valueForKey(key);
}

class SettingsFixture {
public:
    explicit SettingsFixture(const char* name)
        : folder(name), home_("HOME", folder.path()), language_("LANGUAGE", "en_US"),
          documents_("XDG_DOCUMENTS_DIR", std::nullopt), config_(folder.path() + "/config")
    { }

    std::unique_ptr<QVSourceFileItem> newItem() const
    {
        return QVSourceFileItem::initWithPath(std::string(VC_FIXTURES_DIR) + "/items/plain.pdf");
    }

    testsupport::TempFolder folder;

private:
    testsupport::ScopedEnvironment home_;
    testsupport::ScopedEnvironment language_;
    testsupport::ScopedEnvironment documents_;
    apptest::ScopedConfigHome config_;
};

// A pane loaded into its recording view; the delegate counts its reports.
struct LoadedPane {
    LoadedPane()
    {
        view.target = &pane;
        pane.setDelegate(&delegate);
        pane.loadView(&view);
    }
    ~LoadedPane() { pane.loadView(nullptr); }

    QVSettingsViewController pane;
    RecordingPaneView view;
    CountingPaneDelegate delegate;
};

} // namespace settingstest
