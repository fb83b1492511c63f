/*
 * Builds an Open XML package as plain files in a hidden work folder and packs that folder into the
 * destination archive. makeWorkFolder comes first, because the path of each part, resource and
 * picture is made by appending to workFolder_. XML parts pass through openPart and finishPart,
 * while finished files are copied or moved in beside them. zipWorkFolderInto ends the run by
 * packing the folder and then deleting it. Failures meet in fail, which keeps the first message
 * for endFailureMessage, and madeWorkFolder_ decides whether the folder on disk is this object's
 * to delete.
 */
#include "converter/base/package/QVPDFPackageWriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <set>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVPDFUnfinishedPaths.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "foundation/writers/QVXMLFileWriter.h"

// Part names start with '/', because openPart appends them straight to the work folder: "/o/.a"
// and "/_rels/.rels" give "/o/.a/_rels/.rels". Relationship targets drop that slash through
// packageTarget.
const char* const QVPDFPackageWriter::kRootRelationshipsPart = "/_rels/.rels";
const char* const QVPDFPackageWriter::kContentTypesPart = "/[Content_Types].xml";
const char* const QVPDFPackageWriter::kCorePropertiesPart = "/docProps/core.xml";
const char* const QVPDFPackageWriter::kAppPropertiesPart = "/docProps/app.xml";
const char* const QVPDFPackageWriter::kCorePropertiesContentType =
    "application/vnd.openxmlformats-package.core-properties+xml";
const char* const QVPDFPackageWriter::kAppPropertiesContentType =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
const char* const QVPDFPackageWriter::kRelationshipsContentType =
    "application/vnd.openxmlformats-package.relationships+xml";

