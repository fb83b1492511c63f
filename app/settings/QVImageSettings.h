#pragma once
// The page-image panel: image format, resolution and quality of the page images.
#include "app/tables/QVPDFConversionSettings.h"

#include <cstdint>

class QVImageSettings : public QVPDFConversionSettings {
public:
    // Items 0..6: the image formats in the engine's format-index order.
    static constexpr std::string_view kOutputFormat = "pub_outputFormat";
    // Ten segments: the resolution table.
    static constexpr std::string_view kImageDPI = "seg_image_dpi";
    // Five segments: the quality table.
    static constexpr std::string_view kImageQuality = "seg_image_quality";

    const char* interfaceName() const override { return "QVImageSettings"; }
    void fillWithValues(QVSourceFileItem* item) override;
    void writeValuesToOptions(QVPDFOptions& options) const override;

    // The popup's index when it lies in 0..9, else 0.
    int32_t selectedValue_ImageFormat() const;
    // The table's value of the selected segment; 144 and 0.92 outside the tables.
    int32_t selectedValue_ImageDPI() const;
    float selectedValue_ImageQuality() const;

protected:
    void viewDidLoad() override;
    void storeValues(QVSettingsStore& store) const override;
};
