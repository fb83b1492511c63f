#include <gtest/gtest.h>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/containers/QVNumber.h"

namespace {

struct TextCase {
    const char* name;
    QVNumber* (*make)();
    const char* text;
    int32_t type;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

const TextCase kTextCases[] = {
    {"BoolTrue", [] { return new QVNumber(true); }, "1", QVNumber::kBool},
    {"BoolFalse", [] { return new QVNumber(false); }, "0", QVNumber::kBool},
    {"IntNegative", [] { return new QVNumber(-7); }, "-7", QVNumber::kInt},
    {"IntFortyTwo", [] { return new QVNumber(42); }, "42", QVNumber::kInt},
    {"LongFortyTwo", [] { return new QVNumber(42L); }, "42.000000", QVNumber::kLong},
    {"FloatQuarter", [] { return new QVNumber(0.25f); }, "0.250000", QVNumber::kFloat},
    {"DoubleTwoAndAHalf", [] { return new QVNumber(2.5); }, "2.500000", QVNumber::kDouble},
    {"Default", [] { return new QVNumber(); }, "0.000000", QVNumber::kDouble},
};

class QVNumberText : public ::testing::TestWithParam<TextCase> { };

} // namespace

TEST_P(QVNumberText, PrintsByConstructorType)
{
    QVNumber* n = GetParam().make();
    EXPECT_EQ(n->type, GetParam().type);
    EXPECT_STREQ(n->cString(), GetParam().text);
    // A copy keeps the type and therefore the same text.
    QVNumber* c = n->copy();
    EXPECT_EQ(c->type, GetParam().type);
    EXPECT_STREQ(c->cString(), GetParam().text);
    EXPECT_EQ(c->retainCount(), 1);
    c->release();
    n->release();
}

INSTANTIATE_TEST_SUITE_P(Cases, QVNumberText, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(QVNumberTest, RawHoldsTheArgumentInItsOwnType)
{
    QVNumber i(-3);
    int iv = 0;
    std::memcpy(&iv, i.raw, sizeof iv);
    EXPECT_EQ(iv, -3);
    QVNumber f(1.5f);
    float fv = 0;
    std::memcpy(&fv, f.raw, sizeof fv);
    EXPECT_EQ(fv, 1.5f);
    // The copying constructor stores the double value.
    QVNumber c(&i);
    double dv = 0;
    std::memcpy(&dv, c.raw, sizeof dv);
    EXPECT_EQ(dv, -3.0);
    EXPECT_EQ(c.type, QVNumber::kInt);
}

TEST(QVNumberTest, EqualityAndOrderReadTheDoubleValue)
{
    QVNumber three(3), threeD(3.0), five(5), two(2), nan(std::nan(""));
    EXPECT_TRUE(three.isEqualToNumber(&threeD));
    EXPECT_FALSE(three.isEqualToNumber(&five));
    EXPECT_FALSE(nan.isEqualToNumber(&nan));
    EXPECT_FALSE(three.isEqualToNumber(nullptr));
    EXPECT_EQ(five.compareWithNumber(&two), -1);
    EXPECT_EQ(two.compareWithNumber(&five), 1);
    EXPECT_EQ(three.compareWithNumber(&threeD), 0);
    EXPECT_EQ(nan.compareWithNumber(&three), 0);
}

TEST(QVNumberTest, TextIgnoresTheProcessLocale)
{
    // A locale with a decimal comma must not reach the text.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    std::string saved = old ? old : "C";
    const char* candidates[] = {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8"};
    bool switched = false;
    for (const char* name : candidates) {
        if (std::setlocale(LC_NUMERIC, name)) {
            switched = true;
            break;
        }
    }
    QVNumber n(2.5);
    EXPECT_STREQ(n.cString(), "2.500000");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_TRUE(switched)
        << "no locale with a decimal comma; scripts/install-deps makes de_DE.UTF-8";
}

TEST(QVNumberTest, TextBufferBelongsToTheThread)
{
    QVNumber a(1);
    const char* mine = a.cString();
    std::string other;
    std::thread t([&] {
        QVNumber b(2.5);
        other = b.cString();
    });
    t.join();
    EXPECT_STREQ(mine, "1");
    EXPECT_EQ(other, "2.500000");
}

TEST(QVNumberTest, RetainAnswersTheNumberItself)
{
    QVNumber n(1);
    EXPECT_EQ(n.retain(), &n);
    n.unretain();
}

TEST(QVNumberTest, AbsoluteValues)
{
    struct Case {
        int in, out;
    } ints[] = {{-5, 5}, {5, 5}, {0, 0}, {INT_MIN, INT_MAX}, {INT_MAX, INT_MAX}};
    for (const auto& c : ints) {
        EXPECT_EQ(qv_abs_int(c.in), c.out) << c.in;
    }
    EXPECT_EQ(qv_abs_float(-2.5f), 2.5f);
    EXPECT_EQ(qv_abs_float(2.5f), 2.5f);
    EXPECT_EQ(qv_abs_double(-1e300), 1e300);
    EXPECT_EQ(qv_abs_double(0.125), 0.125);
}
