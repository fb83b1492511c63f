/*
 * Builds the free rectangle beside or between two text runs and keeps both runs alive with it. The
 * factory takes a reference to each run it is given, then picks the rectangle by which sides are
 * present; the destructor gives those references back. The description text is built on demand
 * from the rectangle and the runs.
 */
#include "docx/analysis/paragraphs/QVDocxRunTextLineSpace.h"

#include <typeinfo>

#include "docx/analysis/runs/QVDocxRunText.h"
#include "foundation/core/QVLog.h"
#include "foundation/text/QVString.h"

namespace {

// Overlapping runs leave no gap; the space is a sliver this wide around the right run's start.
constexpr float kOverlapSliver = 0.2f;

} // namespace

QVDocxRunTextLineSpace::~QVDocxRunTextLineSpace()
{
    QVReleaseAndClear(leftRunText);
    QVReleaseAndClear(rightRunText);
}

QVDocxRunTextLineSpace* QVDocxRunTextLineSpace::retain()
{
    QVObject::retain();
    return this;
}

const char* QVDocxRunTextLineSpace::idClassName()
{
    return typeid(QVDocxRunTextLineSpace*).name();
}

const char* QVDocxRunTextLineSpace::className()
{
    return "QVDocxRunTextLineSpace";
}

const char* QVDocxRunTextLineSpace::descriptionN(int level)
{
    if (!QVLogIsEnabled()) {
        return idClassName();
    }
    const QVRect& r = spaceRect;
    // Each run's description is kept by the run until its next call: copy before the next.
    const std::string left = leftRunText != nullptr ? leftRunText->descriptionN(level + 1) : "";
    const std::string right = rightRunText != nullptr ? rightRunText->descriptionN(level + 1) : "";
    QVString text("[spaceRect:{{%g, %g}, {%g, %g}}][leftRunText:%s][rightRunText:%s]", r.origin.x,
                  r.origin.y, r.size.width, r.size.height, left.c_str(), right.c_str());
    const char* chars = QVString::CharsOf(&text);
    // The characters belong to the local text object, which ends with this call, so they are
    // copied into the member before a pointer is returned.
    description_ = chars != nullptr ? chars : "";
    return description_.c_str();
}

QVDocxRunTextLineSpace* QVDocxRunTextLineSpace::NewRunTextLineSpaceWithLeftRunText(
    QVDocxRunText* left, QVDocxRunText* right)
{
    if (left == nullptr && right == nullptr) {
        return nullptr;
    }
    auto* space = new QVDocxRunTextLineSpace();
    if (left != nullptr) {
        space->leftRunText = left->retain();
    }
    if (right != nullptr) {
        space->rightRunText = right->retain();
    }
    if (right == nullptr) {
        const QVPDFCTMInfo& l = left->ctmInfo;
        space->spaceRect = {{l.xRight, l.yTop}, {kOpenEndWidth, l.frame.size.height}};
    } else if (left == nullptr) {
        const QVPDFCTMInfo& r = right->ctmInfo;
        space->spaceRect = {{0, r.yTop}, {r.xLeft, r.frame.size.height}};
    } else {
        const QVPDFCTMInfo& l = left->ctmInfo;
        const float gap = right->ctmInfo.xLeft - l.xRight;
        // Runs that just touch have a gap of 0 and take the sliver branch, so the rectangle's
        // width is above zero here in both cases.
        if (gap > 0) {
            space->spaceRect = {{l.xRight, l.yTop}, {gap, l.frame.size.height}};
        } else {
            // Example: a left run ending at 52 and a right run starting at 50 give a rectangle
            // from 49.9 to 50.1.
            space->spaceRect = {{right->ctmInfo.xLeft - kOverlapSliver / 2, l.yTop},
                                {kOverlapSliver, l.frame.size.height}};
        }
    }
    return space;
}
