// The package of a spreadsheet conversion: the workbook parts written around the worksheets
// that the pages wrote, the zip into the destination, or the move of the CSV folder there.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>

#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "xlsx/document/QVExcelAIOSWriter.h"
#include "xlsx/document/QVExcelDocument.h"
#include "xlsx/options/QVExcelManager.h"
#include "xlsx/package/QVExcelPartPaths.h"
#include "xlsx/package/QVExcelRelationships.h"
#include "xlsx/runs/QVExcelSharedStrings.h"
#include "xlsx/sheet/QVExcelSheetPartWriter.h"
#include "xlsx/styles/QVExcelStyle.h"

const char* const QVExcelDocument::kSheetLimitMessage =
    "The sheet is incomplete: a worksheet holds at most 1,048,576 rows and 16,384 columns, "
    "and the cells beyond were left out.";
const char* const QVExcelDocument::kThemeResource =
    "/Resources.bundle/QVPDF2Excel.bundle/theme1.xml";

namespace {

const char* const kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char* const kExtendedPropertiesNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";
const char* const kOfficeRel =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
const char* const kCorePropertiesRel =
    "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
const char* const kMainContentType = "application/vnd.openxmlformats-officedocument.spreadsheetml.";

struct Metadata {
    std::mutex mutex;
    std::string creator;
    std::string lastModifiedBy;
    std::string company;
};

Metadata& metadata()
{
    static Metadata shared;
    return shared;
}

std::string joined(QVString* folder, const char* relative)
{
    const char* chars = QVString::CharsOf(folder);
    return std::string(chars != nullptr ? chars : "") + relative;
}

QVString* autoreleasedPath(const std::string& path)
{
    return QVString::InitWithFormat("%s", path.c_str());
}

// ": reason." after a path, or "." when the system gave none.
std::string withReason(const std::string& reason)
{
    return reason.empty() ? "." : ": " + reason + ".";
}

bool existsNoFollow(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// A part writer at folder + relative with the byte order mark and the declaration; the folder
// is created first. The caller releases it after finishPart.
QVXMLFileWriter* openPart(QVString* folder, const char* relative)
{
    QVString* path = autoreleasedPath(joined(folder, relative));
    QVFileManagerCreateDirectoryIfNeedS(path->stringByDeletingLastPathComponent());
    auto* writer = new QVXMLFileWriter(path, true);
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    return writer;
}

bool finishPart(QVXMLFileWriter* writer)
{
    const bool ok = writer->writeEndDocument() && !writer->hasError();
    writer->release();
    return ok;
}

void emptyElement(QVXMLFileWriter* writer, const char* name,
                  std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    writer->writeStartElement(name);
    for (const auto& [key, value] : attributes)
        writer->writeAttribute(key, value);
    writer->writeEndElement();
}

void textElement(QVXMLFileWriter* writer, const char* uri, const char* name, const char* text)
{
    if (uri != nullptr)
        writer->writeStartElementWithNamespace(uri, name);
    else
        writer->writeStartElement(name);
    writer->writeCharacters(text);
    writer->writeEndElement();
}

bool writeRootRelationships(QVString* folder)
{
    QVXMLFileWriter* w = openPart(folder, QVExcelPartPaths::kRootRelationships);
    w->writeStartElement("Relationships");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_Rels());
    const std::string officeDocument = std::string(kOfficeRel) + "officeDocument";
    const std::string extended = std::string(kOfficeRel) + "extended-properties";
    const std::string workbook = QVExcelPartPaths::PackageTarget(QVExcelPartPaths::kWorkbook);
    const std::string core = QVExcelPartPaths::PackageTarget(QVExcelPartPaths::kCoreProperties);
    const std::string app = QVExcelPartPaths::PackageTarget(QVExcelPartPaths::kAppProperties);
    emptyElement(w, "Relationship",
                 {{"Id", "rId1"}, {"Type", officeDocument.c_str()}, {"Target", workbook.c_str()}});
    emptyElement(w, "Relationship",
                 {{"Id", "rId2"}, {"Type", kCorePropertiesRel}, {"Target", core.c_str()}});
    emptyElement(w, "Relationship",
                 {{"Id", "rId3"}, {"Type", extended.c_str()}, {"Target", app.c_str()}});
    w->writeEndElement();
    return finishPart(w);
}

bool writeContentTypes(QVString* folder, int sheetCount)
{
    QVXMLFileWriter* w = openPart(folder, QVExcelPartPaths::kContentTypes);
    w->writeStartElement("Types");
    w->writeAttribute("xmlns", kContentTypesNs);
    const std::pair<const char*, const char*> defaults[] = {
        {"xml", "application/xml"},
        {"jpeg", "image/jpeg"},
        {"png", "image/png"},
        {"rels", "application/vnd.openxmlformats-package.relationships+xml"}};
    for (const auto& [extension, type] : defaults)
        emptyElement(w, "Default", {{"Extension", extension}, {"ContentType", type}});
    const std::string main = kMainContentType;
    const std::pair<const char*, std::string> overrides[] = {
        {QVExcelPartPaths::kSharedStrings, main + "sharedStrings+xml"},
        {QVExcelPartPaths::kStyles, main + "styles+xml"},
        {QVExcelPartPaths::kTheme, "application/vnd.openxmlformats-officedocument.theme+xml"},
        {QVExcelPartPaths::kWorkbook, main + "sheet.main+xml"},
        {QVExcelPartPaths::kCoreProperties,
         "application/vnd.openxmlformats-package.core-properties+xml"},
        {QVExcelPartPaths::kAppProperties,
         "application/vnd.openxmlformats-officedocument.extended-properties+xml"}};
    for (const auto& [part, type] : overrides)
        emptyElement(w, "Override", {{"PartName", part}, {"ContentType", type.c_str()}});
    const std::string worksheet = main + "worksheet+xml";
    for (int sheet = 1; sheet <= sheetCount; ++sheet) {
        const std::string part = QVExcelPartPaths::Worksheet(sheet);
        emptyElement(w, "Override",
                     {{"PartName", part.c_str()}, {"ContentType", worksheet.c_str()}});
    }
    w->writeEndElement();
    return finishPart(w);
}

bool writeAppProperties(QVString* folder, int sheetCount, const std::string& company)
{
    const char* vt = QVPDFOpenXMLNameSpace::nameSpace_vt();
    QVXMLFileWriter* w = openPart(folder, QVExcelPartPaths::kAppProperties);
    w->setPrefix("vt", vt);
    w->writeStartElement("Properties");
    w->writeAttribute("xmlns", kExtendedPropertiesNs);
    textElement(w, nullptr, "Application", "Microsoft Excel");
    textElement(w, nullptr, "DocSecurity", "0");
    textElement(w, nullptr, "ScaleCrop", "false");
    const std::string count = std::to_string(sheetCount);
    w->writeStartElement("HeadingPairs");
    w->writeStartElementWithNamespace(vt, "vector");
    w->writeAttribute("size", "2");
    w->writeAttribute("baseType", "variant");
    w->writeStartElementWithNamespace(vt, "variant");
    textElement(w, vt, "lpstr", "worksheet");
    w->writeEndElement();
    w->writeStartElementWithNamespace(vt, "variant");
    textElement(w, vt, "i4", count.c_str());
    w->writeEndElement();
    w->writeEndElement();
    w->writeEndElement();
    w->writeStartElement("TitlesOfParts");
    w->writeStartElementWithNamespace(vt, "vector");
    w->writeAttribute("size", count.c_str());
    w->writeAttribute("baseType", "lpstr");
    for (int sheet = 1; sheet <= sheetCount; ++sheet)
        textElement(w, vt, "lpstr", ("Sheet" + std::to_string(sheet)).c_str());
    w->writeEndElement();
    w->writeEndElement();
    textElement(w, nullptr, "Manager", "Microsoft");
    textElement(w, nullptr, "Company", company.c_str());
    textElement(w, nullptr, "LinksUpToDate", "false");
    textElement(w, nullptr, "SharedDoc", "false");
    textElement(w, nullptr, "HyperlinksChanged", "false");
    textElement(w, nullptr, "AppVersion", "12.0000");
    w->writeEndElement();
    return finishPart(w);
}

// The current time in UTC, as W3CDTF wants it.
std::string utcNow()
{
    const time_t now = time(nullptr);
    struct tm utc = {};
    char text[32] = {};
    if (gmtime_r(&now, &utc) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0)
        return "1970-01-01T00:00:00Z";
    return text;
}

bool writeCoreProperties(QVString* folder, const std::string& title, const std::string& creator,
                         const std::string& lastModifiedBy)
{
    const char* cp = QVPDFOpenXMLNameSpace::nameSpace_cp();
    const char* dc = QVPDFOpenXMLNameSpace::nameSpace_dc();
    const char* dcterms = QVPDFOpenXMLNameSpace::nameSpace_dcterms();
    const char* xsi = QVPDFOpenXMLNameSpace::nameSpace_xsi();
    QVXMLFileWriter* w = openPart(folder, QVExcelPartPaths::kCoreProperties);
    w->setPrefix("cp", cp);
    w->setPrefix("dc", dc);
    w->setPrefix("dcterms", dcterms);
    w->setPrefix("dcmitype", QVPDFOpenXMLNameSpace::nameSpace_dcmitype());
    w->setPrefix("xsi", xsi);
    w->writeStartElementWithNamespace(cp, "coreProperties");
    textElement(w, dc, "title", title.c_str());
    if (!creator.empty())
        textElement(w, dc, "creator", creator.c_str());
    if (!lastModifiedBy.empty())
        textElement(w, cp, "lastModifiedBy", lastModifiedBy.c_str());
    const std::string now = utcNow();
    for (const char* name : {"created", "modified"}) {
        w->writeStartElementWithNamespace(dcterms, name);
        w->writeAttributeWithNamespace(xsi, "type", "dcterms:W3CDTF");
        w->writeCharacters(now.c_str());
        w->writeEndElement();
    }
    w->writeEndElement();
    return finishPart(w);
}

bool writeWorkbook(QVString* folder, QVArray* sheetRIds)
{
    const char* r = QVPDFOpenXMLNameSpace::nameSpace_r();
    QVXMLFileWriter* w = openPart(folder, QVExcelPartPaths::kWorkbook);
    w->setPrefix("r", r);
    w->writeStartElement("workbook");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main());
    emptyElement(
        w, "fileVersion",
        {{"appName", "xl"}, {"lastEdited", "4"}, {"lowestEdited", "4"}, {"rupBuild", "4506"}});
    emptyElement(w, "workbookPr", {{"defaultThemeVersion", "124226"}});
    w->writeStartElement("bookViews");
    emptyElement(w, "workbookView",
                 {{"xWindow", "240"},
                  {"yWindow", "15"},
                  {"windowWidth", "11670"},
                  {"windowHeight", "9480"},
                  {"activeTab", "0"}});
    w->writeEndElement();
    w->writeStartElement("sheets");
    for (int64_t i = 0; i < sheetRIds->count(); ++i) {
        w->writeStartElement("sheet");
        w->writeAttribute("name", ("Sheet " + std::to_string(i + 1)).c_str());
        w->writeAttribute("sheetId", std::to_string(i + 1).c_str());
        auto* id = sheetRIds->objectAtIndexAs<QVString>(i);
        w->writeAttributeWithNamespace(r, "id", QVString::CharsOf(id));
        w->writeEndElement();
    }
    w->writeEndElement();
    emptyElement(w, "calcPr", {{"calcId", "125725"}});
    w->writeEndElement();
    return finishPart(w);
}

