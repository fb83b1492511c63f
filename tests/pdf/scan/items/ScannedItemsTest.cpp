#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/containers/QVArray.h"
#include "foundation/containers/QVNumber.h"
#include "foundation/core/QVLog.h"
#include "foundation/graphics/QVColor.h"
#include "foundation/graphics/QVPath.h"
#include "foundation/text/QVString.h"
#include "pdf/scan/items/XPDFImageFile.h"
#include "pdf/scan/items/XPDFShapePath.h"
#include "pdf/scan/items/XPDFXObjectImage.h"

namespace {

class LoggingOn {
public:
    LoggingOn()
    {
        QVLogSetHandler([](void*, const char*) {}, nullptr);
    }
    ~LoggingOn() { QVLogSetHandler(nullptr, nullptr); }
};

TEST(XPDFShapePath, StrokeDashCountZeroLeavesNullButSetsPhase)
{
    XPDFShapePath* shape = new XPDFShapePath();
    double values[2] = {3, 4};
    shape->setStrokeDash(values, 2, 1.5);
    ASSERT_NE(shape->strokeDash, nullptr);
    ASSERT_EQ(shape->strokeDash->count(), 2);
    EXPECT_EQ(static_cast<QVNumber*>(shape->strokeDash->objectAtIndex(1))->value, 4);
    shape->setStrokeDash(values, 0, 2.5);
    EXPECT_EQ(shape->strokeDash, nullptr);
    EXPECT_EQ(shape->strokeDashPhase, 2.5);
    shape->release();
}

TEST(XPDFShapePath, NullColourGivesDefaultColourAndCallerKeepsItsOwn)
{
    XPDFShapePath* shape = new XPDFShapePath();
    EXPECT_EQ(shape->fillcolor, nullptr);
    shape->setFillcolor(nullptr);
    ASSERT_NE(shape->fillcolor, nullptr);
    QVColor black;
    EXPECT_TRUE(shape->fillcolor->isEqual(&black));

    QVColor* red = new QVColor(1.0f, 0.0f, 0.0f, 1.0f);
    shape->setStrokecolor(red);
    EXPECT_NE(shape->strokecolor, red);
    EXPECT_TRUE(shape->strokecolor->isEqual(red));
    EXPECT_EQ(red->retainCount(), 1);
    red->release();
    shape->release();
}

TEST(XPDFShapePath, DefaultsAndRetainedPath)
{
    QVPath* path = new QVPath();
    XPDFShapePath* shape = new XPDFShapePath(path);
    EXPECT_EQ(shape->path, path);
    EXPECT_EQ(path->retainCount(), 2);
    EXPECT_FLOAT_EQ(shape->strokeweight, 0.1f);
    EXPECT_EQ(shape->fillAlpha, 1);
    EXPECT_EQ(shape->strokeAlpha, 1);
    EXPECT_FALSE(shape->filled);
    EXPECT_FALSE(shape->stroked);
    shape->release();
    EXPECT_EQ(path->retainCount(), 1);
    path->release();
}

TEST(XPDFShapePath, CopySharesPathsButResetsFrameAndPaintFlags)
{
    QVPath* path = new QVPath();
    XPDFShapePath* shape = new XPDFShapePath(path);
    shape->clipPaths = new QVArray();
    double values[1] = {2};
    shape->setStrokeDash(values, 1, 0.75);
    shape->displayX = 5;
    shape->displayWidth = 6;
    shape->alpha = 0.5f;
    shape->transform = QVTransformMakeScale(2, 2);
    shape->filled = shape->stroked = true;
    shape->strokeweight = 3;
    shape->fillAlpha = 0.25f;
    shape->strokeAlpha = 0.125f;
    shape->producerTag = 7;

    XPDFShapePath* copy = shape->copy();
    EXPECT_EQ(copy->path, path);
    EXPECT_EQ(copy->clipPaths, shape->clipPaths);
    EXPECT_EQ(copy->strokeDash, shape->strokeDash);
    EXPECT_EQ(shape->strokeDash->retainCount(), 2);
    EXPECT_EQ(copy->strokeDashPhase, 0.75);
    EXPECT_EQ(copy->strokeweight, 3);
    EXPECT_EQ(copy->fillAlpha, 0.25f);
    EXPECT_EQ(copy->strokeAlpha, 0.125f);
    EXPECT_FALSE(copy->filled);
    EXPECT_FALSE(copy->stroked);
    EXPECT_EQ(copy->displayX, 0);
    EXPECT_EQ(copy->displayWidth, 0);
    EXPECT_EQ(copy->alpha, 1);
    EXPECT_TRUE(QVTransformEqualToTransform(copy->transform, QVTransformIdentity));
    EXPECT_EQ(copy->producerTag, 0);
    ASSERT_NE(copy->fillcolor, nullptr); // default colours for a source without any
    ASSERT_NE(copy->strokecolor, nullptr);

    shape->release();
    EXPECT_EQ(path->retainCount(), 2);
    copy->release();
    EXPECT_EQ(path->retainCount(), 1);
    path->release();
}

TEST(XPDFShapePath, CopyWithoutDashKeepsPhaseZero)
{
    XPDFShapePath* shape = new XPDFShapePath();
    shape->setStrokeDash(nullptr, 0, 4);
    XPDFShapePath* copy = shape->copy();
    EXPECT_EQ(copy->strokeDash, nullptr);
    EXPECT_EQ(copy->strokeDashPhase, 0);
    copy->release();
    shape->release();
}

TEST(XPDFItem, NewDisplayRectIsZeroAndCopyEqualsSource)
{
    XPDFItem* item = new XPDFItem();
    QVRect r = item->displayRect();
    EXPECT_EQ(r.origin.x, 0);
    EXPECT_EQ(r.origin.y, 0);
    EXPECT_EQ(r.size.width, 0);
    EXPECT_EQ(r.size.height, 0);
    EXPECT_EQ(item->alpha, 1);

    item->displayX = 1;
    item->displayY = 2;
    item->displayWidth = 3;
    item->displayHeight = 4;
    item->alpha = 0.5f;
    item->transform = QVTransformMakeTranslation(7, 8);
    XPDFItem* copy = item->copy();
    QVRect c = copy->displayRect();
    EXPECT_EQ(c.origin.x, 1);
    EXPECT_EQ(c.origin.y, 2);
    EXPECT_EQ(c.size.width, 3);
    EXPECT_EQ(c.size.height, 4);
    EXPECT_EQ(copy->alpha, 0.5f);
    EXPECT_TRUE(QVTransformEqualToTransform(copy->transform, item->transform));
    copy->release();
    item->release();
}

TEST(XPDFImageFile, CopyDeepCopiesStringsKeepsAlphaAndResetsFrame)
{
    QVString* path = new QVString("/tmp/a.png");
    XPDFImageFile* image = new XPDFImageFile(path);
    ASSERT_NE(image->imagePath, path);
    EXPECT_STREQ(static_cast<const char*>(*image->imagePath), "/tmp/a.png");
    EXPECT_EQ(image->resolutionX, 72);
    EXPECT_EQ(image->resolutionY, 72);
    image->imageTitle = new QVString("title");
    image->alpha = 0.5f;
    image->displayX = 9;
    image->transform = QVTransformMakeScale(3, 3);
    image->rotation = 90;
    image->flipY = true;
    image->sourceValue = 1234567890123LL;
    image->resolutionX = 300;

    XPDFImageFile* copy = image->copy();
    EXPECT_NE(copy->imagePath, image->imagePath);
    EXPECT_STREQ(static_cast<const char*>(*copy->imagePath), "/tmp/a.png");
    ASSERT_NE(copy->imageTitle, nullptr);
    EXPECT_NE(copy->imageTitle, image->imageTitle);
    EXPECT_STREQ(static_cast<const char*>(*copy->imageTitle), "title");
    EXPECT_EQ(copy->alpha, 0.5f);
    EXPECT_EQ(copy->displayX, 0);
    EXPECT_TRUE(QVTransformEqualToTransform(copy->transform, QVTransformIdentity));
    EXPECT_EQ(copy->rotation, 90);
    EXPECT_TRUE(copy->flipY);
    EXPECT_EQ(copy->sourceValue, 1234567890123LL);
    EXPECT_EQ(copy->resolutionX, 300);
    copy->release();
    image->release();
    path->release();
}

TEST(XPDFXObjectImage, DefaultsAndClassNames)
{
    XPDFXObjectImage* image = new XPDFXObjectImage();
    EXPECT_EQ(image->name[0], '\0');
    EXPECT_EQ(image->name[255], '\0');
    EXPECT_EQ(image->imagePath, nullptr);
    EXPECT_TRUE(QVTransformEqualToTransform(image->ctm, QVTransformIdentity));
    EXPECT_STREQ(image->className(), "XPDFXObjectImage");
    EXPECT_EQ(image->retain(), image);
    EXPECT_EQ(image->retainCount(), 2);
    image->imagePath = new QVString("x.png"); // released with the item
    image->release();
    image->release();
}

TEST(ScannedItems, DescriptionWithLoggingOffIsTheTypeName)
{
    XPDFShapePath* shape = new XPDFShapePath();
    XPDFImageFile* image = new XPDFImageFile();
    XPDFItem* item = new XPDFItem();
    EXPECT_EQ(shape->descriptionN(1), shape->idClassName());
    EXPECT_EQ(image->descriptionN(1), image->idClassName());
    EXPECT_EQ(item->descriptionN(0), item->idClassName());
    EXPECT_NE(std::string(shape->idClassName()).find("XPDFShapePath"), std::string::npos);
    item->release();
    image->release();
    shape->release();
}

TEST(ScannedItems, DescriptionWithLoggingOnHasTheDetail)
{
    LoggingOn on;
    XPDFShapePath* shape = new XPDFShapePath();
    shape->displayX = 1;
    shape->stroked = true;
    std::string text = shape->descriptionN(1);
    EXPECT_EQ(text.rfind("    <", 0), 0u) << text;
    EXPECT_NE(text.find("frame:(1.000000, 0.000000, 0.000000, 0.000000), stroked:1, filled:0, "
                        "strokeweight:0.100000"),
              std::string::npos)
        << text;
    XPDFImageFile* image = new XPDFImageFile();
    image->displayHeight = 2;
    text = image->descriptionN(0);
    EXPECT_NE(text.find("displayX: 0.000000, displayY: 0.000000, displayWidth: 0.000000, "
                        "displayHeight: 2.000000"),
              std::string::npos)
        << text;
    image->release();
    shape->release();
}

} // namespace
