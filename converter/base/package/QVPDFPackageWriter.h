#pragma once
// Base of the office document writers (spreadsheet, word-processing, presentation): what every
// package of parts needs, once. A private work folder beside the destination into which the
// parts are written, the parts every package has (root relationships, content types, core and
// app properties), the zip of the folder into the destination, and the first failure of the
// run, kept for the end message.
//
// Contract, one line per public operation:
//   makeWorkFolder        creates ".NAME" beside the destination (else ".NAME-2", ...), mode 0700;
//                         NAME is the destination's file name cut to kWorkFolderNameBytes
//                         (QVPDFOutputWriter::MakeWorkFolder, the one naming of work folders).
//   workFolder            the folder made, borrowed; null before makeWorkFolder or when it failed.
//   ownsWorkFolder        whether the folder is this run's own (only then is it ever removed).
//   removeWorkFolder      deletes the folder this run made, never following links; nothing else.
//   disownWorkFolder      the folder became the output (moved into place): never removed.
//                         Until then the folder is on the process's QVPDFUnfinishedPaths.
//   openPart              a new part writer below the work folder, folders made; see finishPart.
//   finishPart            ends and releases a part writer; true when every byte reached the file.
//   WriteEmptyElement     one empty element with its attributes in the order given.
//   writeRelationships    a relationships part in list order; an entry without an id is
//                         "rId" + its position; a repeated id fails and writes nothing.
//   writeRootRelationships "/_rels/.rels": the caller's list in its order, or the office
//                         document, core and app properties in that order.
//   *Relationship         the root's entries for the office document, core and app properties.
//   writeContentTypes     "/[Content_Types].xml": the Default and Override entries in order.
//   writeCoreProperties   "/docProps/core.xml": title, creator, last modifier, dates in UTC.
//   writeAppProperties    "/docProps/app.xml": application, the format's elements, company.
//   ResourcePath          a file of the resource bundle by its path below the resource root.
//   copyResource          a bundled file's bytes as a part, folders made; else its missing or
//                         unwritten message recorded.
//   moveMedia             media files moved into a part folder, one file a name (the first);
//                         else "The picture <file> could not be moved" recorded.
//   zipWorkFolderInto     zip-or-fail: a complete archive at the destination, then no folder.
//   fail                  records a failure; the first one wins, later ones are ignored.
//   failWrite             fail() for a write in the work folder: the folder, errno's reason.
//   endFailureMessage     the first failure's text, borrowed, or null.
//   hasError              whether any failure was recorded.
//   setMetadata           sets this package's document-property texts (copied).
//   metadata              those texts; empty until set.
//   OfficeRelationshipType the type URI of an office-document relationship by its name.
//
// Concurrency: fail, failWrite, endFailureMessage and hasError may be called from any thread.
// The work folder, the document-property texts and the parts are handled on one thread (the
// conversion thread at the end).
//
// Ownership: the writer owns the work folder's path string; it deletes on disk only the
// folder it made, and only when asked (the destructor never touches the disk).
#include <atomic>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "converter/base/package/QVPDFOutputWriter.h"

class QVString;
class QVXMLFileWriter;

// The document-property texts every office format writes; each may be empty. Null pointers
// count as empty.
struct QVPDFDocumentMetadata {
    const char* creator = "";
    const char* lastModifiedBy = "";
    const char* company = "";
};

class QVPDFPackageWriter : public QVPDFOutputWriter {
public:
    // One child of [Content_Types].xml: a Default (name: the extension) or an Override (name:
    // the part name, from the package root, starting with '/').
    struct ContentType {
        enum Kind { Default, Override };
        Kind kind;
        std::string name;
        std::string contentType;
    };

    // One Relationship. Without an id it is "rId" + its position in the part (from 1).
    struct Relationship {
        std::string type;
        std::string target;
        // The Id as written; empty for the positional one.
        std::string id = {};
    };

    // One media file: where it lies now, and its file name in the package's media folder.
    struct Media {
        std::string source;
        std::string name;
    };

    // A simple element of app.xml holding text.
    struct TextElement {
        std::string name;
        std::string text;
    };

    // The parts of app.xml that differ between formats. Written in this order: the elements
    // before Application, Application, the elements after it, HeadingPairs and TitlesOfParts
    // (both, only when headingPairs is not empty), Manager, Company, LinksUpToDate, SharedDoc,
    // HyperlinksChanged, AppVersion (only when not empty).
    struct AppProperties {
        std::vector<TextElement> beforeApplication;
        std::string application;
        std::vector<TextElement> afterApplication;
        // A heading's name and how many parts it counts.
        std::vector<std::pair<std::string, int>> headingPairs;
        std::vector<std::string> titlesOfParts;
        // The Company text; when false, the metadata's company is used.
        bool hasCompany = false;
        std::string company;
        std::string appVersion;
    };

    // The document-property texts of one package.
    struct Metadata {
        std::string creator;
        std::string lastModifiedBy;
        std::string company;
    };

    // Part names and types every package uses.
    static const char* const kRootRelationshipsPart;
    static const char* const kContentTypesPart;
    static const char* const kCorePropertiesPart;
    static const char* const kAppPropertiesPart;
    static const char* const kCorePropertiesContentType;
    static const char* const kAppPropertiesContentType;
    static const char* const kRelationshipsContentType;

    QVPDFPackageWriter() = default;
    // Lets go of the path; never touches the disk.
    ~QVPDFPackageWriter() override;

