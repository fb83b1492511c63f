// The generated parts below word/ other than the relationships: the frame of the main part
// (its pages are merged in by the document), the font table, the settings and the numbering
// part.
#include <string>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/package/QVDocxPartPaths.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

const char* const kMathNs = "http://schemas.openxmlformats.org/officeDocument/2006/math";
const char* const kSchemaLibraryNs = "http://schemas.openxmlformats.org/schemaLibrary/2006/main";
const char* const kMarkupCompatibilityNs =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
const char* const kWordMlNs = "http://schemas.microsoft.com/office/word/2006/wordml";
const char* const kDrawingMainNs = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const kPictureNs = "http://schemas.openxmlformats.org/drawingml/2006/picture";
const char* const kGroupNs = "http://schemas.microsoft.com/office/word/2010/wordprocessingGroup";
const char* const kShapeNs = "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";

// An empty w:NAME element with the given w-attributes in order.
void wordElement(QVXMLFileWriter* w, const char* name,
                 std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    const char* ns = gl_namespace_xmlns_w;
    w->writeStartElementWithNamespace(ns, name);
    for (const auto& [key, value] : attributes) {
        w->writeAttributeWithNamespace(ns, key, value);
    }
    w->writeEndElement();
}

} // namespace

void QVDocxPackageParts::SetMainPartPrefixes(QVXMLFileWriter* writer, bool drawingPrefixes)
{
    writer->setPrefix("w", gl_namespace_xmlns_w);
    writer->setPrefix("v", gl_namespace_xmlns_v);
    writer->setPrefix("r", gl_namespace_xmlns_r);
    writer->setPrefix("o", gl_namespace_xmlns_o);
    writer->setPrefix("wp", gl_namespace_xmlns_wp);
    writer->setPrefix("w10", gl_namespace_xmlns_w10);
    writer->setPrefix("m", kMathNs);
    writer->setPrefix("wne", kWordMlNs);
    writer->setPrefix("mc", gl_namespace_xmlns_mc);
    if (drawingPrefixes) {
        writer->setPrefix("a", kDrawingMainNs);
        writer->setPrefix("pic", kPictureNs);
        writer->setPrefix("wpg", kGroupNs);
        writer->setPrefix("wps", kShapeNs);
    }
}

QVXMLFileWriter* QVDocxPackageParts::OpenMainPart(const std::string& workFolder,
                                                  bool drawingPrefixes)
{
    QVFileManagerCreateDirectoryIfNeed((workFolder + QVDocxPartPaths::kWordFolder).c_str());
    const std::string file = workFolder + QVDocxPartPaths::kDocument;
    auto* path = new QVString(static_cast<long>(file.size()), file.c_str());
    auto* writer = new QVXMLFileWriter(path, true);
    path->release();
    SetMainPartPrefixes(writer, drawingPrefixes);
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "document");
    writer->writeAttribute("xml:space", "preserve");
    writer->writeStartElementWithNamespace(gl_namespace_xmlns_w, "body");
    return writer;
}

bool QVDocxPackageParts::FinishMainPart(QVXMLFileWriter* writer, const char* viewMode,
                                        float zoomPercent)
{
    const char* w = gl_namespace_xmlns_w;
    writer->writeStartElementWithNamespace(w, "docPr");
    writer->writeStartElementWithNamespace(w, "view");
    writer->writeAttributeWithNamespace(w, "val", viewMode);
    writer->writeEndElement();
    writer->writeStartElementWithNamespace(w, "zoom");
    writer->writeAttributeWithNamespaceFormat(w, "percent", "%0.0f", zoomPercent);
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
    writer->writeEndElement();
    return writer->writeEndDocument();
}

bool QVDocxPackageParts::WriteFontTable(QVPDFPackageWriter& package,
                                        const std::vector<FontEntry>& fonts)
{
    const char* ns = gl_namespace_xmlns_w;
    QVXMLFileWriter* w = package.openPart(QVDocxPartPaths::kFontTable);
    w->setPrefix("r", gl_namespace_xmlns_r);
    w->setPrefix("w", ns);
    w->writeStartElementWithNamespace(ns, "fonts");
    for (const FontEntry& font : fonts) {
        std::string name;
        std::string altName;
        for (const auto& [key, value] : font) {
            if (key == "name") {
                name = value;
            } else if (key == "altName") {
                altName = value;
            }
        }
        w->writeStartElementWithNamespace(ns, "font");
        w->writeAttributeWithNamespace(ns, "name", (name.empty() ? altName : name).c_str());
        for (const auto& [key, value] : font) {
            if (key != "name") {
                wordElement(w, key.c_str(), {{"val", value.c_str()}});
            }
        }
        w->writeEndElement();
    }
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}

bool QVDocxPackageParts::WriteSettings(QVPDFPackageWriter& package, int zoomPercent, unsigned flags)
{
    const char* ns = gl_namespace_xmlns_w;
    QVXMLFileWriter* w = package.openPart(QVDocxPartPaths::kSettings);
    w->setPrefix("o", gl_namespace_xmlns_o);
    w->setPrefix("r", gl_namespace_xmlns_r);
    w->setPrefix("m", kMathNs);
    w->setPrefix("v", gl_namespace_xmlns_v);
    w->setPrefix("w10", gl_namespace_xmlns_w10);
    w->setPrefix("w", ns);
    w->setPrefix("sl", kSchemaLibraryNs);
    w->writeStartElementWithNamespace(ns, "settings");
    if ((flags & kSettingsProofState) != 0) {
        wordElement(w, "proofState", {{"spelling", "clean"}, {"grammar", "clean"}});
    }
    const std::string zoom = std::to_string(zoomPercent);
    wordElement(w, "zoom", {{"percent", zoom.c_str()}});
    wordElement(w, "defaultTabStop", {{"val", "720"}});
    wordElement(w, "drawingGridHorizontalSpacing", {{"val", "110"}});
    wordElement(w, "displayHorizontalDrawingGridEvery", {{"val", "2"}});
    if ((flags & kSettingsCharacterSpacingControl) != 0) {
        wordElement(w, "characterSpacingControl", {{"val", "doNotCompress"}});
    }
    w->writeStartElementWithNamespace(ns, "compat");
    wordElement(w, "ulTrailSpace", {});
    wordElement(w, "useFELayout", {});
    w->writeEndElement();
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}

bool QVDocxPackageParts::WriteNumbering(QVPDFPackageWriter& package)
{
    const char* ns = gl_namespace_xmlns_w;
    QVXMLFileWriter* w = package.openPart(QVDocxPartPaths::kNumbering);
    w->setPrefix("ve", kMarkupCompatibilityNs);
    w->setPrefix("o", gl_namespace_xmlns_o);
    w->setPrefix("r", gl_namespace_xmlns_r);
    w->setPrefix("m", kMathNs);
    w->setPrefix("v", gl_namespace_xmlns_v);
    w->setPrefix("wp", gl_namespace_xmlns_wp);
    w->setPrefix("w10", gl_namespace_xmlns_w10);
    w->setPrefix("w", ns);
    w->setPrefix("wne", kWordMlNs);
    w->writeStartElementWithNamespace(ns, "numbering");
    w->writeStartElementWithNamespace(ns, "abstractNum");
    w->writeAttributeWithNamespace(ns, "abstractNumId", "0");
    wordElement(w, "multiLevelType", {{"val", "hybridMultilevel"}});
    w->writeEndElement();
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}
