/*
 * Runs conversion requests and routes their events back to the listener. A PDF request copies its
 * arguments and options, lets prepareExporter pick an exporter and settle the destination, and
 * hands everything to the driver, whose events return through the did... methods. The image and
 * text tools bypass the driver and report start and end themselves. Some formats use an options
 * holder shared by the whole process, so a request claims it before the exporter is made and gives
 * it back at the end event, on a failed start or at the next request.
 */
#include "facade/QVPDF2AllConverterImpl.h"

#include <mutex>

#include "converter/base/driver/QVHalvernMultiThread.h"
#include "converter/base/exporters/QVPDFExporter.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/imagestopdf/QVToolsImageToPDF.h"
#include "docx/writers/text2docx/QVToolsTextToWord.h"
#include "facade/QVPDF2AllConverterDelegate.h"
#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"

namespace {

// Running conversions per options holder, across every converter of the process: a holder is
// re-created only while no conversion reads it.
std::mutex holderMutex;
// Indexed by the numeric value of the holder kind, so a new kind needs room here. Since
// acquireHolder refuses a kind in use, a count is 0 or 1.
int holderUsers[3] = {0, 0, 0};

// Claims a holder without waiting. If one converter has raised the count of a kind to 1, a second
// request for that kind gets false and is refused; None needs no claim and succeeds at once.
bool acquireHolder(QVPDFOptionsHolderKind kind)
{
    if (kind == QVPDFOptionsHolderKind::None) {
        return true;
    }
    std::lock_guard<std::mutex> lock(holderMutex);
    int& users = holderUsers[static_cast<int>(kind)];
    if (users > 0) {
        return false;
    }
    ++users;
    return true;
}

void giveBackHolder(QVPDFOptionsHolderKind kind)
{
    if (kind == QVPDFOptionsHolderKind::None) {
        return;
    }
    std::lock_guard<std::mutex> lock(holderMutex);
    int& users = holderUsers[static_cast<int>(kind)];
    // Keeps the count from going below zero, which would let two later claims succeed together.
    if (users > 0) {
        --users;
    }
}

} // namespace

// A snapshot: the count may change as soon as the lock is dropped.
int QVPDFOptionsHolderUsers(QVPDFOptionsHolderKind kind)
{
    std::lock_guard<std::mutex> lock(holderMutex);
    return holderUsers[static_cast<int>(kind)];
}

QVPDF2AllConverterImpl::QVPDF2AllConverterImpl(QVPDF2AllConverterDelegate* listener,
                                               QVPDF2AllConverter* converter, bool withDriver)
    : delegate(listener), owner(converter)
{
    QVRegisterBuiltinPDFExporters();
    if (!withDriver) {
        return;
    }
    QVAutoReleasePoolScope pool;
    char logPath[1024] = {};
    // A missing log path is only logged; the driver is created either way.
    if (QVSystemGetLogPath(logPath, sizeof logPath) != nullptr) {
        QVLogSetPath(logPath);
        QV_LOG("The log path: %s", logPath);
    } else {
        QV_LOG("ERROR: Failed to determine log path!");
    }
    driver = new QVHalvernMultiThread(this);
}

QVPDF2AllConverterImpl::~QVPDF2AllConverterImpl()
{
    // The driver's destructor waits for its conversion thread to leave.
    delete driver;
    // Covers a holder that no end event gave back. Options and exporter are deleted after the
    // driver, because its conversion thread works with them.
    releaseHolder();
    delete options;
    delete exporter;
}

// The end event and the next request may both get here, on different threads. The exchange hands
// the kind to one of them and None to the other, so the count drops from 1 to 0 once.
void QVPDF2AllConverterImpl::releaseHolder()
{
    giveBackHolder(heldHolder.exchange(QVPDFOptionsHolderKind::None));
}

