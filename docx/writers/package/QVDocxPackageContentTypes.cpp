// "[Content_Types].xml" of a DOCX package.
#include <string>
#include <vector>

#include "converter/base/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"

bool QVDocxPackageParts::WriteContentTypes(QVPDFPackageWriter& package, bool stylesWithEffects)
{
    using Entry = QVPDFPackageWriter::ContentType;
    const std::string wordml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    std::vector<Entry> entries = {
        {Entry::Default, "rels", QVPDFPackageWriter::kRelationshipsContentType},
        {Entry::Default, "xml", "application/xml"},
        {Entry::Override, "/docProps/app.xml", QVPDFPackageWriter::kAppPropertiesContentType},
        {Entry::Override, "/docProps/core.xml", QVPDFPackageWriter::kCorePropertiesContentType},
        {Entry::Override, "/word/document.xml", wordml + "document.main+xml"},
        {Entry::Override, "/word/styles.xml", wordml + "styles+xml"},
        {Entry::Override, "/word/settings.xml", wordml + "settings+xml"},
        {Entry::Override, "/word/theme/theme1.xml",
         "application/vnd.openxmlformats-officedocument.theme+xml"},
        {Entry::Override, "/word/fontTable.xml", wordml + "fontTable+xml"},
        {Entry::Override, "/word/webSettings.xml", wordml + "webSettings+xml"},
    };
    if (stylesWithEffects) {
        entries.push_back({Entry::Override, "/word/stylesWithEffects.xml",
                           "application/vnd.ms-word.stylesWithEffects+xml"});
    }
    entries.push_back({Entry::Default, "jpeg", "image/jpeg"});
    entries.push_back({Entry::Default, "jpg", "image/jpg"});
    entries.push_back({Entry::Default, "png", "image/png"});
    return package.writeContentTypes(entries);
}
