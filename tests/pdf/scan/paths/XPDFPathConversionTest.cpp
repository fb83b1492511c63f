#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "pdf/scan/paths/XPDFPathConversion.h"

namespace {

std::vector<QVPathElementType> kinds(QVPath* path)
{
    std::vector<QVPathElementType> out;
    for (int32_t i = 0; i < path->elementCount(); ++i) {
        out.push_back(path->elementAtIndex(i)->type);
    }
    return out;
}

constexpr QVPathElementType M = kQVPathElementTypeMoveToPoint;
constexpr QVPathElementType L = kQVPathElementTypeAddLineToPoint;
constexpr QVPathElementType C = kQVPathElementTypeAddCurveToPoint;
constexpr QVPathElementType Z = kQVPathElementTypeCloseSubpath;

TEST(QVPathFromGfxPath, ClosedFourPointSubpathGivesMoveThreeLinesClose)
{
    GfxPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    path.lineTo(10, 10);
    path.lineTo(0, 10);
    path.close();
    QVPath* qv = QVPathFromGfxPath(&path, 1);
    EXPECT_EQ(kinds(qv), (std::vector<QVPathElementType>{M, L, L, L, Z}));
    EXPECT_EQ(qv->elementAtIndex(2)->points[0].x, 10);
    EXPECT_EQ(qv->elementAtIndex(2)->points[0].y, 10);
    EXPECT_EQ(qv->fillMode, 0);
    qv->release();
}

TEST(QVPathFromGfxPath, SinglePointSubpathWithSkipGivesEmptyPathNotNull)
{
    GfxPath path;
    path.moveTo(5, 5);
    path.close();
    QVPath* qv = QVPathFromGfxPath(&path, 1);
    ASSERT_NE(qv, nullptr);
    EXPECT_EQ(qv->elementCount(), 0);
    qv->release();
    EXPECT_EQ(QVPathFromGfxPath(nullptr, 1), nullptr);
}

TEST(QVPathFromGfxPath, EvenOddClipTypeOfLastKeptSubpathGivesFillModeOneAndItsCTM)
{
    GfxPath path;
    path.moveTo(0, 0);
    path.lineTo(1, 1);
    const double m[6] = {2, 0, 0, 2, 5, 7};
    path.setClipCTM(m);
    path.setClipType(clipEO);
    QVPath* qv = QVPathFromGfxPath(&path, 1);
    EXPECT_EQ(qv->fillMode, 1);
    EXPECT_EQ(qv->transform.a, 2);
    EXPECT_EQ(qv->transform.ty, 7);
    qv->release();

    path.getSubpath(0)->clipType = clipNormal;
    qv = QVPathFromGfxPath(&path, 1);
    EXPECT_EQ(qv->fillMode, 0);
    qv->release();
}

TEST(QVPathFromGfxPath, CurvesBecomeCubicElements)
{
    GfxPath path;
    path.moveTo(0, 0);
    path.curveTo(1, 2, 3, 4, 5, 6);
    path.lineTo(7, 8);
    QVPath* qv = QVPathFromGfxPath(&path, 0);
    ASSERT_EQ(kinds(qv), (std::vector<QVPathElementType>{M, C, L}));
    const QVPathElement* c = qv->elementAtIndex(1);
    EXPECT_EQ(c->points[0].x, 1);
    EXPECT_EQ(c->points[1].y, 4);
    EXPECT_EQ(c->points[2].x, 5);
    qv->release();
}

TEST(QVPathFromGfxPath, TruncatedCurveFlagsAreDrawnAsLines)
{
    GfxPath path;
    path.moveTo(0, 0);
    path.lineTo(1, 1);
    path.getSubpath(0)->curve[1] = 1; // a curve point without its two followers
    QVPath* qv = QVPathFromGfxPath(&path, 0);
    EXPECT_EQ(kinds(qv), (std::vector<QVPathElementType>{M, L}));
    qv->release();
}

TEST(GfxPathFromQVPath, QuadraticBecomesCubicEndingAtItsEndPoint)
{
    QVPath* qv = new QVPath();
    qv->moveTo(0, 0);
    qv->quadCurveTo(10, 10, 20, 0);
    std::unique_ptr<GfxPath> path(GfxPathFromQVPath(qv, 0));
    ASSERT_EQ(path->getNumSubpaths(), 1);
    GfxSubpath* sub = path->getSubpath(0);
    ASSERT_EQ(sub->getNumPoints(), 4);
    EXPECT_EQ(sub->getX(1), 10);
    EXPECT_EQ(sub->getY(1), 10);
    EXPECT_EQ(sub->getX(2), 20);
    EXPECT_EQ(sub->getY(2), 0);
    EXPECT_EQ(sub->getX(3), 20);
    EXPECT_EQ(sub->getY(3), 0);
    EXPECT_EQ(sub->getCurve(1), 1);
    EXPECT_EQ(sub->getCurve(3), 0);
    qv->release();
    EXPECT_EQ(GfxPathFromQVPath(nullptr, 0), nullptr);
}

TEST(GfxPathFromQVPath, CloseAllAddsClosingLinesOnlyWhereNeeded)
{
    QVPath* qv = new QVPath();
    qv->moveTo(0, 0);
    qv->lineTo(10, 0);
    qv->lineTo(10, 10);
    qv->moveTo(20, 20);
    qv->lineTo(30, 20);
    qv->lineTo(20, 20); // already back at its start
    std::unique_ptr<GfxPath> path(GfxPathFromQVPath(qv, 1));
    ASSERT_EQ(path->getNumSubpaths(), 2);
    EXPECT_TRUE(path->getSubpath(0)->isClosed());
    EXPECT_EQ(path->getSubpath(0)->getNumPoints(), 4);
    EXPECT_EQ(path->getSubpath(0)->getX(3), 0);
    EXPECT_TRUE(path->getSubpath(1)->isClosed());
    EXPECT_EQ(path->getSubpath(1)->getNumPoints(), 3);
    qv->release();
}

TEST(PathConversion, RoundTripKeepsEveryPoint)
{
    GfxPath path;
    path.moveTo(0.1, 0.2);
    path.lineTo(100.25, 3.5);
    path.curveTo(1.125, 2.25, 3.375, 4.5, 612.75, 792.125);
    path.close();
    path.moveTo(-5, -6);
    path.lineTo(7, 8);
    QVPath* qv = QVPathFromGfxPath(&path, 1);
    std::unique_ptr<GfxPath> back(GfxPathFromQVPath(qv, 0));
    ASSERT_EQ(back->getNumSubpaths(), path.getNumSubpaths());
    for (int i = 0; i < path.getNumSubpaths(); ++i) {
        GfxSubpath* a = path.getSubpath(i);
        GfxSubpath* b = back->getSubpath(i);
        ASSERT_EQ(a->getNumPoints(), b->getNumPoints()) << i;
        EXPECT_EQ(a->isClosed(), b->isClosed());
        for (int j = 0; j < a->getNumPoints(); ++j) {
            EXPECT_EQ(static_cast<float>(a->getX(j)), static_cast<float>(b->getX(j)));
            EXPECT_EQ(static_cast<float>(a->getY(j)), static_cast<float>(b->getY(j)));
            EXPECT_EQ(a->getCurve(j), b->getCurve(j));
        }
    }
    qv->release();
}

TEST(QVPathsFromGfxPaths, ConvertsInOrder)
{
    GfxPath a, b;
    a.moveTo(0, 0);
    a.lineTo(1, 0);
    b.moveTo(5, 5);
    b.lineTo(6, 0);
    GfxPath* paths[2] = {&a, &b};
    QVArray* array = QVPathsFromGfxPaths(paths, 2, 1);
    ASSERT_EQ(array->count(), 2);
    QVPath* second = static_cast<QVPath*>(array->objectAtIndex(1));
    EXPECT_EQ(second->elementAtIndex(0)->points[0].x, 5);
    array->release();
    EXPECT_EQ(QVPathsFromGfxPaths(nullptr, 2, 1), nullptr);
}

} // namespace
