#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "pdf/document/Catalog.h"
#include "pdf/document/Link.h"
#include "pdf/document/Page.h"
#include "tests/pdf/document/CatalogFixture.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

struct CountCase {
    const char* file;
    int pages;
    const char* message; // expected once at least while reading and loading every page
};

// Names the case in test listings.
void PrintTo(const CountCase& c, std::ostream* os)
{
    *os << c.file;
}

// The pages the tree holds, capped by the root's Count (1 when it has none).
const CountCase kCounts[] = {
    {"count0_three_kids.pdf", 3, nullptr},
    {"no_count.pdf", 1, nullptr},
    {"count5_four_pages.pdf", 4, nullptr},
    {"loop_kid_is_root.pdf", 1, "Loop in Pages tree"},
    {"loop_kid_is_root_count0.pdf", 1, "Loop in Pages tree"},
    {"huge_count.pdf", 1, nullptr},
    // 70 nested nodes: deeper than any real tree, cut off like a loop.
    {"deep_tree.pdf", 0, "Loop in Pages tree"},
    {"deep_tree_count0.pdf", 0, "Loop in Pages tree"},
};

class PageCountTest : public ::testing::TestWithParam<CountCase> { };

TEST_P(PageCountTest, CountsAndBuildsEveryPage)
{
    const CountCase& c = GetParam();
    ErrorCapture errors;
    CatalogFixture fx(c.file);
    ASSERT_TRUE(fx.catalog->isOk());
    ASSERT_EQ(fx.catalog->getNumPages(), c.pages);
    for (int n = 1; n <= c.pages; ++n) {
        Page* page = fx.catalog->getPage(n);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->getNum(), n);
        EXPECT_GT(fx.catalog->getPageRef(n).num, 0) << "page " << n;
        EXPECT_EQ(page->getMediaBox()->x2, 612) << "page " << n;
    }
    if (c.message) {
        EXPECT_GE(errors.count(c.message), 1u);
    } else {
        EXPECT_EQ(errors.count(), 0u);
    }
    EXPECT_EQ(fx.catalog->getPage(0), nullptr);
    EXPECT_EQ(fx.catalog->getPage(c.pages + 1), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PageCountTest, ::testing::ValuesIn(kCounts));

struct BadCatalogCase {
    const char* file;
    const char* message;
};

// Names the case in test listings.
void PrintTo(const BadCatalogCase& c, std::ostream* os)
{
    *os << c.file;
}

const BadCatalogCase kBadCatalogs[] = {
    {"bad_catalog.pdf", "Catalog object is wrong type (Array)"},
    {"pages_not_ref.pdf", "Top-level pages reference is wrong type (Dictionary)"},
    {"negative_count.pdf", "Invalid page count"},
};

class BadCatalogTest : public ::testing::TestWithParam<BadCatalogCase> { };

TEST_P(BadCatalogTest, IsNotOk)
{
    ErrorCapture errors;
    CatalogFixture fx(GetParam().file);
    EXPECT_FALSE(fx.catalog->isOk());
    EXPECT_EQ(errors.count(GetParam().message), 1u);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BadCatalogTest, ::testing::ValuesIn(kBadCatalogs));

TEST(CatalogTest, DoneWithPageRebuildsAnEqualPage)
{
    CatalogFixture fx("attributes.pdf");
    Page* first = fx.catalog->getPage(2);
    ASSERT_NE(first, nullptr);
    double w = first->getMediaWidth();
    int rotate = first->getRotate();
    fx.catalog->doneWithPage(2);
    Page* again = fx.catalog->getPage(2);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getMediaWidth(), w);
    EXPECT_EQ(again->getRotate(), rotate);
    EXPECT_EQ(fx.catalog->findPage(9, 0), 3);
    EXPECT_EQ(fx.catalog->findPage(99, 0), 0);
}

struct DestCase {
    const char* name;
    bool found;
    int kind;
    int pageRefNum; // 0 when the page is a number
    int pageNum;
};

// Names the case in test listings.
void PrintTo(const DestCase& c, std::ostream* os)
{
    *os << c.name;
}

const DestCase kDests[] = {
    {"intro", true, destFit, 3, 0},
    {"both", true, destFit, 4, 0}, // the Dests dictionary wins over the name tree
    {"alpha", true, destFit, 0, 1},
    {"chapter1", true, destFitH, 3, 0}, // a dictionary with D
    {"zeta", false, 0, 0, 0},           // FitR too short
    {"dict-no-d", false, 0, 0, 0},
    {"bad", false, 0, 0, 0},
    {"missing", false, 0, 0, 0},
};

class FindDestTest : public ::testing::TestWithParam<DestCase> { };

TEST_P(FindDestTest, ResolvesFromDestsThenNameTree)
{
    const DestCase& c = GetParam();
    CatalogFixture fx("names_links_outline.pdf");
    ASSERT_TRUE(fx.catalog->isOk());
    GString name(c.name);
    LinkDest* dest = fx.catalog->findDest(&name);
    if (!c.found) {
        EXPECT_EQ(dest, nullptr);
        return;
    }
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(dest->getKind(), c.kind);
    if (c.pageRefNum) {
        EXPECT_TRUE(dest->isPageRef());
        EXPECT_EQ(dest->getPageRef().num, c.pageRefNum);
    } else {
        EXPECT_FALSE(dest->isPageRef());
        EXPECT_EQ(dest->getPageNum(), c.pageNum);
    }
    delete dest;
}

