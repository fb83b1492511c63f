#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

// Records what an interpreter would be asked to draw.
struct RecordingInterpreter {
    struct Call {
        std::string name;
        bool hasBorder;
        bool appearanceIsStream;
        double rect[4];
    };
    std::vector<Call> calls;

    void drawAnnot(Object* appearance, AnnotBorderStyle* border, double xMin, double yMin,
                   double xMax, double yMax, char* name)
    {
        calls.push_back(
            {name, border != nullptr, appearance->isStream(), {xMin, yMin, xMax, yMax}});
    }
};

class AnnotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        doc = new PDFDoc(new GString((std::string(VC_FIXTURES_DIR) + "/docs/annots.pdf").c_str()),
                         nullptr, nullptr, nullptr);
        ASSERT_TRUE(doc->isOk());
        Object page, annotsObj;
        doc->getXRef()->fetch(3, 0, &page);
        page.dictLookup("Annots", &annotsObj);
        annots = new Annots(doc, &annotsObj);
        annotsObj.free();
        page.free();
    }
    void TearDown() override
    {
        delete annots;
        delete doc;
    }

    PDFDoc* doc = nullptr;
    Annots* annots = nullptr;
    ErrorCapture errors;
};

TEST_F(AnnotTest, BadRectangleIsDroppedWithItsMessage)
{
    EXPECT_EQ(errors.count("Bad bounding box for annotation"), 1u);
    ASSERT_EQ(annots->getNumAnnots(), 10);
    const int refs[] = {5, 6, 7, 8, 9, 10, 11, 13, -1, 17};
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(annots->getAnnot(i)->getRef().num, refs[i]) << i;
    }
}

struct BorderCase {
    int index;
    AnnotBorderType type;
    double width;
    std::vector<double> dash;
    double r, g, b;
};

TEST_F(AnnotTest, BorderStyles)
{
    const BorderCase cases[] = {
        {0, annotBorderDashed, 2, {3, 1}, 1, 0.5, 0},   // Border [0 0 2 [3 1]], C [1 0.5 0]
        {1, annotBorderSolid, 0, {}, 0, 0, 1},          // Border [0 0 2 5], C [1 0]
        {2, annotBorderSolid, 2, {}, 0, 0, 1},          // Border [0 0 2]
        {3, annotBorderDashed, 1, {}, 0, 0, 1},         // BS << /S /D >> wins over Border
        {4, annotBorderSolid, 1, {}, 0, 0, 1},          // neither
        {7, annotBorderUnderlined, 3, {2, 1}, 0, 0, 1}, // BS /U /W 3 /D [2 (x)]
        {8, annotBorderSolid, 3, {}, 0, 0, 1},          // direct dictionary, Border [0 0 3]
    };
    for (const BorderCase& c : cases) {
        AnnotBorderStyle* bs = annots->getAnnot(c.index)->getBorderStyle();
        ASSERT_NE(bs, nullptr);
        EXPECT_EQ(bs->getType(), c.type) << c.index;
        EXPECT_DOUBLE_EQ(bs->getWidth(), c.width) << c.index;
        int n = -1;
        double* dash = bs->getDash(&n);
        ASSERT_EQ(n, static_cast<int>(c.dash.size())) << c.index;
        for (int i = 0; i < n; ++i) {
            EXPECT_DOUBLE_EQ(dash[i], c.dash[i]) << c.index;
        }
        double r, g, b;
        bs->getColor(&r, &g, &b);
        EXPECT_DOUBLE_EQ(r, c.r) << c.index;
        EXPECT_DOUBLE_EQ(g, c.g) << c.index;
        EXPECT_DOUBLE_EQ(b, c.b) << c.index;
    }
}

TEST_F(AnnotTest, RectangleIsNormalised)
{
    double x1, y1, x2, y2;
    annots->getAnnot(0)->getRect(&x1, &y1, &x2, &y2);
    EXPECT_EQ(x1, 50);
    EXPECT_EQ(y1, 20);
    EXPECT_EQ(x2, 100);
    EXPECT_EQ(y2, 200);
}

