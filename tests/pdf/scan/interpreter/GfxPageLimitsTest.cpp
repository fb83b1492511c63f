// The work limits of one page: form and appearance runs, runs inside forms drawn again,
// operators, saved graphics states and the bytes states and clip paths hold. Past a limit the
// page ends with one message and keeps what it reported; the limits are lowered here so that
// each case stays small.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tests/pdf/scan/interpreter/GfxTestSupport.h"

using gfxtest::GfxHarness;
using gfxtest::join;

namespace {

std::string path(int x)
{
    return "path S clip 1: M " + std::to_string(x) + " 0 L " + std::to_string(x) + " 1";
}

struct LimitCase {
    const char* name;
    GfxPageLimits limits;
    std::vector<std::pair<const char*, std::string>> forms; // name, content
    std::string content;
    std::vector<std::string> reports;
    std::string message; // empty when the page runs to its end
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

GfxPageLimits limits(int runs, int runsInRepeats, long long operators, int states)
{
    GfxPageLimits l;
    l.contentRuns = runs;
    l.runsInRepeatedForms = runsInRepeats;
    l.operators = operators;
    l.savedStates = states;
    return l;
}

// The default limits but for the bytes held by states and clip paths. A level of "q" and a
// one-rectangle clip hold about 2 KB.
GfxPageLimits stateBytes(long long bytes)
{
    GfxPageLimits l;
    l.stateBytes = bytes;
    return l;
}

std::string repeated(const std::string& text, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += text;
    }
    return out;
}

const std::string kClipBytesMessage = "Page 1: more than 65536 bytes held by clips and saved "
                                      "graphics states; the rest of the page is skipped";

const LimitCase kLimitCases[] = {
    {"FormRunsUpToTheLimit",
     limits(2, 100, 1000, 100),
     {{"F", "1 0 m 1 1 l S"}},
     "/F Do /F Do",
     {path(1), path(1)},
     ""},
    {"FormRunsPastTheLimitEndThePage",
     limits(2, 100, 1000, 100),
     {{"F", "1 0 m 1 1 l S"}},
     "/F Do /F Do /F Do 9 0 m 9 1 l S",
     {path(1), path(1)},
     "Page 1: more than 2 forms and annotation appearances to draw; the rest of the page is "
     "skipped"},
    // A marker drawn many times from one content: nothing runs inside a repeated form.
    {"OneFormDrawnOftenIsNotAFanOut",
     limits(100, 1, 1000, 100),
     {{"M", "1 0 m 1 1 l S"}},
     "/M Do /M Do /M Do /M Do /M Do",
     {path(1), path(1), path(1), path(1), path(1)},
     ""},
    // The first F draws G freely; the second F is drawn again, so its G counts.
    {"RunsInsideARepeatedFormCount",
     limits(100, 1, 1000, 100),
     {{"G", "2 0 m 2 1 l S"}, {"F", "/G Do"}},
     "/F Do /F Do /F Do 9 0 m 9 1 l S",
     {path(2), path(2)},
     "Page 1: more than 1 forms to draw inside forms drawn again; the rest of the page is "
     "skipped"},
    {"FormsDrawingTheNextTwiceMeetTheLimit",
     limits(100000, 20, 100000, 100),
     {{"L", "3 0 m 3 1 l S"},
      {"E", "/L Do /L Do"},
      {"D", "/E Do /E Do"},
      {"C", "/D Do /D Do"},
      {"B", "/C Do /C Do"},
      {"A", "/B Do /B Do"}},
     "/A Do",
     std::vector<std::string>(14, path(3)),
     "Page 1: more than 20 forms to draw inside forms drawn again; the rest of the page is "
     "skipped"},
    {"OperatorsPastTheLimitEndThePage",
     limits(100, 100, 4, 100),
     {},
     "1 0 m 1 1 l S 9 0 m 9 1 l S",
     {path(1)},
     "Page 1: more than 4 operators; the rest of the page is skipped"},
    {"OperatorsOfFormsCount",
     limits(100, 100, 7, 100),
     {{"F", "1 0 m 1 1 l S"}},
     "/F Do /F Do",
     {path(1)},
     "Page 1: more than 7 operators; the rest of the page is skipped"},
    {"SavedStatesUpToTheLimit", limits(100, 100, 1000, 2), {}, "q q 1 0 m 1 1 l S", {path(1)}, ""},
    {"RestoredStatesMakeRoomAgain",
     limits(100, 100, 1000, 2),
     {},
     "q q Q Q q q 1 0 m 1 1 l S",
     {path(1)},
     ""},
    {"SavedStatesPastTheLimitEndThePage",
     limits(100, 100, 1000, 2),
     {},
     "q q q 1 0 m 1 1 l S",
     {},
     "Page 1: more than 2 graphics states saved at once; the rest of the page is skipped"},
    // The page's saves and the form's add up: a form starts where its caller stands.
    {"SavedStatesCountThroughForms",
     limits(100, 100, 1000, 3),
     {{"F", "q q 1 0 m 1 1 l S"}},
     "q q /F Do",
     {},
     "Page 1: more than 3 graphics states saved at once; the rest of the page is skipped"},
    {"SavedStatesOfAFormEndWithIt",
     limits(100, 100, 1000, 3),
     {{"F", "q q q"}},
     "/F Do q q q 1 0 m 1 1 l S",
     {path(1)},
     ""},
    // The budget is for what is held at once, not for what was ever made.
    {"ClipsKeptPastTheBudgetEndThePage",
     stateBytes(65536),
     {},
     "1 0 m 1 1 l S " + repeated("q 0 0 1 1 re W n ", 1000) + "2 0 m 2 1 l S",
     {path(1)},
     kClipBytesMessage},
    {"RestoredClipsGiveTheirBytesBack",
     stateBytes(65536),
     {},
     repeated("q 0 0 1 1 re W n Q ", 1000) + "1 0 m 1 1 l S",
     {path(1)},
     ""},
    {"ClipsTheRingLetsGoGiveTheirBytesBack",
     stateBytes(65536),
     {},
     repeated("0 0 1 1 re W n ", 1000) + "1 0 m 1 1 l S",
     {path(1)},
     ""},
    {"FormsGiveTheirStatesAndClipsBack",
     stateBytes(65536),
     {{"F", "q 0 0 1 1 re W n"}},
     repeated("/F Do ", 200) + "1 0 m 1 1 l S",
     {path(1)},
     ""},
    {"ClipsInsideFormsCount",
     stateBytes(65536),
     {{"F", repeated("q 0 0 1 1 re W n ", 1000) + "3 0 m 3 1 l S"}},
     "/F Do 1 0 m 1 1 l S",
     {},
     kClipBytesMessage},
};

class GfxPageLimitTable : public ::testing::TestWithParam<LimitCase> { };

TEST_P(GfxPageLimitTable, ThePageEndsWithOneMessageAndKeepsWhatItReported)
{
    const LimitCase& c = GetParam();
    GfxHarness h("<< /XObject << >> >>");
    for (const auto& form : c.forms) {
        h.addStream({"XObject"}, form.first, "<< /Subtype /Form /BBox [0 0 100 100] >>",
                    form.second);
    }
    h.gfx()->setPageLimits(c.limits);
    EXPECT_EQ(join(h.run(c.content)), join(c.reports));
    EXPECT_EQ(join(h.messages()), c.message);
    EXPECT_EQ(h.state()->formDepth, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, GfxPageLimitTable, ::testing::ValuesIn(kLimitCases),
                         [](const ::testing::TestParamInfo<LimitCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GfxPageLimits, AnEndedPageRunsNoMoreContentNorAppearances)
{
    GfxHarness h("<< /XObject << >> >>");
    h.addStream({"XObject"}, "F", "<< /Subtype /Form /BBox [0 0 100 100] >>", "1 0 m 1 1 l S");
    h.gfx()->setPageLimits(limits(1, 100, 1000, 100));
    h.run("/F Do /F Do");
    h.run("9 0 m 9 1 l S");
    scantest::ScopedObject ap;
    scantest::makeStream("<< /BBox [0 0 10 10] >>", "8 0 m 8 1 l S", ap.get());
    char name[] = "Annot1";
    h.gfx()->drawAnnot(ap.get(), nullptr, 0, 0, 10, 10, name);
    EXPECT_EQ(join(h.consumer.lines), path(1));
    EXPECT_EQ(h.messages().size(), 1u);
}

TEST(GfxPageLimits, AppearancesCountAsRuns)
{
    GfxHarness h;
    h.gfx()->setPageLimits(limits(2, 100, 1000, 100));
    char name[] = "Annot1";
    for (int i = 0; i < 3; ++i) {
        scantest::ScopedObject ap;
        scantest::makeStream("<< /BBox [0 0 10 10] >>", "1 0 m 1 1 l S", ap.get());
        h.gfx()->drawAnnot(ap.get(), nullptr, 0, 0, 10, 10, name);
    }
    EXPECT_EQ(h.consumer.lines.size(), 2u);
    EXPECT_EQ(join(h.messages()), "Page 1: more than 2 forms and annotation appearances to draw; "
                                  "the rest of the page is skipped");
}

TEST(GfxPageLimits, TheDefaultsLetARealPageThrough)
{
    GfxHarness h("<< /XObject << >> >>");
    h.addStream({"XObject"}, "M", "<< /Subtype /Form /BBox [0 0 100 100] >>", "1 0 m 1 1 l S");
    std::string content;
    for (int i = 0; i < 50; ++i) {
        content += "q /M Do ";
    }
    h.run(content);
    EXPECT_EQ(h.consumer.lines.size(), 50u);
    EXPECT_EQ(h.messages().size(), 0u);
}

} // namespace
