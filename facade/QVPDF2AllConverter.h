#pragma once
// The engine's class interface for conversions: converts one PDF at a time into the output
// format named by a short code and reports each conversion to its listener. Operations are
// called from one thread. A true answer from a start means exactly one didEndConversion
// follows (after didStartConversion); false means nothing was started and no event follows.
//
// Ownership: the converter owns its implementation (the page driver, the options copy of the
// current request and its exporter); the listener is borrowed. Destroy a converter only when
// its conversion has reported its end.
class QVPDF2AllConverterDelegate;
class QVPDF2AllConverterImpl;
class QVPDFOptions;

// Page orientation of the images-to-PDF tool: 1 portrait, 2 landscape.
typedef int QVPDFOptions_PageOrientation;
// Scale method of the images-to-PDF tool.
typedef int QVPDFOptions_ScaleMethod;

// Build date and time of the engine, as "Jun 18 2026 10:35:27".
extern const char* const Vellumcore_ReleaseDate;
// The engine's version, as the start-up banner prints it.
extern const char* const Vellumcore_Version;

class QVPDF2AllConverter {
public:
    // Writes the engine banner to standard output and creates the implementation with its
    // page driver (the first driver of the process sets up the engine configuration).
    explicit QVPDF2AllConverter(QVPDF2AllConverterDelegate* delegate);
    // No listener and no driver: every request is refused.
    QVPDF2AllConverter();
    ~QVPDF2AllConverter();
    QVPDF2AllConverter(const QVPDF2AllConverter&) = delete;
    QVPDF2AllConverter& operator=(const QVPDF2AllConverter&) = delete;

    // Starts a PDF conversion; every argument is copied before the call returns. pageIndexes
    // holds pageCount 1-based page numbers (null or a count <= 0: no pages). options may be
    // null (the defaults).
    bool convertPDFItem(const char* pdfPath, const char* password, const int* pageIndexes,
                        int pageCount, const char* outputFormat, const char* destPath,
                        const QVPDFOptions* options, bool isInBackground);
    // The images-to-PDF tool: a page per image. Runs on the calling thread, isInBackground or
    // not, and reports its start and end to the delegate; true once it ran.
    bool convertImages2PDF(const char** imagePaths, int imageCount, const char* outputPath,
                           bool paperSizeAuto, double pageWidth, double pageHeight,
                           double pageMargins, QVPDFOptions_PageOrientation orientation,
                           QVPDFOptions_ScaleMethod scaleMethod, bool cropWidth, bool cropHeight,
                           const char* title, const char* author, const char* keywords,
                           const char* subject, const char* creator, bool isInBackground);
    // The text-to-DOCX tool: a paragraph per line. Runs on the calling thread, isInBackground or
    // not, and reports its start and end to the delegate; true once it ran. encoding (iconv's
    // name) null or empty: the character set is guessed from the file.
    bool convertText2Word(const char* textPath, const char* outputPath, bool paperSizeAuto,
                          double pageWidth, double pageHeight, double pageMargins,
                          bool orientationLandscape, const char* fontName, float fontSize,
                          int columnCount, bool isInBackground, const char* encoding = nullptr);
    // Asks the running conversion to stop; always true.
    bool cancelConversion();
    // Where the last convertPDFItem writes its output: the destination after the format's rules
    // (a zipped output goes to a ".zip" name that did not exist yet, possibly numbered); empty
    // when that request was refused. Set before the start is reported and kept until the next
    // request; read it on the thread that makes the requests. The text belongs to the converter.
    const char* outputPath() const;

    QVPDF2AllConverterImpl* impl = nullptr;
};
