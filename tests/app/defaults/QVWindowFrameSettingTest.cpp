/*
 * Pins down how a window frame is read from and written as text, how it is fitted into a screen
 * area and when it overlaps a screen. No window or stored setting is involved: plain values go
 * straight into QVWindowFrameSetting, mostly from tables.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "app/defaults/QVWindowFrameSetting.h"

namespace {

// Text that breaks a rule gives nullopt, not a partly filled frame. Runs of spaces and tabs may
// surround the numbers, but a plus sign, a comma or a trailing letter is refused. 2147483647 is
// the largest value taken and one more is too many; a width of 0 fails as a negative height does.
TEST(QVWindowFrameSettingTest, TextIsFourIntegersOfThirtyTwoBitsWithAPositiveSize)
{
    const struct {
        const char* text;
        std::optional<QVWindowFrame> frame;
    } cases[] = {
        {"0 0 764 600", QVWindowFrame{0, 0, 764, 600}},
        {"-1000000000 -1000000000 1000000000 1000000000",
         QVWindowFrame{-1000000000, -1000000000, 1000000000, 1000000000}},
        {" 10\t20  300 400 ", QVWindowFrame{10, 20, 300, 400}},
        {"2147483647 -2147483648 1 1", QVWindowFrame{2147483647, -2147483648LL, 1, 1}},
        {"2147483648 0 10 10", std::nullopt},
        {"0 0 99999999999 10", std::nullopt},
        {"1 2 3", std::nullopt},
        {"1 2 3 4 5", std::nullopt},
        {"1 2 0 4", std::nullopt},
        {"1 2 3 -4", std::nullopt},
        {"1,5 2 3 4", std::nullopt},
        {"1 2 3 4x", std::nullopt},
        {"+1 2 3 4", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVWindowFrameSetting::parse(c.text), c.frame) << c.text;
    }
    const QVWindowFrame frame{-20, 30, 1024, 768};
    EXPECT_EQ(QVWindowFrameSetting::text(frame), "-20 30 1024 768");
    // The round trip includes a negative position, as on a screen left of the main one.
    EXPECT_EQ(QVWindowFrameSetting::parse(QVWindowFrameSetting::text(frame)), frame);
}

// A frame past an edge moves before it shrinks: 1920 - 800 gives x 1120 and 1080 - 600 gives y
// 480, with the size kept. The minimum of 720 x 480 wins over a smaller screen, so that window
// starts at the area's corner and runs past its far edges. With an area of no size, the frame is
// cut to 16384 each way.
TEST(QVWindowFrameSettingTest, FrameIsKeptWithinTheScreensAndAboveTheMinimum)
{
    const QVWindowFrame screen{0, 0, 1920, 1080};
    const struct {
        const char* name;
        QVWindowFrame frame;
        QVWindowFrame area;
        QVWindowFrame fitted;
    } cases[] = {
        {"inside", {100, 100, 800, 600}, screen, {100, 100, 800, 600}},
        {"a billion each way", {-1000000000, -1000000000, 1000000000, 1000000000}, screen, screen},
        {"past the bottom right", {1800, 900, 800, 600}, screen, {1120, 480, 800, 600}},
        {"below the minimum", {10, 10, 100, 100}, screen, {10, 10, 720, 480}},
        {"screen below the minimum", {50, 50, 800, 600}, {0, 0, 640, 400}, {0, 0, 720, 480}},
        {"screen left of the main one",
         {-3000, 10, 800, 600},
         {-1920, 0, 3840, 1080},
         {-1920, 10, 800, 600}},
        {"no screen", {0, 0, 1000000000, 1000000000}, {0, 0, 0, 0}, {0, 0, 16384, 16384}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVWindowFrameSetting::fitted(c.frame, c.area, 720, 480), c.fitted) << c.name;
    }
}

// The far edges are exclusive: a screen 1920 wide ends at pixel 1919, so a frame starting at 1920
// only touches it. A frame from -1000000000 with a width of 1000000000 ends at 0 and misses too.
TEST(QVWindowFrameSettingTest, FramesMeetWhenTheyShareAPixel)
{
    const QVWindowFrame screen{0, 0, 1920, 1080};
    EXPECT_TRUE(QVWindowFrameSetting::meets({1919, 1079, 5, 5}, screen));
    EXPECT_FALSE(QVWindowFrameSetting::meets({1920, 0, 5, 5}, screen));
    EXPECT_FALSE(
        QVWindowFrameSetting::meets({-1000000000, -1000000000, 1000000000, 1000000000}, screen));
    EXPECT_TRUE(
        QVWindowFrameSetting::meets({-1000000000, -1000000000, 2000000000, 2000000000}, screen));
}

} // namespace