// "Sheet N.csv" with N a positive number without leading zeros.
bool isSheetCsvName(const char* name)
{
    if (name == nullptr || std::strncmp(name, "Sheet ", 6) != 0)
        return false;
    const char* p = name + 6;
    if (*p < '1' || *p > '9')
        return false;
    while (*p >= '0' && *p <= '9')
        ++p;
    return std::strcmp(p, ".csv") == 0;
}

// Only a folder (not a link) holding nothing but "Sheet N.csv" files is an earlier output.
bool isEarlierCsvOutput(const std::string& path)
{
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    QVArray* names = QVFileManagerContentsOfDirectory(path.c_str());
    if (names == nullptr)
        return false;
    bool earlier = true;
    for (int64_t i = 0; i < names->count() && earlier; ++i) {
        const char* name = QVString::CharsOf(names->objectAtIndexAs<QVString>(i));
        struct stat entry;
        earlier = isSheetCsvName(name) && lstat((path + "/" + name).c_str(), &entry) == 0 &&
                  S_ISREG(entry.st_mode);
    }
    names->release();
    return earlier;
}

} // namespace

void QVExcelDocument::failWrite(const std::string& what)
{
    // Taken before anything else can change it: the failed write's own reason.
    const int error = errno;
    fail(what + " in " +
         std::string(QVString::CharsOf(workFolder_) ? QVString::CharsOf(workFolder_) : "") +
         withReason(error != 0 ? std::strerror(error) : ""));
}

