// "[Content_Types].xml" of a DOCX package.
#include <string>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/package/QVDocxPartPaths.h"

bool QVDocxPackageParts::WriteContentTypes(QVPDFPackageWriter& package, bool stylesWithEffects)
{
    using Entry = QVPDFPackageWriter::ContentType;
    const std::string wordml = "application/vnd.openxmlformats-officedocument.wordprocessingml.";
    std::vector<Entry> entries = {
        {Entry::Default, "rels", QVPDFPackageWriter::kRelationshipsContentType},
        {Entry::Default, "xml", "application/xml"},
        {Entry::Override, QVPDFPackageWriter::kAppPropertiesPart,
         QVPDFPackageWriter::kAppPropertiesContentType},
        {Entry::Override, QVPDFPackageWriter::kCorePropertiesPart,
         QVPDFPackageWriter::kCorePropertiesContentType},
        {Entry::Override, QVDocxPartPaths::kDocument, wordml + "document.main+xml"},
        {Entry::Override, QVDocxPartPaths::kStyles, wordml + "styles+xml"},
        {Entry::Override, QVDocxPartPaths::kSettings, wordml + "settings+xml"},
        {Entry::Override, QVDocxPartPaths::kTheme,
         "application/vnd.openxmlformats-officedocument.theme+xml"},
        {Entry::Override, QVDocxPartPaths::kFontTable, wordml + "fontTable+xml"},
        {Entry::Override, QVDocxPartPaths::kWebSettings, wordml + "webSettings+xml"},
    };
    if (stylesWithEffects) {
        entries.push_back({Entry::Override, QVDocxPartPaths::kStylesWithEffects,
                           "application/vnd.ms-word.stylesWithEffects+xml"});
    }
    entries.push_back({Entry::Default, "jpeg", "image/jpeg"});
    entries.push_back({Entry::Default, "jpg", "image/jpg"});
    entries.push_back({Entry::Default, "png", "image/png"});
    return package.writeContentTypes(entries);
}
