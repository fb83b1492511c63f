/*
 * Builds, deep-copies and frees the options record, and defines the arrays of selectable values
 * and titles. Both constructors allocate all six sub-records and the destructor deletes them, so a
 * copy can outlive its source. Nothing here checks a field against the arrays.
 */
#include "converter/base/options/QVPDFOptions.h"

QVPDFOptions::QVPDFOptions()
    : wordOptions(new QVPDF2WordOptions()), powerPointOptions(new QVPDF2PowerPointOptions()),
      excelOptions(new QVPDF2ExcelOptions()), imageOptions(new QVPDF2ImageOptions()),
      elementOptions(new QVPDF2ElementOptions()), ocrOptions(new QVPDFOCROptions())
{ }

QVPDFOptions::QVPDFOptions(const QVPDFOptions* other)
{
    // With a null source the in-class initialisers stand. A new scalar member must be added to
    // this list, or copies fall back to its default.
    if (other != nullptr) {
        reserved = other->reserved;
        annotationsEnabled = other->annotationsEnabled;
        imageDPI = other->imageDPI;
        imageQuality = other->imageQuality;
        threadCount = other->threadCount;
        formatMark = other->formatMark;
        ocrEnabled = other->ocrEnabled;
    }
    // The sub-record constructors give the defaults for a null source.
    wordOptions = new QVPDF2WordOptions(other ? other->wordOptions : nullptr);
    powerPointOptions = new QVPDF2PowerPointOptions();
    excelOptions = new QVPDF2ExcelOptions(other ? other->excelOptions : nullptr);
    imageOptions = new QVPDF2ImageOptions(other ? other->imageOptions : nullptr);
    elementOptions = new QVPDF2ElementOptions(other ? other->elementOptions : nullptr);
    ocrOptions = new QVPDFOCROptions(other ? other->ocrOptions : nullptr);
}

QVPDFOptions::~QVPDFOptions()
{
    // The pointers are public, so a sub-record put in place of one of these must come from new. A
    // null one is harmless.
    delete wordOptions;
    delete powerPointOptions;
    delete excelOptions;
    delete imageOptions;
    delete elementOptions;
    delete ocrOptions;
}

void QVPDFOptions::setImageDPI(int dpi)
{
    // For example, 50 becomes 72, 300 stays 300 and 1200 becomes 600.
    imageDPI = dpi < 72 ? 72 : (dpi > 600 ? 600 : dpi);
}

// A namespace-scope const is private to its source file by default; the extern declarations in the
// header make these arrays visible elsewhere.
const int QVPDFOptions_Thread_Max[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const int QVPDFOptions_Element_Image_DPIs[9] = {36, 48, 72, 96, 120, 144, 216, 300, 600};
const float QVPDFOptions_Element_Image_JPEG_Qualities[5] = {0.3f, 0.6f, 0.83f, 0.92f, 1.0f};
const char* const QVPDF2ImageOptions_Format_Names[7] = {"JPEG", "PNG", "BMP", "GIF",
                                                        "TIFF", "TGA", "JP2"};
// Same order as the format names: index 1 is PNG and index 4 is TIFF in both.
const char* const QVPDF2ImageOptions_Format_Titles[7] = {
    "JPEG Image File(.jpeg)",   "PNG Image File(.png)",   "BMP Image File(.bmp)",
    "GIF Image File(.gif)",     "TIFF Image File(.tiff)", "TGA Image File(.tga)",
    "JPEG2000 Image File(.jp2)"};
// Reaches past 600 because the clamp in setImageDPI applies to imageDPI of QVPDFOptions, not to
// the image record's own dpi.
const int QVPDF2ImageOptions_Image_DPIs[11] = {36, 48, 72, 96, 120, 144, 216, 300, 600, 900, 1200};
const float QVPDF2ImageOptions_Image_JPEG_Qualities[5] = {0.3f, 0.6f, 0.83f, 0.92f, 1.0f};
// In these title arrays the entry marked as default sits at the index of the field's default in
// QVPDF2WordOptions: 0 here, 1 for the navigation bar. Changing a default means moving the mark.
const char* const QVPDF2WordOptions_htmlLayoutMode_Titles[2] = {"Exact page layout (default)",
                                                                "Text Flow Layout"};
const char* const QVPDF2WordOptions_htmlNavigationBar_Titles[2] = {
    "No navigation bar", "Add a navigation bar for viewing (default)"};
const char* const QVPDF2WordOptions_htmlMergeResource_Titles[4] = {
    "Do not merge (default)", "Merge CSS and JS files", "Merge CSS, JS, and Small Image files",
    "Merge CSS, JS, and All Images"};
const char* const QVPDF2WordOptions_htmlPackage_Titles[2] = {"Multiple files (default)",
                                                             "Compress into a Zip file"};
const char* const QVPDF2WordOptions_htmlTextFlowParagraph_Titles[2] = {
    "Insert Line breaks (default)", "First Line indentation"};
