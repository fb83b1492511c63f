// Path infos: colour, opacity and dash texts (also from hostile numbers), border styles of drawn
// table lines, transparency and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"

namespace {

std::string str(const char* text)
{
    return text ? text : "(null)";
}

} // namespace

TEST(QVDocxPathInfoTest, ColourTexts)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        const char* name;
        float r, g, b;
        bool painted;
        const char* plain;
        const char* hashed;
    } cases[] = {
        {"orange", 1.0f, 0.5f, 0.0f, true, "FF7F00", "#FF7F00"},
        {"not painted is white", 1.0f, 0.5f, 0.0f, false, "FFFFFF", "#FFFFFF"},
        {"components outside 0..1 keep six digits", 3.0f, -2.0f, NAN, true, "FF0000", "#FF0000"},
        {"huge component", 1e30f, 0.2f, 0.0f, true, "FF3300", "#FF3300"},
    };
    for (const Case& c : cases) {
        auto* color = new QVColor(c.r, c.g, c.b, 1.0f);
        QVDocxPathInfo info;
        info.setFillcolor(color);
        info.setStrokecolor(color);
        info.filled = info.stroked = c.painted;
        color->release();
        EXPECT_EQ(str(info.fillcolorString(false)), c.plain) << c.name;
        EXPECT_EQ(str(info.fillcolorString(true)), c.hashed) << c.name;
        EXPECT_EQ(str(info.strokecolorString(false)), c.plain) << c.name;
        EXPECT_EQ(str(info.strokecolorString(true)), c.hashed) << c.name;
    }
    QVDocxPathInfo bare;
    bare.filled = true;
    EXPECT_EQ(str(bare.fillcolorString(true)), "#FFFFFF") << "a filled path without a colour";
}

TEST(QVDocxPathInfoTest, ColoursAndOpacitiesKeepTheirIntegerForms)
{
    QVAutoReleasePoolScope pool;
    QVDocxPathInfo info;
    info.setFillAlpha(0.5f);
    auto* color = new QVColor(0.0f, 1.0f, 0.5f, 1.0f);
    info.setFillcolor(color);
    color->release();
    EXPECT_EQ(info.fillDocxColor.red, 0);
    EXPECT_EQ(info.fillDocxColor.green, 255);
    EXPECT_EQ(info.fillDocxColor.blue, 127);
    EXPECT_EQ(info.fillDocxColor.alpha, 127) << "the alpha follows the fill opacity";
    EXPECT_EQ(str(info.fillAlphaString()), "0.50");

    info.setStrokecolor(nullptr);
    EXPECT_EQ(info.strokeDocxColor.red, 0);
    EXPECT_EQ(info.strokeDocxColor.alpha, 255);
    EXPECT_EQ(str(info.strokecolorString(false)), "FFFFFF") << "not stroked";
    info.stroked = true;
    EXPECT_EQ(str(info.strokecolorString(false)), "000000") << "null became opaque black";

    struct Case {
        float alpha;
        int32_t byte;
        const char* text;
    } cases[] = {{0.25f, 63, "0.25"},
                 {NAN, 255, "1.00"},
                 {1e30f, 255, "1.00"},
                 {-3.0f, 0, "0.00"},
                 {0.999f, 254, "1.00"}};
    for (const Case& c : cases) {
        info.setStrokeAlpha(c.alpha);
        EXPECT_EQ(info.strokeDocxColor.alpha, c.byte) << c.alpha;
        EXPECT_EQ(str(info.strokeAlphaString()), c.text) << c.alpha;
    }
}

TEST(QVDocxPathInfoTest, DashTexts)
{
    QVAutoReleasePoolScope pool;
    struct Case {
        const char* name;
        std::vector<double> dashes;
        double phase;
        const char* pattern;
        const char* phaseText;
    } cases[] = {
        {"short dashes raised to 1", {3.7, 1.2, 0.4}, 2.9, "3 1 1", "2"},
        {"phase truncated toward zero", {6, 2}, -2.9, "6 2", "-2"},
        {"hostile numbers", {NAN, 1e30, -5.0}, 1e30, "1 999999 1", "999999"},
        {"hostile phase", {4}, NAN, "4", "0"},
        {"negative huge phase", {4}, -1e300, "4", "-999999"},
    };
    for (const Case& c : cases) {
        QVDocxPathInfo info;
        info.setStrokeDash(c.dashes.data(), static_cast<int>(c.dashes.size()), c.phase);
        EXPECT_EQ(str(info.strokeDashPatternString()), c.pattern) << c.name;
        EXPECT_EQ(str(info.strokeDashPhaseString()), c.phaseText) << c.name;
    }

    QVDocxPathInfo info;
    EXPECT_EQ(info.strokeDashPatternString(), nullptr) << "no dash array";
    const double some[] = {5, 5};
    info.setStrokeDash(some, 2, 0);
    info.setStrokeDash(some, 0, 3);
    EXPECT_EQ(info.dashPattern, nullptr) << "a count of 0 drops the old array";
    EXPECT_EQ(info.dashPhase, 3);
    info.dashPattern = new QVArray();
    EXPECT_EQ(str(info.strokeDashPatternString()), "") << "an empty array";

    // A pattern too long for the text ends at a whole entry.
    std::vector<double> many(400, 123456.0);
    info.setStrokeDash(many.data(), static_cast<int>(many.size()), 0);
    const std::string text = info.strokeDashPatternString();
    EXPECT_LE(text.size(), 1023u);
    EXPECT_EQ(text.size() % 7, 6u) << "whole entries of six digits joined by blanks";
    EXPECT_EQ(text.substr(text.size() - 7), " 123456");
}

