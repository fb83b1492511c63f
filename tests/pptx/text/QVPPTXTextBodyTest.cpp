// Text bodies: the exact a:r and a:p of the run and paragraph writers in the "C" and a
// decimal-comma locale, the run equality that decides joining, and the bounded text copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/text/QVCharString.h"
#include "pptx/text/QVPPTXParagraph.h"
#include "pptx/text/QVPPTXRunText.h"
#include "pptx/text/QVPPTXUtilities.h"
#include "tests/pptx/PptxTestSupport.h"

namespace {

using pptxtest::captureXml;
using pptxtest::defaultRunXml;
using pptxtest::makeRun;

std::string runXml(QVPPTXRunText* run)
{
    return captureXml([&](QVXMLFileWriter* w) { run->writeRunWithXMLWriter(w); });
}

TEST(QVPPTXTextBodyTest, RunsAreExactInEveryLocale)
{
    struct Case {
        const char* name;
        const char* text;
        void (*edit)(QVPPTX_RunPr&);
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"10.5-point bold red", "Hi",
         [](QVPPTX_RunPr& p) {
             p.sz = 10.5f;
             p.b = true;
             std::strcpy(p.color, "FF0000");
         },
         "<a:r><a:rPr sz=\"1050\" dirty=\"0\" b=\"1\" i=\"0\" smtClean=\"0\"><a:solidFill>"
         "<a:srgbClr val=\"FF0000\"/></a:solidFill><a:latin typeface=\"Arial\" "
         "pitchFamily=\"18\"/><a:cs typeface=\"Arial\" pitchFamily=\"18\"/></a:rPr><a:t>Hi</a:t>"
         "</a:r>"},
        {"no colour writes no fill", "x", [](QVPPTX_RunPr&) {}, defaultRunXml("x")},
        {"empty text keeps a:t", "", [](QVPPTX_RunPr&) {}, defaultRunXml("")},
        {"text is escaped", "a<b&c", [](QVPPTX_RunPr&) {}, defaultRunXml("a&lt;b&amp;c")},
        {"italic, latin and cs fonts of their own", "y",
         [](QVPPTX_RunPr& p) {
             p.i = true;
             std::strcpy(p.latin.typeface, "Liberation Serif");
             std::strcpy(p.cs.pitchFamily, "2");
         },
         "<a:r><a:rPr sz=\"1200\" dirty=\"0\" b=\"0\" i=\"1\" smtClean=\"0\"><a:latin "
         "typeface=\"Liberation Serif\" pitchFamily=\"18\"/><a:cs typeface=\"Arial\" "
         "pitchFamily=\"2\"/></a:rPr><a:t>y</a:t></a:r>"},
    };
    for (const char* locale : pptxtest::kLocales) {
        pptxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const Case& c : cases) {
            QVPPTXRunText* run = makeRun(c.text, c.edit);
            EXPECT_EQ(runXml(run), c.expected) << c.name << " in " << locale;
            run->release();
        }
    }
}

TEST(QVPPTXTextBodyTest, ParagraphsAreExactInEveryLocale)
{
    struct Case {
        const char* name;
        void (*edit)(QVPPTX_PPr&);
        std::string pPr;
    };
    const std::string spacing14 = "<a:lnSpc><a:spcPts val=\"1400\"/></a:lnSpc><a:spcBef>"
                                  "<a:spcPts val=\"0\"/></a:spcBef>";
    const std::vector<Case> cases = {
        {"margin 0 writes no marL", [](QVPPTX_PPr& p) { p.lnSpc = 14; },
         "<a:pPr>" + spacing14 + "</a:pPr>"},
        {"margin 36 points",
         [](QVPPTX_PPr& p) {
             p.marL = 36;
             p.lnSpc = 14;
         },
         "<a:pPr marL=\"457200\">" + spacing14 + "</a:pPr>"},
        {"a fractional margin in EMU",
         [](QVPPTX_PPr& p) {
             p.marL = 0.5f;
             p.lnSpc = 14;
         },
         "<a:pPr marL=\"6350\">" + spacing14 + "</a:pPr>"},
        {"negative space before writes none",
         [](QVPPTX_PPr& p) {
             p.lnSpc = 14;
             p.spcBef = -1;
         },
         "<a:pPr><a:lnSpc><a:spcPts val=\"1400\"/></a:lnSpc></a:pPr>"},
        {"a tab stop",
         [](QVPPTX_PPr& p) {
             p.lnSpc = 14;
             p.tabPos = 72;
         },
         "<a:pPr>" + spacing14 + "<a:tabLst><a:tab pos=\"914400\" algn=\"l\"/></a:tabLst></a:pPr>"},
        // A glyph box taller than ECMA-376's spacing range is kept at its end (1584 points).
        {"a huge line spacing is bounded", [](QVPPTX_PPr& p) { p.lnSpc = 4000; },
         "<a:pPr><a:lnSpc><a:spcPts val=\"158400\"/></a:lnSpc><a:spcBef><a:spcPts val=\"0\"/>"
         "</a:spcBef></a:pPr>"},
    };
    for (const char* locale : pptxtest::kLocales) {
        pptxtest::ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const Case& c : cases) {
            auto* paragraph = new QVPPTXParagraph();
            c.edit(paragraph->pProperty);
            QVPPTXRunText* run = makeRun("A");
            paragraph->addRun(run);
            run->release();
            EXPECT_EQ(
                captureXml([&](QVXMLFileWriter* w) { paragraph->writeParagraphWithXMLWriter(w); }),
                "<a:p>" + c.pPr + defaultRunXml("A") + "</a:p>")
                << c.name << " in " << locale;
            paragraph->release();
        }
    }
}

