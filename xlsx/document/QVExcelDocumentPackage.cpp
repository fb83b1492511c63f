// The package of a spreadsheet conversion: the workbook parts written around the worksheets
// that the pages wrote, the zip into the destination, or the move of the CSV folder there. The
// parts every office package has, the work folder, the zip and the failure record are the
// package writer's; what is here is the workbook's own.
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "foundation/zip/QVZip.h"
#include "xlsx/document/QVExcelAIOSWriter.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/package/QVExcelPartPaths.h"
#include "xlsx/package/QVExcelRelationships.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/sheet/QVExcelSheetPartWriter.h"
#include "xlsx/styles/QVExcelStyle.h"

// Handed to fail() at the very end of packetZipFileIfNeed, after the output has been written, so a
// caller that sees this text still finds a file or folder at the destination.
const char* const QVExcelDocument::kSheetLimitMessage =
    "The sheet is incomplete: a worksheet holds at most 1,048,576 rows and 16,384 columns, "
    "and the cells beyond were left out.";
const char* const QVExcelDocument::kThemeResource =
    "/Resources.bundle/QVPDF2Excel.bundle/theme1.xml";

namespace {

// Ends in a dot on purpose: each part's type is this prefix plus a suffix such as "styles+xml".
const char* const kMainContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// Adds no separator, so the relative part must bring its own leading slash, as "/tempMedia" does.
// With a null folder only the relative part is left; packetZipFileIfNeed turns a missing work
// folder away before packaging gets here.
std::string joined(QVString* folder, const char* relative)
{
    const char* chars = QVString::CharsOf(folder);
    return std::string(chars != nullptr ? chars : "") + relative;
}

QVString* autoreleasedPath(const std::string& path)
{
    // The path goes in as an argument and not as the format, so a percent sign in a folder name
    // stays an ordinary character.
    return QVString::InitWithFormat("%s", path.c_str());
}

// Default entries go by file extension, Override entries by part name. The workbook's XML parts
// need an Override because the "xml" Default would otherwise give them plain application/xml. Ten
// fixed entries come first, then one for each sheet: three sheets make thirteen.
std::vector<QVPDFPackageWriter::ContentType> workbookContentTypes(int sheetCount)
{
    using Entry = QVPDFPackageWriter::ContentType;
    const std::string main = kMainContentType;
    std::vector<Entry> entries = {
        {Entry::Default, "xml", "application/xml"},
        {Entry::Default, "jpeg", "image/jpeg"},
        {Entry::Default, "png", "image/png"},
        {Entry::Default, "rels", QVPDFPackageWriter::kRelationshipsContentType},
        {Entry::Override, QVExcelPartPaths::kSharedStrings, main + "sharedStrings+xml"},
        {Entry::Override, QVExcelPartPaths::kStyles, main + "styles+xml"},
        {Entry::Override, QVExcelPartPaths::kTheme,
         "application/vnd.openxmlformats-officedocument.theme+xml"},
        {Entry::Override, QVExcelPartPaths::kWorkbook, main + "sheet.main+xml"},
        {Entry::Override, QVPDFPackageWriter::kCorePropertiesPart,
         QVPDFPackageWriter::kCorePropertiesContentType},
        {Entry::Override, QVPDFPackageWriter::kAppPropertiesPart,
         QVPDFPackageWriter::kAppPropertiesContentType}};
    const std::string worksheet = main + "worksheet+xml";
    // Every number from 1 to sheetCount is declared, whether or not its page was written; outside
    // all-in-one mode writeEmptySheetsLeft supplies the parts that these entries promise.
    for (int sheet = 1; sheet <= sheetCount; ++sheet) {
        entries.push_back({Entry::Override, QVExcelPartPaths::Worksheet(sheet), worksheet});
    }
    return entries;
}

// The workbook's document properties: one worksheet heading and the sheets' titles ("Sheet1",
// without the blank the workbook's sheet names have).
QVPDFPackageWriter::AppProperties workbookAppProperties(int sheetCount)
{
    QVPDFPackageWriter::AppProperties properties;
    properties.application = "Microsoft Excel";
    properties.afterApplication = {{"DocSecurity", "0"}, {"ScaleCrop", "false"}};
    // The count here and the number of titles below must agree: three sheets give the pair
    // "worksheet", 3 and the titles Sheet1 to Sheet3.
    properties.headingPairs = {{"worksheet", sheetCount}};
    for (int sheet = 1; sheet <= sheetCount; ++sheet) {
        properties.titlesOfParts.push_back("Sheet" + std::to_string(sheet));
    }
    properties.appVersion = "12.0000";
    return properties;
}

// Needs the ids that writeWorkbookRelationships collects, so it must run after it; with an empty
// list the workbook would name no sheets. The order of the ids is the order of the sheets in the
// workbook.
bool writeWorkbook(QVPDFPackageWriter& package, QVArray* sheetRIds)
{
    const char* r = QVPDFOpenXMLNameSpace::nameSpace_r();
    QVXMLFileWriter* w = package.openPart(QVExcelPartPaths::kWorkbook);
    w->setPrefix("r", r);
    w->writeStartElement("workbook");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    QVPDFPackageWriter::WriteEmptyElement(
        w, "fileVersion",
        {{"appName", "xl"}, {"lastEdited", "4"}, {"lowestEdited", "4"}, {"rupBuild", "4506"}});
    QVPDFPackageWriter::WriteEmptyElement(w, "workbookPr", {{"defaultThemeVersion", "124226"}});
    w->writeStartElement("bookViews");
    QVPDFPackageWriter::WriteEmptyElement(w, "workbookView",
                                          {{"xWindow", "240"},
                                           {"yWindow", "15"},
                                           {"windowWidth", "11670"},
                                           {"windowHeight", "9480"},
                                           {"activeTab", "0"}});
    w->writeEndElement();
    w->writeStartElement("sheets");
    // The list counts from 0, names and sheet ids from 1: entry 0 becomes "Sheet 1" with sheetId 1
    // and the first worksheet's relationship id.
    for (int64_t i = 0; i < sheetRIds->count(); ++i) {
        w->writeStartElement("sheet");
        w->writeAttribute("name", ("Sheet " + std::to_string(i + 1)).c_str());
        w->writeAttribute("sheetId", std::to_string(i + 1).c_str());
        auto* id = sheetRIds->objectAtIndexAs<QVString>(i);
        w->writeAttributeWithNamespace(r, "id", QVString::CharsOf(id));
        w->writeEndElement();
    }
    w->writeEndElement();
    QVPDFPackageWriter::WriteEmptyElement(w, "calcPr", {{"calcId", "125725"}});
    w->writeEndElement();
    return QVPDFPackageWriter::finishPart(w);
}

// "Sheet N.csv" with N a positive number without leading zeros.
// Only a folder (not a link) holding nothing but "Sheet N.csv" files is an earlier output.
bool isSheetCsvName(const std::string& name)
{
    // A name shorter than six characters fails this comparison too, so the pointer taken below
    // stays inside the string; for exactly "Sheet " it rests on the terminator and the digit test
    // refuses it.
    if (name.compare(0, 6, "Sheet ") != 0) {
        return false;
    }
    const char* p = name.c_str() + 6;
    if (*p < '1' || *p > '9') {
        return false;
    }
    // Digits are skipped, not converted, so a very long number cannot overflow. For "Sheet 12.csv"
    // the pointer stops at ".csv" and the name is accepted; "Sheet 1.csv.bak" fails because the
    // whole remainder is compared.
    while (*p >= '0' && *p <= '9') {
        ++p;
    }
    return std::strcmp(p, ".csv") == 0;
}

} // namespace

