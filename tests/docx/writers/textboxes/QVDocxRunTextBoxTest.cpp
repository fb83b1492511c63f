// Text boxes and text paths: their VML shapes (placement by rotation, z-order, fill, outline
// and dashes, the text path's font substitution), the rotation vote and the plain text forms.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/textboxes/QVDocxRunTextPath.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/text/QVCharString.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"

using namespace docxtest;

namespace {

// Hands back a box that the caller owns and must release. The picture info is released here as
// soon as it is set, so from then on the box's own reference keeps it alive, and the tests reach
// it again through box->pictInfo.
QVDocxRunTextBox* newBox(float rotation, float x, float y, float width, float height)
{
    auto* box = new QVDocxRunTextBox();
    auto* info = new QVDocxTextBoxInfo();
    info->rotation = rotation;
    info->displayX = x;
    info->displayY = y;
    info->displayWidth = width;
    info->displayHeight = height;
    box->setPictInfo(info);
    info->release();
    return box;
}

// Each call writes the run afresh, so a test can change the run and call again to see the effect.
// Writing can also change the run itself: the text path test below finds the font name replaced
// afterwards.
std::string xml(QVDocxRun* run)
{
    return xmlOf([&](QVXMLFileWriter* w) { run->writeWithXMLWriter(w); });
}

std::string styleOf(const std::string& xml)
{
    // The leading space keeps dashstyle from matching. The first hit wins, which for a text box is
    // the style of v:shape, since v:textbox comes later. The 8 characters skipped are the space,
    // the word style, the equals sign and the opening quote.
    const size_t start = xml.find(" style=\"");
    return start == std::string::npos ? ""
                                      : xml.substr(start + 8, xml.find('"', start + 8) - start - 8);
}

} // namespace

struct BoxCase {
    const char* name;
    float rotation;
    const char* placement; // part of the shape's style
    const char* flow;      // the v:textbox style
};

class QVDocxRunTextBoxPlacement : public ::testing::TestWithParam<BoxCase> { };

// Position and size stay fixed while the angle changes, so the shifts in the table come from the
// rotation alone. At 90 the left margin moves back by the width, 100 - 20 = 80; at 270 the top
// moves up by the height, 50 - 200 = -150; at 45 both keep their values.
TEST_P(QVDocxRunTextBoxPlacement, ByRotation)
{
    const BoxCase& c = GetParam();
    QVDocxRunTextBox* box = newBox(c.rotation, 100, 50, 20, 200);
    const std::string out = xml(box);
    // The placement is searched for as one unbroken piece of the style, so the order of its
    // properties counts as well as their values. The flow below is matched as a whole attribute,
    // from quote to quote.
    EXPECT_NE(styleOf(out).find(c.placement), std::string::npos) << styleOf(out);
    EXPECT_NE(
        out.find(std::string("<v:textbox style=\"") + c.flow + "\" inset=\"0pt,0pt,0pt,0pt\">"),
        std::string::npos)
        << out;
    box->release();
}

// The lambda at the end turns the name field into the suffix of the test's name, so each row needs
// a unique, alphanumeric one.
INSTANTIATE_TEST_SUITE_P(
    Table, QVDocxRunTextBoxPlacement,
    ::testing::Values(
        BoxCase{"r90", 90,
                "margin-left:80pt;margin-top:50pt;width:20pt;height:200pt;"
                "mso-position-vertical-relative:page;",
                "layout-flow:vertical;mso-layout-flow-alt:right-to-left"},
        BoxCase{"r270", 270, "margin-left:100pt;margin-top:-150pt;width:20pt;height:200pt;",
                "layout-flow:vertical;mso-layout-flow-alt:bottom-to-top"},
        // Any other angle: two decimals for the page-relative top.
        BoxCase{"r45", 45,
                "margin-left:100pt;width:20pt;height:200pt;mso-position-vertical-relative:page;"
                "margin-top:50.00pt;",
                "mso-fit-shape-to-text:t"},
        BoxCase{"r180", 180, "rotation:180;mso-wrap-edited:f;mso-wrap-style:square;",
                "layout-flow:horizontal;mso-layout-flow-alt:left-to-right"}),
    [](const ::testing::TestParamInfo<BoxCase>& info) { return info.param.name; });

