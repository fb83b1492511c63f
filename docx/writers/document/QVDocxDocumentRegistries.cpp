// The registries page writing fills while the conversion runs: picture files with their
// relationship ids, fonts of the font table, numbering entries.
#include <algorithm>
#include <cstring>
#include <string>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/writers/document/QVDocxDocument.h"
#include "docx/writers/package/QVDocxPartPaths.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontFamily.h"

namespace {

// The value of a font entry's key; empty when it has none.
std::string valueOf(const QVDocxPackageParts::FontEntry& font, const char* key)
{
    // Entries are searched by key, not by position, because their length varies: collectFontNamed
    // leaves out "altName" when the family has none, which shifts the keys after it. The first
    // match in insertion order wins.
    for (const auto& [name, value] : font) {
        if (name == key) {
            return value;
        }
    }
    return std::string();
}

// Letters and digits drawn after "rId_"; 62^4 ids leave room for any page's pictures.
constexpr int kImageIdLetters = 4;
// Draws before giving up on a free id (never reached in practice: ids are sparse).
constexpr int kMaxIdDraws = 100000;

// Null and empty both become "", so a caller that must tell them apart has to test the pointer
// itself, as collectNumberWithStart does.
std::string textOf(QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

bool isEmpty(QVString* string)
{
    return string == nullptr || string->byteLength() == 0;
}

QVString* newString(const std::string& text)
{
    // Each call makes a new object, so the caller gets a reference of its own and the registry
    // keeps only its std::string.
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

QVString* collectPageImage(QVDocxDocument* document, QVString* path, bool reuse)
{
    return document->collectImageWithPath(path, reuse);
}

// The page registers its pictures while it is analysed, below this layer: it calls up through
// the hook installed here once, when the library loads.
const bool kPageImageCollectorInstalled = [] {
    QVDocxPage::imageCollector = &collectPageImage;
    return true;
}();

} // namespace

// Both the relationship and the packaged file name come from this function: packaging calls it
// again for each listed picture and takes what follows the last slash. The same path must
// therefore always give the same target, or a relationship would point at a part that is not
// there.
std::string QVDocxDocument::MediaTargetForPath(const char* path)
{
    // A name from the PDF becomes a part name: only safe characters survive.
    char name[256] = {};
    // A null path is handled as an empty one, and the buffer bounds the name to 256 bytes.
    qv_utf8_last_filename(path != nullptr ? path : "", name, sizeof name);
    return QVDocxPartPaths::DocumentTarget(QVDocxPartPaths::Media(name));
}

QVString* QVDocxDocument::collectImageWithPath(QVString* path, bool reuse)
{
    if (isEmpty(path)) {
        QV_LOG("QVDocxDocument: collectImageWithPath without a path");
        return nullptr;
    }
    const std::string source = textOf(path);
    const std::string target = MediaTargetForPath(source.c_str());
    std::lock_guard<std::mutex> lock(mediaLock_);
    // The comparison is by target, not by source path. Entries with an empty id are skipped, since
    // they get their id by position later and have none to hand out yet. A hit returns before the
    // file is listed again.
    if (reuse) {
        for (const Relationship& entry : relationships_) {
            if (!entry.relationId.empty() && entry.target == target) {
                QV_LOG("Found relationID:%s", entry.relationId.c_str());
                return newString(entry.relationId);
            }
        }
    }
    mediaFiles_.push_back(source);
    std::string id;
    // The lock is held from the first draw until the entry is added below. Without that, two
    // workers could both find the same id free and give it to different pictures.
    for (int draw = 0; draw < kMaxIdDraws; ++draw) {
        char letters[kImageIdLetters + 1] = {};
        qv_get_rand_str(letters, kImageIdLetters);
        id = std::string("rId_") + letters;
        const bool taken =
            std::any_of(relationships_.begin(), relationships_.end(),
                        [&](const Relationship& entry) { return entry.relationId == id; });
        if (!taken) {
            break;
        }
    }
    relationships_.push_back({OfficeRelationshipType("image"), target, id});
    QV_LOG("New relationID:%s", id.c_str());
    return newString(id);
}

QVString* QVDocxDocument::updateImageWithPath(QVString* oldPath, QVString* relationId,
                                              QVString* newPath)
{
    if (isEmpty(oldPath) || relationId == nullptr || isEmpty(newPath)) {
        QV_LOG("QVDocxDocument: updateImageWithPath with invalid arguments");
        return nullptr;
    }
    const std::string id = textOf(relationId);
    const std::string oldSource = textOf(oldPath);
    const std::string newSource = textOf(newPath);
    std::lock_guard<std::mutex> lock(mediaLock_);
    auto entry = std::find_if(relationships_.begin(), relationships_.end(),
                              [&](const Relationship& r) { return r.relationId == id; });
    if (entry == relationships_.end()) {
        QV_LOG("QVDocxDocument: relationID %s not found", id.c_str());
        return nullptr;
    }
    // This check comes before any change, so a refused update leaves both the relationship and the
    // media list as they were.
    if (entry->target != MediaTargetForPath(oldSource.c_str())) {
        QV_LOG("QVDocxDocument: the target of relationID %s is not the old path's", id.c_str());
        return nullptr;
    }
    // Only the target changes. The id stays valid wherever it is already written, and everyone who
    // got it through reuse now sees the new picture.
    entry->target = MediaTargetForPath(newSource.c_str());
    // One listing of the old file goes (the one this id brought in).
    auto old = std::find(mediaFiles_.begin(), mediaFiles_.end(), oldSource);
    // Removing a single listing matters when a file was collected twice without reuse: the list
    // holds a, a under two ids. Moving one id to b leaves a, b, so the other id still has its
    // file.
    if (old != mediaFiles_.end()) {
        mediaFiles_.erase(old);
    }
    // Another id may already have brought in the new file; it is then not listed a second time.
    if (std::find(mediaFiles_.begin(), mediaFiles_.end(), newSource) == mediaFiles_.end()) {
        mediaFiles_.push_back(newSource);
    }
    return newString(id);
}

void QVDocxDocument::collectFontWithAltName(QVString* altName, QVString* family, QVString* charset,
                                            QVString* pitch)
{
    if (isEmpty(altName) || isEmpty(family)) {
        return;
    }
    // The alternative name also serves as "name", so a later collectFontNamed for that name finds
    // this entry. The duplicate check below reads positions 1 and 3, which ties it to the order of
    // this list.
    FontEntry entry = {{"name", textOf(altName)},
                       {"altName", textOf(altName)},
                       {"charset", textOf(charset)},
                       {"family", textOf(family)},
                       {"pitch", textOf(pitch)}};
    std::lock_guard<std::mutex> lock(fontLock_);
    for (const FontEntry& font : fonts_) {
        if (valueOf(font, "altName") == entry[1].second &&
            valueOf(font, "family") == entry[3].second) {
            return;
        }
    }
    fonts_.push_back(std::move(entry));
}

void QVDocxDocument::collectFontNamed(const char* name, bool serif)
{
    if (name == nullptr || *name == '\0') {
        return;
    }
    {
        // This early check spares the family lookup for a font already declared. The lock ends
        // with the block, so other workers are not held up during the lookup.
        std::lock_guard<std::mutex> lock(fontLock_);
        for (const FontEntry& font : fonts_) {
            if (valueOf(font, "name") == name) {
                return;
            }
        }
    }
    // The serif flag of the PDF font descriptor.
    constexpr unsigned int kSerifFlag = 1u << 1;
    const QVPDFFontFamily family = QVPDFFontFamilyOf(name, nullptr, serif ? kSerifFlag : 0);
    FontEntry entry = {{"name", name}};
    if (!family.altName.empty()) {
        entry.emplace_back("altName", family.altName);
    }
    // Symbol fonts hold their characters in the symbol character set (2), as Windows has it.
    entry.emplace_back("charset", family.symbol ? "02" : "00");
    entry.emplace_back("family", QVPDFFontClassName(family.fontClass));
    entry.emplace_back("pitch", family.fixedPitch ? "fixed" : "variable");
    // The lock was released during the lookup, so another worker may have added the same name
    // meanwhile. Without this second check the font table could hold it twice.
    std::lock_guard<std::mutex> lock(fontLock_);
    for (const FontEntry& font : fonts_) {
        if (valueOf(font, "name") == name) {
            return;
        }
    }
    fonts_.push_back(std::move(entry));
}

void QVDocxDocument::collectNumberWithStart(QVString* start, QVString* numFmt, QVString* lvlText,
                                            QVString* lvlJc)
{
    if (isEmpty(start) || isEmpty(numFmt)) {
        return;
    }
    NumberingEntry entry;
    entry.start = textOf(start);
    entry.numFmt = textOf(numFmt);
    // The flags keep a missing value apart from an empty one, as both are stored as "". A null
    // lvlText and an empty one therefore make two different entries.
    entry.hasLvlText = lvlText != nullptr;
    entry.lvlText = textOf(lvlText);
    entry.hasLvlJc = lvlJc != nullptr;
    entry.lvlJc = textOf(lvlJc);
    // The entry is built before the lock is taken, so only the search and the insertion hold up
    // other workers.
    std::lock_guard<std::mutex> lock(numberingLock_);
    for (const NumberingEntry& other : numberings_) {
        if (other.start == entry.start && other.numFmt == entry.numFmt &&
            other.hasLvlText == entry.hasLvlText && other.lvlText == entry.lvlText &&
            other.hasLvlJc == entry.hasLvlJc && other.lvlJc == entry.lvlJc) {
            return;
        }
    }
    numberings_.push_back(std::move(entry));
}

std::vector<QVDocxDocument::Relationship> QVDocxDocument::relationshipsSnapshot()
{
    // The copy is complete before the guard releases the lock, so the caller can walk it while
    // workers go on collecting. Relationships and media files are copied under separate locks, so
    // the two snapshots are sure to match only when no worker is running, as during packaging.
    std::lock_guard<std::mutex> lock(mediaLock_);
    return relationships_;
}

std::vector<std::string> QVDocxDocument::mediaFilesSnapshot()
{
    std::lock_guard<std::mutex> lock(mediaLock_);
    return mediaFiles_;
}

std::vector<QVDocxDocument::FontEntry> QVDocxDocument::fontsSnapshot()
{
    std::lock_guard<std::mutex> lock(fontLock_);
    return fonts_;
}

std::vector<QVDocxDocument::NumberingEntry> QVDocxDocument::numberingsSnapshot()
{
    std::lock_guard<std::mutex> lock(numberingLock_);
    return numberings_;
}
