#pragma once
// The part of the engine's wrapper the conversion manager uses: one conversion at a time, its
// four callbacks on the main queue, cancel, and where a finished conversion wrote. The program
// passes the wrapper itself (QVWrapperConversionEngine); tests pass a fake that they drive.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "converter/api/QVPDF2AllConverterWrapper.h"

class QVMainQueue;

class QVConversionEngine {
public:
    using StartHandler = QVPDF2AllConverterWrapper::StartHandler;
    using ProgressHandler = QVPDF2AllConverterWrapper::ProgressHandler;
    using WillSaveHandler = QVPDF2AllConverterWrapper::WillSaveHandler;
    using CompletionHandler = QVPDF2AllConverterWrapper::CompletionHandler;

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
