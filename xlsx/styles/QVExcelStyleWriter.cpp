// Writing the styles part, in the section order of SpreadsheetML.
#include <mutex>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/package/QVExcelPartPaths.h"
#include "xlsx/styles/QVExcelStyle.h"
#include "xlsx/styles/QVExcelStyleBorder.h"
#include "xlsx/styles/QVExcelStyleCellStyle.h"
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
    // Fonts in the order of their first use by sheet (see SetCollectingSheet); the cell
    // formats point at them by their written position.
    std::vector<int> fontPosition;
    {
        std::lock_guard<std::mutex> lock(fontsMutex_);
        fontPosition = writtenFontOrder();
        std::vector<QVExcelStyleFont*> ordered(fontPosition.size());
        for (size_t i = 0; i < fontPosition.size(); ++i) {
            ordered[size_t(fontPosition[i])] = fonts->objectAtIndexAs<QVExcelStyleFont>(int64_t(i));
        }
        if (!ordered.empty()) {
            writer->writeStartElement("fonts");
            writer->writeAttributeFormat("count", "%d", static_cast<int>(ordered.size()));
            for (QVExcelStyleFont* font : ordered) {
                font->writeWithXMLWriter(writer);
            }
            writer->writeEndElement();
        }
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
            const int fontId = e->fontId;
            if (fontId >= 0 && size_t(fontId) < fontPosition.size()) {
                e->fontId = fontPosition[size_t(fontId)];
            }
            e->writeCellXfWithXMLWriter(writer, wrapText);
            e->fontId = fontId;
        });
    }
    writeSection<QVExcelStyleCellStyle>(
        writer, "cellStyles", cellStyles,
        [&](QVExcelStyleCellStyle* e) { e->writeWithXMLWriter(writer); });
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
