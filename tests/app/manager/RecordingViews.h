/*
 * Stands in for the program's list view and main window with objects that draw nothing. The code
 * under test calls them as it would the real views; they keep the last state given, count repeated
 * events, and hand the selection and panes back when asked. Tests read the public fields directly,
 * and a test that drives the list must react to an open password sheet itself.
 */
#pragma once
// Passive views for the program's delegate: a list view that keeps a selection and records
// panels, and a window that records its button, panes and status line.
#include <string>
#include <vector>

#include "app/list/QVSourceFileListView.h"
#include "app/manager/QVAppDelegate.h"

namespace managertest {

class RecordingListView : public QVSourceFileListView {
public:
    void reloadRows() override { }
    void removeRows(const std::vector<size_t>&) override { }
    void refreshRow(size_t) override { }
    std::vector<size_t> selectedRows() const override { return selection; }
    void selectRows(const std::vector<size_t>& rows) override { selection = rows; }
    // No row is ever under the pointer, so commands that ask for a clicked row get none.
    std::optional<size_t> clickedRow() const override { return std::nullopt; }
    void setEmptyMessageHidden(bool) override { }
    void setRemoveButtonsEnabled(bool) override { }
    void setBadge(const std::string&) override { }
    void setRowRemoveButtonVisible(size_t, bool) override { }
    void showOpenPanel(const std::string&, const std::string&) override { ++openPanels; }
    // Both kinds of sheet raise the same count, but only the password sheet sets the flag that
    // asks a test for input.
    void showUnsupportedSheet(const QVSourceSheetInfo&) override { ++sheets; }
    void showPasswordSheet(const QVSourceSheetInfo&) override
    {
        ++sheets;
        passwordSheetOpen = true;
    }
    void setPasswordNoticeVisible(bool) override { }
    // The flag falls only when the list closes its sheet, so a test waiting on it follows the
    // list's own idea of whether it still wants a password.
    void endSheet() override { passwordSheetOpen = false; }
    void showAlert(const QVSourceAlertInfo&) override { }
    void bringWindowToFront() override { }
    void activateProgram() override { }

    std::vector<size_t> selection;
    int openPanels = 0;
    int sheets = 0;
    bool passwordSheetOpen = false;
};

class RecordingWindow : public QVMainWindowView {
public:
    void setConvertButton(const QVConvertButtonLook& look) override { button = look; }
    QVWindowPanes windowPanes() const override { return panes; }
    void applyWindowPanes(const QVWindowPanes& applied, bool animate) override
    {
        // Kept as the current panes too, so the next windowPanes() call returns what was applied
        // and repeated toggles build on each other.
        panes = applied;
        animations.push_back(animate);
    }
    void bringWindowToFront() override { ++fronts; }
    void showStatusMessage(const std::string& text) override { status = text; }

    QVConvertButtonLook button;
    QVWindowPanes panes;
    std::vector<bool> animations;
    int fronts = 0;
    std::string status;
};

} // namespace managertest
