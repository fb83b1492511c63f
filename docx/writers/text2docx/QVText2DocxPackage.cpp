// The tool's package: the shared DOCX part writers with the tool's differences (people named in
// the core properties even when empty, its settings and styles template), then the zip.
#include <string>

#include "docx/writers/package/QVDocxPartPaths.h"
#include "docx/writers/text2docx/QVText2DocxDocument.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"

namespace {

// The tool's styles template: its own, named with the extension twice.
const char* const kStylesTemplate = "styles-2006.xml.xml";

std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

} // namespace

bool QVText2DocxDocument::packetZipFileIfNeed(QVPDFInfo*)
{
    if (workFolder() == nullptr || !ownsWorkFolder()) {
        if (!hasError()) {
            fail("The work folder of the document is missing.");
        }
        return false;
    }
    const std::string folder = textOf(workFolder());
    bool ok =
        !hasError() && QVDocxPackageParts::WriteRootRelationships(*this) &&
        QVDocxPackageParts::WriteAppProperties(*this, metadata().creator) &&
        writeCoreProperties(QVDocxPackageParts::TitleForOutput(textOf(outputPath_)), "3", true) &&
        QVDocxPackageParts::WriteContentTypes(*this, false);
    if (ok) {
        // The tool has no pictures: the media folder is made empty.
        ok = QVFileManagerCreateDirectoryIfNeed((folder + QVDocxPartPaths::kMediaFolder).c_str());
        if (!ok) {
            failWrite("The media folder could not be made");
        }
    }
    ok = ok && QVDocxPackageParts::WriteDocumentRelationships(*this, relationships_) &&
         QVDocxPackageParts::WriteFontTable(*this, fonts_) &&
         QVDocxPackageParts::WriteSettings(*this, 120,
                                           QVDocxPackageParts::kSettingsCharacterSpacingControl) &&
         QVDocxPackageParts::CopyTemplate(*this, kStylesTemplate, QVDocxPartPaths::kStyles) &&
         QVDocxPackageParts::CopyTemplate(*this, "theme1-2006.xml", QVDocxPartPaths::kTheme) &&
         QVDocxPackageParts::CopyTemplate(*this, "webSettings-2006.xml",
                                          QVDocxPartPaths::kWebSettings);
    if (ok) {
        for (const std::string& page : pageFiles_) {
            if (!page.empty()) {
                QVFileManagerDeleteItem(page.c_str());
            }
        }
        QVFileManagerDeleteItem((folder + "/tempMedia").c_str());
        QV_LOG("tempFolder:%s", folder.c_str());
        ok = zipWorkFolderInto(outputPath_, "The document could not be written to");
    } else if (!hasError()) {
        failWrite("A part of the document could not be written");
    }
    if (!ok) {
        removeWorkFolder();
    }
    return ok;
}
