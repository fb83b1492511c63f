/*
 * Takes the place of the real views, so that controllers run without a window system. Calls from a
 * controller only change the records and never call back as a user action, while the test's calls
 * change a record first and then notify the target. The target therefore has to be set before the
 * test acts. Panel views are made when a panel is first placed and kept for later sheets. A folder
 * panel waits for the test's answer, whereas a window animation ends at once.
 */
#pragma once
// Recording views for the settings controllers: every control is a record of its selection,
// items, text, tool tip and enabled state; a test acts as the user through choose() and type(),
// which change a control and tell the controller, as a real view does.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings/QVPreferencesWindowController.h"
#include "app/settings/QVSettingsViewController.h"

namespace settingstest {

struct RecordedControl {
    // -1 means that nothing is selected.
    int selected = -1;
    bool enabled = true;
    std::vector<QVMenuItemInfo> items;
    std::string text;
    std::string toolTip;
};

// The base is a parameter so that panels, the pane and the preferences window share one recording,
// each behind its own interface.
template <typename Base> class RecordingControls : public Base {
public:
    int selectedIndex(std::string_view control) const override
    {
        // Reading does not create a record: an unknown control has no selection.
        const auto found = controls.find(control);
        return found == controls.end() ? -1 : found->second.selected;
    }
    void setSelectedIndex(std::string_view control, int index) override
    {
        at(control).selected = index;
    }
    void setControlEnabled(std::string_view control, bool enabled) override
    {
        at(control).enabled = enabled;
    }
    void setItems(std::string_view control, const std::vector<QVMenuItemInfo>& items) override
    {
        // The selection is left alone, so a controller that replaces the items has to set it
        // again.
        at(control).items = items;
    }
    std::string text(std::string_view control) const override
    {
        const auto found = controls.find(control);
        return found == controls.end() ? std::string() : found->second.text;
    }
    void setText(std::string_view control, const std::string& text) override
    {
        at(control).text = text;
    }
    void setToolTip(std::string_view control, const std::string& text) override
    {
        at(control).toolTip = text;
    }

    RecordedControl& at(std::string_view control)
    {
        // Creates a missing record with its defaults, so a control never set up looks enabled and
        // unselected instead of failing. References stay valid as more controls are added, because
        // map nodes do not move.
        return controls.try_emplace(std::string(control)).first->second;
    }
    // The user picks an item, a row, a segment or a box state.
    void choose(std::string_view control, int index)
    {
        // Recorded before the call, because the controller reads the choice back through
        // selectedIndex(). The enabled state and the item count are not checked.
        at(control).selected = index;
        target->controlAction(control);
    }
    // The user presses a button.
    void press(std::string_view control) { target->controlAction(control); }
    // The user edits a text field.
    void type(std::string_view control, const std::string& text)
    {
        at(control).text = text;
        target->controlAction(control);
    }
    void endEditing(std::string_view control) { target->controlEditingEnded(control); }
    // The title of the selected item; empty when none is selected.
    std::string selectedTitle(std::string_view control)
    {
        const RecordedControl& c = at(control);
        // The sign is tested first, since -1 cast to size_t would be a huge index.
        if (c.selected < 0 || static_cast<size_t>(c.selected) >= c.items.size()) {
            return std::string();
        }
        return c.items[static_cast<size_t>(c.selected)].title;
    }

    // The transparent comparison allows lookups by string_view without building a string.
    std::map<std::string, RecordedControl, std::less<>> controls;
    QVControlsTarget* target = nullptr;
};

using RecordingPanelView = RecordingControls<QVControlsView>;

class RecordingPaneView : public RecordingControls<QVSettingsViewControllerView> {
public:
    void setPreviewPicture(const QVRGBAPicture& picture) override
    {
        previewPicture = picture;
        // Picture and named image exclude each other, so setting one clears the other.
        previewImageName.clear();
    }
    void setPreviewImageNamed(const std::string& name) override
    {
        previewPicture = {};
        previewImageName = name;
    }
    void placePanelInSheet(QVPDFConversionSettings& panel) override
    {
        // Indexing makes an empty slot for a panel placed for the first time; only then is its
        // view built and loaded. Later sheets find the same view with its selections.
        std::unique_ptr<RecordingPanelView>& view = panelViews[panel.interfaceName()];
        if (!view) {
            view = std::make_unique<RecordingPanelView>();
            view->target = &panel;
            panel.loadView(view.get());
        }
        sheetPanel = panel.interfaceName();
    }
    void beginSheet() override { sheetOpen = true; }
    void endSheet(QVPDFConversionSettings& panel) override
    {
        sheetOpen = false;
        endedPanels.push_back(panel.interfaceName());
    }
    void runFolderPanel(const QVFolderPanelRequest& request,
                        std::function<void(bool, const std::string&)> completion) override
    {
        folderRequests.push_back(request);
        // Held until the test answers; a second request replaces one still waiting.
        pendingFolderPanel = std::move(completion);
    }

    // Answers the folder panel that is running.
    void answerFolderPanel(bool ok, const std::string& url)
    {
        // Moved out first, so a completion that opens another panel can store its own without
        // losing it here. A panel must be running, as calling an empty function throws.
        auto completion = std::move(pendingFolderPanel);
        pendingFolderPanel = nullptr;
        completion(ok, url);
    }
    // Throws if the panel has never been placed in a sheet.
    RecordingPanelView& panelView(const std::string& name) { return *panelViews.at(name); }

    QVRGBAPicture previewPicture;
    std::string previewImageName;
    std::map<std::string, std::unique_ptr<RecordingPanelView>> panelViews;
    std::string sheetPanel;
    bool sheetOpen = false;
    std::vector<std::string> endedPanels;
    std::vector<QVFolderPanelRequest> folderRequests;
    std::function<void(bool, const std::string&)> pendingFolderPanel;
};

class RecordingPreferencesView : public RecordingControls<QVPreferencesWindowView> {
public:
    void setWindowTitle(const std::string& title) override { windowTitle = title; }
    void showWindow() override { shown = true; }
    void closeWindow() override { shown = false; }
    bool isPageInContent() const override { return pageInContent; }
    void addPageToContent() override { pageInContent = true; }
    void hideAllPages() override { pageVisible = false; }
    void placePageAtOrigin() override { pagePlaced = true; }
    void setPageVisible(bool visible) override { pageVisible = visible; }
    // With the starting content below, this size gives the General page 100 + (600 - 400) / 2 =
    // 200 as its left edge.
    double pageWidth() const override { return 400; }
    double pageHeight() const override { return 180; }
    QVWindowRect contentRect() const override { return content; }
    void animateContentRect(const QVWindowRect& rect, double seconds,
                            std::function<void()> done) override
    {
        // Set before done() runs, so the controller already sees the final size when it shows the
        // page.
        content = rect;
        animationSeconds = seconds;
        done();
    }

    std::string windowTitle;
    bool shown = false;
    bool pageInContent = false;
    bool pagePlaced = false;
    bool pageVisible = false;
    QVWindowRect content{100, 50, 600, 300};
    double animationSeconds = 0;
};

} // namespace settingstest
