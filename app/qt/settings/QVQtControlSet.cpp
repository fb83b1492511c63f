/*
 * Keeps a table from control name to the Qt widget registered for it, so that a controller can
 * read and change controls without knowing their widget classes. An add method fills the pointer
 * of the entry that fits the widget and, where the user can act on it, connects its signals. The
 * reading and writing methods look the name up and act on whichever pointer is set. An
 * unregistered name is not an error: readers give -1, an empty string or null, and writers do
 * nothing. Registration therefore has to come before a controller loads its state, or those first
 * values are lost.
 */
#include "app/qt/settings/QVQtControlSet.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {

// Strings cross this boundary as UTF-8: fromStdString decodes it here, and toStdString encodes it
// again in text().
QString qstring(const std::string& text)
{
    return QString::fromStdString(text);
}

} // namespace

QVQtControlSet::~QVQtControlSet()
{
    // The lambdas hold a raw this, and in a class that derives from QWidget first and the view
    // second, the set is destroyed before QWidget deletes its children. Without this loop a signal
    // from a dying child would call into a destroyed set. If a widget has gone already,
    // disconnecting does nothing.
    for (const QMetaObject::Connection& connection : connections_) {
        QObject::disconnect(connection);
    }
}

const QVQtControlSet::Control* QVQtControlSet::find(std::string_view control) const
{
    // The map's std::less<> comparator lets a string_view be looked up without building a string
    // first.
    const auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : &found->second;
}

void QVQtControlSet::send(const std::string& name)
{
    // The target is null while a view is torn down, or before its controller is attached; actions
    // arriving then are dropped.
    if (target_ != nullptr) {
        target_->controlAction(name);
    }
}

void QVQtControlSet::addComboBox(std::string_view name, QComboBox* box)
{
    controls_[std::string(name)].combo = box;
    // activated also comes when the user picks the item that is already current, so the target may
    // hear of a choice that changed nothing.
    connections_.push_back(QObject::connect(box, &QComboBox::activated, box,
                                            [this, n = std::string(name)] { send(n); }));
}

void QVQtControlSet::addCheckBox(std::string_view name, QCheckBox* box)
{
    controls_[std::string(name)].check = box;
    connections_.push_back(QObject::connect(box, &QCheckBox::clicked, box,
                                            [this, n = std::string(name)] { send(n); }));
}

void QVQtControlSet::addLineEdit(std::string_view name, QLineEdit* edit)
{
    controls_[std::string(name)].edit = edit;
    const std::string n(name);
    // A field sends two kinds of message: controlAction at each edit by the user, and
    // controlEditingEnded when Return is pressed or the field loses focus.
    connections_.push_back(
        QObject::connect(edit, &QLineEdit::textEdited, edit, [this, n] { send(n); }));
    connections_.push_back(QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, n] {
        if (target_ != nullptr) {
            target_->controlEditingEnded(n);
        }
    }));
}

void QVQtControlSet::addLabel(std::string_view name, QLabel* label)
{
    controls_[std::string(name)].label = label;
}

void QVQtControlSet::addButton(std::string_view name, QAbstractButton* button)
{
    controls_[std::string(name)].button = button;
    connections_.push_back(QObject::connect(button, &QAbstractButton::clicked, button,
                                            [this, n = std::string(name)] { send(n); }));
}

void QVQtControlSet::addGroup(std::string_view name, QBoxLayout* layout, QObject* owner,
                              bool segments)
{
    Control& control = controls_[std::string(name)];
    control.group = new QButtonGroup(owner);
    control.group->setExclusive(true);
    control.layout = layout;
    control.segments = segments;
    // The clicked id is dropped: the target gets only the name and can ask selectedIndex for the
    // position.
    connections_.push_back(QObject::connect(control.group, &QButtonGroup::idClicked, control.group,
                                            [this, n = std::string(name)] { send(n); }));
}

void QVQtControlSet::addRadioMatrix(std::string_view name, QBoxLayout* layout, QObject* owner)
{
    addGroup(name, layout, owner, false);
}

void QVQtControlSet::addSegments(std::string_view name, QBoxLayout* layout, QObject* owner)
{
    addGroup(name, layout, owner, true);
}

// Popups and groups give the position of the choice, not the item's tag, and -1 when nothing is
// chosen; a check box gives 1 or 0.
int QVQtControlSet::selectedIndex(std::string_view control) const
{
    const Control* c = find(control);
    if (c == nullptr) {
        return -1;
    }
    if (c->combo != nullptr) {
        return c->combo->currentIndex();
    }
    if (c->check != nullptr) {
        return c->check->isChecked() ? 1 : 0;
    }
    if (c->group != nullptr) {
        return c->group->checkedId();
    }
    return -1;
}