// A box without paragraphs must still hold one blank w:p inside w:txbxContent, here with a size of
// 12 half-points, that is 6 pt. Layer 1 passes the z-index through unchanged, hence z-index:3.
TEST(QVDocxRunTextBox, WholeShapeOfAnEmptyBox)
{
    QVDocxRunTextBox* box = newBox(0, 10, 20, 30, 40);
    box->pictZIndex = 3;
    box->pictLayer = 1;
    const std::string out = xml(box);
    const std::string shape =
        "<w:pict><v:shape id=\"TextBox 1\" o:spid=\"_x0000_t202\" type=\"#_x0000_t202\" "
        "style=\"position:absolute;left:0;text-align:left;mso-position-horizontal-relative:page;"
        "margin-left:10pt;width:30pt;height:40pt;mso-position-vertical-relative:page;"
        "margin-top:20.00pt;z-index:3;mso-wrap-style:square;mso-wrap-distance-left:0pt;"
        "mso-wrap-distance-top:0pt;mso-wrap-distance-right:0pt;mso-wrap-distance-bottom:0pt;"
        "v-text-anchor:top\" filled=\"f\" stroked=\"f\">"
        "<v:textbox style=\"mso-fit-shape-to-text:t\" inset=\"0pt,0pt,0pt,0pt\"><w:txbxContent>"
        "<w:p><w:pPr><w:rPr><w:sz w:val=\"12\"/><w:szCs w:val=\"12\"/></w:rPr></w:pPr></w:p>"
        "</w:txbxContent></v:textbox><w10:wrap anchorx=\"page\" anchory=\"page\"/></v:shape>"
        "</w:pict></w:r>";
    EXPECT_NE(out.find(shape), std::string::npos) << out;
    // rfind with a start of 0 can match only at the very beginning, so this checks that the run
    // opens with its properties, ahead of the picture.
    EXPECT_EQ(out.rfind("<w:r><w:rPr>", 0), 0u) << out;
    box->release();
}

// With an anchor the top is measured from the paragraph: 120 - 100 (the top of its content frame)
// + 6 (its space before) = 26. It is written without decimals, unlike the page-relative top of an
// unanchored box.
TEST(QVDocxRunTextBox, AnchoredBoxIsPlacedAgainstItsParagraph)
{
    QVDocxRunTextBox* box = newBox(0, 10, 120, 30, 40);
    auto* anchor = new QVDocxParagraph();
    anchor->contentFrame = {{0, 100}, {10, 10}};
    anchor->yBefore = 6;
    box->anchorParagraph = anchor;
    EXPECT_NE(styleOf(xml(box)).find("mso-position-vertical-relative:paragraph;margin-top:26pt;"),
              std::string::npos);
    anchor->release();
    box->release();
}

// A stroked outline of weight 1 gets no v:stroke child until a pattern is set; a pattern with the
// single length 3 then comes out as the named style dash.
TEST(QVDocxRunTextBox, DashedOutlineOnlyWithAPattern)
{
    QVDocxRunTextBox* box = newBox(0, 0, 0, 10, 10);
    box->pictInfo->stroked = true;
    box->pictInfo->strokeweight = 1;
    EXPECT_EQ(xml(box).find("<v:stroke"), std::string::npos);
    auto* dashes = new QVArray();
    dashes->addObject(3.0f);
    box->pictInfo->setDashPattern(dashes);
    dashes->release();
    EXPECT_NE(xml(box).find("strokeweight=\"1pt\""), std::string::npos);
    EXPECT_NE(xml(box).find("<v:stroke dashstyle=\"dash\"/>"), std::string::npos) << xml(box);
    box->release();
}

// One row gives pictZIndex, pictLayer and the z-index expected from them. Layers 5 and 6 multiply
// the number by 1024 and shift it far down or up: 2 gives -251655168 in layer 5, which VML places
// behind the text, and 251661312 in layer 6. Layer 1 leaves 7 as it is.
struct ZCase {
    int64_t number;
    int32_t layer;
    int64_t z;
};

class QVDocxRunPictZIndex : public ::testing::TestWithParam<ZCase> { };

TEST_P(QVDocxRunPictZIndex, ByLayer)
{
    const ZCase& c = GetParam();
    QVDocxRunTextBox* box = newBox(0, 0, 0, 1, 1);
    box->pictZIndex = c.number;
    box->pictLayer = c.layer;
    EXPECT_EQ(box->zIndex(), c.z);
    EXPECT_NE(styleOf(xml(box)).find("z-index:" + std::to_string(c.z) + ";"), std::string::npos);
    box->release();
}

INSTANTIATE_TEST_SUITE_P(Table, QVDocxRunPictZIndex,
                         ::testing::Values(ZCase{2, 5, 2 * 1024 - 251657216},
                                           ZCase{2, 6, 2 * 1024 + 251659264}, ZCase{7, 1, 7}));

struct VoteCase {
    std::vector<float> rotations;
    int expected;
};

class QVDocxRunTextBoxVote : public ::testing::TestWithParam<VoteCase> { };

// Each box is released once it is in the array, which then holds it until the array itself is
// released.
TEST_P(QVDocxRunTextBoxVote, MostBoxesWinTiesGoUpright)
{
    auto* boxes = new QVArray();
    for (float r : GetParam().rotations) {
        QVDocxRunTextBox* box = newBox(r, 0, 0, 1, 1);
        boxes->addObject(box);
        box->release();
    }
    EXPECT_EQ(QVDocxRunTextBox::RotationOfRunTextBoxArray(boxes), GetParam().expected);
    boxes->release();
}