namespace {

const char* const kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
const char* const kExtendedPropertiesNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/extended-properties";

// A copy that does not depend on the string's lifetime; a string without characters gives "",
// since std::string must not be built from a null pointer.
std::string textOf(QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

// ": reason." after a path, or "." when the system gave none.
std::string withReason(const std::string& reason)
{
    return reason.empty() ? "." : ": " + reason + ".";
}

// The part name without its leading '/': the target of a relationship of the package root.
std::string packageTarget(const char* part)
{
    return part + 1;
}

// A null uri writes the name without a namespace call. The plain elements of app.xml are written
// so and fall under the xmlns attribute that writeAppProperties puts on the root.
void textElement(QVXMLFileWriter* writer, const char* uri, const char* name, const char* text)
{
    if (uri != nullptr) {
        writer->writeStartElementWithNamespace(uri, name);
    } else {
        writer->writeStartElement(name);
    }
    writer->writeCharacters(text);
    writer->writeEndElement();
}

void textElements(QVXMLFileWriter* writer, const std::vector<QVPDFPackageWriter::TextElement>& list)
{
    for (const QVPDFPackageWriter::TextElement& element : list) {
        textElement(writer, nullptr, element.name.c_str(), element.text.c_str());
    }
}

// HeadingPairs and TitlesOfParts of app.xml.
void headingsAndTitles(QVXMLFileWriter* w, const QVPDFPackageWriter::AppProperties& properties)
{
    const char* vt = QVPDFOpenXMLNameSpace::nameSpace_vt();
    w->writeStartElement("HeadingPairs");
    w->writeStartElementWithNamespace(vt, "vector");
    // Each pair is written as two variants, the heading and then its count, so the vector's size
    // is twice the number of pairs: two pairs give size 4.
    w->writeAttribute("size", std::to_string(2 * properties.headingPairs.size()).c_str());
    w->writeAttribute("baseType", "variant");
    for (const auto& [heading, count] : properties.headingPairs) {
        w->writeStartElementWithNamespace(vt, "variant");
        textElement(w, vt, "lpstr", heading.c_str());
        w->writeEndElement();
        w->writeStartElementWithNamespace(vt, "variant");
        textElement(w, vt, "i4", std::to_string(count).c_str());
        w->writeEndElement();
    }
    w->writeEndElement();
    w->writeEndElement();
    w->writeStartElement("TitlesOfParts");
    w->writeStartElementWithNamespace(vt, "vector");
    // One entry a title. The counts in headingPairs are not compared with this number, so the
    // caller has to keep the two lists in step.
    w->writeAttribute("size", std::to_string(properties.titlesOfParts.size()).c_str());
    w->writeAttribute("baseType", "lpstr");
    for (const std::string& title : properties.titlesOfParts) {
        textElement(w, vt, "lpstr", title.c_str());
    }
    w->writeEndElement();
    w->writeEndElement();
}

// The current time in UTC, as W3CDTF wants it.
std::string utcNow()
{
    const time_t now = time(nullptr);
    struct tm utc = {};
    char text[32] = {};
    // The text takes 20 characters and fits the buffer. Should the conversion fail, a fixed date
    // in the same format keeps the created and modified elements well formed.
    if (gmtime_r(&now, &utc) == nullptr ||
        strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc) == 0) {
        return "1970-01-01T00:00:00Z";
    }
    return text;
}

// Makes folder and the folders between the work folder and it, never the work folder itself:
// a work folder taken away (a forced end removing what the run left) stays gone.
void makeFoldersBelow(const std::string& workFolder, const std::string& folder)
{
    // A part directly in the work folder, such as /[Content_Types].xml, has the work folder itself
    // as its folder, so there is nothing to make.
    if (folder.size() <= workFolder.size()) {
        return;
    }
    // The search starts behind the slash that follows the work folder. With "/o/.a" and
    // "/o/.a/word/media" it starts at index 6, finds the slash at 10 and makes "/o/.a/word"; the
    // call after the loop makes the last level. Results are ignored because parts share folders,
    // and mkdir fails on one that is already there.
    for (size_t slash = folder.find('/', workFolder.size() + 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        mkdir(folder.substr(0, slash).c_str(), 0755);
    }
    mkdir(folder.c_str(), 0755);
}

} // namespace

QVPDFPackageWriter::~QVPDFPackageWriter()
{
    // Only takes the folder off the unfinished list; its files stay on disk unless
    // removeWorkFolder ran before. It must come before the release, since it reads the path from
    // workFolder_.
    disownWorkFolder();
    QVReleaseAndClear(workFolder_);
}

// ---------------------------------------------------------------------------------------------
// Work folder

bool QVPDFPackageWriter::makeWorkFolder(QVString* destinationPath)
{
    // A folder already set is kept whatever destination is passed, and madeWorkFolder_ is left as
    // it is.
    if (workFolder_ != nullptr) {
        return true;
    }
    const std::string destination = textOf(destinationPath);
    // Asked before MakeWorkFolder so that a destination without a file name gets a message of its
    // own instead of the system's text for EINVAL.
    if (WorkFolderName(destination).empty()) {
        fail("The destination has no file name.");
        return false;
    }
    int reason = 0;
    const std::string folder = MakeWorkFolder(destination, &reason);
    if (folder.empty()) {
        fail("The work folder beside " + destination +
             " could not be created: " + std::strerror(reason) + ".");
        return false;
    }
    workFolder_ = new QVString(static_cast<long>(folder.size()), folder.c_str());
    madeWorkFolder_ = true;
    return true;
}

void QVPDFPackageWriter::removeWorkFolder()
{
    // A folder this object did not make, or has disowned, is left alone.
    if (!madeWorkFolder_ || workFolder_ == nullptr) {
        return;
    }
    QVFileManagerDeleteItemS(workFolder_);
    // Forgotten only after the deletion, so that the folder stays on the unfinished list for as
    // long as its files are being removed.
    disownWorkFolder();
}

void QVPDFPackageWriter::disownWorkFolder()
{
    // Clearing the flag makes a second call do nothing and stops removeWorkFolder from deleting
    // the folder later, for instance once it has become the output.
    if (madeWorkFolder_) {
        QVPDFUnfinishedPaths::Forget(textOf(workFolder_));
    }
    madeWorkFolder_ = false;
}

// ---------------------------------------------------------------------------------------------
// Parts

QVXMLFileWriter* QVPDFPackageWriter::openPart(const char* relative)
{
    // The caller owns the returned writer and must pass it to finishPart, which closes the
    // document and releases it. Nothing is checked here; finishPart's result tells whether the
    // part was written.
    const std::string path = textOf(workFolder_) + (relative != nullptr ? relative : "");
    const size_t slash = path.rfind('/');
    if (slash != std::string::npos && slash > 0) {
        makeFoldersBelow(textOf(workFolder_), path.substr(0, slash));
    }
    QVString* pathString = new QVString(static_cast<long>(path.size()), path.c_str());
    auto* writer = new QVXMLFileWriter(pathString, true);
    pathString->release();
    writer->writeStartDocumentWithEncodingAndVersion("UTF-8", "1.0", "yes");
    return writer;
}

bool QVPDFPackageWriter::finishPart(QVXMLFileWriter* writer)
{
    if (writer == nullptr) {
        return false;
    }
    // The error state is read before the release, after which the writer may be gone. A false
    // result records no message, so the caller has to report the failure.
    const bool ok = writer->writeEndDocument() && !writer->hasError();
    writer->release();
    return ok;
}

void QVPDFPackageWriter::WriteEmptyElement(
    QVXMLFileWriter* writer, const char* name,
    std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    writer->writeStartElement(name);
    for (const auto& [key, value] : attributes) {
        writer->writeAttribute(key, value);
    }
    writer->writeEndElement();
}

bool QVPDFPackageWriter::writeRelationships(const char* relative,
                                            const std::vector<Relationship>& list)
{
    // All ids are settled before openPart, so a refused list leaves no half-written part behind.
    std::vector<std::string> ids;
    ids.reserve(list.size());
    std::set<std::string> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        // The number is the entry's position, not a count of the unnamed ones: ids "", "x", ""
        // become rId1, x, rId3. A given id can therefore clash with a made one: "rId2" followed by
        // an empty id yields rId2 twice and is refused.
        ids.push_back(list[i].id.empty() ? "rId" + std::to_string(i + 1) : list[i].id);
        // A repeated Id makes the whole package unreadable: refuse it rather than write it.
        if (!seen.insert(ids.back()).second) {
            fail(std::string("The relationships part ") + (relative != nullptr ? relative : "") +
                 " would name the id " + ids.back() + " twice.");
            return false;
        }
    }
    QVXMLFileWriter* w = openPart(relative);
    w->writeStartElement("Relationships");
    w->writeAttribute("xmlns", QVPDFOpenXMLNameSpace::nameSpace_Rels());
    for (size_t i = 0; i < list.size(); ++i) {
        WriteEmptyElement(w, "Relationship",
                          {{"Id", ids[i].c_str()},
                           {"Type", list[i].type.c_str()},
                           {"Target", list[i].target.c_str()}});
    }
    w->writeEndElement();
    return finishPart(w);
}

