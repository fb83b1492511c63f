// The two relationships parts of a DOCX package.
#include <string>

#include "converter/base/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/package/QVDocxPartPaths.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

bool QVDocxPackageParts::WriteRootRelationships(QVPDFPackageWriter& package)
{
    const std::string app = QVPDFPackageWriter::OfficeRelationshipType("extended-properties");
    const std::string document = QVPDFPackageWriter::OfficeRelationshipType("officeDocument");
    const char* core = QVPDFOpenXMLNameSpace::nameSpace_Rels_CoreProperties();
    const std::string appTarget =
        QVDocxPartPaths::PackageTarget(QVPDFPackageWriter::kAppPropertiesPart);
    const std::string coreTarget =
        QVDocxPartPaths::PackageTarget(QVPDFPackageWriter::kCorePropertiesPart);
    const std::string documentTarget = QVDocxPartPaths::PackageTarget(QVDocxPartPaths::kDocument);
    QVXMLFileWriter* w = package.openPart(QVPDFPackageWriter::kRootRelationshipsPart);
    w->writeStartElement("Relationships");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_Rels());
    QVPDFPackageWriter::WriteEmptyElement(
        w, "Relationship", {{"Id", "rId1"}, {"Type", app.c_str()}, {"Target", appTarget.c_str()}});
    QVPDFPackageWriter::WriteEmptyElement(
        w, "Relationship", {{"Id", "rId2"}, {"Type", core}, {"Target", coreTarget.c_str()}});
    QVPDFPackageWriter::WriteEmptyElement(
        w, "Relationship",
        {{"Id", "rId3"}, {"Type", document.c_str()}, {"Target", documentTarget.c_str()}});
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}

bool QVDocxPackageParts::WriteDocumentRelationships(QVPDFPackageWriter& package,
                                                    const std::vector<Relationship>& list)
{
    QVXMLFileWriter* w = package.openPart(QVDocxPartPaths::kDocumentRelationships);
    w->writeStartElement("Relationships");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_Rels());
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string id =
            list[i].relationId.empty() ? "rId_" + std::to_string(i + 1) : list[i].relationId;
        QVPDFPackageWriter::WriteEmptyElement(w, "Relationship",
                                              {{"Id", id.c_str()},
                                               {"Type", list[i].type.c_str()},
                                               {"Target", list[i].target.c_str()}});
    }
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}
