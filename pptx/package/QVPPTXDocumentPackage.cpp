// Packaging of a finished presentation: every fixed part, the resources, the media and the
// zip. Runs once on the conversion thread after every page worker has ended.
#include <string>
#include <vector>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/package/QVPPTXPartPaths.h"

namespace {

std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

// The title of the presentation: the destination's file name, extension included.
std::string titleOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

bool QVPPTXDocument::finishDocument(QVPDFInfo* info)
{
    return packetZipFileIfNeed(info);
}

bool QVPPTXDocument::packetZipFileIfNeed(QVPDFInfo*)
{
    if (workFolder() == nullptr || !ownsWorkFolder()) {
        if (!hasError()) {
            fail("The work folder of the presentation is missing.");
        }
        return false;
    }
    const std::vector<int> slides = writtenSlides();
    const std::string folder = textOf(workFolder());
    std::vector<QVPDFPackageWriter::Media> media;
    for (const Media& entry : mediaSnapshot()) {
        media.push_back({entry.path, entry.name});
    }
    bool ok = !hasError() && QVPPTXPackageParts::WriteRootRelationships(*this) &&
              QVPPTXPackageParts::WriteContentTypes(*this, slides) &&
              QVPPTXPackageParts::WriteAppProperties(*this, slides) &&
              QVPPTXPackageParts::WriteCoreProperties(*this, titleOf(textOf(destinationPath()))) &&
              QVPPTXPackageParts::WritePresentationRelationships(*this, slides) &&
              moveMedia(QVPPTXPartPaths::kMediaFolder, media) &&
              QVPPTXPackageParts::WritePresentation(*this, slides, getDocumentPageSize()) &&
              QVPPTXPackageParts::WritePresProps(*this) &&
              QVPPTXPackageParts::WriteLayoutAndMasterRelationships(*this) &&
              QVPPTXPackageParts::WriteTableStyles(*this) &&
              QVPPTXPackageParts::WriteViewProps(*this) && QVPPTXPackageParts::CopyResources(*this);
    if (ok) {
        QVFileManagerDeleteItem((folder + QVPPTXPartPaths::kScannerMediaFolder).c_str());
        // Zip-or-fail: on success the archive is complete at the destination and the folder gone.
        ok = zipWorkFolderInto(destinationPath(), "The presentation could not be written to");
    } else if (!hasError()) {
        failWrite("A part of the presentation could not be written");
    }
    if (!ok) {
        // A failed package leaves nothing: no output was put in place, and the folder goes.
        removeWorkFolder();
    }
    return ok;
}
