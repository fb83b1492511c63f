#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVPath.h"
#include "pdf/scan/paths/XPDFClipVisibility.h"

namespace {

QVPath* rectClip(float x, float y, float w, float h)
{
    QVPath* p = new QVPath();
    p->addRect(QVRectMake(x, y, w, h));
    p->close();
    return p;
}

// A triangle whose box is (0, 0, 12, 12).
QVPath* triangleClip()
{
    QVPath* p = new QVPath();
    p->moveTo(0, 0);
    p->lineTo(12, 0);
    p->lineTo(0, 12);
    p->close();
    return p;
}

struct VisibilityCase {
    const char* name;
    int clip; // 0 none, 1 rectangle (0, 0, 12, 12), 2 triangle with that box, 3 empty box
    QVRect content;
    bool visible;
    bool allRect;
    bool noClip;
};

void PrintTo(const VisibilityCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClipVisibility : public testing::TestWithParam<VisibilityCase> { };

TEST_P(ClipVisibility, AnswersAndFlags)
{
    const VisibilityCase& c = GetParam();
    QVArray* clips = new QVArray();
    QVPath* clip = nullptr;
    if (c.clip == 1) {
        clip = rectClip(0, 0, 12, 12);
    } else if (c.clip == 2) {
        clip = triangleClip();
    } else if (c.clip == 3) {
        clip = rectClip(40, 40, 0, 0);
    }
    if (clip) {
        clips->addObject(clip);
        clip->release();
    }
    bool allRect = !c.allRect, noClip = !c.noClip;
    bool visible = XPDFClipIsContentVisibleInClipContext(QVSizeMake(100, 100), QVTransformIdentity,
                                                         clips, c.content, &allRect, &noClip);
    EXPECT_EQ(visible, c.visible);
    // The two-step form gives the same verdict.
    EXPECT_EQ(XPDFClipBoxesAdmitContent(QVSizeMake(100, 100),
                                        XPDFClipBoxesInContext(QVTransformIdentity, clips),
                                        c.content),
              c.visible);
    if (c.visible) {
        EXPECT_EQ(allRect, c.allRect);
        EXPECT_EQ(noClip, c.noClip);
    }
    clips->release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClipVisibility,
    testing::Values(
        VisibilityCase{"NoClip", 0, QVRectMake(10, 10, 5, 5), true, true, true},
        VisibilityCase{"OutsideContext", 0, QVRectMake(150, 150, 5, 5), false, false, false},
        VisibilityCase{"RectOverlapsTwoByTwo", 1, QVRectMake(10, 10, 5, 5), true, true, false},
        VisibilityCase{"RectMisses", 1, QVRectMake(50, 50, 5, 5), false, false, false},
        VisibilityCase{"SmallInsideTriangle", 2, QVRectMake(2, 2, 3, 3), true, false, true},
        VisibilityCase{"WideInsideTriangle", 2, QVRectMake(2, 2, 6, 3), true, false, false},
        VisibilityCase{"EmptyBoxDoesNotHide", 3, QVRectMake(10, 10, 5, 5), true, false, false}),
    [](const testing::TestParamInfo<VisibilityCase>& info) {
        return std::string(info.param.name);
    });

TEST(ClipVisibility, ClipTransformThenContextTransform)
{
    QVArray* clips = new QVArray();
    QVPath* clip = rectClip(0, 0, 10, 10);
    clip->transform = QVTransformMakeTranslation(50, 0);
    clips->addObject(clip);
    clip->release();
    // Clip box after both transforms: (50, 40, 10, 10).
    QVTransform shiftUp = QVTransformMakeTranslation(0, 40);
    EXPECT_TRUE(XPDFClipIsContentVisibleInClipContext(QVSizeMake(100, 100), shiftUp, clips,
                                                      QVRectMake(52, 42, 2, 2), nullptr, nullptr));
    EXPECT_FALSE(XPDFClipIsContentVisibleInClipContext(QVSizeMake(100, 100), shiftUp, clips,
                                                       QVRectMake(5, 5, 2, 2), nullptr, nullptr));
    const std::vector<QVRect> boxes = XPDFClipBoxesInContext(shiftUp, clips);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FLOAT_EQ(boxes[0].origin.x, 50.0f);
    EXPECT_FLOAT_EQ(boxes[0].origin.y, 40.0f);
    EXPECT_FLOAT_EQ(boxes[0].size.width, 10.0f);
    EXPECT_FLOAT_EQ(boxes[0].size.height, 10.0f);
    clips->release();
}

} // namespace
