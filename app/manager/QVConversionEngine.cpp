/*
 * Passes each call of the engine interface on to the one converter wrapper this object owns.
 * Including code sees just the interface, and the wrapper's own header is needed in this place
 * alone.
 */
#include "app/manager/QVConversionEngine.h"

#include "facade/QVPDF2AllConverterWrapper.h"

QVWrapperConversionEngine::QVWrapperConversionEngine(QVMainQueue* queue)
    : wrapper_(queue ? std::make_unique<QVPDF2AllConverterWrapper>(queue)
                     : std::make_unique<QVPDF2AllConverterWrapper>())
{ }

// Defined where the wrapper's type is complete: the header merely declares it, and unique_ptr
// cannot delete an incomplete type.
QVWrapperConversionEngine::~QVWrapperConversionEngine() = default;

bool QVWrapperConversionEngine::isConverting() const
{
    return wrapper_->isConverting();
}

void QVWrapperConversionEngine::convertPDFAtPath(
    const std::string& pdfPath, const std::optional<std::string>& password,
    const std::vector<int>& pageIndexes, const std::string& outputFormat,
    const std::string& destPath, const QVPDFOptions* moreOptions, StartHandler didStart,
    ProgressHandler progress, WillSaveHandler willSave, CompletionHandler completion)
{
    // The handlers arrive by value, so moving them hands their captures on without a copy.
    wrapper_->convertPDFAtPath(pdfPath, password, pageIndexes, outputFormat, destPath, moreOptions,
                               true, std::move(didStart), std::move(progress), std::move(willSave),
                               std::move(completion));
}

bool QVWrapperConversionEngine::cancelConversion()
{
    return wrapper_->cancelConversion();
}

std::string QVWrapperConversionEngine::writtenPath() const
{
    return wrapper_->writtenPath();
}
