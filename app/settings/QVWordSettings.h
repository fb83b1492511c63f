/*
 * Declares a panel that supplies the parts QVPDFConversionSettings leaves open: its name, its
 * titles and the transfer of its values to and from the boxes. Binding the view, reporting changes
 * and handling Done stay with the base class.
 */
#pragma once
// The word-processing panel: four check boxes over the DOCX options.
#include "app/tables/QVPDFConversionSettings.h"

class QVWordSettings : public QVPDFConversionSettings {
public:
    // These strings address the boxes in the view, so a control renamed there must be renamed here
    // too.
    static constexpr std::string_view kTrimBlankSpace = "docx_btn_trimBlankSpace";
    static constexpr std::string_view kMergeParagraph = "docx_btn_mergeParagraph";
    static constexpr std::string_view kEnableShapeToImage = "docx_btn_enableShapeToImage";
    static constexpr std::string_view kEnableMergeIntersectImages =
        "docx_btn_enableMergeIntersectImages";

    const char* interfaceName() const override { return "QVWordSettings"; }
    void fillWithValues(QVSourceFileItem* item) override;
    void writeValuesToOptions(QVPDFOptions& options) const override;

protected:
    void viewDidLoad() override;
    void storeValues(QVSettingsStore& store) const override;
};
