// Marked content: optional content hides what it encloses (nested sections included),
// "ActualText" spans replace the text of their glyphs (GfxActualTextTest has their cases), and
// "EMC" closes the right section.
#include <gtest/gtest.h>

#include <ostream>

#include "tests/pdf/scan/text/TextTestSupport.h"

using namespace texttest;

namespace {

// Objects 5 and 6: a group that is on and one the default configuration turns off.
const std::vector<std::string> kGroups = {"<< /Type /OCG /Name (On) >>",
                                          "<< /Type /OCG /Name (Off) >>"};
const char* kCatalog = "/OCProperties << /OCGs [5 0 R 6 0 R] /D << /OFF [6 0 R] >> >>";
const char* kProperties =
    "/Properties << /On 5 0 R /Off 6 0 R /AllOn << /Type /OCMD /OCGs [5 0 R 6 0 R] "
    "/P /AllOn >> /AnyOn << /Type /OCMD /OCGs [5 0 R 6 0 R] >> >>";

// "TEXT dx dy" of every run, "<none>" for a run without values.
std::string describe(const std::vector<TextRun>& runs)
{
    std::string out;
    for (const TextRun& r : runs) {
        out += (out.empty() ? "" : " | ") + (r.count ? r.text : std::string("<none>")) + " " +
               num(r.dx) + " " + num(r.dy);
    }
    return out;
}

struct MarkedCase {
    const char* name;
    // Runs inside "BT /FA 10 Tf ... ET".
    const char* content;
    const char* runs;
    const char* messages;
};

void PrintTo(const MarkedCase& c, std::ostream* os)
{
    *os << c.name;
}

class MarkedContentTable : public TextTest, public ::testing::WithParamInterface<MarkedCase> { };

TEST_P(MarkedContentTable, ShowsWhatIsVisible)
{
    const MarkedCase& c = GetParam();
    TextPage page(std::string("BT /FA 10 Tf ") + c.content + " ET", resources(kProperties), kGroups,
                  kCatalog);
    page.run();
    EXPECT_EQ(describe(page.runs()), c.runs);
    EXPECT_EQ(join(page.messages()), c.messages);
}

const MarkedCase kMarkedCases[] = {
    {"VisibleGroup", "/OC /On BDC (A) Tj EMC", "A 5 0", ""},
    {"HiddenGroup", "/OC /Off BDC (A) Tj [(A)] TJ (A) ' 1 1 (A) \" EMC (C) Tj", "C 7 0", ""},
    {"HiddenMembershipPolicy", "/OC /AllOn BDC (A) Tj EMC /OC /AnyOn BDC (C) Tj EMC", "C 6 0", ""},
    {"InnerOtherSectionKeepsOuterHidden", "/OC /Off BDC /P BMC EMC (A) Tj EMC (C) Tj", "C 6 0", ""},
    {"VisibleInnerGroupCannotShowHidden", "/OC /Off BDC /OC /On BDC (A) Tj EMC (A) Tj EMC (C) Tj",
     "C 6 0", ""},
    {"ClosingHiddenInnerGroupShowsAgain", "/OC /On BDC /OC /Off BDC (A) Tj EMC (C) Tj EMC", "C 6 0",
     ""},
    {"UnknownPropertiesChangeNothing", "/OC /Nope BDC (C) Tj EMC (C) Tj", "C 6 0 | C 6 0",
     "Properties 'Nope' is unknown"},
    {"InlineOCDictionaryChangesNothing", "/OC << /Type /OCMD /OCGs [6 0 R] >> BDC (C) Tj EMC",
     "C 6 0", ""},
    {"MismatchedEMC", "EMC (C) Tj", "C 6 0", "Mismatched EMC operator"},
    {"ActualTextUTF16", "/Span << /ActualText <FEFF00410042> >> BDC (C) Tj EMC", "AB 6 0", ""},
    {"HiddenActualTextIsNotReported",
     "/OC /Off BDC /Span << /ActualText (AB) >> BDC (C) Tj EMC EMC", "", ""},
    {"MarkPointsChangeNothing", "/P MP /P << /ActualText (AB) >> DP (C) Tj", "C 6 0", ""},
};

INSTANTIATE_TEST_SUITE_P(Text, MarkedContentTable, ::testing::ValuesIn(kMarkedCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextTest, HiddenTextLeavesTheLineAndStillReportsTheFont)
{
    TextPage page("BT /OC /Off BDC /FA 10 Tf (AAA) Tj [(A) -2000] TJ EMC (C) Tj ET",
                  resources(kProperties), kGroups, kCatalog);
    page.run();
    EXPECT_EQ(join(page.recorder.events), "font FA 10 | text C");
    ASSERT_EQ(page.runs().size(), 1u);
    EXPECT_EQ(page.runs()[0].lineX, 0);
    EXPECT_EQ(page.runs()[0].show, 3);
}

TEST_F(TextTest, ActualTextRunCarriesTheCounters)
{
    TextPage page("BT /FA 10 Tf (A) Tj /Span << /ActualText (B) >> BDC EMC ET BT "
                  "/Span << /ActualText (C) >> BDC EMC ET",
                  resources(kProperties), kGroups, kCatalog);
    page.run();
    std::string counts;
    for (const TextRun& r : page.runs()) {
        counts += r.text + " " + std::to_string(r.textObject) + "/" + std::to_string(r.show) + " ";
    }
    EXPECT_EQ(counts, "A 1/1 B 1/1 C 2/1 ");
}

TEST_F(TextTest, ActualTextNeedsAFont)
{
    TextPage page("/Span << /ActualText (AB) >> BDC EMC", resources(kProperties), kGroups,
                  kCatalog);
    page.run();
    EXPECT_TRUE(page.runs().empty());
}

TEST_F(TextTest, GroupsAreIgnoredWithoutOptionalContentProperties)
{
    // Without OCProperties the groups are unknown: the reference is no optional-content entry.
    TextPage page("BT /FA 10 Tf /OC /Off BDC (C) Tj EMC ET", resources(kProperties), kGroups);
    page.run();
    EXPECT_EQ(describe(page.runs()), "C 6 0");
}

TEST_F(TextTest, UnclosedSectionsAreReleasedWithTheInterpreter)
{
    // Leak check under the sanitizers: open sections at the end of the page.
    TextPage page("/OC /Off BDC /P BMC /Span << /ActualText (A) >> BDC", resources(kProperties),
                  kGroups, kCatalog);
    page.run();
    EXPECT_TRUE(page.runs().empty());
}

} // namespace