TEST(QVPPTXTextBodyTest, AParagraphWithoutRunsWritesNothing)
{
    auto* paragraph = new QVPPTXParagraph();
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { paragraph->writeParagraphWithXMLWriter(w); }),
              "");
    EXPECT_EQ(paragraph->lastRunText(), nullptr);
    EXPECT_EQ(paragraph->textWidth(), 0.0f);
    const QVRect frame = paragraph->textFrame();
    EXPECT_EQ(frame.size.width, 0.0f);
    paragraph->release();
}

TEST(QVPPTXTextBodyTest, RunsJoinOnlyWhenTheirWrittenLookAgrees)
{
    struct Case {
        const char* name;
        void (*edit)(QVPPTX_RunPr&);
        bool equal;
    };
    const std::vector<Case> cases = {
        {"bold differs", [](QVPPTX_RunPr& p) { p.b = true; }, true},
        {"italic differs", [](QVPPTX_RunPr& p) { p.i = true; }, true},
        {"east-Asian slot differs", [](QVPPTX_RunPr& p) { std::strcpy(p.ea.typeface, "X"); }, true},
        {"alternative typeface differs",
         [](QVPPTX_RunPr& p) { std::strcpy(p.latin.altTypeface, "X"); }, true},
        {"cs charset differs", [](QVPPTX_RunPr& p) { std::strcpy(p.cs.charset, "2"); }, false},
        {"latin typeface differs", [](QVPPTX_RunPr& p) { std::strcpy(p.latin.typeface, "X"); },
         false},
        {"size differs", [](QVPPTX_RunPr& p) { p.sz = 12.01f; }, false},
        {"colour differs", [](QVPPTX_RunPr& p) { std::strcpy(p.color, "000001"); }, false},
        {"language differs", [](QVPPTX_RunPr& p) { std::strcpy(p.lang, "de-DE"); }, false},
    };
    const QVPPTX_RunPr base = QVPPTXUtilities::defaultRunProperty();
    for (const Case& c : cases) {
        QVPPTX_RunPr other = base;
        c.edit(other);
        EXPECT_EQ(QVPPTX_IsEqualRPr(base, other), c.equal) << c.name;
    }
}

TEST(QVPPTXTextBodyTest, TextCopiesAreCutOnACharacterBoundary)
{
    struct Case {
        const char* name;
        const char* text;
        size_t size;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"fits", "Arial", 8, "Arial"},
        {"ASCII cut", "Helvetica", 5, "Helv"},
        // "é" is two bytes: a cut after its first byte steps back before it.
        {"two-byte character not split", "ab\xC3\xA9", 4, "ab"},
        {"three-byte character not split", "\xE5\xAE\x8B\xE4\xBD\x93", 6, "\xE5\xAE\x8B"},
        {"null text", nullptr, 8, ""},
    };
    for (const Case& c : cases) {
        char field[16];
        std::memset(field, 'x', sizeof field);
        qv_utf8_copy(field, c.size, c.text);
        EXPECT_EQ(std::string(field), c.expected) << c.name;
    }
    // A font name of 300 bytes fills a record's field and ends there.
    const std::string longName(300, 'F');
    QVPPTX_RunPr property = QVPPTXUtilities::defaultRunProperty();
    qv_utf8_copy(property.latin.typeface, sizeof property.latin.typeface, longName.c_str());
    EXPECT_EQ(std::strlen(property.latin.typeface), 127u);
}

} // namespace
