#pragma once
// The part of the engine's wrapper the conversion manager uses: one conversion at a time, its
// four callbacks on the main queue, cancel, and where a finished conversion wrote. The program
// passes the wrapper itself (QVWrapperConversionEngine); tests pass a fake that they drive.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QVMainQueue;
class QVPDF2AllConverterWrapper;
class QVPDFOptions;

class QVConversionEngine {
public:
    // The wrapper's handler types (kept apart from its header, which Qt's keywords break).
    using StartHandler = std::function<void(bool ok, const std::string& message)>;
    using ProgressHandler =
        std::function<void(long mergedPages, long totalPages, bool ok, const std::string& message)>;
    using WillSaveHandler = std::function<void()>;
    using CompletionHandler = std::function<void(bool ok, const std::string& message)>;

    virtual ~QVConversionEngine() = default;

    virtual bool isConverting() const = 0;
    // As the wrapper's call of that name, always in the background; options are copied before
    // the call returns.
    virtual void convertPDFAtPath(const std::string& pdfPath,
                                  const std::optional<std::string>& password,
                                  const std::vector<int>& pageIndexes,
                                  const std::string& outputFormat, const std::string& destPath,
                                  const QVPDFOptions* moreOptions, StartHandler didStart,
                                  ProgressHandler progress, WillSaveHandler willSave,
                                  CompletionHandler completion) = 0;
    virtual bool cancelConversion() = 0;
    // The path the last successful conversion wrote; empty after a failure.
    virtual std::string writtenPath() const = 0;
};

// The engine through the real wrapper, which it owns.
class QVWrapperConversionEngine : public QVConversionEngine {
public:
    // queue: where the callbacks arrive (the process's main queue when null); borrowed.
    explicit QVWrapperConversionEngine(QVMainQueue* queue = nullptr);
    ~QVWrapperConversionEngine() override;
    bool isConverting() const override;
    void convertPDFAtPath(const std::string& pdfPath, const std::optional<std::string>& password,
                          const std::vector<int>& pageIndexes, const std::string& outputFormat,
                          const std::string& destPath, const QVPDFOptions* moreOptions,
                          StartHandler didStart, ProgressHandler progress, WillSaveHandler willSave,
                          CompletionHandler completion) override;
    bool cancelConversion() override;
    std::string writtenPath() const override;

private:
    std::unique_ptr<QVPDF2AllConverterWrapper> wrapper_;
};
