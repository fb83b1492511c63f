#pragma once
// The converter's implementation: owns the page driver, the options copy and the exporter of
// the current request, picks the exporter by output-format code, and forwards every driver
// event to the public listener with the converter as sender.
#include <atomic>
#include <string>

#include "converter/base/QVHalvernMultiThreadDelegate.h"
#include "converter/base/QVPDFExporterRegistry.h"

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