void QVQtControlSet::setSelectedIndex(std::string_view control, int index)
{
    const Control* c = find(control);
    if (c == nullptr) {
        return;
    }
    if (c->combo != nullptr) {
        // An index past the end clears the choice: with 3 items, 2 selects the last one and 3
        // becomes -1.
        c->combo->setCurrentIndex(index < c->combo->count() ? index : -1);
    } else if (c->check != nullptr) {
        c->check->setChecked(index == 1);
    } else if (c->group != nullptr) {
        // Ids are positions from 0, so -1 or an index too large finds no button and falls to the
        // branch that clears the choice.
        if (QAbstractButton* button = c->group->button(index)) {
            button->setChecked(true);
        } else if (QAbstractButton* checked = c->group->checkedButton()) {
            // An exclusive group cannot uncheck its last button; open it for the moment.
            c->group->setExclusive(false);
            checked->setChecked(false);
            c->group->setExclusive(true);
        }
    }
}

void QVQtControlSet::setControlEnabled(std::string_view control, bool enabled)
{
    const auto found = controls_.find(control);
    if (found == controls_.end()) {
        return;
    }
    Control& c = found->second;
    // Remembered as well as applied, because setItems replaces a group's buttons and gives the new
    // ones this state.
    c.enabled = enabled;
    if (c.group != nullptr) {
        for (QAbstractButton* button : c.group->buttons()) {
            button->setEnabled(enabled);
        }
    } else if (QWidget* w = widget(control)) {
        w->setEnabled(enabled);
    }
}

void QVQtControlSet::setItems(std::string_view control, const std::vector<QVMenuItemInfo>& items)
{
    const Control* c = find(control);
    if (c == nullptr) {
        return;
    }
    if (c->combo != nullptr) {
        c->combo->clear();
        for (const QVMenuItemInfo& item : items) {
            const QIcon icon =
                item.imageName.empty() ? QIcon() : QIcon::fromTheme(qstring(item.imageName));
            c->combo->addItem(icon, qstring(item.title), item.tag);
        }
        // Adding the first item to an empty combo box makes it current; this returns it to no
        // choice until setSelectedIndex is called.
        c->combo->setCurrentIndex(-1);
        return;
    }
    if (c->group == nullptr) {
        return;
    }
    // buttons() returns a list of its own, so removing from the group does not disturb the loop.
    // Deleting a button also takes it out of its layout.
    for (QAbstractButton* button : c->group->buttons()) {
        c->group->removeButton(button);
        delete button;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        QAbstractButton* button = nullptr;
        if (c->segments) {
            auto* segment = new QToolButton;
            segment->setCheckable(true);
            segment->setToolButtonStyle(Qt::ToolButtonTextOnly);
            button = segment;
        } else {
            button = new QRadioButton;
        }
        button->setText(qstring(items[i].title));
        button->setEnabled(c->enabled);
        c->layout->addWidget(button);
        // The explicit id keeps ids equal to positions; without it QButtonGroup would assign
        // negative ones.
        c->group->addButton(button, static_cast<int>(i));
    }
}

std::string QVQtControlSet::text(std::string_view control) const
{
    const Control* c = find(control);
    if (c == nullptr) {
        return std::string();
    }
    if (c->edit != nullptr) {
        return c->edit->text().toStdString();
    }
    if (c->label != nullptr) {
        return c->label->text().toStdString();
    }
    if (c->check != nullptr) {
        return c->check->text().toStdString();
    }
    if (c->button != nullptr) {
        return c->button->text().toStdString();
    }
    if (c->combo != nullptr) {
        return c->combo->currentText().toStdString();
    }
    return std::string();
}

// Combo boxes and groups have no branch here, since their titles come from setItems.
void QVQtControlSet::setText(std::string_view control, const std::string& text)
{
    const Control* c = find(control);
    if (c == nullptr) {
        return;
    }
    if (c->edit != nullptr) {
        c->edit->setText(qstring(text));
    } else if (c->label != nullptr) {
        c->label->setText(qstring(text));
    } else if (c->check != nullptr) {
        c->check->setText(qstring(text));
    } else if (c->button != nullptr) {
        c->button->setText(qstring(text));
    }
}

void QVQtControlSet::setToolTip(std::string_view control, const std::string& text)
{
    if (QWidget* w = widget(control)) {
        w->setToolTip(qstring(text));
    }
}

// Groups give null, as their buttons come and go with setItems; setControlEnabled therefore
// handles them before asking here.
QWidget* QVQtControlSet::widget(std::string_view control) const
{
    const Control* c = find(control);
    if (c == nullptr) {
        return nullptr;
    }
    if (c->combo != nullptr) {
        return c->combo;
    }
    if (c->check != nullptr) {
        return c->check;
    }
    if (c->edit != nullptr) {
        return c->edit;
    }
    if (c->label != nullptr) {
        return c->label;
    }
    if (c->button != nullptr) {
        return c->button;
    }
    return nullptr;
}

QButtonGroup* QVQtControlSet::buttonGroup(std::string_view control) const
{
    const Control* c = find(control);
    return c != nullptr ? c->group : nullptr;
}