void QVExcelDocument::SetMetadata(const QVExcelDocumentMetadata& settings)
{
    Metadata& shared = metadata();
    std::lock_guard<std::mutex> lock(shared.mutex);
    shared.creator = settings.creator != nullptr ? settings.creator : "";
    shared.lastModifiedBy = settings.lastModifiedBy != nullptr ? settings.lastModifiedBy : "";
    shared.company = settings.company != nullptr ? settings.company : "";
}

void QVExcelDocument::setPresentationRelationships()
{
    relationships_->removeAllObjects();
    const std::string worksheet = QVPDFOpenXMLNameSpace::nameSpace_Rels_WorkSheet();
    for (int sheet = 1; sheet <= sheetCount_; ++sheet) {
        const std::string target =
            QVExcelPartPaths::WorkbookTarget(QVExcelPartPaths::Worksheet(sheet));
        auto* relationship = new QVExcelRelationships(worksheet.c_str(), target.c_str());
        relationships_->addObject(relationship);
        relationship->release();
    }
    const std::pair<const char*, const char*> parts[] = {
        {"theme", QVExcelPartPaths::kTheme},
        {"styles", QVExcelPartPaths::kStyles},
        {"sharedStrings", QVExcelPartPaths::kSharedStrings}};
    for (const auto& [type, path] : parts) {
        const std::string target = QVExcelPartPaths::WorkbookTarget(path);
        auto* relationship =
            new QVExcelRelationships((std::string(kOfficeRel) + type).c_str(), target.c_str());
        relationships_->addObject(relationship);
        relationship->release();
    }
}

