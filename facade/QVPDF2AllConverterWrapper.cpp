/*
 * Runs PDF, image and text conversions one at a time and reports the end of each through the
 * queue. Each convert method first passes admit, which takes the busy flag and builds the
 * finishing closure, then fills the delegate's slots and starts the converter. The delegate then
 * ends the request by calling that closure; when a request is refused or fails to start, the
 * method posts the closure itself. Closure and wrapper share State, which holds the flag and the
 * paths.
 */
#include "facade/QVPDF2AllConverterWrapper.h"

#include "converter/base/exporters/QVPDFExporterRegistry.h"
#include "converter/base/options/QVPDFOptions.h"
#include "docx/writers/text2docx/QVToolsTextToWord.h"
#include "facade/QVPDF2AllConverter.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVOutputOverInput.h"
#include "platform/mainqueue/QVMainQueue.h"

namespace {

const char* const kBusy = "Another conversion is in progress";

const char* textOrNull(const std::optional<std::string>& text)
{
    // An absent value becomes null, while a present but empty one stays an empty string. The
    // pointer borrows from text, which must outlive the call that uses it.
    return text ? text->c_str() : nullptr;
}

} // namespace

QVPDF2AllConverterWrapper::QVPDF2AllConverterWrapper()
    : QVPDF2AllConverterWrapper(QVMainQueue::mainQueue())
{ }

QVPDF2AllConverterWrapper::QVPDF2AllConverterWrapper(QVMainQueue* queue)
    : queue_(queue), delegate_(std::make_unique<CallbackConverterDelegate>(queue)),
      state_(std::make_shared<State>())
{
    converter_ = new QVPDF2AllConverter(delegate_.get());
    QVAutoReleasePoolManager::SharedInstance()->beginPool();
}

QVPDF2AllConverterWrapper::~QVPDF2AllConverterWrapper()
{
    // The converter goes first because it was given a plain pointer to the delegate, which as a
    // member is destroyed only after this body. Finishing closures still queued hold their own
    // reference to State.
    delete converter_;
    delegate_->clearHandlers();
    QVAutoReleasePoolManager::SharedInstance()->endPool();
}

std::string QVPDF2AllConverterWrapper::DebugLogPath()
{
    char buffer[1024] = {};
    return QVSystemGetLogPath(buffer, sizeof buffer) != nullptr ? std::string(buffer)
                                                                : std::string();
}

std::vector<std::string> QVPDF2AllConverterWrapper::OutputFormats(const QVPDFOptions* options)
{
    // The answer a new converter would give: its constructor registers the same exporters.
    QVRegisterBuiltinPDFExporters();
    // Replaces null options, so that the filters receive a real object. The built-in pptx filter,
    // for example, turns down options with OCR, and the code is then left out.
    const QVPDFOptions defaults;
    std::vector<std::string> codes;
    for (const char* code : QVPDFOutputFormatCodes()) {
        if (QVFindPDFExporter(code).serves(options != nullptr ? options : &defaults)) {
            codes.emplace_back(code);
        }
    }
    return codes;
}

bool QVPDF2AllConverterWrapper::isConverting() const
{
    // Stays true until the finishing closure has run, so also after a failed start whose closure
    // still waits in the queue.
    return state_->converting;
}

bool QVPDF2AllConverterWrapper::admit(const CompletionHandler& completion,
                                      CompletionHandler& finishing)
{
    if (state_->converting) {
        // Goes straight to the caller's completion: a finishing closure would clear the running
        // request's flag and overwrite the written path.
        queue_->post([completion] {
            if (completion) {
                completion(false, kBusy);
            }
        });
        return false;
    }
    state_->converting = true;
    state_->outputPath.clear();
    std::shared_ptr<State> state = state_;
    finishing = [state, completion](bool ok, const std::string& message) {
        // The flag falls and writtenPath is settled before completion runs, so completion can read
        // the path and may itself start the next conversion.
        state->converting = false;
        state->writtenPath = ok ? state->outputPath : std::string();
        if (completion) {
            completion(ok, message);
        }
    };
    return true;
}

