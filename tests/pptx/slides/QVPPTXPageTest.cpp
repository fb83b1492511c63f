// The slide: the exact p:sld of an empty slide and of one with shapes in order, its image
// relationships, and the cached text box's paragraphs and measures.
#include <gtest/gtest.h>

#include <string>

#include "pptx/shapes/QVPPTXTextBoxInfo.h"
#include "pptx/shapes/QVPPTXTextbox.h"
#include "pptx/slides/QVPPTXPage.h"
#include "pptx/text/QVPPTXParagraph.h"
#include "pptx/text/QVPPTXRunText.h"
#include "tests/pptx/PptxTestSupport.h"

namespace {

using pptxtest::captureXml;

const std::string kRoot =
    "<p:sld xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"><p:cSld><p:spTree>"
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"1\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" "
    "y=\"0\"/><a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";
const std::string kEnd =
    "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>";

TEST(QVPPTXPageTest, AnEmptySlideHoldsOnlyItsGroup)
{
    auto* slide = new QVPPTXPage(12);
    EXPECT_EQ(captureXml([&](QVXMLFileWriter* w) { slide->writePageSlide(w); }), kRoot + kEnd);
    EXPECT_EQ(slide->slideNumber(), 12);
    EXPECT_TRUE(slide->imageRelationships().empty());
    slide->release();
}

TEST(QVPPTXPageTest, ShapesAreWrittenInTheirOrder)
{
    auto* slide = new QVPPTXPage(1);
    for (int i = 0; i < 2; ++i) {
        auto* box = new QVPPTXTextbox(slide->shapeCount());
        slide->addShape(box);
        box->release();
    }
    const std::string xml = captureXml([&](QVXMLFileWriter* w) { slide->writePageSlide(w); });
    const size_t first = xml.find("name=\"TextBox 2\"");
    const size_t second = xml.find("name=\"TextBox 3\"");
    ASSERT_NE(first, std::string::npos) << xml;
    ASSERT_NE(second, std::string::npos) << xml;
    EXPECT_LT(first, second);
    EXPECT_EQ(xml.substr(0, kRoot.size()), kRoot);
    EXPECT_EQ(xml.substr(xml.size() - kEnd.size()), kEnd);
    slide->addRelationshipWithImagePath("IMG_a.png", "rId_Xy12");
    ASSERT_EQ(slide->imageRelationships().size(), 1u);
    EXPECT_EQ(slide->imageRelationships()[0].id, "rId_Xy12");
    EXPECT_EQ(slide->imageRelationships()[0].target, "../media/IMG_a.png");
    EXPECT_EQ(slide->imageRelationships()[0].type,
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image");
    slide->release();
}

QVPPTXRunText* runAt(float x, float y, float width, float height)
{
    QVPPTXRunText* run = pptxtest::makeRun("w");
    run->ctmInfo.topLeft = {x, y};
    run->ctmInfo.frame = {{x, y}, {width, height}};
    run->textWidth = width;
    return run;
}

TEST(QVPPTXPageTest, TheCachedTextBoxMeasuresItsParagraphs)
{
    auto* slide = new QVPPTXPage(1);
    EXPECT_EQ(slide->cachedTextBoxWidth(), 0.0f);
    EXPECT_EQ(slide->cachedTextBoxWidthMax(), 0.0f);
    EXPECT_EQ(slide->cachedTextBoxHeight(), 0.0f);
    // An empty list gets one default paragraph, which stays the last one while it is empty.
    QVPPTXParagraph* first = slide->cachedTextBoxLastParagraph();
    EXPECT_EQ(slide->cachedTextBoxLastParagraph(), first);
    EXPECT_EQ(slide->cachedParagraphs().size(), 1u);

    auto* info = new QVPPTXTextBoxInfo();
    slide->openTextBox(info);
    info->release();
    EXPECT_TRUE(slide->isTextBoxOpen());
    EXPECT_TRUE(slide->cachedParagraphs().empty()) << "a new box starts without paragraphs";

    QVPPTXParagraph* top = slide->cachedTextBoxNewParagraph();
    top->pProperty.lnSpc = 12;
    top->pProperty.marL = 5;
    QVPPTXRunText* a = runAt(105, 10, 40, 12);
    top->addRun(a);
    a->release();
    // The next paragraph starts as a copy of the last one's property.
    QVPPTXParagraph* next = slide->cachedTextBoxNewParagraph();
    EXPECT_EQ(next->pProperty.lnSpc, 12);
    EXPECT_EQ(next->pProperty.marL, 5.0f);
    next->pProperty.marL = 0;
    next->pProperty.lnSpc = 14;
    QVPPTXRunText* b = runAt(100, 24, 30, 12);
    QVPPTXRunText* c = runAt(130, 24, 20, 12);
    next->addRun(b);
    next->addRun(c);
    b->release();
    c->release();

    EXPECT_EQ(slide->cachedTextBoxWidth(), 50.0f);
    EXPECT_EQ(slide->cachedTextBoxWidthMax(), 50.0f);
    EXPECT_EQ(slide->cachedTextBoxHeight(), 26.0f);
    const QVRect frame = slide->cachedTextBoxFrame();
    EXPECT_EQ(frame.origin.x, 100.0f);
    EXPECT_EQ(frame.origin.y, 10.0f);
    EXPECT_EQ(frame.size.width, 50.0f);
    EXPECT_EQ(frame.size.height, 26.0f);

    // Margins follow the first run of each paragraph from the new left edge.
    slide->cachedTextBoxUpdateParagraphsMarginLeft(90);
    EXPECT_EQ(top->pProperty.marL, 15.0f);
    EXPECT_EQ(next->pProperty.marL, 10.0f);
    EXPECT_EQ(slide->cachedTextBoxWidthMax(), 60.0f);

    slide->closeTextBox();
    EXPECT_FALSE(slide->isTextBoxOpen());
    EXPECT_EQ(slide->textBoxInfo(), nullptr);
    EXPECT_TRUE(slide->cachedParagraphs().empty());
    slide->release();
}

} // namespace