bool QVPDFPackageWriter::writeRootRelationships(const std::vector<Relationship>& list)
{
    return writeRelationships(kRootRelationshipsPart, list);
}

bool QVPDFPackageWriter::writeRootRelationships(const char* officeDocumentTarget)
{
    // None of the three carries an id, so their order here makes them rId1, rId2 and rId3.
    return writeRootRelationships(
        {OfficeDocumentRelationship(officeDocumentTarget != nullptr ? officeDocumentTarget : ""),
         CorePropertiesRelationship(), AppPropertiesRelationship()});
}

QVPDFPackageWriter::Relationship QVPDFPackageWriter::OfficeDocumentRelationship(
    const std::string& target)
{
    return {OfficeRelationshipType("officeDocument"), target};
}

QVPDFPackageWriter::Relationship QVPDFPackageWriter::CorePropertiesRelationship()
{
    // The core properties are a relationship of the package format itself, so their type does not
    // come from OfficeRelationshipType as the other two do.
    return {QVPDFOpenXMLNameSpace::nameSpace_Rels_CoreProperties(),
            packageTarget(kCorePropertiesPart)};
}

QVPDFPackageWriter::Relationship QVPDFPackageWriter::AppPropertiesRelationship()
{
    return {OfficeRelationshipType("extended-properties"), packageTarget(kAppPropertiesPart)};
}

bool QVPDFPackageWriter::writeContentTypes(const std::vector<ContentType>& entries)
{
    QVXMLFileWriter* w = openPart(kContentTypesPart);
    w->writeStartElement("Types");
    w->writeAttribute("xmlns", kContentTypesNs);
    for (const ContentType& entry : entries) {
        // A Default entry covers every part with an extension, named without its dot; an Override
        // covers one part, named with its leading '/'. Any kind but Default is written as an
        // Override, and entries keep the caller's order.
        if (entry.kind == ContentType::Default) {
            WriteEmptyElement(
                w, "Default",
                {{"Extension", entry.name.c_str()}, {"ContentType", entry.contentType.c_str()}});
        } else {
            WriteEmptyElement(
                w, "Override",
                {{"PartName", entry.name.c_str()}, {"ContentType", entry.contentType.c_str()}});
        }
    }
    w->writeEndElement();
    return finishPart(w);
}

