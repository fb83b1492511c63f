#pragma once
// The right-hand pane: shows the file selected in the batch list and edits its output format,
// page range, OCR switch and primary OCR language, and, in a sheet, the options of its format or
// of OCR. Every change is written at once into the selected item and reported to the delegate,
// which copies format and options to every listed file while "Apply to All" is on. The pane also
// shows, chooses, creates and reveals the one output folder of all files.
//
// The pane owns its six option panels and is their delegate. It does not own the shown item:
// whoever deletes an item shows another one (or none) first. Main thread only.
#include "app/images/QVRGBAPicture.h"
#include "app/settings/QVControlsView.h"
#include "app/tables/QVOCRTesseractSettings.h"
#include "app/tables/QVPDFConversionSettings.h"

#include <functional>
#include <memory>
#include <string>

class QVExcelSettings;
class QVWordSettings;
class QVHTMLSettings;
class QVImageSettings;
class QVElementSettings;
class QVSettingsViewController;

// A folder chooser or a save panel, run modal to the main window.
struct QVFolderPanelRequest {
    enum class Kind { chooseFolder, saveFolder };
    Kind kind = Kind::chooseFolder;
    std::string directory; // where it starts; empty for the toolkit's choice
    std::string message;
    std::string prompt;
    std::string nameFieldLabel; // save panel only
    std::string proposedName;   // save panel only
};

// The pane's view: its controls, plus the preview picture, the option sheet and folder panels.
class QVSettingsViewControllerView : public QVControlsView {
public:
    virtual void setPreviewPicture(const QVRGBAPicture& picture) = 0;
    // An image of the program's own ("default-eye"); shown empty when the view has none.
    virtual void setPreviewImageNamed(const std::string& name) = 0;
    // Puts the panel's view into the sheet, making and binding it (panel.loadView) the first
    // time, and sizes the sheet to it.
    virtual void placePanelInSheet(QVPDFConversionSettings& panel) = 0;
    // Shows the sheet modal to the main window, which comes to the front.
    virtual void beginSheet() = 0;
    // Closes the sheet and takes the panel's view out of it.
    virtual void endSheet(QVPDFConversionSettings& panel) = 0;
    // Runs the panel; completion gets whether OK was pressed and the chosen file URL or path
    // (empty for none). Never calls completion on Cancel after the view is gone.
    virtual void runFolderPanel(
        const QVFolderPanelRequest& request,
        std::function<void(bool ok, const std::string& url)> completion) = 0;
};

// What the pane reports. Both are optional: a delegate answers what it overrides.
class QVSettingsViewControllerDelegate {
public:
    virtual ~QVSettingsViewControllerDelegate() = default;
    // The selected item's settings changed.
    virtual void QVSettingsViewControllerDidUpdateSettings(QVSettingsViewController& pane)
    {
        (void)pane;
    }
    // The chooser before a conversion was confirmed; the conversion may start.
    virtual void QVSettingsViewControllerDidCreationFirstOutputDirectory(
        QVSettingsViewController& pane)
    {
        (void)pane;
    }
};

class QVSettingsViewController : public QVControlsTarget, public QVPDFConversionSettingsDelegate {
public:
    // The pane's controls, as its view names them.
    static constexpr std::string_view kPreviewIcon = "iv_previewIcon";
    static constexpr std::string_view kPreviewTitle = "tf_previewTitle";
    static constexpr std::string_view kPreviewInfo = "tf_previewInfo";
    static constexpr std::string_view kApplyToAll = "btn_outputApplyToAll";
    static constexpr std::string_view kOutputFormat = "pub_outputFormat";
    static constexpr std::string_view kEnableOCR = "btn_ocrEnableOCR";
    static constexpr std::string_view kMoreSettingsOCR = "btn_moreSettingsOCR";
    static constexpr std::string_view kPageRangeMatrix = "mtx_ouputPageRange";
    static constexpr std::string_view kPageRangeField = "tf_ouputPageRange";
    static constexpr std::string_view kOutputPath = "tf_ouputPath";
    static constexpr std::string_view kMoreSettings = "btn_moreSettings";
    static constexpr std::string_view kExampleTitle = "tf_exTitle";
    static constexpr std::string_view kPageRangeTitle = "tf_pageRangeTitle";
    static constexpr std::string_view kOutputDirTitle = "tf_OutputDirTitle";
    static constexpr std::string_view kBrowse = "btn_browse";
    static constexpr std::string_view kReveal = "btn_reveal";
    static constexpr std::string_view kLanguagePrimary = "pub_Language_Primary";
    // The path field's text while no folder is stored (the conversion then uses Downloads).
    static constexpr const char* kNoFolderText = "/Downloads";

