// Writing the styles part, in the section order of SpreadsheetML.
#include <mutex>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/package/QVExcelPartPaths.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleBorder.h"
#include "xlsx/styles/QVExcelStyleFill.h"
#include "xlsx/styles/QVExcelStyleFont.h"
#include "xlsx/styles/QVExcelStyleNumFmt.h"
#include "xlsx/styles/QVExcelStyleXf.h"

namespace {

// A list section with its count; an empty list writes nothing.
template <typename Element, typename Write>
void writeSection(QVXMLFileWriter* writer, const char* name, QVArray* list, Write write)
{
    const int64_t count = list->count();
    if (count == 0) {
        return;
    }
    writer->writeStartElement(name);
    writer->writeAttributeFormat("count", "%d", static_cast<int>(count));
    for (int64_t i = 0; i < count; ++i) {
        write(list->objectAtIndexAs<Element>(i));
    }
    writer->writeEndElement();
}

} // namespace

bool QVExcelStyle::writeAllStylesToFolder(QVString* workFolder)
{
    if (workFolder == nullptr) {
        return false;
    }
    const char* root = QVString::CharsOf(workFolder);
    const std::string base(root ? root : "");
    QVFileManagerCreateDirectoryIfNeed((base + QVExcelPartPaths::kWorkbookFolder).c_str());
    const std::string file = base + QVExcelPartPaths::kStyles;
    auto* path = new QVString(static_cast<long>(file.size()), file.c_str());
    auto* writer = new QVXMLFileWriter(path, true);
    path->release();

    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    writer->writeStartElement("styleSheet");
    writer->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    {
        std::lock_guard<std::mutex> lock(numFmtsMutex_);
        writeSection<QVExcelStyleNumFmt>(writer, "numFmts", numFmts, [&](QVExcelStyleNumFmt* e) {
            e->writeWithXMLWriter(writer);
        });
    }
    {
        std::lock_guard<std::mutex> lock(fontsMutex_);
        writeSection<QVExcelStyleFont>(writer, "fonts", fonts,
                                       [&](QVExcelStyleFont* e) { e->writeWithXMLWriter(writer); });
    }
    {
        std::lock_guard<std::mutex> lock(fillsMutex_);
        writeSection<QVExcelStyleFill>(writer, "fills", fills,
                                       [&](QVExcelStyleFill* e) { e->writeWithXMLWriter(writer); });
    }
    writeSection<QVExcelStyleBorder>(writer, "borders", borders,
                                     [&](QVExcelStyleBorder* e) { e->writeWithXMLWriter(writer); });
    writeSection<QVExcelStyleXf>(writer, "cellStyleXfs", cellStyleXfs, [&](QVExcelStyleXf* e) {
        e->writeCellStyleXfWithXMLWriter(writer);
    });
    {
        std::lock_guard<std::mutex> lock(cellXfsMutex_);
        writeSection<QVExcelStyleXf>(writer, "cellXfs", cellXfs, [&](QVExcelStyleXf* e) {
            e->writeCellXfWithXMLWriter(writer, wrapText);
        });
    }
    // cellStyles: nothing ever adds one, and an empty section is left out.
    writer->writeStartElement("dxfs");
    writer->writeAttribute("count", "0");
    writer->writeEndElement();
    writer->writeStartElement("tableStyles");
    writer->writeAttribute("count", "0");
    writer->writeAttribute("defaultTableStyle", "TableStyleMedium9");
    writer->writeAttribute("defaultPivotStyle", "PivotStyleLight16");
    writer->writeEndElement();
    writer->writeEndElement();
    const bool ok = writer->writeEndDocument() && !writer->hasError();
    writer->release();
    return ok;
}
