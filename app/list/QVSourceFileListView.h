#pragma once
// The passive view of the batch list: what the list controller shows and asks. The program
// backs it with Qt widgets; tests with a recording view that answers panels and sheets by
// calling the controller back. Every call arrives on the main thread. Rows are indexes into
// the controller's list at the moment of the call.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// What a sheet shows of the file it is about.
struct QVSourceSheetInfo {
    std::string icon;  // image name
    std::string title; // the file's name
    std::string info;  // its size text
};

// The three-button alert of the help command.
struct QVSourceAlertInfo {
    std::string message;
    std::string informativeText;
    std::vector<std::string> buttons; // in order; the answers are 1000, 1001, 1002
};

class QVSourceFileListView {
public:
    virtual ~QVSourceFileListView() = default;

    // Every row is read again from the controller.
    virtual void reloadRows() = 0;
    // The rows (ascending, before removal) left the list; the others keep their content.
    virtual void removeRows(const std::vector<size_t>& rows) = 0;
    // One row's content or progress changed.
    virtual void refreshRow(size_t row) = 0;

    // The selected rows, ascending.
    virtual std::vector<size_t> selectedRows() const = 0;
    // Exactly these rows become selected (none for an empty list); the last is scrolled to.
    virtual void selectRows(const std::vector<size_t>& rows) = 0;
    // The row the user clicked last (for the context menu), if any.
    virtual std::optional<size_t> clickedRow() const = 0;

    virtual void setEmptyMessageHidden(bool hidden) = 0;
    virtual void setRemoveButtonsEnabled(bool enabled) = 0;
    // The program's badge: the list's count, or empty for none.
    virtual void setBadge(const std::string& text) = 0;
    // Whether the row's own remove button shows.
    virtual void setRowRemoveButtonVisible(size_t row, bool visible) = 0;

    // Window-modal; the controller is answered with openPanelDidEnd.
    virtual void showOpenPanel(const std::string& message, const std::string& prompt) = 0;
    // Window-modal sheets; answered through the controller's sheet actions. endSheet closes
    // whichever is open.
    virtual void showUnsupportedSheet(const QVSourceSheetInfo& info) = 0;
    // The password field starts empty and hides what is typed; the notice starts hidden.
    virtual void showPasswordSheet(const QVSourceSheetInfo& info) = 0;
    virtual void setPasswordNoticeVisible(bool visible) = 0;
    virtual void endSheet() = 0;
    // Answered with feedbackAlertDidEnd.
    virtual void showAlert(const QVSourceAlertInfo& alert) = 0;

    // The list's window becomes key and comes to the front (after a drop of files).
    virtual void bringWindowToFront() = 0;
    // The program comes to the front while files are dragged over the list.
    virtual void activateProgram() = 0;
};
