/*
 * Exercises XPDFClipPathInContextSize, which hands back the path it was given when that path shows
 * through the clips and null when it does not, and may write a clip rectangle through an out
 * parameter. A table of cases is built from small path helpers; one loop puts each case's clips in
 * an array, makes the call and compares the result, the rectangle and the path's reference count.
 * A second test covers a null path and a null out rectangle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/containers/QVArray.h"
#include "foundation/graphics/QVPath.h"
#include "imaging/pictures/XPDFClipPath.h"

namespace {

// Whatever the caller left in the out rectangle before the call.
const QVRect kUntouched = QVRectMake(-7, -7, -7, -7);

// The transform is stored beside the points, not applied to them, so the function under test has
// to apply it. The caller owns the one reference.
QVPath* rectPath(QVRect r, QVTransform clipTransform = QVTransformIdentity)
{
    QVPath* path = new QVPath();
    path->addRect(r);
    path->close();
    path->transform = clipTransform;
    return path;
}

// An open path of one segment. A vertical or horizontal one has a box without width or height,
// which the hairline rows and the ignored clip depend on.
QVPath* linePath(float x1, float y1, float x2, float y2)
{
    QVPath* path = new QVPath();
    path->moveTo(x1, y1);
    path->lineTo(x2, y2);
    return path;
}

std::string text(QVRect r)
{
    char buf[128];
    // Six significant digits hide float noise when rectangles are compared as text, and four such
    // numbers fit easily in the buffer.
    std::snprintf(buf, sizeof buf, "(%g, %g, %g, %g)", r.origin.x, r.origin.y, r.size.width,
                  r.size.height);
    return buf;
}

struct ClipCase {
    const char* name;
    QVSize context;
    // Scales the context size, not the boxes: 100 x 100 at 0.5 limits the clip rectangle to (0, 0,
    // 50, 50), so a path box at (60, 60) meets the 65 wide clip box and still lies off the
    // rectangle.
    QVTransform scale;
    // Applied after each clip's own transform: (0, 0, 10, 10) scaled by 10 and then moved by 5 is
    // (5, 5, 100, 100); the other order would give (50, 50, 100, 100).
    QVTransform page;
    std::vector<QVPath*> clips; // released by the test
    QVPath* path;               // released by the test
    float extent;
    bool visible;
    QVRect outRect;
};

TEST(XPDFClipPathTest, VisibilityAndClipRectangle)
{
    const QVSize page = QVSizeMake(612, 792);
    const QVTransform id = QVTransformIdentity;
    // In the hairline rows a line at x 99.93 reaches 100.04 and misses the clip starting at
    // 100.05, while one at 99.95 reaches 100.06 and meets it. Against the clip ending at 100, a
    // line at 100.09 starts at 99.99 and meets it, and one at 100.11 starts at 100.01 and misses.
    std::vector<ClipCase> cases = {
        {"no clip, inside the page grown by 2: answered at once, out rectangle untouched",
         page,
         id,
         id,
         {},
         rectPath(QVRectMake(-1, -1, 100, 100)),
         0.1f,
         true,
         kUntouched},
        {"no clip, reaching further out: the ceiled page is the clip rectangle",
         QVSizeMake(611.5f, 791.2f),
         id,
         id,
         {},
         rectPath(QVRectMake(-10, 100, 100, 100)),
         0.1f,
         true,
         QVRectMake(0, 0, 612, 792)},
        {"a clip box without width is ignored, not intersected",
         page,
         id,
         id,
         {linePath(300, 0, 300, 700), rectPath(QVRectMake(100, 100, 200, 200))},
         rectPath(QVRectMake(150, 150, 20, 20)),
         0.1f,
         true,
         QVRectMake(100, 100, 200, 200)},
        {"clip transform first, then the page transform",
         page,
         id,
         QVTransformMakeTranslation(5, 5),
         {rectPath(QVRectMake(0, 0, 10, 10), QVTransformMakeScale(10, 10))},
         rectPath(QVRectMake(50, 50, 200, 10)),
         0.1f,
         true,
         QVRectMake(5, 5, 100, 100)},
        {"a path box meeting the clip box along an edge only is not visible",
         page,
         id,
         id,
         {rectPath(QVRectMake(100, 100, 100, 100))},
         rectPath(QVRectMake(200, 120, 10, 10)),
         0.1f,
         false,
         kUntouched},
        {"a scaled context below one pixel fails",
         QVSizeMake(5, 5),
         QVTransformMakeScale(0, 0),
         id,
         {rectPath(QVRectMake(0, 0, 2, 2))},
         rectPath(QVRectMake(1, 1, 3.5f, 3.5f)),
         0.1f,
         false,
         kUntouched},
        {"a path box off the clip rectangle: null with the rectangle written",
         QVSizeMake(100, 100),
         QVTransformMakeScale(0.5f, 0.5f),
         id,
         {rectPath(QVRectMake(0, 0, 65, 65))},
         rectPath(QVRectMake(60, 60, 10, 10)),
         0.1f,
         false,
         QVRectMake(0, 0, 50, 50)},
        // A vertical hairline tested with extent 0.1 is a box 0.21 wide whose left edge lies
        // 0.1 left of the line: its right edge is x + 0.11, its left edge x - 0.1.
        {"hairline right edge short of a clip starting at 100.05",
         page,
         id,
         id,
         {rectPath(QVRectMake(100.05f, 0, 100, 700))},
         linePath(99.93f, 10, 99.93f, 600),
         0.1f,
         false,
         kUntouched},
        {"hairline right edge reaching a clip starting at 100.05",
         page,
         id,
         id,
         {rectPath(QVRectMake(100.05f, 0, 100, 700))},
         linePath(99.95f, 10, 99.95f, 600),
         0.1f,
         true,
         kUntouched},
        {"hairline left edge reaching a clip ending at 100",
         page,
         id,
         id,
         {rectPath(QVRectMake(0, 0, 100, 700))},
         linePath(100.09f, 10, 100.09f, 600),
         0.1f,
         true,
         kUntouched},
        {"hairline left edge short of a clip ending at 100",
         page,
         id,
         id,
         {rectPath(QVRectMake(0, 0, 100, 700))},
         linePath(100.11f, 10, 100.11f, 600),
         0.1f,
         false,
         kUntouched},
        {"a horizontal hairline grows in height the same way",
         page,
         id,
         id,
         {rectPath(QVRectMake(0, 100.05f, 600, 100))},
         linePath(10, 99.95f, 600, 99.95f),
         0.1f,
         true,
         kUntouched},
    };
    for (ClipCase& c : cases) {
        QVArray* clips = new QVArray();
        for (QVPath* clip : c.clips) {
            clips->addObject(clip);
            // The array now keeps the clip alive, so releasing the array after the call lets go of
            // the clips too.
            clip->release();
        }
        QVRect out = kUntouched;
        QVPath* result = XPDFClipPathInContextSize(c.context, c.path, c.extent, c.scale, c.page, id,
                                                   clips, &out, "name", nullptr);
        EXPECT_EQ(result, c.visible ? c.path : nullptr) << c.name;
        EXPECT_EQ(text(out), text(c.outRect)) << c.name;
        // Has to be read before the release below, which gives up the reference from new.
        EXPECT_EQ(c.path->retainCount(), 1) << c.name << ": no reference is added";
        c.path->release();
        clips->release();
    }
}

TEST(XPDFClipPathTest, NullPathOrNullOutRectangle)
{
    QVRect out = kUntouched;
    EXPECT_EQ(XPDFClipPathInContextSize(QVSizeMake(612, 792), nullptr, 0.1f, QVTransformIdentity,
                                        QVTransformIdentity, QVTransformIdentity, nullptr, &out,
                                        nullptr, nullptr),
              nullptr);
    EXPECT_EQ(text(out), text(kUntouched));

    // The clip rectangle is still worked out when the caller does not want it.
    QVPath* path = rectPath(QVRectMake(-10, 100, 100, 100));
    // The box starts at x -10, outside the page grown by 2, so the quick answer does not apply and
    // the call goes on with neither clips nor a place to write the rectangle.
    EXPECT_EQ(XPDFClipPathInContextSize(QVSizeMake(612, 792), path, 0.1f, QVTransformIdentity,
                                        QVTransformIdentity, QVTransformIdentity, nullptr, nullptr,
                                        nullptr, nullptr),
              path);
    path->release();
}

} // namespace