// In the first row the two votes of 90 and 91 win over 180 and 10. An empty array answers 0. A tie
// that includes an upright box answers 0, as with 0 and 180, while 90 against 270 answers 90.
INSTANTIATE_TEST_SUITE_P(Table, QVDocxRunTextBoxVote,
                         ::testing::Values(VoteCase{{90, 91, 180, 10}, 90}, VoteCase{{}, 0},
                                           // Bounds are exclusive: 95 and 85 count as upright.
                                           VoteCase{{95, 85, 264, 176}, 0}, VoteCase{{90, 270}, 90},
                                           VoteCase{{0, 180}, 0}, VoteCase{{269, 271, 90}, 270}));

TEST(QVDocxRunTextBox, PlainTextBetweenBraces)
{
    QVDocxRunTextBox* box = newBox(90, 0, 0, 1, 1);
    QVDocxParagraph* paragraph = newTextParagraph("turned");
    box->paragraphs->addObject(paragraph);
    paragraph->release();
    EXPECT_EQ(textOf([&](QVTextFileWriter* w) { box->writeWithWriter_TXT(w, false); }),
              "{\nturned}");
    EXPECT_NE(xml(box).find("<w:txbxContent><w:p>"), std::string::npos);
    box->release();
}

namespace {

// Takes the place of the lookup of installed fonts, so the substitution comes out the same on
// every machine.
bool onlyArialInstalled(QVString* name)
{
    return std::strcmp(QVString::CharsOf(name), "Arial") == 0;
}

} // namespace

TEST(QVDocxRunTextPath, ShapeAndSubstitutedFont)
{
    // The lookup is static and so shared by all text paths; the nullptr at the end of the test
    // takes this one out again for the tests that follow.
    QVDocxRunTextPath::SetFontLookup(onlyArialInstalled);
    auto* path = new QVDocxRunTextPath();
    auto* info = new QVDocxTextPathInfo();
    info->displayX = 10;
    info->displayY = 20;
    // Negative sizes must come out as their absolute values, 30.00pt and 40.00pt, and without a
    // flip in the style.
    info->displayWidth = -30;
    info->displayHeight = -40;
    info->alpha = 0.5f;
    path->setPictInfo(info);
    info->release();
    qv_utf8_copy(path->rProperty.fontName, sizeof path->rProperty.fontName, "NoSuchFont");
    // All four slots get the same name, so the result does not depend on which slot the
    // substitution reads.
    for (int i = 0; i < 4; ++i) {
        qv_utf8_copy(path->rProperty.replacementFontNames[i],
                     sizeof path->rProperty.replacementFontNames[i], "Arial");
    }
    path->rProperty.upperCase = true;
    QVString* text = newString("slanted");
    path->setText(text);
    text->release();
    path->pictLayer = 1;
    path->pictZIndex = 4;

    const std::string out = xml(path);
    EXPECT_EQ(styleOf(out),
              "position:absolute;left:0.00;text-align:left;margin-left:10.00pt;"
              "margin-top:20.00pt;width:30.00pt;height:40.00pt;"
              "mso-position-horizontal-relative:page;mso-position-vertical-relative:page;"
              "z-index:4");
    // VML reads a number ending in f as 65536ths, so 32896f is about 0.502, and not the exact half
    // of 32768f.
    EXPECT_NE(out.find("<v:fill opacity=\"32896f\"/>"), std::string::npos) << out;
    EXPECT_NE(out.find("<o:extrusion v:ext=\"view\" autorotationcenter=\"t\"/>"), std::string::npos)
        << out;
    EXPECT_NE(out.find("string=\"SLANTED\""), std::string::npos) << out;
    // The run's own properties were written before the substitution; the run keeps it.
    EXPECT_NE(out.find("w:ascii=\"NoSuchFont\""), std::string::npos) << out;
    EXPECT_STREQ(path->rProperty.fontName, "Arial");
    EXPECT_EQ(textOf([&](QVTextFileWriter* w) { path->writeWithWriter_TXT(w, false); }),
              "[SLANTED]");

    path->getPictInfo()->displayWidth = 30;
    // The getter returns a base type, so the cast is needed to reach the rotation and the flips.
    // Both are absent from the style above, where they were unset; once set they come just before
    // the z-index.
    dynamic_cast<QVDocxTextPathInfo*>(path->getPictInfo())->rotation = 30;
    dynamic_cast<QVDocxTextPathInfo*>(path->getPictInfo())->flipX = true;
    dynamic_cast<QVDocxTextPathInfo*>(path->getPictInfo())->flipY = true;
    EXPECT_NE(styleOf(xml(path)).find("rotation:30;flip:x y;z-index:4"), std::string::npos);
    QVDocxRunTextPath::SetFontLookup(nullptr);
    path->release();
}
