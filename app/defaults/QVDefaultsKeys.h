#pragma once
// The keys of every setting of the program and their defaults, read through the typed readers
// of QVCUtilities. A key with no default constant here is never given one: it stays absent
// until written. The names are the settings file's keys and must not change. The numbers with a
// range are listed once, in kQVDefaultsRanges at the end.
#include <cstdint>
#include <string_view>

// Output format title of the next new item, and of the settings pane with no item selected.
inline constexpr const char* kQVKeyOutputFormat = "Setting_Key_Halvern_OutputFormat";
inline constexpr const char* kQVDefaultOutputFormat = "Microsoft Excel(.xlsx)";

inline constexpr const char* kQVKeyWordMergeParagraphs =
    "Setting_Key_Halvern_Word_isMergeParagraphs";
inline constexpr bool kQVDefaultWordMergeParagraphs = true;
inline constexpr const char* kQVKeyWordTrimBlankSpace =
    "Setting_Key_Halvern_Word_isTrimmingBlankSpaceCharacters";
inline constexpr bool kQVDefaultWordTrimBlankSpace = true;
inline constexpr const char* kQVKeyWordShapeToImage = "Setting_Key_Halvern_Word_enableShapeToImage";
inline constexpr bool kQVDefaultWordShapeToImage = false;
inline constexpr const char* kQVKeyWordMergeIntersectImages =
    "Setting_Key_Halvern_Word_enableMergeIntersectImages";
inline constexpr bool kQVDefaultWordMergeIntersectImages = true;

inline constexpr const char* kQVKeyExcelFormatStyle = "Setting_Key_Halvern_Excel_FormatStyle";
inline constexpr int32_t kQVDefaultExcelFormatStyle = 0;
inline constexpr const char* kQVKeyExcelThousandSeparator =
    "Setting_Key_Halvern_Excel_ThousandSeparator";
inline constexpr int32_t kQVDefaultExcelThousandSeparator = 0;
inline constexpr const char* kQVKeyExcelOverlapText = "Setting_Key_Halvern_Excel_OverlapText";
inline constexpr int32_t kQVDefaultExcelOverlapText = 0;
// YES puts all pages into one sheet; NO gives one sheet per page.
inline constexpr const char* kQVKeyExcelIsEachPageSheet =
    "Setting_Key_Halvern_Excel_IsEachPageSheet";
inline constexpr bool kQVDefaultExcelIsEachPageSheet = false;
inline constexpr const char* kQVKeyExcelAllInOneSheetAddToRow =
    "Setting_Key_Halvern_Excel_IsAllInOneSheetAddToRow";
inline constexpr bool kQVDefaultExcelAllInOneSheetAddToRow = true;

inline constexpr const char* kQVKeyImageFormat = "Setting_Key_Halvern_Image_ImageFormat";
inline constexpr int32_t kQVDefaultImageFormat = 0;
inline constexpr const char* kQVKeyImageDPI = "Setting_Key_Halvern_Image_ImageDPI";
inline constexpr int32_t kQVDefaultImageDPI = 144;
inline constexpr const char* kQVKeyImageQuality = "Setting_Key_Halvern_Image_ImageQuality";
inline constexpr float kQVDefaultImageQuality = 0.92f;

inline constexpr const char* kQVKeyHTMLLayoutMode = "Setting_Key_Halvern_HTML_LayoutMode";
inline constexpr int32_t kQVDefaultHTMLLayoutMode = 0;
inline constexpr const char* kQVKeyHTMLNavigationBar = "Setting_Key_Halvern_HTML_NavigationBar";
inline constexpr int32_t kQVDefaultHTMLNavigationBar = 1;
inline constexpr const char* kQVKeyHTMLMergeResource = "Setting_Key_Halvern_HTML_MergeResource";
inline constexpr int32_t kQVDefaultHTMLMergeResource = 0;
inline constexpr const char* kQVKeyHTMLTextflowParagraph =
    "Setting_Key_Halvern_HTML_TextflowParagraph";
inline constexpr int32_t kQVDefaultHTMLTextflowParagraph = 0;

inline constexpr const char* kQVKeyOCREnabled = "Setting_Key_Halvern_OCR_IsEnableOCR";
inline constexpr bool kQVDefaultOCREnabled = false;
inline constexpr const char* kQVKeyOCRImageDPI = "Setting_Key_Halvern_OCR_ImageDPI";
inline constexpr int32_t kQVDefaultOCRImageDPI = 300;
inline constexpr const char* kQVKeyOCRPreprocessing =
    "Setting_Key_Halvern_OCR_Scanning_Preprocessing";
inline constexpr bool kQVDefaultOCRPreprocessing = true;
// OCR language codes: no defaults (the primary one is derived when absent).
inline constexpr const char* kQVKeyOCRLanguagePrimary = "Setting_Key_Halvern_OCR_Language_Primary";
inline constexpr const char* kQVKeyOCRLanguageSecondary =
    "Setting_Key_Halvern_OCR_Language_Secondary";
inline constexpr const char* kQVKeyOCRLanguageThird = "Setting_Key_Halvern_OCR_Language_Third";

inline constexpr const char* kQVKeyOpenFileAfterConversion =
    "QVHalvernSettings_OpenFileAfterConversion";
inline constexpr bool kQVDefaultOpenFileAfterConversion = true;
inline constexpr const char* kQVKeyParserPDFAnnots = "QVHalvernSettings_ParserPDFAnnotsAction";
inline constexpr bool kQVDefaultParserPDFAnnots = true;
// One of 36, 48, 72, 96, 120, 144, 216, 300, 600, 1200.
inline constexpr const char* kQVKeyConversionImageDPI = "QVHalvernSettings_ImageDPI";
inline constexpr int32_t kQVDefaultConversionImageDPI = 144;
inline constexpr const char* kQVKeyHiddenSettings = "setttings_isHiddenSettings";
inline constexpr bool kQVDefaultHiddenSettings = false;
// The output folder's bookmark (data); absent means the user's Downloads folder.
inline constexpr const char* kQVKeyExportDirectory = "QVDefaulExportDirectory_SandBox";

// The main window's frame, "x y width height" in pixels (QVWindowFrameSetting).
inline constexpr const char* kQVKeyWindowFrame = "window_frame";

// The range of each number setting that has one. The typed readers of QVCUtilities clamp a
// stored value into it, so that a hand-edited or damaged file (a resolution of -300 or 10^9)
// never reaches a conversion; the controls' value tables end at these values.
struct QVDefaultsRange {
    std::string_view key;
    double low;
    double high;
};
inline constexpr QVDefaultsRange kQVDefaultsRanges[] = {
    {kQVKeyImageDPI, 36, 1200},
    {kQVKeyImageQuality, 0.1, 1.0},
    {kQVKeyOCRImageDPI, 48, 600},
    {kQVKeyConversionImageDPI, 36, 1200},
};

// The key's range; null for a key without one.
constexpr const QVDefaultsRange* QVDefaultsRangeForKey(std::string_view key)
{
    for (const QVDefaultsRange& range : kQVDefaultsRanges) {
        if (range.key == key) {
            return &range;
        }
    }
    return nullptr;
}
