#pragma once
// The spreadsheet panel (xlsx and csv): data structure, thousand separator, overlapping text,
// one sheet per page or all pages in one, and whether all-in-one adds to rows.
#include "app/tables/QVPDFConversionSettings.h"

class QVExcelSettings : public QVPDFConversionSettings {
public:
    // One column: rows 0, 1, 2 are format styles 0, 1, 2.
    static constexpr std::string_view kDataStruct = "mtx_dataStruct";
    // Items: none, ",", ".", " ", "'"; the index is the separator code.
    static constexpr std::string_view kThousandSeparator = "pub_thousandSeparator";
    // Items 0..2 are the overlap modes 0..2.
    static constexpr std::string_view kOverlapText = "pub_overlapText";
    // One column: row 0 a sheet per page, row 1 all pages in one sheet.
    static constexpr std::string_view kEachPageSheet = "mtx_eachPageSheet";
    // One row: column 0 adds to rows; enabled only while all pages go into one sheet.
    static constexpr std::string_view kAllInOneSheetAddToRow = "mtx_allInOneSheetAddToRow";

    const char* interfaceName() const override { return "QVExcelSettings"; }
    void fillWithValues(QVSourceFileItem* item) override;
    void writeValuesToOptions(QVPDFOptions& options) const override;

protected:
    void viewDidLoad() override;
    void updateDependentControls() override;
    void storeValues(QVSettingsStore& store) const override;
};
