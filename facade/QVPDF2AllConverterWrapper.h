#pragma once
// The one class through which the desktop program uses the engine. It admits one conversion
// at a time and turns the converter's events into four callbacks (started, page progress,
// about to save, finished), always run on the main queue, in the order the engine reported
// them. Every accepted request, and every refused one, gets exactly one finished callback.
// Messages are UTF-8 texts, empty when the engine gives none.
//
// Use it from the thread that drains its queue. Ownership: the wrapper owns its converter and
// listener; the queue is borrowed and must outlive the closures posted to it. Destroy the
// wrapper only when no conversion is running.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "facade/CallbackConverterDelegate.h"

class QVMainQueue;
class QVPDF2AllConverter;
class QVPDFOptions;

class QVPDF2AllConverterWrapper {
public:
    using StartHandler = CallbackConverterDelegate::StartHandler;
    using ProgressHandler = CallbackConverterDelegate::ProgressHandler;
    using WillSaveHandler = CallbackConverterDelegate::WillSaveHandler;
    using CompletionHandler = CallbackConverterDelegate::CompletionHandler;

    // Creates the listener and the converter (engine banner, engine configuration) and begins
    // an engine autorelease pool on the calling thread, which the destructor ends.
    explicit QVPDF2AllConverterWrapper(QVMainQueue* queue);
    QVPDF2AllConverterWrapper();
    ~QVPDF2AllConverterWrapper();
    QVPDF2AllConverterWrapper(const QVPDF2AllConverterWrapper&) = delete;
    QVPDF2AllConverterWrapper& operator=(const QVPDF2AllConverterWrapper&) = delete;

    // The engine's debug log path, or empty when there is none.
    static std::string DebugLogPath();
    // The output-format codes a conversion can start with these options (null: the defaults),
    // in the engine's table order: each has a registered exporter that serves them. A code
    // missing here is refused at start, known to the engine or not. Any thread.
    static std::vector<std::string> OutputFormats(const QVPDFOptions* options = nullptr);

    bool isConverting() const;
    // The destination of the last request, as given.
    const std::string& destPath() const { return destPath_; }
    // Where the output went: when a finished callback reports success, the path its conversion
    // wrote (the destination after the format's rules; for zipped CSV a ".zip" name that did
    // not exist yet, possibly numbered); empty when it reports a failure. Set just before the
    // finished callback runs and kept until the next one.
    const std::string& writtenPath() const { return state_->writtenPath; }

    // Starts one PDF conversion: 1-based page numbers, the output-format code, the options
    // (copied before the call returns; null gives the defaults).
    void convertPDFAtPath(const std::string& pdfPath, const std::optional<std::string>& password,
                          const std::vector<int>& pageIndexes, const std::string& outputFormat,
                          const std::string& destPath, const QVPDFOptions* moreOptions,
                          bool isInBackground, StartHandler didStartHandler,
                          ProgressHandler progressHandler, WillSaveHandler willSaveHandler,
                          CompletionHandler completionHandler);

    void convertImagesToPDF(const std::vector<std::string>& imagePaths,
                            const std::string& outputPath, bool paperSizeAuto, double pageWidth,
                            double pageHeight, double pageMargins, bool orientationLandscape,
                            long scaleMethod, bool cropWidth, bool cropHeight,
                            const std::optional<std::string>& title,
                            const std::optional<std::string>& author,
                            const std::optional<std::string>& keywords,
                            const std::optional<std::string>& subject,
                            const std::optional<std::string>& creator, bool isInBackground,
                            CompletionHandler completionHandler);

    // encoding: the text file's character set as iconv names it; none guesses it from the file.
    void convertTextToWordAtPath(const std::string& path, const std::string& outputPath,
                                 bool paperSizeAuto, double pageWidth, double pageHeight,
                                 double pageMargins, bool orientationLandscape,
                                 const std::optional<std::string>& fontName, float fontSize,
                                 long columnCount, bool isInBackground,
                                 CompletionHandler completionHandler,
                                 const std::optional<std::string>& encoding = std::nullopt);
    // True when the text-to-DOCX tool can read text in this character set. Any thread.
    static bool IsTextEncodingKnown(const std::string& encoding);

    // Asks the running conversion to stop; true. The wrapper stays busy until the cancelled
    // conversion's finished callback.
    bool cancelConversion();

private:
    // The busy flag and the paths of the running request, shared with the finishing closures
    // so that one drained after the wrapper has gone stays harmless.
    struct State {
        bool converting = false;
        // The converter's output path of the running request.
        std::string outputPath;
        std::string writtenPath;
    };

    // False (and the refusal posted) when busy; otherwise marks busy and answers the closure
    // that clears the flag, sets the written path and then calls completion.
    bool admit(const CompletionHandler& completion, CompletionHandler& finishing);

    QVMainQueue* queue_;
    std::unique_ptr<CallbackConverterDelegate> delegate_;
    QVPDF2AllConverter* converter_ = nullptr;
    std::shared_ptr<State> state_;
    std::string destPath_;
};