INSTANTIATE_TEST_SUITE_P(Names, FindDestTest, ::testing::ValuesIn(kDests));

TEST(CatalogTest, BadNamedDestinationValueWarns)
{
    ErrorCapture errors;
    CatalogFixture fx("names_links_outline.pdf");
    GString name("bad");
    EXPECT_EQ(fx.catalog->findDest(&name), nullptr);
    EXPECT_EQ(errors.count("Bad named destination value"), 1u);
}

std::vector<Unicode> embeddedName(Catalog* cat, int i)
{
    Unicode* u = cat->getEmbeddedFileName(i);
    return std::vector<Unicode>(u, u + cat->getEmbeddedFileNameLength(i));
}

TEST(CatalogTest, EmbeddedFilesFromNameTreeThenAnnotations)
{
    CatalogFixture fx("names_links_outline.pdf");
    Catalog* cat = fx.catalog;
    // c.txt has no EF entry and is not recorded.
    ASSERT_EQ(cat->getNumEmbeddedFiles(), 4);
    EXPECT_EQ(embeddedName(cat, 0), (std::vector<Unicode>{0x41}));
    // 0x94 is a PDFDocEncoding code: U+FB02.
    EXPECT_EQ(embeddedName(cat, 1), (std::vector<Unicode>{'b', 0xFB02, '.', 't', 'x', 't'}));
    EXPECT_EQ(embeddedName(cat, 2), (std::vector<Unicode>{'R', 'e', 'p', 'o', 'r', 't'}));
    EXPECT_EQ(embeddedName(cat, 3), (std::vector<Unicode>{'?'}));
    Object obj;
    ASSERT_TRUE(cat->getEmbeddedFileStreamObj(0, &obj)->isStream());
    std::string data;
    obj.streamReset();
    for (int c; (c = obj.streamGetChar()) != EOF;) {
        data += static_cast<char>(c);
    }
    obj.streamClose();
    obj.free();
    EXPECT_EQ(data, "hello");
    EXPECT_TRUE(cat->getEmbeddedFileStreamObj(7, &obj)->isNull());
    EXPECT_EQ(cat->getEmbeddedFileName(-1), nullptr);
}

TEST(CatalogTest, NameTreeLoopsAreCutOff)
{
    ErrorCapture errors;
    CatalogFixture fx("loops.pdf");
    ASSERT_TRUE(fx.catalog->isOk());
    GString name("m");
    EXPECT_EQ(fx.catalog->findDest(&name), nullptr);
    EXPECT_EQ(fx.catalog->getNumEmbeddedFiles(), 0);
}

struct MetadataCase {
    const char* file;
    const char* data;
    size_t warnings;
};

void PrintTo(const MetadataCase& c, std::ostream* os)
{
    *os << c.file;
}

const MetadataCase kMetadata[] = {
    {"metadata_xml.pdf", "<x:xmpmeta/>", 0},
    {"metadata_other.pdf", "abc", 1}, // read anyway, after the warning
};

class MetadataTest : public ::testing::TestWithParam<MetadataCase> { };

TEST_P(MetadataTest, ReadsTheDecodedStream)
{
    ErrorCapture errors;
    CatalogFixture fx(GetParam().file);
    GString* s = fx.catalog->readMetadata();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->getCString(), s->getLength()), GetParam().data);
    delete s;
    EXPECT_EQ(errors.count("Unknown Metadata type: 'Foo'"), GetParam().warnings);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MetadataTest, ::testing::ValuesIn(kMetadata));

TEST(CatalogTest, NoMetadata)
{
    CatalogFixture fx("no_count.pdf");
    EXPECT_EQ(fx.catalog->readMetadata(), nullptr);
}

struct BaseURICase {
    const char* file;
    const char* fileName;
    const char* baseURI;
};

// Names the case in test listings.
void PrintTo(const BaseURICase& c, std::ostream* os)
{
    *os << (c.fileName ? c.fileName : "no file name");
}

const BaseURICase kBaseURIs[] = {
    {"names_links_outline.pdf", "/tmp/x.pdf", "http://example.com/docs/"},
    {"no_count.pdf", "/data/in/doc.pdf", "file:///data/in"},
    {"no_count.pdf", nullptr, "file:///"},
};

class BaseURITest : public ::testing::TestWithParam<BaseURICase> { };

TEST_P(BaseURITest, FromCatalogOrFileName)
{
    CatalogFixture fx(GetParam().file, GetParam().fileName);
    ASSERT_NE(fx.catalog->getBaseURI(), nullptr);
    EXPECT_STREQ(fx.catalog->getBaseURI()->getCString(), GetParam().baseURI);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, BaseURITest, ::testing::ValuesIn(kBaseURIs));

} // namespace

namespace {

TEST(CatalogTest, SharedNodesAreReadOnce)
{
    // Both kids of every node are the same node, 40 levels deep.
    CatalogFixture fx("shared_nodes.pdf");
    ASSERT_TRUE(fx.catalog->isOk());
    EXPECT_EQ(fx.catalog->getNumPages(), 1);
    EXPECT_EQ(fx.catalog->getPageRef(1).num, 43);
    EXPECT_EQ(fx.catalog->getNumEmbeddedFiles(), 1);
}

} // namespace