TEST_F(AnnotTest, AppearanceFollowsTheState)
{
    struct Case {
        int index;
        const char* state;
        int ref; // -1: none
    };
    const Case cases[] = {
        {4, "On", 14},       // AS /On among two states
        {5, "Off", 15},      // no AS: "Off"
        {6, "Whatever", 14}, // N a single stream reference
        {0, "Off", -1},      // no AP
    };
    for (const Case& c : cases) {
        Annot* a = annots->getAnnot(c.index);
        EXPECT_STREQ(a->getAppearanceState()->getCString(), c.state) << c.index;
        if (c.ref < 0) {
            EXPECT_TRUE(a->getAppearance()->isNull()) << c.index;
        } else {
            ASSERT_TRUE(a->getAppearance()->isRef()) << c.index;
            EXPECT_EQ(a->getAppearance()->getRefNum(), c.ref) << c.index;
        }
    }
}

TEST_F(AnnotTest, FindAnnotMatchesExactReferencesOnly)
{
    Ref r9 = {9, 0};
    Ref r9gen1 = {9, 1};
    Ref r12 = {12, 0};
    Ref direct = {-1, -1};
    EXPECT_EQ(annots->findAnnot(&r9), annots->getAnnot(4));
    EXPECT_EQ(annots->findAnnot(&r9gen1), nullptr);
    EXPECT_EQ(annots->findAnnot(&r12), nullptr);
    EXPECT_EQ(annots->findAnnot(&direct), nullptr);
}

TEST_F(AnnotTest, GetObjectFetchesTheDictionaryAgain)
{
    Object obj;
    EXPECT_TRUE(annots->getAnnot(4)->getObject(&obj)->isDict());
    Object st;
    EXPECT_TRUE(obj.dictLookup("AS", &st)->isName("On"));
    st.free();
    obj.free();
    EXPECT_TRUE(annots->getAnnot(8)->getObject(&obj)->isNull());
}

TEST_F(AnnotTest, DrawHonoursFlagsAndGivesBordersToLinksOnly)
{
    RecordingInterpreter screen;
    RecordingInterpreter print;
    for (int i = 0; i < annots->getNumAnnots(); ++i) {
        annots->getAnnot(i)->draw(&screen, 0, i);
        annots->getAnnot(i)->draw(&print, 1, i);
    }
    std::vector<std::string> names;
    for (const auto& c : screen.calls) {
        names.push_back(c.name);
    }
    // Annot6 has flags 0x22 (Hidden and NoView); Annot9 belongs to an optional-content group
    // that is off.
    EXPECT_EQ(names, (std::vector<std::string>{"Annot0", "Annot1", "Annot2", "Annot3", "Annot4",
                                               "Annot5", "Annot7", "Annot8"}));
    EXPECT_TRUE(screen.calls[0].hasBorder);
    EXPECT_FALSE(screen.calls[0].appearanceIsStream);
    EXPECT_EQ(screen.calls[0].rect[0], 50);
    EXPECT_EQ(screen.calls[0].rect[3], 200);
    EXPECT_FALSE(screen.calls[4].hasBorder);
    EXPECT_TRUE(screen.calls[4].appearanceIsStream);
    EXPECT_TRUE(screen.calls[7].hasBorder);
    // Only Annot7 and Annot9 carry the Print flag; Annot9 sits in a layer that is off.
    ASSERT_EQ(print.calls.size(), 1u);
    EXPECT_EQ(print.calls[0].name, "Annot7");
}

TEST(AnnotsTest, NonArrayGivesEmptyList)
{
    Object obj;
    obj.initNull();
    Annots annots(nullptr, &obj);
    EXPECT_EQ(annots.getNumAnnots(), 0);
}

} // namespace

namespace {

TEST(AnnotsFieldWalkTest, LoopingAndDeepFieldTreesAreCutOff)
{
    ErrorCapture errors;
    PDFDoc doc(new GString((std::string(VC_FIXTURES_DIR) + "/docs/forms.pdf").c_str()), nullptr,
               nullptr, nullptr);
    ASSERT_TRUE(doc.isOk());
    Object page, annotsObj;
    doc.getXRef()->fetch(3, 0, &page);
    page.dictLookup("Annots", &annotsObj);
    Annots annots(&doc, &annotsObj);
    annotsObj.free();
    page.free();
    ASSERT_EQ(annots.getNumAnnots(), 1);
    annots.generateAppearances();
    EXPECT_EQ(errors.count("Loop in form field tree"), 1u);
    EXPECT_EQ(errors.count("Form field tree nested too deeply"), 1u);
    // A second walk starts afresh.
    annots.generateAppearances();
    EXPECT_EQ(errors.count("Loop in form field tree"), 2u);
}

} // namespace
