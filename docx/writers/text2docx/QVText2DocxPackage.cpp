// The tool's package: the shared DOCX part writers with the tool's own core properties, the
// settings with its optional elements and its styles template, then the zip into the output.
#include <ctime>
#include <string>

#include "docx/writers/text2docx/QVText2DocxDocument.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

// The tool's styles template: its own, named with the extension twice.
const char* const kStylesTemplate = "styles-2006.xml.xml";

std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

std::string utcNow()
{
    const time_t now = time(nullptr);
    struct tm utc = {};
    char text[32] = {};
    if (gmtime_r(&now, &utc) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
        return "1970-01-01T00:00:00Z";
    }
    return text;
}

// An element holding text; an empty text still gives a start and an end tag.
void textElement(QVXMLFileWriter* w, const char* uri, const char* name, const std::string& text)
{
    w->writeStartElementWithNamespace(uri, name);
    w->writeCloseStartElement();
    w->writeCharacters(text.c_str());
    w->writeEndElement();
}

// docProps/core.xml with dc:creator and cp:lastModifiedBy always present.
bool writeToolCoreProperties(QVPDFPackageWriter& package, const std::string& title)
{
    const QVPDFPackageWriter::Metadata settings = QVPDFPackageWriter::CurrentMetadata();
    const char* cp = QVPDFOpenXMLNameSpace::nameSpace_cp();
    const char* dc = QVPDFOpenXMLNameSpace::nameSpace_dc();
    const char* dcterms = QVPDFOpenXMLNameSpace::nameSpace_dcterms();
    const char* xsi = QVPDFOpenXMLNameSpace::nameSpace_xsi();
    QVXMLFileWriter* w = package.openPart(QVPDFPackageWriter::kCorePropertiesPart);
    w->setPrefix("cp", cp);
    w->setPrefix("dc", dc);
    w->setPrefix("dcterms", dcterms);
    w->setPrefix("dcmitype", QVPDFOpenXMLNameSpace::nameSpace_dcmitype());
    w->setPrefix("xsi", xsi);
    w->writeStartElementWithNamespace(cp, "coreProperties");
    textElement(w, dc, "title", title);
    textElement(w, dc, "creator", settings.creator);
    textElement(w, cp, "lastModifiedBy", settings.lastModifiedBy);
    textElement(w, cp, "revision", "3");
    const std::string now = utcNow();
    for (const char* name : {"created", "modified"}) {
        w->writeStartElementWithNamespace(dcterms, name);
        w->writeAttributeWithNamespace(xsi, "type", "dcterms:W3CDTF");
        w->writeCharacters(now.c_str());
        w->writeEndElement();
    }
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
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
    const QVPDFPackageWriter::Metadata metadata = CurrentMetadata();
    bool ok =
        !hasError() && QVDocxPackageParts::WriteRootRelationships(*this) &&
        QVDocxPackageParts::WriteAppProperties(*this, metadata.creator) &&
        writeToolCoreProperties(*this, QVDocxPackageParts::TitleForOutput(textOf(outputPath_))) &&
        QVDocxPackageParts::WriteContentTypes(*this, false);
    if (ok) {
        // The tool has no pictures: the media folder is made empty.
        ok = QVFileManagerCreateDirectoryIfNeed((folder + "/word/media").c_str());
        if (!ok) {
            failWrite("The media folder could not be made");
        }
    }
    ok = ok && QVDocxPackageParts::WriteDocumentRelationships(*this, relationships_) &&
         QVDocxPackageParts::WriteFontTable(*this, fonts_) &&
         QVDocxPackageParts::WriteSettings(*this, 120,
                                           QVDocxPackageParts::kSettingsCharacterSpacingControl) &&
         QVDocxPackageParts::CopyTemplate(*this, kStylesTemplate, "/word/styles.xml") &&
         QVDocxPackageParts::CopyTemplate(*this, "theme1-2006.xml", "/word/theme/theme1.xml") &&
         QVDocxPackageParts::CopyTemplate(*this, "webSettings-2006.xml", "/word/webSettings.xml");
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
