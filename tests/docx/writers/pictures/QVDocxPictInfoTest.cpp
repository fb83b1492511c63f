// The base, image, text-box and text-path infos: defaults, point in image, texts and copies that
// outlive their source.
#include <gtest/gtest.h>

#include <string>

#include "docx/writers/pictures/QVDocxImageInfo.h"
#include "docx/writers/pictures/QVDocxPathInfo.h"
#include "docx/writers/pictures/QVDocxRunPictInfo.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "foundation/containers/QVArray.h"
#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/text/QVString.h"
#include "tests/support/LogCapture.h"

namespace {

std::string str(const char* text)
{
    return text ? text : "(null)";
}

QVArray* newDashes()
{
    auto* dashes = new QVArray();
    for (double v : {3.7, 1.2, 0.4}) {
        dashes->addObject(v);
    }
    return dashes;
}

} // namespace

TEST(QVDocxPictInfoTest, DefaultsAndRectangles)
{
    QVDocxRunPictInfo info;
    const QVRect zero = info.displayRect();
    EXPECT_EQ(zero.origin.x, 0.0f);
    EXPECT_EQ(zero.size.width, 0.0f);
    EXPECT_EQ(info.alpha, 1.0f);
    EXPECT_TRUE(QVTransformIsIdentity(info.transform));
    info.displayX = 1;
    info.displayY = 2;
    info.displayWidth = 3;
    info.displayHeight = 4;
    const QVRect r = info.displayRect();
    EXPECT_EQ(r.origin.y, 2.0f);
    EXPECT_EQ(r.size.height, 4.0f);
    EXPECT_STREQ(info.className(), "QVDocxRunPictInfo");

    QVDocxImageInfo image;
    EXPECT_EQ(image.hres, 72.0);
    EXPECT_EQ(image.vres, 72.0);
    QVDocxTextPathInfo path;
    EXPECT_EQ(path.fillOpacity, 1.0f);
    EXPECT_FALSE(path.flipX || path.flipY);
    EXPECT_STREQ(path.rProperty.fontName, "Times New Roman");
    QVDocxTextBoxInfo box;
    box.displayWidth = 9;
    EXPECT_EQ(box.textBoxRect().size.width, 9.0f);
}

