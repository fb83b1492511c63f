// The work limits of one page: form and appearance runs, runs inside forms drawn again,
// operators, saved graphics states, the bytes states and clip paths hold, and the depth of
// nested forms. Past a limit the page ends (or, for the depth, leaves the deeper forms out)
// with one message, also noted for the page's progress, and keeps what it reported; the limits
// are lowered here so that each case stays small.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "pdf/scan/interpreter/GfxPageNotes.h"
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

const std::string kClipBytesMessage =
    "Page 1: stopped at 65536 bytes held by clips and saved graphics states, the page's budget "
    "of graphics-state memory; the rest of the page is left out.";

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
     "Page 1: stopped after 2 forms and annotation appearances, the page's budget of content "
     "runs; the rest of the page is left out."},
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
     "Page 1: stopped after 1 forms drawn inside forms drawn again, the page's budget of "
     "repeated forms; the rest of the page is left out."},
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
     "Page 1: stopped after 20 forms drawn inside forms drawn again, the page's budget of "
     "repeated forms; the rest of the page is left out."},
    {"OperatorsPastTheLimitEndThePage",
     limits(100, 100, 4, 100),
     {},
     "1 0 m 1 1 l S 9 0 m 9 1 l S",
     {path(1)},
     "Page 1: stopped after 4 operators, the page's operator budget; the rest of the page is "
     "left out."},
    {"OperatorsOfFormsCount",
     limits(100, 100, 7, 100),
     {{"F", "1 0 m 1 1 l S"}},
     "/F Do /F Do",
     {path(1)},
     "Page 1: stopped after 7 operators, the page's operator budget; the rest of the page is "
     "left out."},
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
     "Page 1: stopped at 2 graphics states saved at once, the page's budget of saved states; "
     "the rest of the page is left out."},
    // The page's saves and the form's add up: a form starts where its caller stands.
    {"SavedStatesCountThroughForms",
     limits(100, 100, 1000, 3),
     {{"F", "q q 1 0 m 1 1 l S"}},
     "q q /F Do",
     {},
     "Page 1: stopped at 3 graphics states saved at once, the page's budget of saved states; "
     "the rest of the page is left out."},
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
    EXPECT_EQ(join(h.messages()), "Page 1: stopped after 2 forms and annotation appearances, the "
                                  "page's budget of content runs; the rest of the page is left "
                                  "out.");
}

// Forms nested deeper than the budget are left out and the page goes on; one note tells it,
// however many forms the budget kept out.
TEST(GfxPageLimits, FormsNestedPastTheBudgetAreLeftOutAndThePageGoesOn)
{
    GfxHarness h("<< /XObject << >> >>");
    h.addStream({"XObject"}, "C", "<< /Subtype /Form /BBox [0 0 100 100] >>", "3 0 m 3 1 l S");
    h.addStream({"XObject"}, "B", "<< /Subtype /Form /BBox [0 0 100 100] >>",
                "2 0 m 2 1 l S /C Do");
    h.addStream({"XObject"}, "A", "<< /Subtype /Form /BBox [0 0 100 100] >>",
                "1 0 m 1 1 l S /B Do");
    GfxPageLimits l;
    l.formDepth = 1;
    h.gfx()->setPageLimits(l);
    GfxPageNotes notes;
    EXPECT_EQ(join(h.run("/A Do /A Do 9 0 m 9 1 l S")),
              join({path(1), path(2), path(1), path(2), path(9)}));
    const std::string note = "forms nested deeper than 1 levels, the page's budget of form "
                             "nesting, are left out.";
    EXPECT_EQ(join(h.messages()), "Page 1: " + note);
    EXPECT_EQ(notes.lines(7), "Page 7: " + note);
    EXPECT_EQ(h.state()->formDepth, 0);
}

// The notes of a page go to the innermost collector of the thread, once per budget whichever
// interpreter meets it; without a collector they go nowhere.
TEST(GfxPageNotes, CollectEachBudgetOncePerPage)
{
    GfxPageNotes::note(GfxPageBudget::operators, "not collected.");
    GfxPageNotes page;
    for (int run = 0; run < 2; ++run) {
        GfxHarness h;
        h.gfx()->setPageLimits(limits(100, 100, 2, 100));
        h.run("1 0 m 1 1 l S");
    }
    {
        GfxPageNotes inner;
        GfxPageNotes::note(GfxPageBudget::text, "inner.");
        EXPECT_EQ(inner.lines(2), "Page 2: inner.");
    }
    GfxPageNotes::note(GfxPageBudget::formDepth, "deep.");
    EXPECT_EQ(page.lines(3), "Page 3: stopped after 2 operators, the page's operator budget; the "
                             "rest of the page is left out.\nPage 3: deep.");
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
