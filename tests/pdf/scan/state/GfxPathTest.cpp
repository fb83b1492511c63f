#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "pdf/scan/state/GfxPath.h"

namespace {

struct Pt {
    double x, y;
    int curve;
};

std::vector<Pt> points(GfxSubpath* sub)
{
    std::vector<Pt> out;
    for (int i = 0; i < sub->getNumPoints(); ++i) {
        out.push_back({sub->getX(i), sub->getY(i), sub->getCurve(i)});
    }
    return out;
}

TEST(GfxPath, CloseThenLineStartsSecondSubpathAtLastPoint)
{
    GfxPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    path.close();
    path.lineTo(20, 20);

    ASSERT_EQ(path.getNumSubpaths(), 2);
    GfxSubpath* first = path.getSubpath(0);
    EXPECT_TRUE(first->isClosed());
    ASSERT_EQ(first->getNumPoints(), 3);
    EXPECT_EQ(first->getX(2), 10);
    EXPECT_EQ(first->getY(2), 10);
    GfxSubpath* second = path.getSubpath(1);
    EXPECT_FALSE(second->isClosed());
    ASSERT_EQ(second->getNumPoints(), 2);
    EXPECT_EQ(second->getX(0), 10);
    EXPECT_EQ(second->getY(0), 10);
    EXPECT_EQ(second->getX(1), 20);
    EXPECT_EQ(second->getY(1), 20);
}

TEST(GfxPath, MoveThenCloseMakesOneClosedPoint)
{
    GfxPath path;
    path.moveTo(5, 5);
    path.close();
    ASSERT_EQ(path.getNumSubpaths(), 1);
    EXPECT_TRUE(path.getSubpath(0)->isClosed());
    ASSERT_EQ(path.getSubpath(0)->getNumPoints(), 1);
    EXPECT_EQ(path.getSubpath(0)->getX(0), 5);
    EXPECT_FALSE(path.pendingMove);
}

TEST(GfxPath, SecondMoveReplacesPendingPointWithoutEmptySubpath)
{
    GfxPath path;
    path.moveTo(1, 1);
    path.moveTo(2, 3);
    EXPECT_TRUE(path.isCurPt());
    EXPECT_FALSE(path.isPath());
    path.lineTo(4, 4);
    ASSERT_EQ(path.getNumSubpaths(), 1);
    EXPECT_EQ(path.getSubpath(0)->getX(0), 2);
    EXPECT_EQ(path.getSubpath(0)->getY(0), 3);
}

TEST(GfxPath, CurveStoresThreeFlaggedPoints)
{
    GfxPath path;
    path.moveTo(0, 0);
    path.curveTo(1, 2, 3, 4, 5, 6);
    std::vector<Pt> pts = points(path.getSubpath(0));
    ASSERT_EQ(pts.size(), 4u);
    EXPECT_EQ(pts[0].curve, 0);
    EXPECT_EQ(pts[1].curve, 1);
    EXPECT_EQ(pts[2].curve, 1);
    EXPECT_EQ(pts[3].curve, 0);
    EXPECT_EQ(pts[3].x, 5);
    EXPECT_EQ(pts[3].y, 6);
}

// Growth past the initial 16 places, for lines, curves and subpaths alike.
TEST(GfxPath, GrowsPointsAndSubpathsBeyondInitialCapacity)
{
    GfxPath path;
    for (int s = 0; s < 40; ++s) {
        path.moveTo(s, 0);
        for (int i = 0; i < 15; ++i) {
            path.curveTo(s, i, s, i + 0.5, s, i + 1);
        }
        path.lineTo(s, 100);
    }
    ASSERT_EQ(path.getNumSubpaths(), 40);
    for (int s = 0; s < 40; ++s) {
        GfxSubpath* sub = path.getSubpath(s);
        ASSERT_EQ(sub->getNumPoints(), 1 + 45 + 1);
        EXPECT_GE(sub->pointCapacity, sub->pointCount);
        EXPECT_EQ(sub->getX(46), s);
        EXPECT_EQ(sub->getY(46), 100);
        EXPECT_EQ(sub->getY(45), 15);
    }
}

TEST(GfxPath, CopyIsDeepAndKeepsClipTags)
{
    GfxPath path;
    path.moveTo(0, 0);
    path.lineTo(1, 1);
    const double m[6] = {2, 0, 0, 2, 5, 6};
    path.setClipCTM(m);
    path.setClipType(clipEO);
    path.getSubpath(0)->close();

    std::unique_ptr<GfxPath> copy(path.copy());
    path.offset(100, 100);
    ASSERT_EQ(copy->getNumSubpaths(), 1);
    GfxSubpath* sub = copy->getSubpath(0);
    EXPECT_EQ(sub->getX(1), 1);
    EXPECT_TRUE(sub->isClosed());
    EXPECT_EQ(sub->clipType, clipEO);
    EXPECT_EQ(copy->clipType, clipEO);
    EXPECT_EQ(sub->clipCTM[4], 5);
    EXPECT_EQ(copy->clipCTM[5], 6);
    EXPECT_EQ(sub->pointCapacity, path.getSubpath(0)->pointCapacity);
}

TEST(GfxPath, AppendCopiesSubpathsAndDropsPendingMove)
{
    GfxPath a;
    a.moveTo(0, 0);
    a.lineTo(1, 0);
    GfxPath b;
    b.moveTo(5, 5);
    b.lineTo(6, 6);
    b.moveTo(9, 9);
    a.moveTo(7, 7);
    a.append(&b);
    a.append(&a); // appending to itself doubles it
    EXPECT_FALSE(a.pendingMove);
    ASSERT_EQ(a.getNumSubpaths(), 4);
    EXPECT_EQ(a.getSubpath(1)->getX(0), 5);
    EXPECT_EQ(a.getSubpath(3)->getX(1), 6);
}

TEST(GfxPath, SegmentWithoutCurrentPointIsIgnored)
{
    GfxPath path;
    path.lineTo(1, 1);
    path.curveTo(1, 1, 2, 2, 3, 3);
    path.close();
    EXPECT_EQ(path.getNumSubpaths(), 0);
}

} // namespace
