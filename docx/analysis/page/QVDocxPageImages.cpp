// The page's pictures that touch or overlap, merged into one picture each.
#include <cstddef>
#include <vector>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVLog.h"

namespace {

// Past this many pictures a page is merged into one picture whole: grouping them one by one
// costs more than the picture is worth (such pages are scans cut into strips or tiles).
constexpr int64_t kWholePageMergeCount = 1500;

std::vector<QVDocxRunImage*> imagesOf(QVArray* pool)
{
    std::vector<QVDocxRunImage*> images;
    const int64_t n = pool != nullptr ? pool->count() : 0;
    images.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) {
        if (auto* image = pool->objectAtIndexAs<QVDocxRunImage>(i)) {
            images.push_back(image);
        }
    }
    return images;
}

// The group the first picture of the pool seeds, as positions in the pool in the order they
// join. A picture joins once some member is its partner (isIntersectWithOtherImages), and the
// next to join is always the earliest such picture of the pool. Whether a picture has a
// partner depends only on which pictures the group holds, never on their order, and a picture
// that has one keeps it as the group grows; so each joining member is compared once with the
// pictures left, instead of searching the pool again from its start after every join.
std::vector<size_t> seededGroup(const std::vector<QVDocxRunImage*>& pool, bool strict)
{
    std::vector<size_t> order;
    if (pool.empty()) {
        return order;
    }
    order.push_back(0);
    if (strict && pool[0]->isShading) {
        return order;
    }
    const size_t n = pool.size();
    std::vector<char> joined(n, 0);
    // continues: the group holds a picture other than a shading drawn right before or after
    // it (asked for strict groups only); touches: the group holds a partner for the pair test.
    std::vector<char> continues(n, 0);
    std::vector<char> touches(n, 0);
    joined[0] = 1;
    auto learn = [&](QVDocxRunImage* member) {
        const bool partner = !strict || !member->isShading;
        for (size_t i = 1; i < n; ++i) {
            if (joined[i]) {
                continue;
            }
            QVDocxRunImage* candidate = pool[i];
            if (!continues[i] && !member->isShading && candidate->isPDFScanIndexContinue(member)) {
                continues[i] = 1;
            }
            if (!touches[i] && partner && QVDocxRunImage::IsIntersect(candidate, member, strict)) {
                touches[i] = 1;
            }
        }
    };
    learn(pool[0]);
    for (;;) {
        size_t next = n;
        for (size_t i = 1; i < n && next == n; ++i) {
            if (!joined[i] && touches[i] && (!strict || continues[i])) {
                next = i;
            }
        }
        if (next == n) {
            break;
        }
        joined[next] = 1;
        order.push_back(next);
        learn(pool[next]);
    }
    return order;
}

QVArray* arrayOf(const std::vector<QVDocxRunImage*>& pool, const std::vector<size_t>& positions)
{
    auto* group = new QVArray(static_cast<long>(positions.size()));
    for (size_t position : positions) {
        group->addObject(pool[position]);
    }
    return group;
}

} // namespace

void QVDocxPage::convertImages2ImageIfNeed()
{
    if (allRunImageArray == nullptr || allRunImageArray->count() == 0) {
        QV_LOG("多图转单图片：无图片");
        return;
    }
    const int dpi = imageResolution;
    const QVSize pageSize = QVSizeMake(sectProperty.pageWidth, sectProperty.pageHeight);
    if (allRunImageArray->count() > kWholePageMergeCount) {
        QVDocxRunImage* merged =
            QVDocxRunImage::MergeRunImageArray2RunImage(allRunImageArray, pageSize, dpi);
        if (merged == nullptr) {
            QV_LOG("多图转单图片：合并图片-错误");
            return;
        }
        allRunImageArray->removeAllObjects();
        allRunImageArray->addObject(merged);
        merged->release();
        updateAllPDFScanIndex();
        return;
    }
    if (!wordOptions.enableMergeIntersectImages) {
        return;
    }
    updateAllPDFScanIndex();
    const bool strict = !isHTMLTextFlowOutput;
    QVArray* groups = findIntersectImagesGroups(allRunImageArray, strict);
    auto* kept = new QVArray();
    for (int64_t g = 0; g < groups->count(); ++g) {
        auto* group = groups->objectAtIndexAs<QVArray>(g);
        QVDocxRunImage* merged =
            group->count() >= 2 ? QVDocxRunImage::MergeRunImageArray2RunImage(group, pageSize, dpi)
                                : nullptr;
        if (merged != nullptr) {
            kept->addObject(merged);
            merged->release();
        } else {
            kept->addObjectsFromArray(group);
        }
    }
    groups->release();
    // kept holds every picture that stays while the page's list is refilled.
    allRunImageArray->removeAllObjects();
    allRunImageArray->addObjectsFromArray(kept);
    kept->release();
    updateAllPDFScanIndex();
}

QVArray* QVDocxPage::findIntersectImagesGroups(QVArray* pool, bool strict)
{
    auto* groups = new QVArray();
    std::vector<QVDocxRunImage*> rest = imagesOf(pool);
    while (!rest.empty()) {
        const std::vector<size_t> members = seededGroup(rest, strict);
        QVArray* group = arrayOf(rest, members);
        groups->addObject(group);
        group->release();
        std::vector<char> taken(rest.size(), 0);
        for (size_t position : members) {
            taken[position] = 1;
        }
        size_t kept = 0;
        for (size_t i = 0; i < rest.size(); ++i) {
            if (!taken[i]) {
                rest[kept++] = rest[i];
            }
        }
        rest.resize(kept);
    }
    return groups;
}

QVArray* QVDocxPage::findIntersectImages(QVArray* pool, bool strict)
{
    const std::vector<QVDocxRunImage*> images = imagesOf(pool);
    return arrayOf(images, seededGroup(images, strict));
}