// Works on the options copy that convertPDFItem has just made. Checks that change nothing come
// first, then the claim on the holder, then the exporter, so an early refusal has nothing to undo.
// On success destination may have been replaced by another string, which the caller still has to
// release.
bool QVPDF2AllConverterImpl::prepareExporter(const char* code, QVString*& destination)
{
    const QVPDFOutputFormat* format = QVFindPDFOutputFormat(code);
    QVPDFExporterRegistration registration = QVFindPDFExporter(code);
    if (format == nullptr || !registration.found) {
        QV_LOG("Error, Unsupported file output format:%s", code ? code : "(null)");
        return false;
    }
    if (!registration.serves(options)) {
        QV_LOG("Error, the options of this request cannot be served by %s", code);
        return false;
    }
    if (!acquireHolder(format->holder)) {
        QV_LOG("Error, the options of %s are in use by another conversion", code);
        return false;
    }
    QVPDFExporter* made = nullptr;
    try {
        // An exception from the factory is treated like a null result, so the claim is given back
        // on both paths.
        made = registration.factory();
    } catch (...) {
        made = nullptr;
    }
    if (made == nullptr) {
        giveBackHolder(format->holder);
        return false;
    }
    // From here on releaseHolder is responsible for the claim; until now a failure had to give it
    // back directly.
    heldHolder.store(format->holder);
    exporter = made;
    exporter->options = options;
    // A format with neither mark leaves the value from the request's options as it is.
    if (format->mark == QVPDFOutputFormat::Mark::False) {
        options->formatMark = false;
    } else if (format->mark == QVPDFOutputFormat::Mark::True) {
        options->formatMark = true;
    }
    if (registration.prepareHolder) {
        registration.prepareHolder(options);
    }
    // The format names which option decides about zipping. The HTML package option must be exactly
    // 1, while the others count as set for any non-zero value: 2 zips an image output but not an
    // HTML one.
    bool zip = false;
    switch (format->zip) {
    case QVPDFOutputFormat::Zip::Never:
        break;
    case QVPDFOutputFormat::Zip::HtmlPackage:
        zip = options->wordOptions->htmlPackage == 1;
        break;
    case QVPDFOutputFormat::Zip::ElementZip:
        zip = options->elementOptions->zipOutput != 0;
        break;
    case QVPDFOutputFormat::Zip::ImageZip:
        zip = options->imageOptions->zipOutput != 0;
        break;
    case QVPDFOutputFormat::Zip::CsvZip:
        zip = options->excelOptions->zipCSV != 0;
        break;
    }
    if (zip) {
        QVString* zipPath = QVFileManagerNewPathWithSubPathS(destination, "zip");
        if (zipPath != nullptr) {
            // The new path gets a reference of its own before the old string is released, so
            // convertPDFItem can release destination the same way in both cases. If no path came
            // back, the destination stays as it was.
            zipPath->retain();
            QVReleaseAndClear(destination);
            destination = zipPath;
        }
        // Overrides the mark chosen above, even for a format that sets it to true.
        options->formatMark = false;
    }
    return true;
}

bool QVPDF2AllConverterImpl::convertImages2PDF(const char* const* imagePaths, int imageCount,
                                               const char* outputPath, bool paperSizeAuto,
                                               double pageWidth, double pageHeight,
                                               double pageMargins, int orientation, int scaleMethod,
                                               bool cropWidth, bool cropHeight, const char* title,
                                               const char* author, const char* keywords,
                                               const char* subject, const char* creator, bool)
{
    // The tool runs here whatever the background flag says: the caller waits for one end event,
    // and a run on the calling thread delivers it without a thread that could outlive us.
    if (delegate) {
        delegate->didStartConversion(owner, true, nullptr);
    }
    // Clears a cancel left from an earlier run, which would otherwise stop this one.
    toolCancel = false;
    // Zeroed, so the end event carries an empty text if the tool writes none. The buffer lives on
    // this stack frame and is gone after the return.
    char message[1024] = {};
    const int result = QVToolsImageToPDF::ConvertImages2PDFPro(
        imagePaths, imageCount, outputPath, paperSizeAuto, pageWidth, pageHeight, pageMargins,
        orientation, scaleMethod, cropWidth, cropHeight, title, author, keywords, subject, creator,
        &toolCancel, message);
    if (delegate) {
        delegate->didEndConversion(owner, result != 0, message);
    }
    // Says that the tool ran, not that it succeeded; success is the ok flag of the end event.
    return true;
}

bool QVPDF2AllConverterImpl::convertText2Word(const char* textPath, const char* outputPath,
                                              bool paperSizeAuto, double pageWidth,
                                              double pageHeight, double pageMargins,
                                              bool orientationLandscape, const char* fontName,
                                              float fontSize, int columnCount, bool,
                                              const char* encoding)
{
    if (delegate) {
        delegate->didStartConversion(owner, true, nullptr);
    }
    toolCancel = false;
    // The size comes from the tool, so the buffer follows if its message limit changes.
    char message[QVToolsTextToWord::kMessageSize] = {};
    const int result = QVToolsTextToWord::ConvertTextToWord(
        textPath, outputPath, paperSizeAuto, pageWidth, pageHeight, pageMargins,
        orientationLandscape, fontName, fontSize, columnCount, &toolCancel, message, encoding);
    QV_LOG("ConvertTextToWord:%d", result);
    if (delegate) {
        delegate->didEndConversion(owner, result != 0, message);
    }
    return true;
}