// Clears the list before filling it, so a repeated call adds no duplicates. Worksheets go in first
// and in sheet order, because ids follow position: with three sheets they get rId1 to rId3, then
// theme rId4, styles rId5 and shared strings rId6.
void QVExcelDocument::setPresentationRelationships()
{
    relationships_->removeAllObjects();
    const std::string worksheet = QVPDFOpenXMLNameSpace::nameSpace_Rels_WorkSheet();
    for (int sheet = 1; sheet <= sheetCount_; ++sheet) {
        const std::string target =
            QVExcelPartPaths::WorkbookTarget(QVExcelPartPaths::Worksheet(sheet));
        auto* relationship = new QVExcelRelationships(worksheet.c_str(), target.c_str());
        relationships_->addObject(relationship);
        // The array holds its own reference; this gives back the one that came with new.
        relationship->release();
    }
    const std::pair<const char*, const char*> parts[] = {
        {"theme", QVExcelPartPaths::kTheme},
        {"styles", QVExcelPartPaths::kStyles},
        {"sharedStrings", QVExcelPartPaths::kSharedStrings}};
    for (const auto& [type, path] : parts) {
        const std::string target = QVExcelPartPaths::WorkbookTarget(path);
        auto* relationship =
            new QVExcelRelationships(OfficeRelationshipType(type).c_str(), target.c_str());
        relationships_->addObject(relationship);
        relationship->release();
    }
}

