// The two relationships parts of a DOCX package.
#include <string>

#include "converter/base/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

bool QVDocxPackageParts::WriteRootRelationships(QVPDFPackageWriter& package)
{
    const std::string app = QVPDFPackageWriter::OfficeRelationshipType("extended-properties");
    const std::string document = QVPDFPackageWriter::OfficeRelationshipType("officeDocument");
    const char* core = QVPDFOpenXMLNameSpace::nameSpace_Rels_CoreProperties();
    QVXMLFileWriter* w = package.openPart(QVPDFPackageWriter::kRootRelationshipsPart);
    w->writeStartElement("Relationships");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_Rels());
    QVPDFPackageWriter::WriteEmptyElement(
        w, "Relationship", {{"Id", "rId1"}, {"Type", app.c_str()}, {"Target", "docProps/app.xml"}});
    QVPDFPackageWriter::WriteEmptyElement(
        w, "Relationship", {{"Id", "rId2"}, {"Type", core}, {"Target", "docProps/core.xml"}});
    QVPDFPackageWriter::WriteEmptyElement(
        w, "Relationship",
        {{"Id", "rId3"}, {"Type", document.c_str()}, {"Target", "word/document.xml"}});
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}

bool QVDocxPackageParts::WriteDocumentRelationships(QVPDFPackageWriter& package,
                                                    const std::vector<Relationship>& list)
{
    QVXMLFileWriter* w = package.openPart("/word/_rels/document.xml.rels");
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
