// The tool's package: the shared DOCX part writers with the tool's own core properties,
// settings and styles template, then the zip into the output.
#include <ctime>
#include <string>

#include "docx/writers/text2docx/QVText2DocxDocument.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

const char* const kMathNs = "http://schemas.openxmlformats.org/officeDocument/2006/math";
const char* const kSchemaLibraryNs = "http://schemas.openxmlformats.org/schemaLibrary/2006/main";
// The tool's styles template: its own, named with the extension twice.
const char* const kStylesTemplate = "styles-2006.xml.xml";

std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

// The output's file name without its last extension: the document's title.
std::string titleOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    return name;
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

void wordElement(QVXMLFileWriter* w, const char* name, const char* key = nullptr,
                 const char* value = nullptr)
{
    const char* ns = gl_namespace_xmlns_w;
    w->writeStartElementWithNamespace(ns, name);
    if (key != nullptr) {
        w->writeAttributeWithNamespace(ns, key, value);
    }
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

// word/settings.xml without proofState, with characterSpacingControl before compat.
bool writeToolSettings(QVPDFPackageWriter& package)
{
    const char* ns = gl_namespace_xmlns_w;
    QVXMLFileWriter* w = package.openPart("/word/settings.xml");
    w->setPrefix("o", gl_namespace_xmlns_o);
    w->setPrefix("r", gl_namespace_xmlns_r);
    w->setPrefix("m", kMathNs);
    w->setPrefix("v", gl_namespace_xmlns_v);
    w->setPrefix("w10", gl_namespace_xmlns_w10);
    w->setPrefix("w", ns);
    w->setPrefix("sl", kSchemaLibraryNs);
    w->writeStartElementWithNamespace(ns, "settings");
    wordElement(w, "zoom", "percent", "120");
    wordElement(w, "defaultTabStop", "val", "720");
    wordElement(w, "drawingGridHorizontalSpacing", "val", "110");
    wordElement(w, "displayHorizontalDrawingGridEvery", "val", "2");
    wordElement(w, "characterSpacingControl", "val", "doNotCompress");
    w->writeStartElementWithNamespace(ns, "compat");
    wordElement(w, "ulTrailSpace");
    wordElement(w, "useFELayout");
    w->writeEndElement();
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
    bool ok = !hasError() && QVDocxPackageParts::WriteRootRelationships(*this) &&
              QVDocxPackageParts::WriteAppProperties(*this, metadata.creator) &&
              writeToolCoreProperties(*this, titleOf(textOf(outputPath_))) &&
              QVDocxPackageParts::WriteContentTypes(*this, false);
    if (ok) {
        // The tool has no pictures: the media folder is made empty.
        ok = QVFileManagerCreateDirectoryIfNeed((folder + "/word/media").c_str());
        if (!ok) {
            failWrite("The media folder could not be made");
        }
    }
    ok = ok && QVDocxPackageParts::WriteDocumentRelationships(*this, relationships_) &&
         QVDocxPackageParts::WriteFontTable(*this, fonts_) && writeToolSettings(*this) &&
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
