// Floating objects anchored to the paragraphs of the finished page: the text boxes and text
// paths the page made, and the tables its sections could not set into the flow.
#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/drawings/QVDocxRunPict.h"
#include "foundation/containers/QVArray.h"

namespace {

// Past this many objects a page anchors them all to its first paragraph: the search per
// object would cost more than it places.
constexpr int64_t kMostObjectsPlacedOneByOne = 50;

} // namespace

void QVDocxPage::insertAllFloatRunPicts()
{
    auto* floating = new QVArray();
    floating->addObjectsFromArray(allRunImageArray);
    floating->addObjectsFromArray(allRunPathArray);
    floating->addObjectsFromArray(allRunTextBoxArray);
    floating->addObjectsFromArray(allRunTextPathArray);
    for (int64_t s = 0; s < pageSectionArray->count(); ++s) {
        if (auto* section = pageSectionArray->objectAtIndexAs<QVDocxPageSection>(s)) {
            floating->addObjectsFromArray(section->floatTableArray);
        }
    }

    QVDocxParagraph* first = nullptr;
    for (int64_t s = 0; first == nullptr && s < pageSectionArray->count(); ++s) {
        if (auto* section = pageSectionArray->objectAtIndexAs<QVDocxPageSection>(s)) {
            first = section->firstParagraph(true);
        }
    }
    const bool oneByOne = floating->count() <= kMostObjectsPlacedOneByOne;
    for (int64_t i = 0; first != nullptr && i < floating->count(); ++i) {
        auto* pict = floating->objectAtIndexAs<QVDocxRunPict>(i);
        if (pict == nullptr) {
            continue;
        }
        QVDocxParagraph* anchor = nullptr;
        if (oneByOne) {
            const QVRect r = pict->displayRect();
            for (int64_t s = 0; anchor == nullptr && s < pageSectionArray->count(); ++s) {
                auto* section = pageSectionArray->objectAtIndexAs<QVDocxPageSection>(s);
                if (section != nullptr && r.origin.y < section->sectionFrame.origin.y +
                                                           section->sectionFrame.size.height) {
                    anchor = section->getParagraphForInsertPoint(r.origin, true);
                }
            }
        }
        if (anchor != nullptr) {
            anchor->insertFloatRunPict(pict);
            continue;
        }
        first->insertFloatRunPict(pict);
        // Placed against the page, not against the first paragraph.
        if (oneByOne) {
            pict->anchorParagraph = nullptr;
        }
    }
    floating->release();
}