    // Creates the work folder fresh beside destinationPath (QVPDFOutputWriter::MakeWorkFolder):
    // "DIR/.NAME", or the first free "DIR/.NAME-2", "DIR/.NAME-3", ... when the name is taken
    // (by anything, a dangling link included), mode 0700 (it may hold a decrypted document's
    // text). False, with the failure recorded, when the destination names no file or no folder
    // could be made. A second call keeps the folder already made and answers true.
    bool makeWorkFolder(QVString* destinationPath);
    // Borrowed; valid while the writer lives.
    QVString* workFolder() const { return workFolder_; }
    bool ownsWorkFolder() const { return madeWorkFolder_; }
    // Deletes the work folder when this run made it (a cancelled or finished run).
    void removeWorkFolder();
    // The folder now is the output (moved to the destination): it is never removed.
    void disownWorkFolder();

    // A new part writer (owned by the caller, who hands it to finishPart) on workFolder +
    // relative, with the byte order mark and the declaration (UTF-8, 1.0, standalone);
    // missing folders are created first. A part that cannot be opened still gives a writer,
    // whose sticky error finishPart reports.
    QVXMLFileWriter* openPart(const char* relative);
    // Ends the document, releases the writer; false when any write, flush or close failed.
    static bool finishPart(QVXMLFileWriter* writer);
    // One empty element with its attributes in the order given.
    static void WriteEmptyElement(
        QVXMLFileWriter* writer, const char* name,
        std::initializer_list<std::pair<const char*, const char*>> attributes);

    // "Relationships" at relative with one empty Relationship (Id, Type, Target) per entry,
    // in list order. When two entries would carry the same Id (explicit, or explicit and
    // positional) nothing is written: the failure is recorded and the answer is false.
    bool writeRelationships(const char* relative, const std::vector<Relationship>& list);
    // "/_rels/.rels" with list in the caller's order (writeRelationships).
    bool writeRootRelationships(const std::vector<Relationship>& list);
    // The package's own relationships: rId1 the office document at officeDocumentTarget
    // (relative to the package root, as "xl/workbook.xml"), rId2 the core properties, rId3
    // the app properties.
    bool writeRootRelationships(const char* officeDocumentTarget);
    // The root's entries for the parts every package has, without an id: the office document
    // at target (relative to the package root), the core and the app properties.
    static Relationship OfficeDocumentRelationship(const std::string& target);
    static Relationship CorePropertiesRelationship();
    static Relationship AppPropertiesRelationship();
    bool writeContentTypes(const std::vector<ContentType>& entries);
    // dc:title, dc:creator and cp:lastModifiedBy (each only when the metadata's is not empty),
    // cp:revision (only when revision is not empty), dcterms:created and dcterms:modified
    // (the current time in UTC, "YYYY-MM-DDTHH:MM:SSZ"). With alwaysNamePeople, dc:title,
    // dc:creator and cp:lastModifiedBy are written also when empty, as start and end tags.
    bool writeCoreProperties(const std::string& title, const std::string& revision = "",
                             bool alwaysNamePeople = false);
    bool writeAppProperties(const AppProperties& properties);

    // The path of resource, a file of the resource bundle named from the resource root
    // ("/Resources.bundle/QVPDF2Excel.bundle/theme1.xml"), whether or not it exists.
    static std::string ResourcePath(const std::string& resource);
    // Copies the bundled file resource (see ResourcePath) to part, relative to the work folder
    // ("/xl/theme/theme1.xml"), making its folders. False with the failure recorded: missing
    // when the resource is not a file, failWrite(unwritten) when the copy fails.
    bool copyResource(const std::string& resource, const char* part, const std::string& missing,
                      const std::string& unwritten);
    // Moves each media file to folder (relative to the work folder: "/word/media") under its
    // name, the folder made with the first. Only the first file of a name is moved; a later one
    // of that name, or one without a source, stays where it is. False, with "The picture
    // <source> could not be moved" recorded (failWrite), when a move fails; the files before it
    // stay moved.
    bool moveMedia(const char* folder, const std::vector<Media>& media);

    // Packs the work folder into destination: the archive is built under a temporary name
    // beside it and renamed over it only when complete, so no partial archive is ever left.
    // On success the work folder is removed. On failure the work folder is kept and
    // "<what> <destination>: <reason>." recorded; false. ready (may be null): parts already
    // deflated by their writers (CreateZipFolderAtPath).
    bool zipWorkFolderInto(QVString* destination, const std::string& what,
                           std::vector<ZipReadyFile>* ready = nullptr);

    // Records message unless a failure was recorded before; logs it. Any thread.
    void fail(const std::string& message);
    // fail(what + " in " + work folder + ": " + errno's reason + "."); errno is read first.
    void failWrite(const std::string& what);
    // Borrowed, valid while the writer lives (the first message never changes); null when none.
    const char* endFailureMessage() const;
    bool hasError() const { return error_.load(); }

    // This package's document-property texts, copied; empty until set. Set them before the
    // properties parts are written.
    void setMetadata(const QVPDFDocumentMetadata& metadata);
    const Metadata& metadata() const { return metadata_; }
    // The type of an office-document relationship: its namespace (nameSpace_r), '/' and name.
    static std::string OfficeRelationshipType(const char* name);

private:
    QVString* workFolder_ = nullptr;
    // The work folder is this run's own (only then is it ever deleted).
    bool madeWorkFolder_ = false;
    std::atomic<bool> error_{false};
    mutable std::mutex failureMutex_;
    std::string failureMessage_;
    Metadata metadata_;
};
