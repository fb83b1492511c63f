// Packaging of a finished document: the DOCX parts and the zip, or the text file put in
// place. Runs once on the conversion thread after writeDocumentEnd.
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/package/QVDocxPartPaths.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVReplacingFile.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVTextFileWriter.h"

namespace {

constexpr size_t kPlaceBufferBytes = 1 << 16;

// The bytes of a string; empty for null or an empty string without a buffer.
std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

} // namespace

bool QVDocxDocument::packetZipFileIfNeed(QVPDFInfo* info)
{
    if (workFolder() == nullptr || !ownsWorkFolder()) {
        if (!hasError()) {
            fail("The work folder of the document is missing.");
        }
        return false;
    }
    bool ok = !hasError();
    if (ok) {
        switch (kind_) {
        case KindDocx:
            ok = packetZipFileIfNeed_DOCX(info);
            break;
        case KindText:
            ok = packetZipFileIfNeed_TXT(info);
            break;
        default:
            // Kinds without a writer produce nothing; they are never asked for.
            fail("This output format has no writer.");
            ok = false;
            break;
        }
    }
    if (!ok) {
        // A failed package leaves nothing: no output was put in place, and the folder goes.
        removeWorkFolder();
    }
    return ok;
}

bool QVDocxDocument::packetZipFileIfNeed_DOCX(QVPDFInfo*)
{
    const bool effects = gl_wordVersion == 2009 || gl_wordVersion == 2010;
    const std::vector<Relationship> relationships = relationshipsSnapshot();
    std::vector<Media> media;
    for (const std::string& file : mediaFilesSnapshot()) {
        // The relationship's target is "media/<name>", below the main part's folder.
        const std::string target = MediaTargetForPath(file.c_str());
        media.push_back({file, target.substr(target.rfind('/') + 1)});
    }

    bool ok =
        QVDocxPackageParts::WriteRootRelationships(*this) &&
        QVDocxPackageParts::WriteAppProperties(*this, metadata().creator) &&
        QVDocxPackageParts::WriteCoreProperties(
            *this, QVDocxPackageParts::TitleForOutput(textOf(outputPath_))) &&
        QVDocxPackageParts::WriteContentTypes(*this, effects) &&
        moveMedia(QVDocxPartPaths::kMediaFolder, media) &&
        QVDocxPackageParts::WriteDocumentRelationships(*this, relationships) &&
        QVDocxPackageParts::WriteFontTable(*this, fontsSnapshot()) &&
        QVDocxPackageParts::WriteSettings(*this) &&
        QVDocxPackageParts::CopyTemplate(*this, "styles-2006.xml", QVDocxPartPaths::kStyles) &&
        QVDocxPackageParts::CopyTemplate(*this, "theme1-2006.xml", QVDocxPartPaths::kTheme) &&
        (!effects || QVDocxPackageParts::CopyTemplate(*this, "stylesWithEffects-2010.xml",
                                                      QVDocxPartPaths::kStylesWithEffects)) &&
        QVDocxPackageParts::CopyTemplate(*this, "webSettings-2006.xml",
                                         QVDocxPartPaths::kWebSettings);
    if (!ok) {
        if (!hasError()) {
            failWrite("A part of the document could not be written");
        }
        return false;
    }
    deletePageFiles();
    const std::string folder = textOf(workFolder());
    QVFileManagerDeleteItem((folder + "/tempMedia").c_str());
    QV_LOG("tempFolder:%s", folder.c_str());
    // Zip-or-fail: on success the archive is complete at the output path and the folder gone.
    // Deflated while the pages were merged: the zip step copies it instead of deflating it last.
    ZipReadyFiles deflated;
    mainPartDeflater_.finish(QVDocxPartPaths::kDocument + 1, &deflated);
    return zipWorkFolderInto(outputPath_, "The document could not be written to", &deflated);
}

bool QVDocxDocument::packetZipFileIfNeed_TXT(QVPDFInfo*)
{
    if (textWriter_ == nullptr) {
        fail("The text output was never started.");
        return false;
    }
    const bool closed = textWriter_->closeFile();
    QVReleaseAndClear(textWriter_);
    if (!closed) {
        failWrite("The text output could not be written");
        return false;
    }
    deletePageFiles();
    const std::string folder = textOf(workFolder());
    QVFileManagerDeleteItem((folder + "/tempMedia").c_str());
    // The finished file replaces the output in one step, on the disk before it does: an
    // earlier file stays until then.
    const std::string destination = textOf(outputPath_);
    if (!placeFileAt(textOutputPath(), destination)) {
        failWrite("The text could not be written to " + destination);
        return false;
    }
    removeWorkFolder();
    return true;
}

bool QVDocxDocument::placeFileAt(const std::string& source, const std::string& destination)
{
    QVReplacingFile output(destination);
    if (!output.ok()) {
        errno = output.error();
        return false;
    }
    FILE* in = std::fopen(source.c_str(), "rb");
    if (in == nullptr) {
        return false;
    }
    std::vector<char> buffer(kPlaceBufferBytes);
    size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) {
        if (std::fwrite(buffer.data(), 1, got, output.stream()) != got) {
            output.fail(errno);
            break;
        }
    }
    if (std::ferror(in)) {
        output.fail(errno != 0 ? errno : EIO);
    }
    std::fclose(in);
    // The last moment a cancel can keep the earlier file.
    if (cancelFlag != nullptr && cancelFlag->load()) {
        errno = ECANCELED;
        return false;
    }
    return output.commit();
}
