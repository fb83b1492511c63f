#pragma once
// The output formats: the title the user sees (and the file item and the settings keep), the
// engine's format code, and the batch list's icon for it. Titles are not translated.
//
// An instance is an option panel: it shows a file's options in its controls (fillWithValues),
// reports each change of a control to its delegate, which writes the panel's values into the
// selected file's options (writeValuesToOptions), and on Done stores the values as the defaults
// of files added later, then asks the delegate to close it. Panels live on the main thread.
#include "app/settings/QVControlsView.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class QVPDFConversionSettings;
class QVPDFOptions;
class QVSettingsStore;
class QVSourceFileItem;

// What a panel reports. A delegate answers what it overrides; the others are skipped.
class QVPDFConversionSettingsDelegate {
public:
    virtual ~QVPDFConversionSettingsDelegate() = default;
    // A control of the panel changed; its values are ready to be written into a file.
    virtual void QVPDFConversionSettingsValueUpdated(QVPDFConversionSettings& panel)
    {
        (void)panel;
    }
    // Done was pressed after the values were stored.
    virtual void QVPDFConversionSettingsButtonDoneAction(QVPDFConversionSettings& panel)
    {
        (void)panel;
    }
};

// One row; the texts are static and owned by the table.
struct QVOutputFormat {
    const char* title;
    const char* code;
    const char* icon;
};

class QVPDFConversionSettings : public QVControlsTarget {
public:
    // The title and code of a new file's format.
    static constexpr const char* kDefaultFormatTitle = "Microsoft Excel(.xlsx)";
    static constexpr const char* kDefaultFormatCode = "xlsx";

    // The 16 formats in menu order.
    static const std::vector<QVOutputFormat>& FormatTable();
    // New dictionaries of the 16 titles: title → code, title → icon name.
    static std::map<std::string, std::string> FormatTypeDictionary();
    static std::map<std::string, std::string> FormatIconDictionary();
    // The titles the output-format menu offers, in order: every row but "rtf", which the
    // engine does not write.
    static std::vector<std::string> OfferedFormatTitles();
    // True for the eight image titles (the image group and the seven single image formats).
    static bool isOuputFormatImage(std::string_view title);

    // The name of every panel's Done button.
    static constexpr std::string_view kDoneButton = "btn_done";

    QVPDFConversionSettings() = default;
    ~QVPDFConversionSettings() override;
    QVPDFConversionSettings(const QVPDFConversionSettings&) = delete;
    QVPDFConversionSettings& operator=(const QVPDFConversionSettings&) = delete;

    // The panel's class name, which is also the name of its view's layout.
    virtual const char* interfaceName() const = 0;

    // Not owned; cleared with the panel.
    QVPDFConversionSettingsDelegate* delegate() const { return delegate_; }
    void setDelegate(QVPDFConversionSettingsDelegate* delegate) { delegate_ = delegate; }

    // Binds the panel to its view (not owned: the view's owner unbinds it with null before the
    // view goes). The first binding runs viewDidLoad, which fills the view's item lists.
    void loadView(QVControlsView* view);
    QVControlsView* view() const { return view_; }
    bool isViewLoaded() const { return viewLoaded_; }

    // Shows the item's options in the controls; the base shows nothing. Needs a bound view.
    virtual void fillWithValues(QVSourceFileItem* item);
    // Reports a change to the delegate.
    void updateValueAction();
    // Stores the values, writes the settings file, then reports Done to the delegate.
    void buttonDoneAction();
    // Writes the controls' values into the fields of options this panel edits.
    virtual void writeValuesToOptions(QVPDFOptions& options) const = 0;

    // Done runs buttonDoneAction; any other control updates the controls that depend on it,
    // then reports the change.
    void controlAction(std::string_view control) override;

protected:
    virtual void viewDidLoad() { }
    // Enables the controls that depend on another one's selection.
    virtual void updateDependentControls() { }
    // Stores the controls' values under their keys (Done).
    virtual void storeValues(QVSettingsStore& store) const = 0;
    // The selection of a control; -1 without a view.
    int selected(std::string_view control) const;
    void select(std::string_view control, int index);

private:
    QVPDFConversionSettingsDelegate* delegate_ = nullptr;
    QVControlsView* view_ = nullptr;
    bool viewLoaded_ = false;
};