TEST(QVDocxPictInfoTest, PointInImage)
{
    QVDocxImageInfo image;
    image.corners[0] = QVPointMake(0, 0);
    image.corners[1] = QVPointMake(10, 0);
    image.corners[2] = QVPointMake(10, 10);
    image.corners[3] = QVPointMake(0, 10);
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{5, 5, true},  {11, 5, false}, {5, 10.5f, false},
                 {5, 0, false}, {-1, 5, false}, {9.9f, 9.9f, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(image.isPointInImage(QVPointMake(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }
    // A rotated square (a diamond).
    image.corners[0] = QVPointMake(5, 0);
    image.corners[1] = QVPointMake(10, 5);
    image.corners[2] = QVPointMake(5, 10);
    image.corners[3] = QVPointMake(0, 5);
    EXPECT_TRUE(image.isPointInImage(QVPointMake(5, 5)));
    EXPECT_FALSE(image.isPointInImage(QVPointMake(1, 1)));
}

TEST(QVDocxPictInfoTest, BoxAndPathTexts)
{
    QVAutoReleasePoolScope pool;
    QVArray* dashes = newDashes();
    auto* red = new QVColor(1.0f, 0.0f, 0.0f, 1.0f);
    QVDocxTextBoxInfo box;
    QVDocxTextPathInfo path;
    box.setDashPattern(dashes);
    path.setDashPattern(dashes);
    box.setFillcolor(red);
    path.setFillcolor(red);
    box.dashPhase = path.dashPhase = -4;
    EXPECT_EQ(str(box.strokeDashPatternString()), "3 1 0") << "no raising in boxes";
    EXPECT_EQ(str(path.strokeDashPatternString()), "3 1 0");
    EXPECT_EQ(str(box.strokeDashPhaseString()), "-4");
    EXPECT_EQ(str(box.fillcolorString()), "#FFFFFF") << "not filled";
    box.filled = path.filled = true;
    EXPECT_EQ(str(box.fillcolorString()), "#FF0000");
    EXPECT_EQ(str(path.fillcolorString()), "#FF0000");
    box.stroked = true;
    EXPECT_EQ(str(box.strokecolorString()), "#FFFFFF") << "stroked without a colour";
    QVDocxTextBoxInfo bare;
    EXPECT_EQ(bare.strokeDashPatternString(), nullptr);
    red->release();
    dashes->release();
}

TEST(QVDocxPictInfoTest, CopiesOutliveTheirSource)
{
    QVAutoReleasePoolScope pool;
    auto* box = new QVDocxTextBoxInfo();
    auto* path = new QVDocxTextPathInfo();
    auto* image = new QVDocxImageInfo();
    {
        QVArray* dashes = newDashes();
        auto* blue = new QVColor(0.0f, 0.0f, 1.0f, 1.0f);
        for (QVDocxTextBoxInfo* b : {box}) {
            b->setFillcolor(blue);
            b->setStrokecolor(blue);
            b->setDashPattern(dashes);
            b->filled = b->stroked = true;
            b->rotation = 90.0f;
            b->wrapDistance.left = 3.0f;
        }
        path->setFillcolor(blue);
        path->setDashPattern(dashes);
        path->filled = true;
        path->stroked = true;
        path->flipY = true;
        path->fillOpacity = 0.3f;
        path->rProperty.bold = true;
        blue->release();
        dashes->release();
    }
    auto* name = new QVString(-1, "/work/media/image1.png");
    image->setImageID(name);
    image->setImageFileName(name);
    name->release();
    image->isSoftMask = true;
    image->width = 640;
    image->corners[2] = QVPointMake(7, 8);
    image->alpha = 0.5f;

    QVDocxTextBoxInfo* boxCopy = box->copy();
    QVDocxTextPathInfo* pathCopy = path->copy();
    QVDocxImageInfo* imageCopy = image->copy();
    EXPECT_EQ(boxCopy->fillcolor, box->fillcolor) << "box copies share their colours";
    EXPECT_EQ(pathCopy->dashPattern, path->dashPattern);
    EXPECT_NE(imageCopy->imageID, image->imageID) << "image copies own their strings";
    box->release();
    path->release();
    image->release();

    EXPECT_EQ(str(boxCopy->fillcolorString()), "#0000FF");
    EXPECT_EQ(str(boxCopy->strokecolorString()), "#0000FF");
    EXPECT_EQ(str(boxCopy->strokeDashPatternString()), "3 1 0");
    EXPECT_EQ(boxCopy->rotation, 90.0f);
    EXPECT_EQ(boxCopy->wrapDistance.left, 3.0f);
    EXPECT_TRUE(pathCopy->filled && pathCopy->stroked && pathCopy->flipY);
    EXPECT_EQ(pathCopy->fillOpacity, 0.3f);
    EXPECT_TRUE(pathCopy->rProperty.bold);
    EXPECT_EQ(str(pathCopy->fillcolorString()), "#0000FF");
    EXPECT_STREQ(QVString::CharsOf(imageCopy->imageID), "/work/media/image1.png");
    EXPECT_FALSE(imageCopy->isSoftMask) << "a copy is never a mask";
    EXPECT_EQ(imageCopy->width, 640);
    EXPECT_EQ(imageCopy->corners[2].y, 8.0f);
    EXPECT_EQ(imageCopy->alpha, 0.5f);
    EXPECT_STREQ(pathCopy->className(), "QVDocxTextPathInfo");
    EXPECT_FALSE(pathCopy->isKindOfClass(typeid(QVDocxTextBoxInfo)));
    boxCopy->release();
    pathCopy->release();
    imageCopy->release();
}

TEST(QVDocxPictInfoTest, DescriptionsWhileLogging)
{
    QVAutoReleasePoolScope pool;
    QVDocxPathInfo path;
    path.displayX = 1;
    path.displayY = 2;
    path.displayWidth = 3;
    path.displayHeight = 4;
    path.stroked = true;
    auto* red = new QVColor(1.0f, 0.0f, 0.0f, 1.0f);
    path.setStrokecolor(red);
    red->release();
    QVDocxTextBoxInfo box;
    box.rotation = 90;
    box.filled = true;
    QVDocxImageInfo image;
    image.displayWidth = 5;

    // Logging off: the type names only.
    EXPECT_STREQ(path.descriptionN(0), path.idClassName());

    testsupport::LogCapture capture;
    const std::string pathText = path.descriptionN(1);
    const std::string boxText = box.descriptionN(0);
    const std::string imageText = image.descriptionN(0);
    const std::string log = capture.finish();
    EXPECT_EQ(pathText.rfind("    <", 0), 0u) << pathText;
    EXPECT_NE(pathText.find(">frame:(1.000000, 2.000000, 3.000000, 4.000000), stroked:1, filled:0, "
                            "strokeweight:0.100000, strokecolor:FF0000, fillcolor:FFFFFF"),
              std::string::npos)
        << pathText;
    EXPECT_NE(boxText.find(">displayX: 0.000000, displayY: 0.000000, displayWidth: 0.000000, "
                           "displayHeight: 0.000000, rotation:90.000000, filled:1, stroked:0"),
              std::string::npos)
        << boxText;
    EXPECT_NE(imageText.find(">displayX: 0.000000, displayY: 0.000000, displayWidth: 5.000000, "
                             "displayHeight: 0.000000"),
              std::string::npos)
        << imageText;
}
