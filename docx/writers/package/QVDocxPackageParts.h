#pragma once
// The parts of a DOCX package that are generated, one writer per part, each in its own source
// file named after the part. The document and the text-to-DOCX tool both package through them;
// what differs between the two is a parameter of the part. Every writer writes through the
// package writer's openPart/finishPart (byte order mark, declaration, sticky error) and answers
// true only when every byte of its part reached the file.
//
// Ownership: nothing is kept; the package writer and the lists are borrowed for the call.
#include <string>
#include <utility>
#include <vector>

class QVPDFPackageWriter;
class QVXMLFileWriter;

struct QVDocxPackageParts {
    // One relationship of the main part; an empty id is written "rId_N" by its position.
    struct Relationship {
        std::string type;
        std::string target;
        std::string relationId;
    };
    // One font: "name" names it (else "altName" does); every other key, in insertion order,
    // is a child element with its value (the schema's order: altName, charset, family, pitch).
    using FontEntry = std::vector<std::pair<std::string, std::string>>;

    // "_rels/.rels" through the package base: the app and core properties and the main part,
    // "rId1".."rId3".
    static bool WriteRootRelationships(QVPDFPackageWriter& package);
    // "docProps/app.xml"; the Company text is authorName followed by ", Powered by ...".
    static bool WriteAppProperties(QVPDFPackageWriter& package, const std::string& authorName);
    // "docProps/core.xml": title, creator and last modifier when not empty, revision "3",
    // created and modified now (UTC).
    static bool WriteCoreProperties(QVPDFPackageWriter& package, const std::string& title);
    // The title of a package written to path: its file name without the last extension
    // ("report.final.docx" gives "report.final").
    static std::string TitleForOutput(const std::string& path);
    // "[Content_Types].xml"; with stylesWithEffects the part's Override too.
    static bool WriteContentTypes(QVPDFPackageWriter& package, bool stylesWithEffects);
    // "word/_rels/document.xml.rels" through the package base, in list order; false (failure
    // recorded, nothing written) when two entries carry the same id.
    static bool WriteDocumentRelationships(QVPDFPackageWriter& package,
                                           const std::vector<Relationship>& list);
    // "word/fontTable.xml".
    static bool WriteFontTable(QVPDFPackageWriter& package, const std::vector<FontEntry>& fonts);
    // The elements of the settings part that only some writers have.
    enum SettingsFlags : unsigned {
        // w:proofState with spelling and grammar "clean", first.
        kSettingsProofState = 1u << 0,
        // w:characterSpacingControl "doNotCompress", just before w:compat.
        kSettingsCharacterSpacingControl = 1u << 1,
    };
    // "word/settings.xml" with the zoom percent and the optional elements given.
    static bool WriteSettings(QVPDFPackageWriter& package, int zoomPercent = 120,
                              unsigned flags = kSettingsProofState);
    // "word/numbering.xml": one abstract numbering; no relationship names it.
    static bool WriteNumbering(QVPDFPackageWriter& package);
    // The prefixes of the main part and of its page fragments; with drawingPrefixes also
    // a, pic, wpg and wps.
    static void SetMainPartPrefixes(QVXMLFileWriter* writer, bool drawingPrefixes);
    // Starts "word/document.xml" below workFolder (making "word" when missing): declaration,
    // w:document with xml:space "preserve" and w:body left open, so the first merge closes it
    // and an empty body still ends well-formed. A new writer owned by the caller (release it);
    // check its hasError().
    static QVXMLFileWriter* OpenMainPart(const std::string& workFolder, bool drawingPrefixes);
    // Ends the main part: w:docPr with the view and the zoom, then w:body and w:document closed
    // and the file finished. True when every byte reached the file.
    static bool FinishMainPart(QVXMLFileWriter* writer, const char* viewMode, float zoomPercent);
    // Copies the template named templateName from the word bundle to relative in the work
    // folder (QVPDFPackageWriter::copyResource); false (with the failure recorded) when the
    // template is missing or the copy fails.
    static bool CopyTemplate(QVPDFPackageWriter& package, const char* templateName,
                             const char* relative);

    // Resource folder of the word templates, below the resource root.
    static const char* const kTemplatesFolder;
};