// Rebuilds the relationships, writes them and, on the way, collects the worksheets' ids for
// writeWorkbook. Worksheets are recognised by their type, so the other parts get ids in the file
// but none in sheetRIds_.
bool QVExcelDocument::writeWorkbookRelationships()
{
    sheetRIds_->removeAllObjects();
    setPresentationRelationships();
    const std::string worksheet = QVPDFOpenXMLNameSpace::nameSpace_Rels_WorkSheet();
    std::vector<Relationship> list;
    for (int64_t i = 0; i < relationships_->count(); ++i) {
        auto* relationship = relationships_->objectAtIndexAs<QVExcelRelationships>(i);
        if (relationship == nullptr) {
            continue;
        }
        const char* type = QVString::CharsOf(relationship->type);
        const char* target = QVString::CharsOf(relationship->target);
        list.push_back({type != nullptr ? type : "", target != nullptr ? target : ""});
        // The ids follow the position in the part.
        if (worksheet == list.back().type) {
            // Taken from the list's size after the push, not from the loop index, so a skipped
            // null element leaves no gap between these ids and the positions written to the part.
            const std::string id = "rId" + std::to_string(list.size());
            sheetRIds_->addObject(id.c_str());
        }
    }
    return writeRelationships(QVExcelPartPaths::kWorkbookRelationships, list);
}

bool QVExcelDocument::copyTheme()
{
    return copyResource(kThemeResource, QVExcelPartPaths::kTheme,
                        "The workbook theme is missing: " + ResourcePath(kThemeResource),
                        "The workbook theme could not be written");
}

// Gives each sheet without a written part an empty worksheet, since the content types and
// relationships already name it. With the states Written, Failed, None, sheets 2 and 3 are filled
// in. WriteFailed is different: the page had content that did not reach the disk, so packaging
// stops.
bool QVExcelDocument::writeEmptySheetsLeft()
{
    std::vector<int> empty;
    {
        // The lock covers only the reading of the states; the files are written from the collected
        // list after it is released.
        std::lock_guard<std::mutex> lock(mutex_);
        for (int sheet = 1; sheet <= sheetCount_; ++sheet) {
            const SheetState state = sheetStates_[static_cast<size_t>(sheet)];
            if (state == SheetState::WriteFailed) {
                fail("The worksheet of page " + std::to_string(sheet) + " could not be written.");
                return false;
            }
            if (state != SheetState::Written) {
                empty.push_back(sheet);
            }
        }
    }
    for (int sheet : empty) {
        const std::string path = joined(workFolder(), QVExcelPartPaths::Worksheet(sheet).c_str());
        if (!QVExcelSheetPartWriter::WriteWorksheet(autoreleasedPath(path), nullptr, nullptr,
                                                    nullptr)
                 .written) {
            failWrite("The worksheet " + std::to_string(sheet) + " could not be written");
            return false;
        }
    }
    return true;
}

// The order matters: the relationships come before the workbook part that uses their ids, the
// shared strings are finished before their deflated form is taken, and the zip comes last, when
// every part is in the folder.
bool QVExcelDocument::packageXlsx()
{
    std::string title;
    if (const char* name = QVString::CharsOf(destinationPath_->lastPathComponent())) {
        title = name;
    }
    const std::string workbook = QVExcelPartPaths::PackageTarget(QVExcelPartPaths::kWorkbook);
    if (!writeRootRelationships(workbook.c_str()) ||
        !writeContentTypes(workbookContentTypes(sheetCount_)) ||
        !writeAppProperties(workbookAppProperties(sheetCount_)) || !writeCoreProperties(title) ||
        !writeWorkbookRelationships()) {
        failWrite("The workbook parts could not be written");
        return false;
    }
    if (!sharedStrings_->writeStringItemsEnd()) {
        failWrite("The shared strings of the workbook could not be written");
        return false;
    }
    // Deflated while it was written: the zip step copies it instead of deflating it last.
    ZipReadyFiles deflatedParts;
    // The zip step at the end reads this list by address, so it must live until then.
    sharedStrings_->takeDeflatedPart(&deflatedParts);
    if (!style_->writeAllStylesToFolder(workFolder())) {
        failWrite("The styles of the workbook could not be written");
        return false;
    }
    if (!copyTheme()) {
        return false;
    }
    if (!writeWorkbook(*this, sheetRIds_)) {
        failWrite("The workbook parts could not be written");
        return false;
    }
    if (aiosWriter_ != nullptr) {
        if (!aiosWriter_->writePageSheet()) {
            failWrite("The worksheet could not be written");
            return false;
        }
        // Cells beyond the limits do not stop packaging; the flag is only noted here and becomes a
        // failure once the output is in place.
        if (aiosWriter_->isLimitExceeded()) {
            noteSheetLimitExceeded();
        }
    } else if (!writeEmptySheetsLeft()) {
        return false;
    }
    // Removed before zipping so that the folder does not end up inside the package.
    QVFileManagerDeleteItem(joined(workFolder(), "/tempMedia").c_str());
    return zipWorkFolderInto(destinationPath_, "The workbook could not be written to",
                             &deflatedParts);
}

