#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "pdf/document/Link.h"
#include "pdf/document/Page.h"
#include "pdf/document/objects/Array.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/CatalogFixture.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

// Parses one object from PDF syntax (references stay references).
class Parsed {
public:
    explicit Parsed(const std::string& text) : buf(text)
    {
        Object dict;
        dict.initNull();
        // The lexer takes the stream over.
        Stream* str = new MemStream(buf.data(), 0, static_cast<unsigned int>(buf.size()), &dict);
        Parser parser(nullptr, new Lexer(nullptr, str), false);
        parser.getObj(&obj);
    }
    ~Parsed() { obj.free(); }
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;

    std::string buf;
    Object obj;
};

struct DestCase {
    const char* text;
    bool ok;
    int kind;
    bool pageIsRef;
    int page; // reference number or page number
    double left, top, zoom;
    bool changeLeft, changeTop, changeZoom;
    const char* warning;
};

// Names the case in test listings.
void PrintTo(const DestCase& c, std::ostream* os)
{
    *os << c.text;
}

const DestCase kDests[] = {
    {"[3 0 R /XYZ null 700 0]", true, destXYZ, true, 3, 0, 700, 0, false, true, true, nullptr},
    {"[0 /Fit]", true, destFit, false, 1, 0, 0, 0, false, false, false, nullptr},
    {"[3 0 R /FitH (x)]", true, destFit, true, 3, 0, 0, 0, false, false, false,
     "Bad annotation destination position"},
    {"[3 0 R /FitBV 72]", true, destFitBV, true, 3, 72, 0, 0, true, false, false, nullptr},
    {"[3 0 R /FitR 0 0 100]", false, 0, true, 3, 0, 0, 0, false, false, false,
     "Annotation destination array is too short"},
    {"[3 0 R]", false, 0, true, 3, 0, 0, 0, false, false, false,
     "Annotation destination array is too short"},
    {"[(p) /Fit]", false, 0, false, 0, 0, 0, 0, false, false, false, "Bad annotation destination"},
    {"[3 0 R /Zoom]", false, 0, true, 3, 0, 0, 0, false, false, false,
     "Unknown annotation destination type"},
    {"[3 0 R 5]", false, 0, true, 3, 0, 0, 0, false, false, false,
     "Unknown annotation destination type"},
};

class LinkDestTest : public ::testing::TestWithParam<DestCase> { };

TEST_P(LinkDestTest, ReadsDestinationArrays)
{
    const DestCase& c = GetParam();
    ErrorCapture errors;
    Parsed p(c.text);
    ASSERT_TRUE(p.obj.isArray());
    LinkDest dest(p.obj.getArray());
    EXPECT_EQ(dest.isOk(), c.ok);
    if (c.warning) {
        EXPECT_EQ(errors.count(c.warning), 1u);
    } else {
        EXPECT_EQ(errors.count(), 0u);
    }
    if (!c.ok) {
        return;
    }
    EXPECT_EQ(dest.getKind(), c.kind);
    EXPECT_EQ(dest.isPageRef(), c.pageIsRef);
    EXPECT_EQ(c.pageIsRef ? dest.getPageRef().num : dest.getPageNum(), c.page);
    EXPECT_EQ(dest.getLeft(), c.left);
    EXPECT_EQ(dest.getTop(), c.top);
    EXPECT_EQ(dest.getZoom(), c.zoom);
    EXPECT_EQ(dest.getChangeLeft(), c.changeLeft);
    EXPECT_EQ(dest.getChangeTop(), c.changeTop);
    EXPECT_EQ(dest.getChangeZoom(), c.changeZoom);
    LinkDest copy(&dest);
    EXPECT_TRUE(copy.isOk());
    EXPECT_EQ(copy.getTop(), c.top);
}

INSTANTIATE_TEST_SUITE_P(Arrays, LinkDestTest, ::testing::ValuesIn(kDests));

struct ActionCase {
    const char* text;
    const char* baseURI;
    int kind;          // -1: no action
    const char* value; // URI, file name, name, title or action name
    const char* warning;
};

// Names the case in test listings.
void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.text;
}

