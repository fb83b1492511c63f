#pragma once
// The passive view under the settings controllers: controls named as the controllers name them
// ("pub_outputFormat", "mtx_dataStruct"), each holding a selection, a text, an enabled state
// and, for popups and matrices, a list of items. The controllers decide everything; a view only
// shows what it is told and answers what the user set. Setting a value from a controller never
// counts as a user action. A control the view does not have reads as unselected (-1) and empty,
// and ignores what it is told.
//
// Selections by kind: a popup's item index; a matrix's row (one column) or column (one row); a
// segmented control's segment; a check box 0 (off) or 1 (on); -1 is "none selected".
#include <string>
#include <string_view>
#include <vector>

// One item of a popup or one cell of a matrix. A popup item carries a tag (-1 for items that
// stand for nothing, such as "None") and may name a theme image ("globe").
struct QVMenuItemInfo {
    std::string title;
    int tag = 0;
    std::string imageName;

    bool operator==(const QVMenuItemInfo&) const = default;
};

class QVControlsView {
public:
    virtual ~QVControlsView() = default;

    virtual int selectedIndex(std::string_view control) const = 0;
    virtual void setSelectedIndex(std::string_view control, int index) = 0;
    virtual void setControlEnabled(std::string_view control, bool enabled) = 0;
    // Replaces the items of a popup or the cell titles of a matrix; selects nothing.
    virtual void setItems(std::string_view control, const std::vector<QVMenuItemInfo>& items) = 0;
    // A field's or a label's text, a button's or a check box's title.
    virtual std::string text(std::string_view control) const = 0;
    virtual void setText(std::string_view control, const std::string& text) = 0;
    virtual void setToolTip(std::string_view control, const std::string& text) = 0;
};

// Where a view sends what the user did. controlAction: a control changed (a click, a chosen
// item, a segment, each edit of a text field); controlEditingEnded: a text field's editing ends.
class QVControlsTarget {
public:
    virtual ~QVControlsTarget() = default;

    virtual void controlAction(std::string_view control) = 0;
    virtual void controlEditingEnded(std::string_view control) { (void)control; }
};
