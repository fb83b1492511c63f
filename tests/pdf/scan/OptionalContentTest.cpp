#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "pdf/document/objects/Lexer.h"
#include "pdf/document/objects/Parser.h"
#include "pdf/scan/OptionalContent.h"
#include "pdf/streams/MemStream.h"
#include "tests/pdf/document/CatalogFixture.h"
#include "tests/pdf/document/ErrorCapture.h"

namespace {

// optional_content.pdf: groups 10 "On" (on), 11 "A" (off), 12 "Third" (on), 14 "Off2" (off);
// 13 has a Name that is not a string; the OFF array also names the page object 3.
class OCFixture {
public:
    explicit OCFixture(const char* file) : fx(file), oc(fx.xref, fx.catalog->getOCProperties()) { }

    // Parses text (references resolve through the fixture's table); the caller frees it.
    Object* parse(const std::string& text, Object* obj)
    {
        buffers.push_back(text);
        std::string& buf = buffers.back();
        Object dict;
        dict.initNull();
        Stream* str = new MemStream(buf.data(), 0, static_cast<unsigned int>(buf.size()), &dict);
        Parser parser(fx.xref, new Lexer(fx.xref, str), false);
        return parser.getObj(obj);
    }

    CatalogFixture fx;
    OptionalContent oc;
    std::vector<std::string> buffers;
};

std::vector<Unicode> ascii(const char* s)
{
    std::vector<Unicode> u;
    for (; *s; ++s) {
        u.push_back(static_cast<unsigned char>(*s));
    }
    return u;
}

std::vector<Unicode> nameOf(Unicode* u, int len)
{
    return u ? std::vector<Unicode>(u, u + len) : std::vector<Unicode>();
}

TEST(OptionalContentTest, GroupsStatesAndUsage)
{
    ErrorCapture errors;
    OCFixture f("optional_content.pdf");
    OptionalContent& oc = f.oc;
    ASSERT_EQ(oc.getNumOCGs(), 4);
    struct Expect {
        int num;
        const char* name;
        int state;
        OCUsageState view, print;
    };
    const Expect expected[] = {
        {10, "On", 1, ocUsageOn, ocUsageOff},
        {11, "A", 0, ocUsageUnset, ocUsageUnset}, // UTF-16 <FEFF0041>
        {12, "Third", 1, ocUsageUnset, ocUsageUnset},
        {14, "Off2", 0, ocUsageUnset, ocUsageUnset},
    };
    for (int i = 0; i < 4; ++i) {
        OptionalContentGroup* g = oc.getOCG(i);
        EXPECT_EQ(g->getRef().num, expected[i].num);
        EXPECT_EQ(nameOf(g->getName(), g->getNameLength()), ascii(expected[i].name));
        EXPECT_EQ(g->getState(), expected[i].state);
        EXPECT_EQ(g->getViewState(), expected[i].view);
        EXPECT_EQ(g->getPrintState(), expected[i].print);
    }
    Ref r13 = {13, 0};
    EXPECT_EQ(oc.findOCG(&r13), nullptr);
    EXPECT_EQ(errors.count("Missing or invalid Name in OCG"), 1u);
    EXPECT_EQ(errors.count("Invalid OCG reference in OFF array in default viewing OCCD"), 1u);
}

TEST(OptionalContentTest, OrderTreeMergesUnlabelledArrays)
{
    OCFixture f("optional_content.pdf");
    OCDisplayNode* root = f.oc.getDisplayRoot();
    EXPECT_EQ(nameOf(root->getName(), root->getNameLength()), ascii("Layers"));
    ASSERT_EQ(root->getNumChildren(), 1);
    OCDisplayNode* on = root->getChild(0);
    ASSERT_NE(on->getOCG(), nullptr);
    EXPECT_EQ(on->getOCG()->getRef().num, 10);
    EXPECT_EQ(nameOf(on->getName(), on->getNameLength()), ascii("On"));
    ASSERT_EQ(on->getNumChildren(), 2);
    EXPECT_EQ(on->getChild(0)->getOCG()->getRef().num, 11);
    EXPECT_EQ(on->getChild(1)->getOCG()->getRef().num, 12);
}

TEST(OptionalContentTest, WithoutPropertiesNothingIsOptional)
{
    OCFixture f("no_optional_content.pdf");
    EXPECT_EQ(f.oc.getNumOCGs(), 0);
    EXPECT_EQ(f.oc.getDisplayRoot()->getNumChildren(), 0);
    Object ref;
    int visible = 7;
    EXPECT_FALSE(f.oc.evalOCObject(f.parse("4 0 R", &ref), &visible));
    EXPECT_EQ(visible, 7);
    ref.free();
}

struct EvalCase {
    const char* entry;
    bool evaluated;
    int visible;
    const char* message;
};

// Names the case in test listings.
void PrintTo(const EvalCase& c, std::ostream* os)
{
    *os << c.entry;
}

// 10 and 12 are on, 11 and 14 off.
const EvalCase kEvals[] = {
    {"null", false, -1, nullptr},
    {"10 0 R", true, 1, nullptr},
    {"11 0 R", true, 0, nullptr},
    {"3 0 R", false, -1, nullptr}, // the page: not a group, not an OCMD
    {"<< /Type /OCG >>", false, -1, nullptr},
    {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] >>", true, 1, nullptr}, // AnyOn by default
    {"<< /Type /OCMD /OCGs [11 0 R 14 0 R] /P /AnyOn >>", true, 0, nullptr},
    {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AllOn >>", true, 0, nullptr},
    {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AnyOff >>", true, 1, nullptr},
    {"<< /Type /OCMD /OCGs [10 0 R 11 0 R] /P /AllOff >>", true, 0, nullptr},
    {"<< /Type /OCMD /OCGs [11 0 R 14 0 R] /P /AllOff >>", true, 1, nullptr},
    {"<< /Type /OCMD /OCGs [10 0 R 12 0 R] /P /AllOn >>", true, 1, nullptr},
    {"<< /Type /OCMD /OCGs [] /P /AllOn >>", true, 1, nullptr},
    {"<< /Type /OCMD /OCGs [3 0 R 99 0 R] /P /AllOn >>", true, 1, nullptr},
    {"<< /Type /OCMD /OCGs 11 0 R /P /AllOff >>", true, 1, nullptr},
    {"<< /Type /OCMD /OCGs 10 0 R /P /Bogus >>", true, 1, nullptr},
    {"<< /Type /OCMD /VE [/Not 11 0 R] >>", true, 1, nullptr},
    {"<< /Type /OCMD /VE [/And 10 0 R 11 0 R] >>", true, 0, nullptr},
    {"<< /Type /OCMD /VE [/And] >>", true, 1, nullptr},
    {"<< /Type /OCMD /VE [/Or] >>", true, 0, nullptr},
    {"<< /Type /OCMD /VE [/Or 11 0 R [/Not 14 0 R]] >>", true, 1, nullptr},
    {"<< /Type /OCMD /VE [/Xor 10 0 R] >>", true, 1,
     "Invalid optional content visibility expression"},
    {"<< /Type /OCMD /VE [/Not 10 0 R 11 0 R] >>", true, 1,
     "Invalid optional content visibility expression"},
    {"<< /Type /OCMD /VE [/And 10 0 R (x)] >>", true, 1,
     "Invalid optional content visibility expression"},
};

class EvalOCObjectTest : public ::testing::TestWithParam<EvalCase> { };

TEST_P(EvalOCObjectTest, Visibility)
{
    const EvalCase& c = GetParam();
    ErrorCapture errors;
    OCFixture f("optional_content.pdf");
    errors.clear();
    Object obj;
    int visible = -1;
    EXPECT_EQ(f.oc.evalOCObject(f.parse(c.entry, &obj), &visible), c.evaluated);
    obj.free();
    EXPECT_EQ(visible, c.visible);
    if (c.message) {
        EXPECT_EQ(errors.count(c.message), 1u);
    } else {
        EXPECT_EQ(errors.count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Entries, EvalOCObjectTest, ::testing::ValuesIn(kEvals));

TEST(OptionalContentTest, DeepVisibilityExpressionIsCutOffAsVisible)
{
    ErrorCapture errors;
    OCFixture f("optional_content.pdf");
    // 60 nested And around the hidden group 11: evaluated in full it would be hidden.
    std::string expr;
    for (int i = 0; i < 60; ++i) {
        expr += "[/And ";
    }
    expr += "11 0 R";
    for (int i = 0; i < 60; ++i) {
        expr += "]";
    }
    Object obj;
    f.parse(expr, &obj);
    EXPECT_EQ(f.oc.evalOCVisibilityExpr(&obj, 0), 1);
    obj.free();
    EXPECT_EQ(errors.count("Loop detected in optional content visibility expression"), 1u);
}

TEST(OptionalContentTest, DeepOrderIsCutOff)
{
    ErrorCapture errors;
    OCFixture f("optional_content.pdf");
    std::string order;
    for (int i = 0; i < 60; ++i) {
        order += "[(L) ";
    }
    for (int i = 0; i < 60; ++i) {
        order += "]";
    }
    Object obj;
    f.parse(order, &obj);
    OCDisplayNode* node = OCDisplayNode::parse(&obj, &f.oc, f.fx.xref, 0);
    obj.free();
    ASSERT_NE(node, nullptr);
    int depth = 0;
    for (OCDisplayNode* n = node; n->getNumChildren() > 0; n = n->getChild(0)) {
        ++depth;
    }
    EXPECT_EQ(depth, 50);
    delete node;
    EXPECT_EQ(errors.count("Loop detected in optional content order"), 1u);
}

} // namespace

namespace {

TEST(OptionalContentTest, SharedOrderArraysAndExpressionsAreReadOnce)
{
    // Arrays 20..59 and expressions 70..109 name the same object twice, 40 levels deep.
    OCFixture f("optional_content_shared.pdf");
    OCDisplayNode* node = f.oc.getDisplayRoot();
    int depth = 0;
    while (node->getNumChildren() > 0) {
        EXPECT_EQ(node->getNumChildren(), 1);
        node = node->getChild(0);
        ++depth;
    }
    ASSERT_NE(node->getOCG(), nullptr);
    EXPECT_EQ(node->getOCG()->getRef().num, 10);
    EXPECT_EQ(depth, 41); // arrays 21..60 below the root 20, then the group

    Object obj;
    int visible = -1;
    EXPECT_TRUE(f.oc.evalOCObject(f.parse("<< /Type /OCMD /VE 70 0 R >>", &obj), &visible));
    obj.free();
    EXPECT_EQ(visible, 1);
}

} // namespace