    QVSettingsViewController();
    ~QVSettingsViewController() override;
    QVSettingsViewController(const QVSettingsViewController&) = delete;
    QVSettingsViewController& operator=(const QVSettingsViewController&) = delete;

    // Binds the view (not owned; its owner unbinds it with null before it goes) and loads it.
    void loadView(QVSettingsViewControllerView* view);
    QVSettingsViewControllerView* view() const { return view_; }
    // Where the file-type icons of previews are found; empty for none.
    void setResourceFolder(std::string folder) { resourceFolder_ = std::move(folder); }

    // Not owned.
    QVSettingsViewControllerDelegate* delegate() const { return delegate_; }
    void setDelegate(QVSettingsViewControllerDelegate* delegate) { delegate_ = delegate; }

    // Shows an item (not owned) or, for null, the empty state.
    void setSourceFileItem(QVSourceFileItem* item);
    QVSourceFileItem* sourceFileItem() const { return item_; }
    bool btn_outputApplyToAll() const;
    void setBtn_outputApplyToAll(bool on);

    void updateUI();
    // Copies the pane into the selected item, then reports; nothing without an item.
    void doSyncSettingsToAllFilesIfNeed();

    // Actions.
    void menuItemuAction_selectOutputFormats();
    void previewButtonPressed();
    void moreSettingsButtonAction();
    void moreSettingsButtonActionOCR();
    void buttonAction_ocrEnableOCR();
    void menuItemuAction_selectOCRLanguage();
    void browseOutputDirectry();
    void revealOutputDirectry();
    void browseOutputDirectryBeforeConversion();
    void creatOutputDirectryAtFirst();
    // The custom range field's text changed, or its editing ended: the item keeps the text.
    void controlTextDidChange();
    bool textShouldEndEditing();

    void controlAction(std::string_view control) override;
    void controlEditingEnded(std::string_view control) override;
    void QVPDFConversionSettingsValueUpdated(QVPDFConversionSettings& panel) override;
    void QVPDFConversionSettingsButtonDoneAction(QVPDFConversionSettings& panel) override;

    // The panel of a format title; null for titles without one.
    QVPDFConversionSettings* panelForFormatTitle(const std::string& title) const;
    QVExcelSettings& settings_Excel() const { return *excel_; }
    QVWordSettings& settings_Word() const { return *word_; }
    QVImageSettings& settings_Image() const { return *image_; }
    QVElementSettings& settings_Element() const { return *element_; }
    QVHTMLSettings& settings_HTML() const { return *html_; }
    QVOCRTesseractSettings& settings_OCRTesseract() const { return *ocr_; }

    // The folder the choosers start in for "~/Documents": the XDG documents folder named in
    // user-dirs.dirs, else the home folder.
    static std::string DocumentsFolder();

private:
    void viewDidLoad();
    void showNoItem();
    void selectFormatTitle(const std::string& title);
    std::string selectedFormatTitle() const;
    // The saved format title; a title the popup lacks becomes the default, which is stored.
    void selectSavedFormatTitle();
    void showSheet(QVPDFConversionSettings& panel);
    // Browse's work once a folder came back.
    void adoptChosenFolder(const std::string& url);
    void runChooser(const std::string& directory, std::function<void(bool, const std::string&)>);

    QVSettingsViewControllerView* view_ = nullptr;
    QVSettingsViewControllerDelegate* delegate_ = nullptr;
    QVSourceFileItem* item_ = nullptr;
    std::string resourceFolder_;
    std::unique_ptr<QVExcelSettings> excel_;
    std::unique_ptr<QVWordSettings> word_;
    std::unique_ptr<QVImageSettings> image_;
    std::unique_ptr<QVElementSettings> element_;
    std::unique_ptr<QVHTMLSettings> html_;
    std::unique_ptr<QVOCRTesseractSettings> ocr_;
    // Cleared when the pane goes, so a folder panel answering late does nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