TEST(QVDocxPathInfoTest, BorderStylesOfDrawnLines)
{
    QVAutoReleasePoolScope pool;
    const QVDocx_Color white = {255, 255, 255, 255};
    struct Case {
        const char* name;
        std::function<void(QVDocxPathInfo&)> setUp;
        QVDocx_Border_Style want;
    } cases[] = {
        {"two dashes",
         [](QVDocxPathInfo& p) {
             const double d[] = {3, 3};
             p.stroked = true;
             p.setStrokeDash(d, 2, 0);
         },
         4},
        {"three dashes",
         [](QVDocxPathInfo& p) {
             const double d[] = {3, 3, 1};
             p.stroked = true;
             p.setStrokeDash(d, 3, 0);
         },
         8},
        {"four dashes",
         [](QVDocxPathInfo& p) {
             const double d[] = {3, 3, 1, 1};
             p.stroked = true;
             p.setStrokeDash(d, 4, 0);
         },
         6},
        {"six dashes",
         [](QVDocxPathInfo& p) {
             const double d[] = {3, 3, 1, 1, 1, 1};
             p.stroked = true;
             p.setStrokeDash(d, 6, 0);
         },
         7},
        {"one dash is a plain line",
         [](QVDocxPathInfo& p) {
             const double d[] = {3};
             p.stroked = true;
             p.setStrokeDash(d, 1, 0);
         },
         2},
        {"stroke 3 away from the background is nil",
         [](QVDocxPathInfo& p) {
             auto* c = new QVColor(252, 252, 252, 255);
             p.stroked = true;
             p.setStrokecolor(c);
             c->release();
         },
         1},
        {"black stroke is single",
         [](QVDocxPathInfo& p) {
             p.stroked = true;
             p.setStrokecolor(nullptr);
         },
         2},
        {"thin filled bar by its fill",
         [](QVDocxPathInfo& p) {
             p.filled = true;
             p.setFillcolor(nullptr);
             p.displayWidth = 100.0f;
             p.displayHeight = 2.0f;
         },
         2},
        {"thin white bar is nil",
         [](QVDocxPathInfo& p) {
             auto* c = new QVColor(255, 255, 255, 255);
             p.filled = true;
             p.setFillcolor(c);
             c->release();
             p.displayWidth = 2.0f;
             p.displayHeight = 100.0f;
         },
         1},
        {"small filled square is nil",
         [](QVDocxPathInfo& p) {
             p.filled = true;
             p.setFillcolor(nullptr);
             p.displayWidth = 2.0f;
             p.displayHeight = 2.0f;
         },
         1},
        {"neither stroked nor filled", [](QVDocxPathInfo&) {}, 1},
    };
    for (const Case& c : cases) {
        QVDocxPathInfo info;
        c.setUp(info);
        EXPECT_EQ(QVDocxPathInfo::BorderStyleForPathInfo(&info, white), c.want) << c.name;
    }
    EXPECT_EQ(QVDocxPathInfo::BorderStyleForPathInfo(nullptr, white), 1);
}

TEST(QVDocxPathInfoTest, Transparency)
{
    struct Case {
        const char* name;
        bool filled, stroked;
        float alpha, fillAlpha, strokeAlpha;
        bool want;
    } cases[] = {
        {"stroked only, see-through stroke", false, true, 1.0f, 1.0f, 0.5f, true},
        {"filled and stroked, only the fill see-through", true, true, 1.0f, 0.5f, 1.0f, false},
        {"filled and stroked, both see-through", true, true, 1.0f, 0.5f, 0.9f, true},
        {"filled only", true, false, 1.0f, 0.94f, 1.0f, true},
        {"filled only at 0.95", true, false, 1.0f, 0.95f, 0.0f, false},
        {"overall alpha", true, true, 0.5f, 1.0f, 1.0f, true},
        {"nothing painted", false, false, 1.0f, 0.0f, 0.0f, false},
    };
    for (const Case& c : cases) {
        QVDocxPathInfo info;
        info.filled = c.filled;
        info.stroked = c.stroked;
        info.alpha = c.alpha;
        info.setFillAlpha(c.fillAlpha);
        info.setStrokeAlpha(c.strokeAlpha);
        EXPECT_EQ(info.isTransparent(), c.want) << c.name;
    }
}

TEST(QVDocxPathInfoTest, CopyOwnsItsColoursAndSharesTheDashes)
{
    QVAutoReleasePoolScope pool;
    auto* info = new QVDocxPathInfo();
    auto* color = new QVColor(1.0f, 0.0f, 0.0f, 1.0f);
    info->setFillcolor(color);
    info->setStrokecolor(color);
    color->release();
    const double d[] = {2, 1};
    info->setStrokeDash(d, 2, 1);
    info->filled = info->stroked = true;
    info->lineCap = 1;
    info->strokeweight = 2.5f;
    info->displayX = 10.0f;

    QVDocxPathInfo* copy = info->copy();
    EXPECT_NE(copy->fillcolor, info->fillcolor);
    EXPECT_EQ(copy->dashPattern, info->dashPattern);
    EXPECT_TRUE(copy->filled && copy->stroked);
    EXPECT_EQ(copy->lineCap, 1);
    EXPECT_EQ(copy->strokeweight, 2.5f);
    EXPECT_EQ(copy->displayX, 10.0f);
    EXPECT_EQ(copy->fillDocxColor.red, 255);
    info->release();
    // The copy outlives its source.
    EXPECT_EQ(str(copy->fillcolorString(true)), "#FF0000");
    EXPECT_EQ(str(copy->strokeDashPatternString()), "2 1");
    EXPECT_STREQ(copy->className(), "QVDocxPathInfo");
    copy->release();
}