bool QVPDFPackageWriter::writeCoreProperties(const std::string& title, const std::string& revision,
                                             bool alwaysNamePeople)
{
    const char* cp = QVPDFOpenXMLNameSpace::nameSpace_cp();
    const char* dc = QVPDFOpenXMLNameSpace::nameSpace_dc();
    const char* dcterms = QVPDFOpenXMLNameSpace::nameSpace_dcterms();
    const char* xsi = QVPDFOpenXMLNameSpace::nameSpace_xsi();
    QVXMLFileWriter* w = openPart(kCorePropertiesPart);
    // The prefixes are set before the root element is opened, so that the root and everything in
    // it can use them.
    w->setPrefix("cp", cp);
    w->setPrefix("dc", dc);
    w->setPrefix("dcterms", dcterms);
    w->setPrefix("dcmitype", QVPDFOpenXMLNameSpace::nameSpace_dcmitype());
    w->setPrefix("xsi", xsi);
    w->writeStartElementWithNamespace(cp, "coreProperties");
    // Present whatever their text: an empty one keeps its start and end tags.
    auto person = [w, alwaysNamePeople](const char* uri, const char* name,
                                        const std::string& text) {
        if (alwaysNamePeople) {
            w->writeStartElementWithNamespace(uri, name);
            w->writeCloseStartElement();
            w->writeCharacters(text.c_str());
            w->writeEndElement();
        } else if (!text.empty()) {
            textElement(w, uri, name, text.c_str());
        }
    };
    // The title element is written either way. Without alwaysNamePeople it bypasses person, which
    // would drop an empty title as it drops an empty creator or lastModifiedBy.
    if (alwaysNamePeople) {
        person(dc, "title", title);
    } else {
        textElement(w, dc, "title", title.c_str());
    }
    person(dc, "creator", metadata_.creator);
    person(cp, "lastModifiedBy", metadata_.lastModifiedBy);
    if (!revision.empty()) {
        textElement(w, cp, "revision", revision.c_str());
    }
    // Read once, so that created and modified carry the same time.
    const std::string now = utcNow();
    for (const char* name : {"created", "modified"}) {
        w->writeStartElementWithNamespace(dcterms, name);
        // The value is a qualified name inside plain text, so its "dcterms" has to match the
        // prefix set above.
        w->writeAttributeWithNamespace(xsi, "type", "dcterms:W3CDTF");
        w->writeCharacters(now.c_str());
        w->writeEndElement();
    }
    w->writeEndElement();
    return finishPart(w);
}

bool QVPDFPackageWriter::writeAppProperties(const AppProperties& properties)
{
    // hasCompany lets a caller replace the document's company even with an empty one; testing the
    // text for emptiness could not tell that from no choice.
    const std::string company = properties.hasCompany ? properties.company : metadata_.company;
    QVXMLFileWriter* w = openPart(kAppPropertiesPart);
    w->setPrefix("vt", QVPDFOpenXMLNameSpace::nameSpace_vt());
    w->writeStartElement("Properties");
    w->writeAttribute("xmlns", kExtendedPropertiesNs);
    // The two lists let a caller place its own elements on either side of Application, in the
    // order given.
    textElements(w, properties.beforeApplication);
    textElement(w, nullptr, "Application", properties.application.c_str());
    textElements(w, properties.afterApplication);
    // Without heading pairs the titles are left out as well, even when titlesOfParts has entries.
    if (!properties.headingPairs.empty()) {
        headingsAndTitles(w, properties);
    }
    textElement(w, nullptr, "Manager", "Microsoft");
    textElement(w, nullptr, "Company", company.c_str());
    textElement(w, nullptr, "LinksUpToDate", "false");
    textElement(w, nullptr, "SharedDoc", "false");
    textElement(w, nullptr, "HyperlinksChanged", "false");
    if (!properties.appVersion.empty()) {
        textElement(w, nullptr, "AppVersion", properties.appVersion.c_str());
    }
    w->writeEndElement();
    return finishPart(w);
}

// ---------------------------------------------------------------------------------------------
// Files of the package that are not written here

std::string QVPDFPackageWriter::ResourcePath(const std::string& resource)
{
    QVString* sub = new QVString(static_cast<long>(resource.size()), resource.c_str());
    QVString* path = QVSystemResourceForPath(sub, 0);
    sub->release();
    // Copied out before the path is released; a resource that yields no path gives an empty
    // string.
    std::string text = textOf(path);
    QVReleaseAndClear(path);
    return text;
}

