// The option-panel half of QVPDFConversionSettings: view binding, reports and Done.
#include "app/tables/QVPDFConversionSettings.h"

#include "platform/settings/QVSettingsStore.h"

QVPDFConversionSettings::~QVPDFConversionSettings() = default;

void QVPDFConversionSettings::loadView(QVControlsView* view)
{
    // A null view unbinds the panel, but viewLoaded_ stays set: viewDidLoad runs once, for the
    // first view that is not null, and a later view is only stored.
    view_ = view;
    if (view_ != nullptr && !viewLoaded_) {
        viewLoaded_ = true;
        viewDidLoad();
    }
}

void QVPDFConversionSettings::fillWithValues(QVSourceFileItem* item)
{
    (void)item;
}

void QVPDFConversionSettings::updateValueAction()
{
    if (delegate_ != nullptr) {
        delegate_->QVPDFConversionSettingsValueUpdated(*this);
    }
}

// The settings are stored and synchronized before the delegate hears of it, so a delegate that
// reads the store finds the new values.
void QVPDFConversionSettings::buttonDoneAction()
{
    QVSettingsStore& store = QVSettingsStore::standard();
    storeValues(store);
    store.synchronize();
    if (delegate_ != nullptr) {
        delegate_->QVPDFConversionSettingsButtonDoneAction(*this);
    }
}

void QVPDFConversionSettings::controlAction(std::string_view control)
{
    if (control == kDoneButton) {
        buttonDoneAction();
        return;
    }
    // Dependent controls are brought up to date first, so the delegate is told about a settled
    // panel.
    updateDependentControls();
    updateValueAction();
}

int QVPDFConversionSettings::selected(std::string_view control) const
{
    // -1 stands for "no view bound".
    return view_ != nullptr ? view_->selectedIndex(control) : -1;
}

void QVPDFConversionSettings::select(std::string_view control, int index)
{
    if (view_ != nullptr) {
        view_->setSelectedIndex(control, index);
    }
}
