#pragma once
// The conversions the end-to-end tests share: each runs once per test process, so the
// LibreOffice batch reads the same outputs that the other tests checked.
#include <ostream>
#include <string>
#include <vector>

#include "tests/tools/convert/ConvertTestSupport.h"

namespace convert {

// A generated fixture (tests/fixtures/xlsx-e2e) converted with its expected cells.
struct FixtureCase {
    const char* name; // test name
    const char* pdf;  // file stem of the PDF
    const char* json; // file stem of the expected cells
    std::vector<std::string> extra;
    int unfilled; // requested pages that fill no sheet
    // The engine's warning before the progress for requested pages the document does not
    // have, which it leaves out; null for none.
    const char* leftOut = nullptr;
};

inline void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.name;
}

inline const std::vector<FixtureCase> kFixtureCases = {
    {"ruled", "ruled", "ruled", {}, 0},
    {"unruled", "unruled", "unruled", {}, 0},
    {"numbers", "numbers", "numbers", {}, 0},
    {"multiline", "multiline", "multiline", {}, 0},
    {"merged", "merged", "merged", {}, 0},
    {"rotated", "rotated", "rotated", {}, 0},
    {"pages", "pages", "pages", {}, 0},
    {"empty", "empty", "empty", {}, 0},
    {"unreadable_page", "unreadable-page", "unreadable-page", {}, 0},
    // Page 9 does not exist: it is left out with a warning, and the pages after it still fill
    // their sheets.
    {"missing_page",
     "pages",
     "pages-1-9-3",
     {"--pages", "1,9,3"},
     0,
     "Page 9 is not in the document, which has 3 pages: left out."},
};

inline std::string pdfOf(const std::string& stem)
{
    return kFixtures + stem + ".pdf";
}
inline std::string jsonOf(const std::string& stem)
{
    return kFixtures + stem + ".json";
}

inline const Conversion& convertFixture(const FixtureCase& c, const std::string& format)
{
    return convertOnce(pdfOf(c.pdf), format,
                       std::string(c.name) + (format == "xlsx" ? ".xlsx" : ".csv"), c.extra);
}

struct AllInOneCase {
    const char* fixture; // a name of kFixtureCases
    const char* how;     // "rows" or "columns"
    const char* format;
};

inline const FixtureCase& fixtureNamed(const std::string& name)
{
    for (const FixtureCase& c : kFixtureCases) {
        if (name == c.name) {
            return c;
        }
    }
    return kFixtureCases.front();
}

inline void PrintTo(const AllInOneCase& c, std::ostream* os)
{
    *os << c.fixture << " " << c.how << " " << c.format;
}

inline const std::vector<AllInOneCase> kAllInOne = {
    {"pages", "rows", "xlsx"},
    {"pages", "columns", "xlsx"},
    {"pages", "rows", "csv"},
    {"pages", "columns", "csv"},
    {"missing_page", "rows", "xlsx"},
    {"missing_page", "columns", "csv"},
    {"unreadable_page", "rows", "xlsx"},
};

inline std::string stemOf(const AllInOneCase& c)
{
    return std::string(c.fixture) + "-" + c.how;
}

inline const Conversion& convertAllInOne(const AllInOneCase& c)
{
    const FixtureCase& f = fixtureNamed(c.fixture);
    std::string out = stemOf(c) + (std::string(c.format) == "xlsx" ? ".xlsx" : ".csv");
    std::vector<std::string> extra = f.extra;
    extra.insert(extra.end(), {"--all-in-one", c.how});
    return convertOnce(pdfOf(f.pdf), c.format, out, extra);
}

// Damaged, encrypted and foreign PDFs: the status and the last line of standard error the CLI
// must end with (an empty message for a success, whose one line is the output path).
struct BadInputCase {
    const char* name;
    std::string pdf;
    std::vector<std::string> extra;
    int status;
    const char* message;
};

inline void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

inline const std::string kCannotOpen = "The PDF document cannot be opened.";

inline std::string fixtureIn(const std::string& folder, const std::string& name)
{
    return std::string(VC_FIXTURES_DIR) + "/" + folder + "/" + name;
}

inline const std::vector<BadInputCase>& badInputCases()
{
    static const std::vector<BadInputCase> cases = {
        // Damaged files the reader repairs, and ones it must refuse.
        {"CutAt40Percent", fixtureIn("damaged", "classic-cut-40pct.pdf"), {}, 0, ""},
        {"ObjStmCutMidToken", fixtureIn("damaged", "objstm-cut-mid-token.pdf"), {}, 0, ""},
        {"CorruptFlate", fixtureIn("damaged", "objstm-corrupt-flate.pdf"), {}, 0, ""},
        {"ZeroedContent", fixtureIn("damaged", "classic-zeroed-content.pdf"), {}, 0, ""},
        {"OffsetsShifted", fixtureIn("damaged", "classic-offsets-shifted.pdf"), {}, 0, ""},
        {"JunkBeforeHeader", fixtureIn("damaged", "classic-junk-before-header.pdf"), {}, 0, ""},
        {"PrevLoop", fixtureIn("xref", "prev-loop.pdf"), {}, 0, ""},
        {"TruncatedHalf", fixtureIn("xref", "truncated-half.pdf"), {}, 0, ""},
        {"CutHeader", fixtureIn("damaged", "classic-cut-header.pdf"), {}, 1, kCannotOpen.c_str()},
        {"ZeroedPageTree",
         fixtureIn("damaged", "objstm-zeroed-page-tree.pdf"),
         {},
         1,
         kCannotOpen.c_str()},
        {"NoCatalog", fixtureIn("docs", "no-catalog.pdf"), {}, 1, kCannotOpen.c_str()},
        // Encrypted files: opened with the user or owner password or an empty user password,
        // refused without the password or with a wrong one.
        {"Aes256R6User", fixtureIn("xref", "aes-256-r6.pdf"), {"--password", "user-pw"}, 0, ""},
        {"Rc440Owner", fixtureIn("xref", "rc4-40.pdf"), {"--password", "owner-pw"}, 0, ""},
        {"Aes256R5EmptyUser", fixtureIn("xref", "aes-256-r5-empty-user.pdf"), {}, 0, ""},
        {"Aes256R6NoPassword", fixtureIn("xref", "aes-256-r6.pdf"), {}, 1, kCannotOpen.c_str()},
        {"Aes128WrongPassword",
         fixtureIn("xref", "aes-128.pdf"),
         {"--password", "not-the-pw"},
         1,
         kCannotOpen.c_str()},
        {"UnknownHandler", fixtureIn("docs", "unknown-handler.pdf"), {}, 1, kCannotOpen.c_str()},
        // Debian's documentation: real typeset text, a few pages each.
        {"RFaq", "/usr/share/doc/r-doc-pdf/manual/R-FAQ.pdf", {"--pages", "1-3"}, 0, ""},
        {"RIntro", "/usr/share/doc/r-doc-pdf/manual/R-intro.pdf", {"--pages", "2,90"}, 0, ""},
    };
    return cases;
}

inline const Conversion& convertBadInput(const BadInputCase& c)
{
    return convertOnce(c.pdf, "xlsx", std::string("bad-") + c.name + ".xlsx", c.extra);
}

} // namespace convert
