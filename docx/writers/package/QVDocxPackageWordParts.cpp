// The generated parts below word/ other than the main part and its relationships: the font
// table, the settings and the numbering part.
#include <string>

#include "converter/base/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

namespace {

const char* const kMathNs = "http://schemas.openxmlformats.org/officeDocument/2006/math";
const char* const kSchemaLibraryNs = "http://schemas.openxmlformats.org/schemaLibrary/2006/main";
const char* const kMarkupCompatibilityNs =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
const char* const kWordMlNs = "http://schemas.microsoft.com/office/word/2006/wordml";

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

bool QVDocxPackageParts::WriteFontTable(QVPDFPackageWriter& package,
                                        const std::vector<FontEntry>& fonts)
{
    const char* ns = gl_namespace_xmlns_w;
    QVXMLFileWriter* w = package.openPart("/word/fontTable.xml");
    w->setPrefix("r", gl_namespace_xmlns_r);
    w->setPrefix("w", ns);
    w->writeStartElementWithNamespace(ns, "fonts");
    for (const FontEntry& font : fonts) {
        std::string name;
        for (const auto& [key, value] : font) {
            if (key == "altName") {
                name = value;
            }
        }
        w->writeStartElementWithNamespace(ns, "font");
        w->writeAttributeWithNamespace(ns, "name", name.c_str());
        for (const auto& [key, value] : font) {
            wordElement(w, key.c_str(), {{"val", value.c_str()}});
        }
        w->writeEndElement();
    }
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}

bool QVDocxPackageParts::WriteSettings(QVPDFPackageWriter& package, int zoomPercent)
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
    wordElement(w, "proofState", {{"spelling", "clean"}, {"grammar", "clean"}});
    const std::string zoom = std::to_string(zoomPercent);
    wordElement(w, "zoom", {{"percent", zoom.c_str()}});
    wordElement(w, "defaultTabStop", {{"val", "720"}});
    wordElement(w, "drawingGridHorizontalSpacing", {{"val", "110"}});
    wordElement(w, "displayHorizontalDrawingGridEvery", {{"val", "2"}});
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
    QVXMLFileWriter* w = package.openPart("/word/numbering.xml");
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
