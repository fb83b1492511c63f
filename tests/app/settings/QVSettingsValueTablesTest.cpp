/*
 * Checks the tables that turn stored resolutions and qualities into segments and back, including
 * values that match no segment.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "app/settings/QVSettingsValueTables.h"

namespace {

using namespace QVSettingsValueTables;

TEST(QVSettingsValueTablesTest, ResolutionShowsTheEqualSegmentElse144)
{
    // Cut to 32 bits, INT64_MAX would become -1 and land in segment 0, so clamping has to come
    // first.
    const struct {
        int64_t dpi;
        int segment;
    } cases[] = {
        {300, 7}, {20, 0}, {5000, 9}, {150, 5}, {36, 0}, {1200, 9}, {INT64_MIN, 0}, {INT64_MAX, 9},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(segmentForImageDPI(c.dpi), c.segment) << c.dpi;
    }
}

TEST(QVSettingsValueTablesTest, QualityShowsTheSegmentWithinTolerance)
{
    // 0.85 is close enough to the 0.83 of segment 2; NaN fails every ordered comparison and gets
    // the 0.92 fallback, segment 3.
    const struct {
        double quality;
        int segment;
    } cases[] = {
        {0.85, 2}, {1.5, 4}, {0.05, 3}, {0.3, 0}, {0.92, 3}, {std::nan(""), 3}, {-INFINITY, 3},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(segmentForImageQuality(c.quality), c.segment) << c.quality;
    }
}

TEST(QVSettingsValueTablesTest, OCRResolutionShowsTheEqualSegmentElse300)
{
    // 40 and 1200 go to the end segments, while 150 equals none and shows 300.
    const struct {
        int64_t dpi;
        int segment;
    } cases[] = {{40, 0}, {1200, 6}, {150, 5}, {144, 3}, {600, 6}};
    for (const auto& c : cases) {
        EXPECT_EQ(segmentForOCRImageDPI(c.dpi), c.segment) << c.dpi;
    }
}

// A selection outside a table gives the table's fallback value.
TEST(QVSettingsValueTablesTest, SelectionOutsideTheTableGivesTheFallback)
{
    // 7 is a valid segment; -1 means no selection and 10 is one past the end.
    EXPECT_EQ(imageDPIForSegment(7), 300);
    EXPECT_EQ(imageDPIForSegment(-1), 144);
    EXPECT_EQ(imageDPIForSegment(10), 144);
    EXPECT_EQ(imageQualityForSegment(1), 0.6f);
    EXPECT_EQ(imageQualityForSegment(5), 0.92f);
    EXPECT_EQ(ocrImageDPIForSegment(0), 48);
    EXPECT_EQ(ocrImageDPIForSegment(7), 300);
    EXPECT_EQ(imageQualityItems()[3].title, "92%");
    EXPECT_EQ(imageDPIItems()[9].title, "1200");
}

} // namespace