const ActionCase kActions[] = {
    {"<< /S /URI /URI (www.example.org) >>", nullptr, actionURI, "http://www.example.org", nullptr},
    {"<< /S /URI /URI (a/b.html) >>", "http://h/docs/", actionURI, "http://h/docs/a/b.html",
     nullptr},
    {"<< /S /URI /URI (/b.html) >>", "http://h/docs", actionURI, "http://h/docs/b.html", nullptr},
    {"<< /S /URI /URI (x?y) >>", "http://h/q?", actionURI, "http://h/q?x?y", nullptr},
    {"<< /S /URI /URI (mailto:a@b/c) >>", "http://h/", actionURI, "mailto:a@b/c", nullptr},
    {"<< /S /URI /URI (rel.html) >>", nullptr, actionURI, "rel.html", nullptr},
    {"<< /S /URI /URI 5 >>", nullptr, -1, nullptr, "Illegal URI-type link"},
    {"<< /S /GoToR /F << /Unix (u.pdf) /F (f.pdf) >> /D (sec) >>", nullptr, actionGoToR, "u.pdf",
     nullptr},
    {"<< /S /GoToR /F 5 /D (sec) >>", nullptr, -1, nullptr, "Illegal file spec in link"},
    {"<< /S /Launch /F (run.sh) >>", nullptr, actionLaunch, "run.sh", nullptr},
    {"<< /S /Launch /Unix << /F (prog) /P (-x) >> >>", nullptr, actionLaunch, "prog", nullptr},
    {"<< /S /Launch >>", nullptr, -1, nullptr, "Bad launch-type link action"},
    {"<< /S /Named /N /NextPage >>", nullptr, actionNamed, "NextPage", nullptr},
    {"<< /S /Movie /T (Clip) >>", nullptr, actionMovie, "Clip", nullptr},
    {"<< /S /Movie >>", nullptr, -1, nullptr, "Movie action is missing both the Annot and T keys"},
    {"<< /S /JavaScript /JS (x) >>", nullptr, actionUnknown, "JavaScript", nullptr},
    {"<< /S /GoTo /D 5 >>", nullptr, -1, nullptr, "Illegal annotation destination"},
    {"<< /D (x) >>", nullptr, -1, nullptr, "Bad annotation action"},
    {"(x)", nullptr, -1, nullptr, "Bad annotation action"},
};

class LinkActionTest : public ::testing::TestWithParam<ActionCase> { };

const char* actionValue(LinkAction* a)
{
    switch (a->getKind()) {
    case actionURI:
        return static_cast<LinkURI*>(a)->getURI()->getCString();
    case actionGoToR:
        return static_cast<LinkGoToR*>(a)->getFileName()->getCString();
    case actionLaunch:
        return static_cast<LinkLaunch*>(a)->getFileName()->getCString();
    case actionNamed:
        return static_cast<LinkNamed*>(a)->getName()->getCString();
    case actionMovie:
        return static_cast<LinkMovie*>(a)->getTitle()->getCString();
    case actionUnknown:
        return static_cast<LinkUnknown*>(a)->getAction()->getCString();
    default:
        return "";
    }
}

TEST_P(LinkActionTest, ParsesActionDictionaries)
{
    const ActionCase& c = GetParam();
    ErrorCapture errors;
    Parsed p(c.text);
    GString* base = c.baseURI ? new GString(c.baseURI) : nullptr;
    LinkAction* action = LinkAction::parseAction(&p.obj, base);
    delete base;
    if (c.warning) {
        EXPECT_EQ(errors.count(c.warning), 1u);
    }
    if (c.kind < 0) {
        EXPECT_EQ(action, nullptr);
        return;
    }
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->getKind(), c.kind);
    EXPECT_STREQ(actionValue(action), c.value);
    delete action;
}

INSTANTIATE_TEST_SUITE_P(Dictionaries, LinkActionTest, ::testing::ValuesIn(kActions));

TEST(LinksTest, PageLinksInOrderWithFindAndOnLink)
{
    CatalogFixture fx("names_links_outline.pdf");
    Links* links = fx.catalog->getPage(1)->getLinks();
    ASSERT_EQ(links->getNumLinks(), 3); // the Text annotation is not a link
    double x1, y1, x2, y2;
    links->getLink(0)->getRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 0);
    EXPECT_EQ(y2, 100); // written [100 100 0 0]
    EXPECT_EQ(links->getLink(0)->getAction()->getKind(), actionGoTo);
    LinkGoTo* go = static_cast<LinkGoTo*>(links->getLink(2)->getAction());
    EXPECT_STREQ(go->getNamedDest()->getCString(), "chapter2");
    // (75, 75) lies in the first two; the last of them wins.
    LinkAction* a = links->find(75, 75);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getKind(), actionURI);
    EXPECT_EQ(links->find(150, 150), a); // bounds included
    EXPECT_EQ(links->find(151, 151), nullptr);
    EXPECT_TRUE(links->onLink(5, 5));
    EXPECT_FALSE(links->onLink(-1, 5));
    delete links;
}

TEST(LinksTest, BadRectanglesAreDropped)
{
    ErrorCapture errors;
    Parsed p("[<< /Subtype /Link /Rect 5 /Dest [0 /Fit] >> "
             "<< /Subtype /Link /Rect [0 0 (a) 1] /Dest [0 /Fit] >> "
             "<< /Subtype /Link /Rect [0 0 1 1] >> "
             "<< /Subtype /Link /Rect [0 0 1 1] /Dest [0 /Fit] >>]");
    Links links(&p.obj, nullptr);
    EXPECT_EQ(links.getNumLinks(), 1);
    EXPECT_EQ(errors.count("Annotation rectangle is wrong type"), 1u);
    EXPECT_EQ(errors.count("Bad annotation rectangle"), 1u);
}

} // namespace