void QVPDF2AllConverterWrapper::convertPDFAtPath(
    const std::string& pdfPath, const std::optional<std::string>& password,
    const std::vector<int>& pageIndexes, const std::string& outputFormat,
    const std::string& destPath, const QVPDFOptions* moreOptions, bool isInBackground,
    StartHandler didStartHandler, ProgressHandler progressHandler, WillSaveHandler willSaveHandler,
    CompletionHandler completionHandler)
{
    CompletionHandler finishing;
    if (!admit(completionHandler, finishing)) {
        return;
    }
    // Set only after admission, so a request refused as busy leaves the running one's destination
    // in place.
    destPath_ = destPath;
    if (std::string refusal = QVOutputOverInputRefusal(destPath, {pdfPath}); !refusal.empty()) {
        // The request is already admitted, so it must end through finishing, or the wrapper would
        // stay busy for good.
        queue_->post([finishing, refusal] { finishing(false, refusal); });
        return;
    }
    CallbackConverterDelegate::Slots& slots = delegate_->slots();
    // These assignments replace the handlers of an earlier request. finishing is copied, not
    // moved, because a failed start needs it again below.
    slots.didStartHandler = std::move(didStartHandler);
    slots.progressHandler = std::move(progressHandler);
    slots.willSaveHandler = std::move(willSaveHandler);
    slots.completionHandler = finishing;

    const bool started = converter_->convertPDFItem(
        pdfPath.c_str(), textOrNull(password), pageIndexes.empty() ? nullptr : pageIndexes.data(),
        static_cast<int>(pageIndexes.size()), outputFormat.c_str(), destPath.c_str(), moreOptions,
        isInBackground);
    if (!started) {
        // Cleared before posting, so that the delegate cannot run finishing a second time for this
        // request.
        delegate_->clearHandlers();
        queue_->post([finishing] { finishing(false, "Failed to start conversion"); });
        return;
    }
    // Read at once, on the requesting thread, as the converter asks; the end arrives later.
    state_->outputPath = converter_->outputPath();
}

void QVPDF2AllConverterWrapper::convertImagesToPDF(
    const std::vector<std::string>& imagePaths, const std::string& outputPath, bool paperSizeAuto,
    double pageWidth, double pageHeight, double pageMargins, bool orientationLandscape,
    long scaleMethod, bool cropWidth, bool cropHeight, const std::optional<std::string>& title,
    const std::optional<std::string>& author, const std::optional<std::string>& keywords,
    const std::optional<std::string>& subject, const std::optional<std::string>& creator,
    bool isInBackground, CompletionHandler completionHandler)
{
    CompletionHandler finishing;
    if (!admit(completionHandler, finishing)) {
        return;
    }
    destPath_ = outputPath;
    // Only the completion slot is set below; the start, progress and save handlers of an earlier
    // PDF request must not fire for this one.
    delegate_->clearHandlers();
    delegate_->slots().completionHandler = finishing;
    std::vector<const char*> paths;
    paths.reserve(imagePaths.size());
    for (const std::string& path : imagePaths) {
        paths.push_back(path.c_str());
    }
    // Orientation goes in as 2 for landscape and 1 otherwise. scaleMethod is cast unchanged, so
    // the caller must supply a value the enum defines.
    const bool started = converter_->convertImages2PDF(
        paths.empty() ? nullptr : paths.data(), static_cast<int>(paths.size()), outputPath.c_str(),
        paperSizeAuto, pageWidth, pageHeight, pageMargins,
        static_cast<QVPDFOptions_PageOrientation>(orientationLandscape ? 2 : 1),
        static_cast<QVPDFOptions_ScaleMethod>(scaleMethod), cropWidth, cropHeight,
        textOrNull(title), textOrNull(author), textOrNull(keywords), textOrNull(subject),
        textOrNull(creator), isInBackground);
    if (!started) {
        delegate_->clearHandlers();
        queue_->post([finishing] { finishing(false, "Failed to start image-to-PDF conversion"); });
        return;
    }
    // Stored as given, whereas a PDF request asks the converter, whose format rules may change the
    // path. finishing reads it when the queue is drained.
    state_->outputPath = outputPath;
}

void QVPDF2AllConverterWrapper::convertTextToWordAtPath(
    const std::string& path, const std::string& outputPath, bool paperSizeAuto, double pageWidth,
    double pageHeight, double pageMargins, bool orientationLandscape,
    const std::optional<std::string>& fontName, float fontSize, long columnCount,
    bool isInBackground, CompletionHandler completionHandler,
    const std::optional<std::string>& encoding)
{
    CompletionHandler finishing;
    if (!admit(completionHandler, finishing)) {
        return;
    }
    destPath_ = outputPath;
    if (std::string refusal = QVOutputOverInputRefusal(outputPath, {path}); !refusal.empty()) {
        queue_->post([finishing, refusal] { finishing(false, refusal); });
        return;
    }
    delegate_->clearHandlers();
    delegate_->slots().completionHandler = finishing;
    const bool started = converter_->convertText2Word(
        path.c_str(), outputPath.c_str(), paperSizeAuto, pageWidth, pageHeight, pageMargins,
        orientationLandscape, textOrNull(fontName), fontSize, static_cast<int>(columnCount),
        isInBackground, textOrNull(encoding));
    if (!started) {
        delegate_->clearHandlers();
        queue_->post([finishing] { finishing(false, "Failed to start text-to-word conversion"); });
        return;
    }
    state_->outputPath = outputPath;
}

bool QVPDF2AllConverterWrapper::IsTextEncodingKnown(const std::string& encoding)
{
    return QVToolsTextToWord::IsKnownEncoding(encoding.c_str());
}

bool QVPDF2AllConverterWrapper::cancelConversion()
{
    // Leaves the busy flag alone: the finishing closure clears it, so new requests are refused
    // until that has run.
    return converter_ != nullptr && converter_->cancelConversion();
}
