/*
 * Takes slides and images from page workers and records what the packaging step later lists. A
 * slide passes a number check, is written with its relationships, and only then is marked in
 * written_; a failure deletes both parts and leaves it unmarked. Images are keyed by file name in
 * media_, which gives each name one relationship id. writtenSlides and mediaSnapshot hand out
 * copies, so packaging walks them without holding a lock.
 */
#include "pptx/package/QVPPTXDocument.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/core/QVLog.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVSafeFileName.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "foundation/writers/QVXMLFileWriter.h"
#include "pptx/package/QVPPTXPartPaths.h"
#include "pptx/slides/QVPPTXPage.h"

namespace {

std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

QVString* stringOf(const std::string& text)
{
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

// How often a random media id is drawn before a counted one is taken instead.
constexpr int kMaxIdDraws = 1000;

} // namespace

QVPPTXDocument::QVPPTXDocument(QVString*, QVString* destPath, int pageCount)
{
    destination_ = stringOf(textOf(destPath));
    // Clamped before it sizes written_, since a negative count would become a huge size_t. 3 pages
    // give 4 slots, so slide 3 is written_[3]; a negative count becomes 0 and every slide is then
    // refused.
    pageCount_ = std::clamp(pageCount, 0, kMaxSlideCount);
    written_.assign(static_cast<size_t>(pageCount_) + 1, false);
    makeWorkFolder(destination_);
}

QVPPTXDocument::~QVPPTXDocument()
{
    QVReleaseAndClear(destination_);
}

bool QVPPTXDocument::writeDocumentBegin()
{
    {
        std::lock_guard<std::mutex> lock(slidesLock_);
        std::fill(written_.begin(), written_.end(), false);
        writtenCount_ = 0;
    }
    {
        std::lock_guard<std::mutex> lock(mediaLock_);
        media_.clear();
    }
    return workFolder() != nullptr;
}

bool QVPPTXDocument::writeParsedPage(QVObject* pageModel)
{
    // The cast gives null for a null model or another type, which writeDocumentPage refuses.
    return writeDocumentPage(dynamic_cast<QVPPTXPage*>(pageModel));
}

bool QVPPTXDocument::writeDocumentPage(QVPPTXPage* slide)
{
    if (slide == nullptr || workFolder() == nullptr) {
        return false;
    }
    const int number = slide->slideNumber();
    {
        // Held only for the check, so workers can write their different slides at the same time.
        std::lock_guard<std::mutex> lock(slidesLock_);
        if (number < 1 || number > pageCount_ || written_[static_cast<size_t>(number)]) {
            QV_LOG("QVPPTXDocument: slide %d has no place in the presentation", number);
            return false;
        }
    }
    const std::string part = QVPPTXPartPaths::Slide(number);
    QVXMLFileWriter* writer = openPart(part.c_str());
    slide->writePageSlide(writer);
    bool ok = finishPart(writer);
    if (ok) {
        std::vector<std::string> ids, targets;
        // Read after writePageSlide, so images a slide adds while it is being written are
        // included. ids and targets stay parallel: entry i of one belongs to entry i of the other.
        for (const QVPPTXPage::Relationship& entry : slide->imageRelationships()) {
            ids.push_back(entry.id);
            targets.push_back(entry.target);
        }
        ok = QVPPTXPackageParts::WriteSlideRelationships(*this, number, ids, targets);
    }
    if (!ok) {
        // A slide that could not be written leaves nothing: the package never lists it.
        failWrite("Slide " + std::to_string(number) + " could not be written");
        const std::string folder = textOf(workFolder());
        QVFileManagerDeleteItem((folder + part).c_str());
        QVFileManagerDeleteItem((folder + QVPPTXPartPaths::SlideRelationships(number)).c_str());
        return false;
    }
    std::lock_guard<std::mutex> lock(slidesLock_);
    // Checked again because the lock was free during the writing: of two slides with one number,
    // the first to get here is counted and the other answers false.
    if (written_[static_cast<size_t>(number)]) {
        return false;
    }
    written_[static_cast<size_t>(number)] = true;
    ++writtenCount_;
    return true;
}

int QVPPTXDocument::getWritePagesCount()
{
    std::lock_guard<std::mutex> lock(slidesLock_);
    return writtenCount_;
}

int QVPPTXDocument::getMergePagesCount()
{
    return getWritePagesCount();
}

std::vector<int> QVPPTXDocument::writtenSlides()
{
    std::lock_guard<std::mutex> lock(slidesLock_);
    std::vector<int> slides;
    for (size_t i = 1; i < written_.size(); ++i) {
        if (written_[i]) {
            slides.push_back(static_cast<int>(i));
        }
    }
    return slides;
}

std::vector<QVPPTXDocument::Media> QVPPTXDocument::mediaSnapshot()
{
    std::lock_guard<std::mutex> lock(mediaLock_);
    return media_;
}

QVString* QVPPTXDocument::collectImageWithPath(QVString* path, QVPPTXPage* slide)
{
    const std::string source = textOf(path);
    if (source.empty()) {
        return nullptr;
    }
    // "/tmp/a/pic.png" gives "pic.png"; a path without a slash is used whole.
    const size_t slash = source.rfind('/');
    const std::string last = slash == std::string::npos ? source : source.substr(slash + 1);
    // The name becomes a part name: only safe characters survive.
    char safe[256];
    QVMakeSafeFileName(last.c_str(), "image", safe, sizeof safe);
    const std::string name = safe;

    // Held from the search to the push_back, so two workers with the same name share one id.
    // addRelationshipWithImagePath also runs under it and must not call back into this method,
    // since std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(mediaLock_);
    for (const Media& entry : media_) {
        if (entry.name == name) {
            return stringOf(entry.relationId);
        }
    }
    auto taken = [this](const std::string& id) {
        return std::any_of(media_.begin(), media_.end(),
                           [&](const Media& entry) { return entry.relationId == id; });
    };
    std::string id;
    for (int draw = 0; draw < kMaxIdDraws; ++draw) {
        char letters[kMediaIdLetters + 1] = {};
        qv_get_rand_str(letters, kMediaIdLetters);
        id = std::string("rId_") + letters;
        if (!taken(id)) {
            break;
        }
    }
    // True only when all kMaxIdDraws draws hit an id in use. With 12 entries the id becomes
    // "rIdm13"; the list only grows until writeDocumentBegin clears it, so that count does not
    // come back.
    if (taken(id)) {
        // Never "rId_" + four characters, so never one of the drawn ids.
        id = "rIdm" + std::to_string(media_.size() + 1);
    }
    media_.push_back({name, id, source});
    if (slide != nullptr) {
        slide->addRelationshipWithImagePath(name, id);
    }
    return stringOf(id);
}
