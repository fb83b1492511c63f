#pragma once
// The output formats: the title the user sees (and the file item and the settings keep), the
// engine's format code, and the batch list's icon for it. Titles are not translated.
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One row; the texts are static and owned by the table.
struct QVOutputFormat {
    const char* title;
    const char* code;
    const char* icon;
};

class QVPDFConversionSettings {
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
};
