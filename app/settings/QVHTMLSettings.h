#pragma once
// The HTML panel: page layout or text flow, navigation bar, merging of resources and how text
// flow starts a paragraph. Its fields lie in the word-processing options.
#include "app/tables/QVPDFConversionSettings.h"

class QVHTMLSettings : public QVPDFConversionSettings {
public:
    // One column: row 0 exact page layout, row 1 text flow.
    static constexpr std::string_view kLayoutMode = "mtx_layoutMode";
    // Check box: on adds a navigation bar.
    static constexpr std::string_view kNavigationBar = "btn_navigationBar";
    // Items 0..3: the merge modes.
    static constexpr std::string_view kMergeResource = "pub_mergeResource";
    // One row: column 0 line breaks, column 1 first-line indentation; enabled only in text flow.
    static constexpr std::string_view kTextFlowParagraph = "mtx_textFlowParagraph";

    const char* interfaceName() const override { return "QVHTMLSettings"; }
    void fillWithValues(QVSourceFileItem* item) override;
    void writeValuesToOptions(QVPDFOptions& options) const override;

protected:
    void viewDidLoad() override;
    void updateDependentControls() override;
    void storeValues(QVSettingsStore& store) const override;

private:
    void updateNavigationBarTitle();
};
