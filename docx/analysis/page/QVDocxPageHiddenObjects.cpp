// What a large opaque shape or picture hides when it is drawn over the page's earlier content.

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/tables/drawings/QVDocxRunPict.h"
#include "foundation/containers/QVArray.h"

namespace {

// The drawing is measured through its own slot: path runs answer the non-const one, text and
// picture runs the const one.
enum class Measure { Run, Drawing };

// Removes from runs, in one pass, those whose rectangle lies inside rect; the page's array
// holds the only reference the parser left them, so they go with it.
void removeRunsInside(QVArray* runs, QVRect rect, Measure measure)
{
    if (runs == nullptr || runs->count() == 0) {
        return;
    }
    auto* kept = new QVArray();
    bool removed = false;
    for (int64_t i = 0; i < runs->count(); ++i) {
        QVObject* object = runs->objectAtIndex(static_cast<long>(i));
        auto* run = dynamic_cast<QVDocxRun*>(object);
        QVRect box = QVRectZero;
        if (run != nullptr) {
            auto* drawing = dynamic_cast<QVDocxRunPict*>(run);
            box = measure == Measure::Drawing && drawing != nullptr
                      ? drawing->displayRect()
                      : static_cast<const QVDocxRun*>(run)->displayRect();
        }
        if (run != nullptr && QVRectContainsRect(rect, box)) {
            removed = true;
        } else {
            kept->addObject(object);
        }
    }
    if (removed) {
        runs->removeAllObjects();
        runs->addObjectsFromArray(kept);
    }
    kept->release();
}

} // namespace

void QVDocxPage::removeAllObjectsHiddenBehindInRect(QVRect rect)
{
    _removeTextsHiddenBehindInRect(rect);
    _removePathsHiddenBehindInRect(rect);
    _removeImagesHiddenBehindInRect(rect);
}

void QVDocxPage::_removeTextsHiddenBehindInRect(QVRect rect)
{
    removeRunsInside(allRunTextArray, rect, Measure::Run);
}

void QVDocxPage::_removePathsHiddenBehindInRect(QVRect rect)
{
    removeRunsInside(allRunPathArray, rect, Measure::Drawing);
}

void QVDocxPage::_removeImagesHiddenBehindInRect(QVRect rect)
{
    removeRunsInside(allRunImageArray, rect, Measure::Run);
}
