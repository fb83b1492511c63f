// The page list over hostile page trees: loops, repeated kids and counts that promise more
// than the tree holds. Each file is built in memory.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "pdf/document/Catalog.h"
#include "pdf/document/Page.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/support/PdfBuilder.h"

namespace {

// " R R R ..." : ref repeated n times.
std::string repeated(const std::string& ref, int n)
{
    std::string out;
    out.reserve(static_cast<size_t>(n) * (ref.size() + 1));
    for (int i = 0; i < n; ++i) {
        out += ' ';
        out += ref;
    }
    return out;
}

std::string pagesNode(int count, const std::string& kids)
{
    return "<< /Type /Pages /Count " + std::to_string(count) + " /Kids [" + kids + " ] >>";
}

const std::string kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";
const std::string kLeaf = "<< /Type /Page /MediaBox [0 0 612 792] >>";

// Counts the reads of each object, so that a test can tell a node read once from one read
// once per entry naming it.
class CountingXRef : public XRef {
public:
    explicit CountingXRef(BaseStream* str) : XRef(str, 0) { }
    Object* fetch(int num, int gen, Object* obj, int recursion = 0) override
    {
        ++reads[num];
        return XRef::fetch(num, gen, obj, recursion);
    }
    std::map<int, int> reads;
};

// The file's bytes, its table and catalog.
class TreeDoc {
public:
    explicit TreeDoc(const std::map<int, std::string>& objects)
        : bytes(testsupport::pdfFromNumberedObjects(objects))
    {
        Object dict;
        dict.initNull();
        str = new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict);
        xref = new CountingXRef(str);
        catalog = new Catalog(nullptr, xref, nullptr);
    }
    ~TreeDoc()
    {
        delete catalog;
        delete xref;
        delete str;
    }
    TreeDoc(const TreeDoc&) = delete;
    TreeDoc& operator=(const TreeDoc&) = delete;

    // The object number of every page, -1 for one that cannot be built.
    std::vector<int> pageObjects()
    {
        std::vector<int> nums;
        for (int n = 1; n <= catalog->getNumPages(); ++n) {
            Page* page = catalog->getPage(n);
            bool built = page && page->getMediaBox()->x2 == 612;
            nums.push_back(built ? catalog->getPageRef(n).num : -1);
        }
        return nums;
    }

    std::string bytes;
    BaseStream* str = nullptr;
    CountingXRef* xref = nullptr;
    Catalog* catalog = nullptr;
};

struct TreeCase {
    const char* name;
    std::map<int, std::string> objects;
    std::vector<int> pages; // object of each page
    std::vector<const char*> messages;
};

void PrintTo(const TreeCase& c, std::ostream* os)
{
    *os << c.name;
}

const char* const kLoop = "Loop in Pages tree";
const char* const kRepeated = "Page tree names an object more than once";

// Each page object counts once, at its first place in document order; Count values below
// the root are not read, the root's only caps the count.
const TreeCase kTrees[] = {
    {"root_lists_itself",
     {{1, kCatalog}, {2, pagesNode(20001, repeated("2 0 R", 20000) + " 3 0 R")}, {3, kLeaf}},
     {3},
     {kLoop}},
    {"root_lists_itself_count0",
     {{1, kCatalog}, {2, pagesNode(0, repeated("2 0 R", 20000) + " 3 0 R")}, {3, kLeaf}},
     {3},
     {kLoop}},
    {"node_lists_its_parent",
     {{1, kCatalog}, {2, pagesNode(2, "5 0 R")}, {3, kLeaf}, {5, pagesNode(2, "3 0 R 2 0 R")}},
     {3},
     {kLoop}},
    {"page_repeated_in_root",
     {{1, kCatalog},
      {2, pagesNode(6, "3 0 R 3 0 R 4 0 R 3 0 R 4 0 R")},
      {3, kLeaf},
      {4, kLeaf},
      {5, "null"},
      {6, "null"}},
     {3, 4},
     {kRepeated}},
    // The node's Count promises seven pages.
    {"page_repeated_in_node",
     {{1, kCatalog},
      {2, pagesNode(7, "5 0 R")},
      {3, kLeaf},
      {4, kLeaf},
      {5, pagesNode(7, "3 0 R 3 0 R 4 0 R")}},
     {3, 4},
     {kRepeated}},
    {"page_under_two_parents",
     {{1, kCatalog},
      {2, pagesNode(4, "4 0 R 5 0 R")},
      {3, kLeaf},
      {6, kLeaf},
      {7, kLeaf},
      {4, pagesNode(2, "3 0 R 6 0 R")},
      {5, pagesNode(2, "7 0 R 3 0 R")}},
     {3, 6, 7},
     {kRepeated}},
    {"root_count_caps_the_pages",
     {{1, kCatalog}, {2, pagesNode(2, "3 0 R 4 0 R 5 0 R")}, {3, kLeaf}, {4, kLeaf}, {5, kLeaf}},
     {3, 4},
     {}},
    {"kids_of_wrong_type",
     {{1, kCatalog},
      {2, pagesNode(0, "3 0 R 99 0 R 5 0 R 7 4 0 R 6 0 R 5 0 R")},
      {3, kLeaf},
      {4, kLeaf},
      {5, "(not a page)"},
      {6, "null"}},
     {3, 4},
     {"Page tree object is wrong type (Null)", "Page tree object is wrong type (String)",
      "Page tree reference is wrong type (Integer)", kRepeated}},
};

class PageTreeTest : public ::testing::TestWithParam<TreeCase> { };

TEST_P(PageTreeTest, CountsEachPageObjectOnce)
{
    const TreeCase& c = GetParam();
    ErrorCapture errors;
    TreeDoc doc(c.objects);
    ASSERT_TRUE(doc.catalog->isOk());
    EXPECT_EQ(doc.pageObjects(), c.pages);
    size_t expected = 0;
    for (const char* message : c.messages) {
        EXPECT_GE(errors.count(message), 1u) << message;
        expected += errors.count(message);
    }
    EXPECT_EQ(errors.count(), expected) << "other messages";
}

INSTANTIATE_TEST_SUITE_P(Trees, PageTreeTest, ::testing::ValuesIn(kTrees),
                         [](const ::testing::TestParamInfo<TreeCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(PageTreeTest, NodeListingItselfIsReadOnce)
{
    // Each entry naming the node used to read the node again, whose Kids array is the whole
    // file: quadratic in the number of entries. Now a few reads, whatever that number.
    TreeDoc doc(
        {{1, kCatalog}, {2, pagesNode(20001, "3 0 R" + repeated("2 0 R", 20000))}, {3, kLeaf}});
    ASSERT_EQ(doc.catalog->getNumPages(), 1);
    ASSERT_NE(doc.catalog->getPage(1), nullptr);
    EXPECT_LT(doc.xref->reads[2], 5);
    EXPECT_LT(doc.xref->reads[3], 5);
}

TEST(PageTreeTest, PageNamedManyTimesIsOnePage)
{
    // Once the count was the number of objects in the file (here six), whatever the tree held.
    ErrorCapture errors;
    TreeDoc doc({{1, kCatalog},
                 {2, pagesNode(200000, repeated("3 0 R", 200000))},
                 {3, kLeaf},
                 {4, "null"},
                 {5, "null"}});
    EXPECT_EQ(doc.pageObjects(), std::vector<int>{3});
    EXPECT_LT(doc.xref->reads[3], 5);
    EXPECT_EQ(errors.count(kRepeated), 1u);
    EXPECT_EQ(doc.catalog->findPage(3, 0), 1);
    EXPECT_EQ(doc.catalog->findPage(2, 0), 0);
}

} // namespace
