#pragma once
// The Qt widgets behind a passive controls view: each control registered under the name its
// controller uses, and every user action on it sent to the controller's target. Popups are
// QComboBox (item data = tag); matrices and segmented controls are buttons in an exclusive
// QButtonGroup (id = index), made when their items are set; check boxes, line edits, labels and
// buttons are themselves. Only user actions are sent (activated, idClicked, clicked, textEdited,
// editingFinished), never changes a controller makes. All on the GUI thread.
#include <QMetaObject>
#include <QString>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/settings/QVControlsView.h"

class QAbstractButton;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QWidget;

class QVQtControlSet {
public:
    // Whom user actions go to; the target must outlive the widgets or be cleared first.
    explicit QVQtControlSet(QVControlsTarget* target) : target_(target) { }
    // Cuts every connection: the widgets may outlive the set by a moment while their owner goes.
    ~QVQtControlSet();
    QVQtControlSet(const QVQtControlSet&) = delete;
    QVQtControlSet& operator=(const QVQtControlSet&) = delete;
    void setTarget(QVControlsTarget* target) { target_ = target; }

    // Registration; the widgets belong to their parents, the groups to owner.
    void addComboBox(std::string_view name, QComboBox* box);
    void addCheckBox(std::string_view name, QCheckBox* box);
    void addLineEdit(std::string_view name, QLineEdit* edit);
    void addLabel(std::string_view name, QLabel* label);
    void addButton(std::string_view name, QAbstractButton* button);
    // Radio buttons (a matrix) or checkable tool buttons side by side (segments), put into
    // layout when the items are set.
    void addRadioMatrix(std::string_view name, QBoxLayout* layout, QObject* owner);
    void addSegments(std::string_view name, QBoxLayout* layout, QObject* owner);

    // QVControlsView's operations.
    int selectedIndex(std::string_view control) const;
    void setSelectedIndex(std::string_view control, int index);
    void setControlEnabled(std::string_view control, bool enabled);
    void setItems(std::string_view control, const std::vector<QVMenuItemInfo>& items);
    std::string text(std::string_view control) const;
    void setText(std::string_view control, const std::string& text);
    void setToolTip(std::string_view control, const std::string& text);

    // The widget of a control (a group's first button's parent for matrices); null when absent.
    QWidget* widget(std::string_view control) const;
    QButtonGroup* buttonGroup(std::string_view control) const;

private:
    struct Control {
        QComboBox* combo = nullptr;
        QCheckBox* check = nullptr;
        QLineEdit* edit = nullptr;
        QLabel* label = nullptr;
        QAbstractButton* button = nullptr;
        QButtonGroup* group = nullptr;
        QBoxLayout* layout = nullptr;
        bool segments = false;
        bool enabled = true;
    };
    const Control* find(std::string_view control) const;
    void addGroup(std::string_view name, QBoxLayout* layout, QObject* owner, bool segments);
    void send(const std::string& name);

    QVControlsTarget* target_ = nullptr;
    std::map<std::string, Control, std::less<>> controls_;
    std::vector<QMetaObject::Connection> connections_;
};

// A view class over a control set: Base is QVControlsView or one of its extensions.
template <typename Base> class QVQtControlsViewOf : public Base {
public:
    explicit QVQtControlsViewOf(QVControlsTarget* target) : controls_(target) { }

    int selectedIndex(std::string_view control) const override
    {
        return controls_.selectedIndex(control);
    }
    void setSelectedIndex(std::string_view control, int index) override
    {
        controls_.setSelectedIndex(control, index);
    }
    void setControlEnabled(std::string_view control, bool enabled) override
    {
        controls_.setControlEnabled(control, enabled);
    }
    void setItems(std::string_view control, const std::vector<QVMenuItemInfo>& items) override
    {
        controls_.setItems(control, items);
    }
    std::string text(std::string_view control) const override { return controls_.text(control); }
    void setText(std::string_view control, const std::string& text) override
    {
        controls_.setText(control, text);
    }
    void setToolTip(std::string_view control, const std::string& text) override
    {
        controls_.setToolTip(control, text);
    }

    QVQtControlSet& controls() { return controls_; }
    const QVQtControlSet& controls() const { return controls_; }

private:
    QVQtControlSet controls_;
};