bool QVExcelDocument::writeWorkbookRelationships()
{
    sheetRIds_->removeAllObjects();
    setPresentationRelationships();
    const std::string worksheet = QVPDFOpenXMLNameSpace::nameSpace_Rels_WorkSheet();
    QVXMLFileWriter* w = openPart(workFolder_, QVExcelPartPaths::kWorkbookRelationships);
    w->writeStartElement("Relationships");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_Rels());
    for (int64_t i = 0; i < relationships_->count(); ++i) {
        auto* relationship = relationships_->objectAtIndexAs<QVExcelRelationships>(i);
        if (relationship == nullptr)
            continue;
        const std::string id = "rId" + std::to_string(i + 1);
        emptyElement(w, "Relationship",
                     {{"Id", id.c_str()},
                      {"Type", QVString::CharsOf(relationship->type)},
                      {"Target", QVString::CharsOf(relationship->target)}});
        if (worksheet == QVString::CharsOf(relationship->type))
            sheetRIds_->addObject(id.c_str());
    }
    w->writeEndElement();
    return finishPart(w);
}

bool QVExcelDocument::copyTheme()
{
    QVString* sub = QVString::InitWithFormat("%s", kThemeResource);
    QVString* source = QVSystemResourceForPath(sub, 0);
    const std::string from = QVString::CharsOf(source) != nullptr ? QVString::CharsOf(source) : "";
    source->release();
    bool isFolder = false;
    if (!QVFileManagerIsExistItem(from.c_str(), &isFolder) || isFolder) {
        fail("The workbook theme is missing: " + from);
        return false;
    }
    const std::string to = joined(workFolder_, QVExcelPartPaths::kTheme);
    QVFileManagerCreateDirectoryIfNeed(joined(workFolder_, QVExcelPartPaths::kThemeFolder).c_str());
    if (!QVFileManagerCopyItem(from.c_str(), to.c_str())) {
        failWrite("The workbook theme could not be written");
        return false;
    }
    return true;
}

