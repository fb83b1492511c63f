// The two relationships parts of a DOCX package, written by the package base from DOCX's
// lists.
#include <string>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/package/QVDocxPartPaths.h"

bool QVDocxPackageParts::WriteRootRelationships(QVPDFPackageWriter& package)
{
    // The properties come before the main part here, unlike the base's own order.
    return package.writeRootRelationships(
        {QVPDFPackageWriter::AppPropertiesRelationship(),
         QVPDFPackageWriter::CorePropertiesRelationship(),
         QVPDFPackageWriter::OfficeDocumentRelationship(
             QVDocxPartPaths::PackageTarget(QVDocxPartPaths::kDocument))});
}

bool QVDocxPackageParts::WriteDocumentRelationships(QVPDFPackageWriter& package,
                                                    const std::vector<Relationship>& list)
{
    std::vector<QVPDFPackageWriter::Relationship> entries;
    entries.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        // The main part numbers its default entries "rId_N", not the base's "rIdN".
        std::string id = list[i].relationId;
        if (id.empty()) {
            id = "rId_" + std::to_string(i + 1);
        }
        entries.push_back({list[i].type, list[i].target, id});
    }
    return package.writeRelationships(QVDocxPartPaths::kDocumentRelationships, entries);
}