bool QVExcelDocument::moveCsvFolderIntoPlace()
{
    FolderOutput csv;
    csv.kind = "CSV";
    csv.earlier = "CSV output";
    csv.contents = "CSV files";
    // The test that tells an earlier output's files from foreign ones; a stricter or looser rule
    // here changes which existing folders may be replaced.
    csv.isOutputName = &isSheetCsvName;
    std::string message;
    if (!PlaceFolder(QVString::CharsOf(workFolder()), QVString::CharsOf(destinationPath_), csv,
                     &message)) {
        fail(message);
        return false;
    }
    return true;
}

// Only a failed write stops the CSV output. A page that failed or never arrived gets no empty file
// here, unlike the worksheets of an XLSX package.
bool QVExcelDocument::packageCsv()
{
    if (aiosWriter_ != nullptr) {
        if (!aiosWriter_->writePageCSV()) {
            failWrite("The CSV file could not be written");
            return false;
        }
        if (aiosWriter_->isLimitExceeded()) {
            noteSheetLimitExceeded();
        }
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int sheet = 1; sheet <= sheetCount_; ++sheet) {
            if (sheetStates_[static_cast<size_t>(sheet)] == SheetState::WriteFailed) {
                fail("The CSV file of page " + std::to_string(sheet) + " could not be written.");
                return false;
            }
        }
    }
    // A leftover tempMedia would also spoil the moved folder as an earlier output, because its
    // name does not pass isSheetCsvName.
    QVFileManagerDeleteItem(joined(workFolder(), "/tempMedia").c_str());
    if (options_.zipCSV) {
        // Zipped straight from the run's own folder: nothing at the destination is moved aside.
        return zipWorkFolderInto(destinationPath_, "The CSV files could not be zipped into");
    }
    if (!moveCsvFolderIntoPlace()) {
        return false;
    }
    // The folder now is the output.
    disownWorkFolder();
    return true;
}

int QVExcelDocument::packetZipFileIfNeed(QVPDFInfo*)
{
    if (workFolder() == nullptr || !ownsWorkFolder()) {
        fail("The work folder of the conversion is missing.");
        return -1;
    }
    // A failure recorded earlier in the conversion ends it here, before anything is packaged.
    if (hasError()) {
        return -1;
    }
    // Pages still parked behind a sheet that never came take their turns now, in order.
    writeFilledPages(turns_->advance(fillStep(), true));
    {
        // Pages still stored (a number before them never arrived) are merged in order.
        std::lock_guard<std::mutex> lock(mutex_);
        // If page 3 never arrived while page 4 is stored, page 4 is merged now instead of waiting
        // for it.
        mergeStoredPagesLocked(true);
    }
    // Runs after the lock above is released: writeEmptySheetsLeft and packageCsv lock mutex_
    // themselves, and locking it twice on one thread would hang.
    const bool ok = isXlsx_ ? packageXlsx() : packageCsv();
    if (!ok) {
        return -1;
    }
    // After a CSV move the folder is no longer owned, so the output stays; after a zip the work
    // folder is deleted.
    removeWorkFolder();
    // Read only now because packaging itself can set the flag through the all-in-one writer.
    if (limitExceeded_.load()) {
        fail(kSheetLimitMessage);
        return -1;
    }
    return 0;
}
