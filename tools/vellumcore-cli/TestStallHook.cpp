#include "tools/vellumcore-cli/TestStallHook.h"

#ifdef VC_CLI_TEST_HOOKS

#include <chrono>
#include <cstdlib>
#include <thread>

#include "converter/base/exporters/QVPDFExporter.h"
#include "converter/base/exporters/QVPDFExporterRegistry.h"

namespace {

// The format's own exporter, passed every call but the stalling page.
class StallingExporter : public QVPDFExporter {
public:
    StallingExporter(QVPDFExporter* inner, int stallPage, FILE* err)
        : inner_(inner), stallPage_(stallPage), err_(err)
    { }
    ~StallingExporter() override { delete inner_; }

    int getWritePagesCount() override { return inner_->getWritePagesCount(); }
    int getMergePagesCount() override { return inner_->getMergePagesCount(); }
    bool mergeDocumentPageTempFileInOrderIfReady() override
    {
        return inner_->mergeDocumentPageTempFileInOrderIfReady();
    }
    void convertPDFBegin(QVString* format, QVString* destination, int pageCount) override
    {
        // The converter and the driver set these on the exporter they know, this one.
        inner_->options = options;
        inner_->cancelFlag.store(cancelFlag.load());
        inner_->convertPDFBegin(format, destination, pageCount);
    }
    bool convertPDFPage(Page* page, int pageIndex, int ordinal, int pageCount,
                        std::atomic<bool>* flag, bool isOnlyText) override
    {
        if (pageIndex == stallPage_) {
            fprintf(err_, "Page %d stalls (test hook)\n", pageIndex);
            fflush(err_);
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        }
        return inner_->convertPDFPage(page, pageIndex, ordinal, pageCount, flag, isOnlyText);
    }
    int convertPDFEnd(QVPDFInfo* info) override { return inner_->convertPDFEnd(info); }
    int convertPDFAllPages() override { return inner_->convertPDFAllPages(); }
    void convertPDFCancel() override { inner_->convertPDFCancel(); }
    const char* endFailureMessage() override { return inner_->endFailureMessage(); }
    std::string takePageMessage(int ordinal) override { return inner_->takePageMessage(ordinal); }

private:
    QVPDFExporter* inner_;
    int stallPage_;
    FILE* err_;
};

} // namespace

void InstallTestStallHook(const std::string& format, FILE* err)
{
    const char* value = std::getenv("VELLUMCORE_CLI_TEST_STALL_PAGE");
    const int page = value != nullptr ? std::atoi(value) : 0;
    if (page <= 0) {
        return;
    }
    QVRegisterBuiltinPDFExporters();
    const QVPDFExporterRegistration own = QVFindPDFExporter(format.c_str());
    if (!own.found) {
        return;
    }
    QVRegisterPDFExporter(
        format.c_str(),
        [own, page, err] {
            QVPDFExporter* inner = own.factory();
            return inner != nullptr
                       ? static_cast<QVPDFExporter*>(new StallingExporter(inner, page, err))
                       : nullptr;
        },
        own.prepareHolder, own.accepts);
}

#else

void InstallTestStallHook(const std::string&, FILE*)
{ }

#endif