bool QVExcelDocument::writeEmptySheetsLeft()
{
    std::vector<int> empty;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int sheet = 1; sheet <= sheetCount_; ++sheet) {
            const SheetState state = sheetStates_[static_cast<size_t>(sheet)];
            if (state == SheetState::WriteFailed) {
                fail("The worksheet of page " + std::to_string(sheet) + " could not be written.");
                return false;
            }
            if (state != SheetState::Written)
                empty.push_back(sheet);
        }
    }
    for (int sheet : empty) {
        const std::string path = joined(workFolder_, QVExcelPartPaths::Worksheet(sheet).c_str());
        if (!QVExcelSheetPartWriter::WriteWorksheet(autoreleasedPath(path), nullptr, nullptr,
                                                    nullptr)
                 .written) {
            failWrite("The worksheet " + std::to_string(sheet) + " could not be written");
            return false;
        }
    }
    return true;
}

bool QVExcelDocument::packageXlsx()
{
    std::string title;
    std::string creator;
    std::string lastModifiedBy;
    std::string company;
    {
        Metadata& shared = metadata();
        std::lock_guard<std::mutex> lock(shared.mutex);
        creator = shared.creator;
        lastModifiedBy = shared.lastModifiedBy;
        company = shared.company;
    }
    if (const char* name = QVString::CharsOf(destinationPath_->lastPathComponent()))
        title = name;

    if (!writeRootRelationships(workFolder_) || !writeContentTypes(workFolder_, sheetCount_) ||
        !writeAppProperties(workFolder_, sheetCount_, company) ||
        !writeCoreProperties(workFolder_, title, creator, lastModifiedBy) ||
        !writeWorkbookRelationships()) {
        failWrite("The workbook parts could not be written");
        return false;
    }
    if (!sharedStrings_->writeStringItemsEnd()) {
        failWrite("The shared strings of the workbook could not be written");
        return false;
    }
    if (!style_->writeAllStylesToFolder(workFolder_)) {
        failWrite("The styles of the workbook could not be written");
        return false;
    }
    if (!copyTheme())
        return false;
    if (!writeWorkbook(workFolder_, sheetRIds_)) {
        failWrite("The workbook parts could not be written");
        return false;
    }
    if (aiosWriter_ != nullptr) {
        if (!aiosWriter_->writePageSheet()) {
            failWrite("The worksheet could not be written");
            return false;
        }
        if (aiosWriter_->isLimitExceeded())
            noteSheetLimitExceeded();
    } else if (!writeEmptySheetsLeft()) {
        return false;
    }
    QVFileManagerDeleteItem(joined(workFolder_, "/tempMedia").c_str());
    std::string reason;
    if (!CreateZipFolderAtPath(workFolder_, destinationPath_, &reason)) {
        fail("The workbook could not be written to " +
             std::string(QVString::CharsOf(destinationPath_)) + withReason(reason));
        return false;
    }
    return true;
}

