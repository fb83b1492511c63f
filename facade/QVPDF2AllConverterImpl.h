#pragma once
// The converter's implementation: owns the page driver, the options copy and the exporter of
// the current request, picks the exporter by output-format code, and forwards every driver
// event to the public listener with the converter as sender.
#include <atomic>
#include <string>

#include "converter/base/driver/QVHalvernMultiThreadDelegate.h"
#include "converter/base/exporters/QVPDFExporterRegistry.h"

class QVHalvernMultiThread;
class QVPDF2AllConverter;
class QVPDF2AllConverterDelegate;
class QVPDFExporter;
class QVPDFOptions;
class QVString;

class QVPDF2AllConverterImpl : public QVHalvernMultiThreadDelegate {
public:
    // withDriver false makes an implementation that refuses every request.
    QVPDF2AllConverterImpl(QVPDF2AllConverterDelegate* delegate, QVPDF2AllConverter* owner,
                           bool withDriver);
    // Waits for a background conversion thread that has reported its end to leave, then
    // deletes the driver, the options copy and the exporter.
    ~QVPDF2AllConverterImpl() override;

    bool convertPDFItem(const char* pdfPath, const char* password, const int* pageIndexes,
                        int pageCount, const char* outputFormat, const char* destPath,
                        const QVPDFOptions* options, bool isInBackground);
    // The images-to-PDF tool, on the calling thread also when isInBackground is set (the one
    // end event is then the only thing that follows); reports the start and the end with the
    // tool's result and message. Always true.
    bool convertImages2PDF(const char* const* imagePaths, int imageCount, const char* outputPath,
                           bool paperSizeAuto, double pageWidth, double pageHeight,
                           double pageMargins, int orientation, int scaleMethod, bool cropWidth,
                           bool cropHeight, const char* title, const char* author,
                           const char* keywords, const char* subject, const char* creator,
                           bool isInBackground);
    // The text-to-DOCX tool, on the calling thread also when isInBackground is set (a run that
    // never happened would leave its caller waiting); reports the start and the end with the
    // tool's result and message. Always true. encoding null or empty: guessed from the file.
    bool convertText2Word(const char* textPath, const char* outputPath, bool paperSizeAuto,
                          double pageWidth, double pageHeight, double pageMargins,
                          bool orientationLandscape, const char* fontName, float fontSize,
                          int columnCount, bool isInBackground, const char* encoding = nullptr);

    void didStartConversion(QVHalvernMultiThread* sender, bool ok, char* message) override;
    void didEndConversion(QVHalvernMultiThread* sender, bool ok, char* message) override;
    void didEndPageIndex(QVHalvernMultiThread* sender, int mergedPages, int totalPages, bool ok,
                         char* message) override;
    void willSaveDoc(QVHalvernMultiThread* sender) override;
    void catchException(QVHalvernMultiThread* sender, void* exception) override;

    QVPDF2AllConverterDelegate* delegate = nullptr;
    QVHalvernMultiThread* driver = nullptr;
    QVPDFOptions* options = nullptr;
    QVPDFExporter* exporter = nullptr;
    QVPDF2AllConverter* owner = nullptr;
    // The destination of the last request after its format's rules; empty when it was refused.
    // Written and read on the requesting thread only.
    std::string outputPath;
    // The cancel of the image-to-PDF and text-to-DOCX tools, which run on the requesting
    // thread: set from any thread (a signal watcher), read by the running tool.
    std::atomic<bool> toolCancel{false};

private:
    // Chooses and prepares the exporter for code; false for a code it cannot serve.
    bool prepareExporter(const char* code, QVString*& destination);
    // Gives back this converter's use of an options holder, once.
    void releaseHolder();
    // The options holder the running conversion of this converter uses: released at its end,
    // or by the next request when that comes first.
    std::atomic<QVPDFOptionsHolderKind> heldHolder{QVPDFOptionsHolderKind::None};
};

// Tests and diagnostics: the number of running conversions, in any converter of the process,
// that use the holder kind.
int QVPDFOptionsHolderUsers(QVPDFOptionsHolderKind kind);
