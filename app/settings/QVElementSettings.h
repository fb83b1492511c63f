#pragma once
// The elements panel: the quality of the images an elements folder holds. Done stores it as the
// page-image quality of files added later (the elements options have no key of their own).
#include "app/tables/QVPDFConversionSettings.h"

class QVElementSettings : public QVPDFConversionSettings {
public:
    // Five segments: the quality table.
    static constexpr std::string_view kImageQuality = "seg_image_quality";

    const char* interfaceName() const override { return "QVElementSettings"; }
    void fillWithValues(QVSourceFileItem* item) override;
    void writeValuesToOptions(QVPDFOptions& options) const override;

    // The table's value of the selected segment; 0.92 outside the table.
    float selectedValue_ImageQuality() const;

protected:
    void viewDidLoad() override;
    void storeValues(QVSettingsStore& store) const override;
};
