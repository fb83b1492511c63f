/*
 * Tests a colour object whose components are floats with 1.0 as full strength. One table drives
 * the hex, integer and float texts through a parameterised fixture, while the plain fixture serves
 * construction, comparison, the test for red and darkening. Both fixtures hold an autorelease pool
 * for as long as a test runs, which keeps strings handed out by the colour alive until its checks
 * are done. The remaining tests fix the behaviour at the edges: null arguments, values outside 0
 * to 1, and a process locale with a decimal comma.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"

namespace {

class QVColorTest : public ::testing::Test {
protected:
    QVAutoReleasePoolScope pool_;
};

struct TextCase {
    const char* name;
    QVColor color;
    const char* hex;
    const char* intText;
    const char* floatText;
};

// Takes an index instead of a TextCase, so the colours are looked up in textCase when needed.
class QVColorText : public ::testing::TestWithParam<int> {
protected:
    QVAutoReleasePoolScope pool_;
};

const TextCase& textCase(int i)
{
    // Built on the first call and then shared by the tests and the name generator. Scaling to 255
    // cuts off the fraction: 0.5 gives 127.5 and so 127 or 7F, and 0.75 gives 191.25 and so 191 or
    // BF.
    static const TextCase cases[] = {
        {"Orange", QVColor(255, 128, 0, 255), "FF8000", "255, 128, 0", "1.00, 0.50, 0.00"},
        {"HalfRed", QVColor(0.5f, 0.0f, 1.0f, 1.0f), "7F00FF", "127, 0, 255", "0.50, 0.00, 1.00"},
        {"Bytes",
         QVColor(static_cast<unsigned char>(18), static_cast<unsigned char>(52),
                 static_cast<unsigned char>(86), static_cast<unsigned char>(255)),
         "123456", "18, 52, 86", "0.07, 0.20, 0.34"},
        {"Doubles", QVColor(0.25, 0.75, 1.0, 0.5), "3FBFFF", "63, 191, 255", "0.25, 0.75, 1.00"},
        {"Black", QVColor(), "000000", "0, 0, 0", "0.00, 0.00, 0.00"},
    };
    // The index is not checked; the Range below has to match the number of rows.
    return cases[i];
}

} // namespace

TEST_P(QVColorText, HexIntAndFloatTexts)
{
    const TextCase& c = textCase(GetParam());
    // Works on a copy, since the table entry is const and shared.
    QVColor color(c.color);
    EXPECT_STREQ(color.rgbHexChars(), c.hex) << c.name;
    EXPECT_EQ(std::string(color.rgbHHexChars()), std::string("#") + c.hex);
    EXPECT_STREQ(color.rgbIntChars(), c.intText);
    EXPECT_STREQ(color.rgbFloatChars(), c.floatText);
    QVString* hex = color.rgbHexString();
    EXPECT_STREQ(static_cast<const char*>(*hex), c.hex);
    EXPECT_EQ(hex->retainCount(), 1); // owned by the pool
    EXPECT_STREQ(static_cast<const char*>(*QVColor2HexString(&color)), c.hex);
}

// The end of Range is exclusive, so 0 to 4 cover the five rows. A new row needs a larger end.
INSTANTIATE_TEST_SUITE_P(Cases, QVColorText, ::testing::Range(0, 5),
                         [](const auto& info) { return std::string(textCase(info.param).name); });

TEST_F(QVColorTest, ConstructorsAndCopies)
{
    QVColor black;
    EXPECT_EQ(black.kind, 0);
    EXPECT_EQ(black.components[0], 0.0f);
    EXPECT_EQ(black.components[3], 1.0f);
    // Integers are divided by 255: 510 becomes 2.0 and -255 becomes -1.0.
    QVColor wide(510, -255, 0, 255); // integers are not clamped
    EXPECT_EQ(wide.components[0], 2.0f);
    EXPECT_EQ(wide.components[1], -1.0f);
    QVColor source(0.1f, 0.2f, 0.3f, 0.4f);
    // kind and component 6 get values unlike the defaults, so a copy of the four colour components
    // alone would be noticed.
    source.kind = 3;
    source.components[6] = 0.7f;
    QVColor byPointer(&source);
    QVColor byReference(source);
    for (const QVColor* c : {&byPointer, &byReference}) {
        EXPECT_EQ(c->kind, 3);
        EXPECT_EQ(c->components[6], 0.7f);
        EXPECT_EQ(c->components[3], 0.4f);
    }
    // The cast picks the pointer constructor; a null source gives the same colour as the default
    // one.
    QVColor fromNull(static_cast<QVColor*>(nullptr));
    EXPECT_TRUE(fromNull.isEqual(&black));
    // The base copy answers a plain object, not a colour.
    QVObject* copied = source.copy();
    EXPECT_TRUE(copied->isKindOfClass(typeid(QVObject)));
    EXPECT_FALSE(copied->isKindOfClass(typeid(QVColor)));
    // The copy belongs to the test and not to the pool, so it is released by hand.
    copied->release();
}

TEST_F(QVColorTest, EqualityWithinOneHundredthAndByKind)
{
    // Two default colours differ in a single component by the two values given. A gap of 0.009
    // still counts as equal and 0.011 does not, and the rows for 5 and 7 show that components
    // beyond alpha count too.
    struct Case {
        const char* name;
        int component;
        float a, b;
        bool equal;
    } cases[] = {
        {"RedClose", 0, 0.500f, 0.509f, true}, {"RedFar", 0, 0.500f, 0.511f, false},
        {"AlphaFar", 3, 1.0f, 0.98f, false},   {"Extra", 7, 0.0f, 0.005f, true},
        {"ExtraFar", 5, 0.0f, 0.02f, false},   {"Same", 2, 0.25f, 0.25f, true},
    };
    for (const Case& c : cases) {
        QVColor x, y;
        x.components[c.component] = c.a;
        y.components[c.component] = c.b;
        // The pointer form, the reference form and the swapped order must agree.
        EXPECT_EQ(x.isEqual(&y), c.equal) << c.name;
        EXPECT_EQ(x.isEqual(y), c.equal) << c.name;
        EXPECT_EQ(y.isEqual(&x), c.equal) << c.name;
    }
    QVColor a, b;
    // All components are the same here, so kind alone makes the difference, and even a wide
    // tolerance does not bridge it.
    b.kind = 1;
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a.isAlmostEqual(&b, 0.6f));
    EXPECT_FALSE(a.isEqual(static_cast<QVColor*>(nullptr)));
    EXPECT_FALSE(a.isAlmostEqual(nullptr, 0.5f));
    // The object form stays identity.
    QVColor c;
    // The cast selects the overload for QVObject, which answers false for two separate objects
    // with equal contents.
    EXPECT_FALSE(a.isEqual(static_cast<QVObject*>(&c)));
}

TEST_F(QVColorTest, AlmostEqualClampsTheTolerance)
{
    // Tolerances are held between 0.001 and 0.6: 5.0 accepts a difference of 0.59 but not 0.61,
    // while 0 and -1 both accept 0.0009, and 0 refuses 0.0011. Values in between, such as 0.1, are
    // used as given.
    struct Case {
        float tolerance, difference;
        bool equal;
    } cases[] = {
        {5.0f, 0.59f, true},    {5.0f, 0.61f, false},   {0.6f, 0.59f, true}, {0.0f, 0.0009f, true},
        {0.0f, 0.0011f, false}, {-1.0f, 0.0009f, true}, {0.1f, 0.09f, true}, {0.1f, 0.11f, false},
    };
    for (const Case& c : cases) {
        QVColor x(0.2f, 0.2f, 0.2f, 1.0f), y(0.2f + c.difference, 0.2f, 0.2f, 1.0f);
        EXPECT_EQ(x.isAlmostEqual(&y, c.tolerance), c.equal) << c.tolerance << " " << c.difference;
    }
}

TEST_F(QVColorTest, RedColor)
{
    // The rows sit on the limits: red needs at least 230, and green and blue may each reach 20 but
    // not 21.
    struct Case {
        int r, g, b;
        bool red;
    } cases[] = {{230, 20, 20, true},
                 {229, 0, 0, false},
                 {255, 21, 0, false},
                 {255, 0, 21, false},
                 {255, 0, 0, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(QVColor(c.r, c.g, c.b, 255).isRedColor(), c.red)
            << c.r << "," << c.g << "," << c.b;
    }
}

TEST_F(QVColorTest, DarkeningLightColours)
{
    EXPECT_FLOAT_EQ(QVDarkenColorCalculateLuminance(128, 128, 128), 128.0f);
    // Pure red shows its weight: 0.299 times 255 is 76.245.
    EXPECT_FLOAT_EQ(QVDarkenColorCalculateLuminance(255, 0, 0), 76.245f);
    // Light colours have each channel multiplied by one minus the percentage: 255 times 0.8 is
    // 204, and blue 100 in LightYellow becomes 50 although it is not light itself. A factor below
    // zero, as with 1.5, ends at 0. Greys of luminance 128 and 200 stay as they are.
    struct Case {
        const char* name;
        int r, g, b;
        float percentage;
        float expected[3];
    } cases[] = {
        {"White", 255, 255, 255, 0.2f, {204.0f / 255, 204.0f / 255, 204.0f / 255}},
        {"MidGrey", 128, 128, 128, 0.2f, {128.0f / 255, 128.0f / 255, 128.0f / 255}},
        {"LightYellow", 255, 255, 100, 0.5f, {127.5f / 255, 127.5f / 255, 50.0f / 255}},
        {"NeverBelowZero", 255, 255, 255, 1.5f, {0, 0, 0}},
        {"JustAtTheLimit", 200, 200, 200, 0.5f, {200.0f / 255, 200.0f / 255, 200.0f / 255}},
    };
    for (const Case& c : cases) {
        // Alpha and component 5 get distinct values to show that darkening leaves them alone.
        QVColor color(c.r, c.g, c.b, 128);
        color.components[5] = 0.3f;
        QVDarkenColorByPercentageIfNeed(&color, c.percentage);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(color.components[i], c.expected[i]) << c.name << " " << i;
        }
        EXPECT_FLOAT_EQ(color.components[3], 128.0f / 255);
        EXPECT_FLOAT_EQ(color.components[5], 0.3f);
    }
    // There is no result to check; returning from the call is the test.
    QVDarkenColorByPercentageIfNeed(nullptr, 0.2f);
}

TEST_F(QVColorTest, OutOfRangeComponentsPrintWithoutClamping)
{
    // Scaled by 255, 1.5 gives 382.5 and -0.1 gives -25.5, both cut toward zero. 2147483520 is the
    // largest float below 2 to the power of 31.
    QVColor over(1.5f, -0.1f, 1e20f, 1.0f);
    // 382, -25 (printed as an unsigned value) and a saturated huge value.
    EXPECT_STREQ(over.rgbIntChars(), "382, -25, 2147483520");
    // 382 is 17E in hex, three digits where a component in range takes two. Only this beginning is
    // compared.
    EXPECT_EQ(std::string(over.rgbHexChars()).substr(0, 3), "17E");
}

TEST_F(QVColorTest, FloatTextIgnoresTheProcessLocale)
{
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text behind the pointer.
    const std::string saved = old ? old : "C";
    // The same locale goes by two spellings, and setlocale answers null for a name it does not
    // know. German writes 0,50, so a text formatted by the process locale would differ.
    const bool switched =
        std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "de_DE.utf8");
    QVColor color(0.5f, 0.25f, 1.0f, 1.0f);
    const std::string text = color.rgbFloatChars();
    // Restored before the checks, so that a failing one cannot leave the German locale to later
    // tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(text, "0.50, 0.25, 1.00");
    // Without the switch the text check would pass in any case and prove nothing, so a missing
    // locale fails the test.
    EXPECT_TRUE(switched) << "no de_DE.UTF-8 locale; scripts/install-deps makes it";
}
