/*
 * Translates between the segments of the resolution and quality controls and the values they stand
 * for, and builds the menu items that label those segments. Both directions index the same
 * constant tables, so a segment number doubles as array index and menu tag. Stored values are
 * first clamped to their permitted range, and one that then matches no segment gets the table's
 * fallback segment.
 */
#include "app/settings/QVSettingsValueTables.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/utilities/QVLocalized.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace QVSettingsValueTables {

namespace {

// A control offers exactly the range a stored value is kept within.
constexpr bool tableSpansRange(double first, double last, std::string_view key)
{
    for (const QVDefaultsRange& range : kQVDefaultsRanges) {
        if (range.key == key) {
            return range.low == first && range.high == last;
        }
    }
    // A key without a range entry fails the static_asserts below, so dropping one stops the build
    // instead of going unnoticed.
    return false;
}
static_assert(tableSpansRange(kImageDPIs.front(), kImageDPIs.back(), kQVKeyImageDPI));
static_assert(tableSpansRange(kImageDPIs.front(), kImageDPIs.back(), kQVKeyConversionImageDPI));
static_assert(tableSpansRange(kOCRImageDPIs.front(), kOCRImageDPIs.back(), kQVKeyOCRImageDPI));

// Segment -1 gives the fallback segment's value, 144 for kImageDPIs. The fallback itself is not
// range-checked, so it must be a valid index of the table.
template <typename Table> auto valueForSegment(const Table& table, int segment, int fallback)
{
    if (segment < 0 || static_cast<size_t>(segment) >= table.size()) {
        return table[static_cast<size_t>(fallback)];
    }
    return table[static_cast<size_t>(segment)];
}

// Matches exactly after clamping, not to the nearest entry: 5000 becomes 1200 and gives segment 9
// of kImageDPIs, while 100 matches nothing and gives the fallback 5.
template <typename Table>
int segmentForValue(const Table& table, int64_t value, int64_t low, int64_t high, int fallback)
{
    const int64_t clamped = std::clamp(value, low, high);
    for (size_t i = 0; i < table.size(); ++i) {
        if (table[i] == clamped) {
            return static_cast<int>(i);
        }
    }
    return fallback;
}

template <typename Table> std::vector<QVMenuItemInfo> dpiItems(const Table& table)
{
    std::vector<QVMenuItemInfo> items;
    for (size_t i = 0; i < table.size(); ++i) {
        items.push_back({std::to_string(table[i]), static_cast<int>(i), {}});
    }
    return items;
}

// A stored quality may be anything a hand-edited file holds; nearer than this to a segment's
// value shows that segment.
constexpr double kQualityTolerance = 0.05;

} // namespace

int32_t imageDPIForSegment(int segment)
{
    return valueForSegment(kImageDPIs, segment, kImageDPIFallbackSegment);
}

float imageQualityForSegment(int segment)
{
    return valueForSegment(kImageQualities, segment, kImageQualityFallbackSegment);
}

int32_t ocrImageDPIForSegment(int segment)
{
    return valueForSegment(kOCRImageDPIs, segment, kOCRImageDPIFallbackSegment);
}

int segmentForImageDPI(int64_t dpi)
{
    return segmentForValue(kImageDPIs, dpi, kImageDPIs.front(), kImageDPIs.back(),
                           kImageDPIFallbackSegment);
}

int segmentForOCRImageDPI(int64_t dpi)
{
    return segmentForValue(kOCRImageDPIs, dpi, kOCRImageDPIs.front(), kOCRImageDPIs.back(),
                           kOCRImageDPIFallbackSegment);
}

std::vector<QVMenuItemInfo> imageDPIItems()
{
    return dpiItems(kImageDPIs);
}

std::vector<QVMenuItemInfo> ocrImageDPIItems()
{
    return dpiItems(kOCRImageDPIs);
}

std::vector<QVMenuItemInfo> imageQualityItems()
{
    std::vector<QVMenuItemInfo> items;
    for (size_t i = 0; i < kImageQualities.size(); ++i) {
        // Adding 0.5 rounds to the nearest percent; the cast alone would cut a product just below
        // 83 to 82.
        const int percent = static_cast<int>(kImageQualities[i] * 100.0f + 0.5f);
        items.push_back({std::to_string(percent) + "%", static_cast<int>(i), {}});
    }
    return items;
}

// The first segment within the tolerance wins, even if a later one is nearer: 0.879 is 0.049 from
// 0.83 and 0.041 from 0.92, yet gives segment 2. NaN becomes 0.1, which is 0.2 away from 0.3, and
// so ends at the fallback segment 3.
int segmentForImageQuality(double quality)
{
    // Written so that NaN fails the first test and becomes the floor.
    const QVDefaultsRange& range = *QVDefaultsRangeForKey(kQVKeyImageQuality);
    if (!(quality >= range.low)) {
        quality = range.low;
    }
    quality = std::min(quality, range.high);
    for (size_t i = 0; i < kImageQualities.size(); ++i) {
        if (std::fabs(double(kImageQualities[i]) - quality) < kQualityTolerance) {
            return static_cast<int>(i);
        }
    }
    return kImageQualityFallbackSegment;
}

std::vector<QVMenuItemInfo> localizedItems(std::initializer_list<const char*> titles)
{
    std::vector<QVMenuItemInfo> items;
    int tag = 0;
    for (const char* title : titles) {
        items.push_back({qv_sharedLocalized(title), tag++, {}});
    }
    return items;
}

} // namespace QVSettingsValueTables