bool QVExcelDocument::moveCsvFolderIntoPlace()
{
    const std::string destination = QVString::CharsOf(destinationPath_);
    const std::string folder = QVString::CharsOf(workFolder_);
    // The work folder is private while it is built; the output folder is an ordinary one.
    chmod(folder.c_str(), 0755);
    std::string aside;
    if (existsNoFollow(destination)) {
        if (!isEarlierCsvOutput(destination)) {
            fail(destination + " already exists and is not an earlier CSV output.");
            return false;
        }
        // The earlier output steps aside (renamed onto an empty folder of our own) and is
        // deleted only once the new one stands in its place.
        aside = QVFileManagerHiddenSiblingPath(destination, ".old-XXXXXX");
        if (aside.empty() || mkdtemp(aside.data()) == nullptr ||
            rename(destination.c_str(), aside.c_str()) != 0) {
            const int error = errno;
            if (!aside.empty())
                rmdir(aside.c_str());
            fail("The earlier CSV output at " + destination + " could not be replaced" +
                 withReason(std::strerror(error)));
            return false;
        }
    }
    if (rename(folder.c_str(), destination.c_str()) != 0) {
        const int error = errno;
        if (!aside.empty())
            rename(aside.c_str(), destination.c_str());
        fail("The CSV files could not be moved to " + destination +
             withReason(std::strerror(error)));
        return false;
    }
    if (!aside.empty())
        QVFileManagerDeleteItem(aside.c_str());
    return true;
}

bool QVExcelDocument::packageCsv()
{
    if (aiosWriter_ != nullptr) {
        if (!aiosWriter_->writePageCSV()) {
            failWrite("The CSV file could not be written");
            return false;
        }
        if (aiosWriter_->isLimitExceeded())
            noteSheetLimitExceeded();
    } else {
        std::lock_guard<std::mutex> lock(mutex_);
        for (int sheet = 1; sheet <= sheetCount_; ++sheet) {
            if (sheetStates_[static_cast<size_t>(sheet)] == SheetState::WriteFailed) {
                fail("The CSV file of page " + std::to_string(sheet) + " could not be written.");
                return false;
            }
        }
    }
    QVFileManagerDeleteItem(joined(workFolder_, "/tempMedia").c_str());
    const QVPDF2ExcelOptions* options = QVExcelManager::SharedInstance()->options();
    if (options != nullptr && options->zipCSV != 0) {
        // Zipped straight from the run's own folder: nothing at the destination is moved aside.
        std::string reason;
        if (!CreateZipFolderAtPath(workFolder_, destinationPath_, &reason)) {
            fail("The CSV files could not be zipped into " +
                 std::string(QVString::CharsOf(destinationPath_)) + withReason(reason));
            return false;
        }
        return true;
    }
    if (!moveCsvFolderIntoPlace())
        return false;
    // The folder now is the output.
    madeWorkFolder_ = false;
    return true;
}

int QVExcelDocument::packetZipFileIfNeed(QVPDFInfo*)
{
    if (workFolder_ == nullptr || !madeWorkFolder_) {
        fail("The work folder of the conversion is missing.");
        return -1;
    }
    if (error_)
        return -1;
    {
        // Pages still stored (a number before them never arrived) are merged in order.
        std::lock_guard<std::mutex> lock(mutex_);
        mergeStoredPagesLocked(true);
    }
    const bool ok = isXlsx_ ? packageXlsx() : packageCsv();
    if (!ok)
        return -1;
    removeWorkFolder();
    if (limitExceeded_.load()) {
        fail(kSheetLimitMessage);
        return -1;
    }
    return 0;
}
