/*
 * Holds the table of output formats and derives the lookups from it: from title to code, from
 * title to icon, and the list of titles to offer. The title is the key throughout, so changing its
 * wording also changes what a kept title can find. The image test has its own list of titles,
 * which must be kept in step with the table.
 */
#include "app/tables/QVPDFConversionSettings.h"

#include <algorithm>

// Built once, on the first call, and kept until the program ends, so references to it stay valid.
const std::vector<QVOutputFormat>& QVPDFConversionSettings::FormatTable()
{
    static const std::vector<QVOutputFormat> table = {
        {"Microsoft Word(.docx)", "docx", "icon_docx"},
        {"Microsoft PowerPoint(.pptx)", "pptx", "icon_pptx"},
        {"Microsoft Excel(.xlsx)", "xlsx", "icon_xlsx"},
        {"Comma-Separated Values(.csv)", "csv", "icon_csv"},
        {"UTF-8 Plain Text(.txt)", "txt", "icon_txt"},
        {"Rich Text File(.rtf)", "rtf", "icon_rtf"},
        {"Web Source File(.html)", "html", "icon_html"},
        {"Element Resources(Image, Shape, etc.)", "elements", "icon_elements"},
        {"Image Files(JPEG, PNG, etc.)", "image", "icon_image"},
        {"JPEG Image File(.jpeg)", "jpeg", "icon_jpeg"},
        {"PNG Image File(.png)", "png", "icon_png"},
        {"BMP Image File(.bmp)", "bmp", "icon_bmp"},
        {"GIF Image File(.gif)", "gif", "icon_gif"},
        {"TIFF Image File(.tiff)", "tiff", "icon_tiff"},
        {"TGA Image File(.tga)", "tga", "icon_tga"},
        {"JPEG2000 Image File(.jp2)", "jp2", "icon_j2k"},
    };
    return table;
}

// The map sorts by title, so the menu order is lost here; code that needs it must use FormatTable.
// If two rows shared a title, emplace would keep the first.
std::map<std::string, std::string> QVPDFConversionSettings::FormatTypeDictionary()
{
    std::map<std::string, std::string> dictionary;
    for (const QVOutputFormat& row : FormatTable()) {
        dictionary.emplace(row.title, row.code);
    }
    return dictionary;
}

std::map<std::string, std::string> QVPDFConversionSettings::FormatIconDictionary()
{
    std::map<std::string, std::string> dictionary;
    for (const QVOutputFormat& row : FormatTable()) {
        dictionary.emplace(row.title, row.icon);
    }
    return dictionary;
}

std::vector<std::string> QVPDFConversionSettings::OfferedFormatTitles()
{
    std::vector<std::string> titles;
    for (const QVOutputFormat& row : FormatTable()) {
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address. Only the offer leaves the row out, so 15 of the 16 titles are
        // returned, and the dictionaries still resolve the RTF title.
        if (std::string_view(row.code) != "rtf") {
            titles.emplace_back(row.title);
        }
    }
    return titles;
}

// Expects a whole title, matched exactly: "PNG Image File(.png)" is true, while the code "png" is
// false.
bool QVPDFConversionSettings::isOuputFormatImage(std::string_view title)
{
    static constexpr std::string_view kImageTitles[] = {
        "Image Files(JPEG, PNG, etc.)", "JPEG Image File(.jpeg)",    "PNG Image File(.png)",
        "BMP Image File(.bmp)",         "GIF Image File(.gif)",      "TIFF Image File(.tiff)",
        "TGA Image File(.tga)",         "JPEG2000 Image File(.jp2)",
    };
    return std::find(std::begin(kImageTitles), std::end(kImageTitles), title) !=
           std::end(kImageTitles);
}
