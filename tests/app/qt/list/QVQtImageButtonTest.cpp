#include <gtest/gtest.h>

#include <QTest>

#include "app/qt/list/QVListImages.h"
#include "app/qt/list/QVQtImageButton.h"

namespace {

// The button draws what its state picks, and only a release inside an enabled button acts.
TEST(QVQtImageButtonTest, StatesPickImagesAndOnlyAReleaseInsideActs)
{
    QVListImages::setFolder(QStringLiteral(VC_BIN_DIR "/gridmason-images"));
    QVQtImageButton button;
    button.setImages(QStringLiteral("btn-convert"), QStringLiteral("no-such-image"),
                     QStringLiteral("btn-convert-down"), QString());
    button.resize(120, 32);
    button.show();
    int actions = 0;
    button.setAction([&] { ++actions; });

    EXPECT_EQ(button.currentImage(), "btn-convert");
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(button.currentImage(), "btn-convert-down");
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(actions, 1);

    // Released outside: no action.
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    EXPECT_EQ(actions, 1);

    // Disabled: the normal image (no disabled one) at 0.6, and no action.
    button.setEnable(false);
    EXPECT_EQ(button.currentImage(), "btn-convert");
    EXPECT_DOUBLE_EQ(button.currentAlpha(), double(0.6f));
    QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_EQ(actions, 1);
}

} // namespace
