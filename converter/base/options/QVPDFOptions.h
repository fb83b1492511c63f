#pragma once
// Everything a PDF conversion is told beyond its paths and pages. A record owns its six
// sub-records and deletes them with itself; a copy shares nothing with its source. Whoever
// creates a record deletes it.
#include "converter/base/options/QVPDFFormatOptions.h"

class QVPDFOptions {
public:
    // The defaults and a new default instance of each sub-record.
    QVPDFOptions();
    // A deep copy of other; null gives exactly the defaults. The presentation record of the
    // copy is always a new empty one.
    explicit QVPDFOptions(const QVPDFOptions* other);
    ~QVPDFOptions();

    QVPDFOptions(const QVPDFOptions&) = delete;
    QVPDFOptions& operator=(const QVPDFOptions&) = delete;

    // Stores dpi clamped to 72..600.
    void setImageDPI(int dpi);

    int reserved = 0;
    int annotationsEnabled = 1;
    int imageDPI = 300;
    float imageQuality = 0.92f;
    int threadCount = 2;
    bool formatMark = false;
    QVPDF2WordOptions* wordOptions = nullptr;
    QVPDF2PowerPointOptions* powerPointOptions = nullptr;
    QVPDF2ExcelOptions* excelOptions = nullptr;
    QVPDF2ImageOptions* imageOptions = nullptr;
    QVPDF2ElementOptions* elementOptions = nullptr;
    bool ocrEnabled = false;
    QVPDFOCROptions* ocrOptions = nullptr;
};

// The selectable values of several fields and their display titles.
extern const int QVPDFOptions_Thread_Max[10];
extern const int QVPDFOptions_Element_Image_DPIs[9];
extern const float QVPDFOptions_Element_Image_JPEG_Qualities[5];
extern const char* const QVPDF2ImageOptions_Format_Names[7];
extern const char* const QVPDF2ImageOptions_Format_Titles[7];
extern const int QVPDF2ImageOptions_Image_DPIs[11];
extern const float QVPDF2ImageOptions_Image_JPEG_Qualities[5];
extern const char* const QVPDF2WordOptions_htmlLayoutMode_Titles[2];
extern const char* const QVPDF2WordOptions_htmlNavigationBar_Titles[2];
extern const char* const QVPDF2WordOptions_htmlMergeResource_Titles[4];
extern const char* const QVPDF2WordOptions_htmlPackage_Titles[2];
extern const char* const QVPDF2WordOptions_htmlTextFlowParagraph_Titles[2];