bool QVPDF2AllConverterImpl::convertPDFItem(const char* pdfPath, const char* password,
                                            const int* pageIndexes, int pageCount,
                                            const char* outputFormat, const char* destPath,
                                            const QVPDFOptions* requestOptions, bool isInBackground)
{
    // Refuses before any state is touched, because a running conversion still uses the current
    // options and exporter.
    if (driver == nullptr || !driver->isConfigured() || driver->isConverting()) {
        return false;
    }
    // The previous conversion has ended: its holder is free even if its end is still being
    // delivered on the conversion thread.
    releaseHolder();
    outputPath.clear();
    QVAutoReleasePoolScope pool;
    QVArray* pages = new QVArray();
    if (pageIndexes != nullptr) {
        for (int i = 0; i < pageCount; ++i) {
            QVNumber* number = new QVNumber(pageIndexes[i]);
            pages->addObject(number);
            // Drops the local reference; the array keeps the number.
            number->release();
        }
    }
    QVString* format = outputFormat ? new QVString(-1L, outputFormat) : nullptr;
    QVString* path = pdfPath ? new QVString(-1L, pdfPath) : nullptr;
    QVString* pw = password ? new QVString(-1L, password) : nullptr;
    QVString* destination = destPath ? new QVString(-1L, destPath) : nullptr;

    // No conversion is running at this point, so the objects of the previous request can be
    // replaced.
    delete options;
    options = new QVPDFOptions(requestOptions);
    delete exporter;
    // prepareExporter may fail before it sets a new exporter; a stale pointer would then be
    // deleted again by the next request or the destructor.
    exporter = nullptr;

    bool accepted = prepareExporter(outputFormat, destination);
    if (accepted) {
        // Known before the start: a synchronous run ends before the driver returns.
        const char* written = QVString::CharsOf(destination);
        outputPath = written != nullptr ? written : "";
        accepted =
            isInBackground
                ? driver->convertPDFAtPathInBackground(exporter, path, pw, pages, format,
                                                       destination, options)
                : driver->convertPDFAtPath(exporter, path, pw, pages, format, destination, options);
        if (!accepted) {
            // A start the driver refused brings no end event to free the holder. If it was already
            // given back, the call does nothing.
            releaseHolder();
            outputPath.clear();
        }
    }
    // These references are dropped even while a background run goes on, so the driver has to hold
    // its own.
    QVReleaseAndClear(pages);
    QVReleaseAndClear(format);
    QVReleaseAndClear(path);
    QVReleaseAndClear(pw);
    QVReleaseAndClear(destination);
    return accepted;
}

void QVPDF2AllConverterImpl::didStartConversion(QVHalvernMultiThread*, bool ok, char* message)
{
    if (delegate != nullptr) {
        delegate->didStartConversion(owner, ok, message);
    }
}

void QVPDF2AllConverterImpl::didEndConversion(QVHalvernMultiThread*, bool ok, char* message)
{
    // Given back before the listener is told, so a request made in response to the end event, by
    // any converter, can claim the holder.
    releaseHolder();
    if (delegate != nullptr) {
        delegate->didEndConversion(owner, ok, message);
    }
}

// Page workers may call this at the same time; it only reads the listener and owner pointers set
// at construction.
void QVPDF2AllConverterImpl::didEndPageIndex(QVHalvernMultiThread*, int mergedPages, int totalPages,
                                             bool ok, char* message)
{
    if (delegate != nullptr) {
        delegate->didEndPageIndex(owner, mergedPages, totalPages, ok, message);
    }
}

void QVPDF2AllConverterImpl::willSaveDoc(QVHalvernMultiThread*)
{
    if (delegate != nullptr) {
        delegate->willSaveDoc(owner);
    }
}

// Passes the exception on and keeps the holder claimed; the end event or the next request gives it
// back.
void QVPDF2AllConverterImpl::catchException(QVHalvernMultiThread*, void* exception)
{
    if (delegate != nullptr) {
        delegate->catchException(owner, exception);
    }
}
