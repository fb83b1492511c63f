#include "converter/elements/QVElementPDFExporter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "converter/base/options/QVPDFFormatOptions.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/elements/QVElementImageExtractor.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"

namespace {

std::string lastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

QVElementPDFExporter::~QVElementPDFExporter()
{
    removeWorkFolder();
}

void QVElementPDFExporter::convertPDFBegin(QVString* format, QVString* destination, int pageCount)
{
    removeWorkFolder();
    FolderOutput output;
    output.what = "elements";
    output.zip = options != nullptr && options->elementOptions != nullptr &&
                 options->elementOptions->zipOutput != 0;
    output.isOutputFile = &QVElementImageExtractor::IsFileName;
    if (!beginRun(format, destination, pageCount,
                  "The elements need an output format and a destination folder.", output)) {
        return;
    }
    QVAutoReleasePoolScope pool;
    QVString* work = QVFileManagerCreateTempDirectory();
    if (work == nullptr) {
        fail("A private temporary folder could not be made.");
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    workFolder_ = work->UTF8String();
    QVPDFUnfinishedPaths::Note(workFolder_);
}

std::string QVElementPDFExporter::workFolder() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return workFolder_;
}

bool QVElementPDFExporter::convertPDFPage(Page* page, int, int ordinal, int,
                                          std::atomic<bool>* flag, bool isOnlyText)
{
    const EndedPage ended(this);
    const PageStart start = startPage(page, flag, isOnlyText);
    if (start != PageStart::Work) {
        return start == PageStart::Skipped;
    }
    const std::string work = workFolder();
    if (options == nullptr || options->elementOptions == nullptr || work.empty()) {
        QV_LOG("Error: Invalid or null Page");
        return false;
    }
    const float quality = options->elementOptions->quality;
    QV_LOG("Params: Quality=%.2f", quality);
    // A folder of this call's own: the same page on two workers never shares a file.
    std::string pageFolder = work + "/page-XXXXXX";
    if (mkdtemp(pageFolder.data()) == nullptr) {
        QV_LOG("Error: Failed to create output directory: %s", pageFolder.c_str());
        return false;
    }
    std::vector<QVElementExtracted> extracted;
    std::vector<std::string> leftOut;
    const bool scanned =
        QVElementImageExtractor::ExtractPage(page, quality, pageFolder, flag, &extracted, &leftOut);
    bool ok = scanned && leftOut.empty();
    if (isCancelled()) {
        QV_LOG("Cancelled after image extraction");
        ok = false;
    } else {
        const int number = page->getNum();
        if (!scanned) {
            notePageMessage(ordinal, "The content of page " + std::to_string(number) +
                                         " could not be read to its end.");
        }
        // Every image the page draws counts: one that is left out fails the page.
        for (const std::string& name : leftOut) {
            notePageMessage(ordinal, "The image " + name + " on page " + std::to_string(number) +
                                         " could not be decoded or written and was left out.");
        }
        if (extracted.empty()) {
            QV_LOG("No images found on page %d", number);
        }
        std::lock_guard<std::mutex> moving(movesMutex_);
        bool taken = false;
        for (const QVElementExtracted& file : extracted) {
            struct stat st;
            const std::string target = buildFolder() + "/" + lastComponent(file.path);
            if (lstat(target.c_str(), &st) == 0) {
                QV_LOG("Already in the output: %s", target.c_str());
                taken = true;
            }
        }
        if (taken) {
            notePageMessage(ordinal, "The images of page " + std::to_string(number) +
                                         " are already in the output folder.");
            ok = false;
            extracted.clear();
        }
        for (const QVElementExtracted& file : extracted) {
            const std::string target = buildFolder() + "/" + lastComponent(file.path);
            if (MoveWithoutReplacing(file.path, target)) {
                QV_LOG("Moved image: %s -> %s", file.path.c_str(), target.c_str());
                noteFile(target);
            } else {
                QV_LOG("Failed to move image: %s, error: %s", file.path.c_str(), strerror(errno));
                ok = false;
            }
        }
    }
    qv_removeDir(pageFolder.c_str());
    return ok;
}

void QVElementPDFExporter::removeWorkFolder()
{
    std::string work;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        work.swap(workFolder_);
    }
    if (!work.empty()) {
        qv_removeDir(work.c_str());
        QVPDFUnfinishedPaths::Forget(work);
    }
}

int QVElementPDFExporter::convertPDFEnd(QVPDFInfo* info)
{
    removeWorkFolder();
    if (!runStands(info)) {
        return 1;
    }
    // Pages without images still leave the (empty) folder as the output.
    if (options == nullptr || options->elementOptions == nullptr ||
        options->elementOptions->zipOutput == 0) {
        return placeFolder();
    }
    return packFolder("QVElementPDFExporter: the images", "elements");
}