bool QVPDFPackageWriter::copyResource(const std::string& resource, const char* part,
                                      const std::string& missing, const std::string& unwritten)
{
    const std::string source = ResourcePath(resource);
    bool isFolder = false;
    // A folder under the resource's name counts as missing, since a part has to be a file.
    if (!QVFileManagerIsExistItem(source.c_str(), &isFolder) || isFolder) {
        fail(missing);
        return false;
    }
    const std::string target = textOf(workFolder_) + (part != nullptr ? part : "");
    makeFoldersBelow(textOf(workFolder_), target.substr(0, target.rfind('/')));
    if (!QVFileManagerCopyItem(source.c_str(), target.c_str())) {
        // Must follow the failed copy directly, because failWrite takes its reason from errno.
        failWrite(unwritten);
        return false;
    }
    return true;
}

bool QVPDFPackageWriter::moveMedia(const char* folder, const std::vector<Media>& media)
{
    const std::string into = textOf(workFolder_) + (folder != nullptr ? folder : "");
    std::set<std::string> moved;
    for (const Media& entry : media) {
        // One file a name: the parts name the picture by it, so the first one stands.
        if (entry.source.empty() || !moved.insert(entry.name).second) {
            // The source is tested before the name is inserted, so an entry without a file does
            // not claim its name and a later entry with the same name is still moved. The file of
            // a repeated name stays where it was.
            continue;
        }
        // The size is 1 only at the first entry that gets this far, so the folder is made once,
        // and not at all when no picture is to be moved.
        if (moved.size() == 1) {
            makeFoldersBelow(textOf(workFolder_), into);
        }
        // The first failure ends the loop; pictures moved before it stay in the work folder.
        if (!QVFileManagerMoveItem(entry.source.c_str(), (into + "/" + entry.name).c_str())) {
            failWrite("The picture " + entry.source + " could not be moved");
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Zip

bool QVPDFPackageWriter::zipWorkFolderInto(QVString* destination, const std::string& what,
                                           std::vector<ZipReadyFile>* ready)
{
    std::string reason;
    if (!CreateZipFolderAtPath(workFolder_, destination, &reason, ready)) {
        // The work folder stays on disk after a failure. A cancelled run lands here too, with an
        // empty reason, so its message ends in a plain full stop.
        fail(what + " " + textOf(destination) + withReason(reason));
        return false;
    }
    removeWorkFolder();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Failure

void QVPDFPackageWriter::fail(const std::string& message)
{
    {
        std::lock_guard<std::mutex> lock(failureMutex_);
        // The first failure stands, as later ones are often its consequences; those are only
        // logged. The message is set before the flag, and logging waits until the lock is
        // released.
        if (!error_.load()) {
            failureMessage_ = message;
            error_.store(true);
        }
    }
    QV_LOG("QVPDFPackageWriter: %s", message.c_str());
}

void QVPDFPackageWriter::failWrite(const std::string& what)
{
    // Taken before anything else can change it: the failed write's own reason.
    const int error = errno;
    // Reads as one sentence: "The picture /t/1.png could not be moved" with folder /o/.a and a
    // full disk becomes "The picture /t/1.png could not be moved in /o/.a: No space left on
    // device."
    fail(what + " in " + textOf(workFolder_) + withReason(error != 0 ? std::strerror(error) : ""));
}

const char* QVPDFPackageWriter::endFailureMessage() const
{
    std::lock_guard<std::mutex> lock(failureMutex_);
    // The pointer leads into this object and is used after the lock is gone. That holds because
    // fail does not touch the message again once error_ is set.
    return failureMessage_.empty() ? nullptr : failureMessage_.c_str();
}

// ---------------------------------------------------------------------------------------------
// Document properties

void QVPDFPackageWriter::setMetadata(const QVPDFDocumentMetadata& metadata)
{
    // The texts are copied, so the caller's may go afterwards. Null becomes empty, which
    // writeCoreProperties leaves out for the two people unless told to name them always.
    metadata_.creator = metadata.creator != nullptr ? metadata.creator : "";
    metadata_.lastModifiedBy = metadata.lastModifiedBy != nullptr ? metadata.lastModifiedBy : "";
    metadata_.company = metadata.company != nullptr ? metadata.company : "";
}

std::string QVPDFPackageWriter::OfficeRelationshipType(const char* name)
{
    // The name is joined to the shared base with '/', so it is passed without a slash of its own.
    return std::string(QVPDFOpenXMLNameSpace::nameSpace_r()) + "/" + (name != nullptr ? name : "");
}
