/*
 * Checks the decisions behind three list controls with plain values and no window: what a table
 * cell shows for a source item, how a drop target answers a drag, and which image, alpha and title
 * size a button gets. Cell content is a snapshot, so the cell test asks for it again after
 * changing its item. The drop target carries its highlight from one call to the next, which makes
 * the order of the drag calls matter, while the button look is handed its whole state each time.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/items/QVSourceFileItem.h"
#include "app/list/QVDragDropTarget.h"
#include "app/list/QVImageButtonLook.h"
#include "app/list/QVSourceTableCellContent.h"
#include "tests/app/ScopedConfigHome.h"
#include "tests/support/TempFolder.h"

namespace {

// Members are built in the order they are declared, so home_ must stay above config_, which takes
// its path in the constructor.
class CellTest : public ::testing::Test {
protected:
    CellTest() : config_(home_.path())
    {
        std::ifstream in(std::string(VC_FIXTURES_DIR) + "/items/plain.pdf", std::ios::binary);
        std::ofstream(folder_ / "a.pdf", std::ios::binary) << in.rdbuf();
        item_ = QVSourceFileItem::initWithPath(folder_ / "a.pdf");
    }
    testsupport::TempFolder home_{"cell-home"};
    testsupport::TempFolder folder_{"cell-files"};
    apptest::ScopedConfigHome config_;
    std::unique_ptr<QVSourceFileItem> item_;
};

TEST_F(CellTest, RowShowsItsItemAndItsResultState)
{
    ASSERT_TRUE(item_);
    QVSourceTableCellContent cell = QVSourceTableCellContent::forItem(*item_);
    EXPECT_EQ(cell.title, "a.pdf");
    EXPECT_EQ(cell.tooltip, "a.pdf");
    EXPECT_EQ(cell.sourceIcon, "icon_pdf");
    EXPECT_EQ(cell.outputIcon, "icon_xlsx");
    // The search can match at position 0 alone, so this tests the beginning of the text and leaves
    // the rest open.
    EXPECT_EQ(cell.info.rfind("1 Pages, ", 0), 0u) << cell.info;
    EXPECT_EQ(cell.statusImage, kQVStatusPendingImage);

    struct Case {
        const char* name;
        bool outputExists;
        bool failed;
        const char* status;
        const char* text;
    };
    const Case cases[] = {
        {"output written", true, false, kQVStatusSuccessImage, "All Pages, XLSX, Success!"},
        {"output gone", false, false, kQVStatusFailureImage, "All Pages, XLSX, Failed!"},
        {"old output, failed run", true, true, kQVStatusFailureImage, "All Pages, XLSX, Failed!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string output = folder_ / "a.xlsx";
        // Takes away the file written by the case before; "output gone" would otherwise still find
        // the one from "output written".
        unlink(output.c_str());
        if (c.outputExists) {
            std::ofstream(output) << "x";
        }
        item_->setOutputPath(output);
        item_->setConversionError(c.failed ? std::optional<std::string>("broken") : std::nullopt);
        cell = QVSourceTableCellContent::forItem(*item_);
        EXPECT_EQ(cell.statusImage, c.status);
        EXPECT_EQ(cell.conversionInfo, c.text);
        // outputEnabled follows the file alone: after a failed run over an old output the row
        // reads Failed, yet the output stays enabled.
        EXPECT_EQ(cell.outputEnabled, c.outputExists);
        // A finished row tells what its pages left out; a failed one its error.
        item_->setPageNotes("Page 2: left out");
        cell = QVSourceTableCellContent::forItem(*item_);
        EXPECT_EQ(cell.tooltip, c.outputExists && !c.failed ? "a.pdf\nPage 2: left out"
                                : c.failed                  ? "broken"
                                                            : "a.pdf");
        item_->setPageNotes("");
    }

    // The last case left an error and an existing output on the item, and the pending state has to
    // replace both.
    cell = QVSourceTableCellContent::resetBeforeConversion(*item_);
    EXPECT_FALSE(item_->outputPath().has_value());
    EXPECT_EQ(cell.statusImage, kQVStatusPendingImage);
    EXPECT_EQ(cell.conversionInfo, "All Pages, XLSX, Ready!");
}

TEST(QVDragDropTargetTest, DragHoldingAFolderIsRefusedAndUnhighlighted)
{
    testsupport::TempFolder folder("drop-target");
    const std::string pdf = folder / "a.pdf";
    // No isFolder is set on this target, so the drag needs a real file and a real folder to tell
    // apart.
    std::ofstream(pdf) << "%PDF";
    QVDragDropTarget target;
    EXPECT_EQ(target.draggingEntered(true, {pdf, pdf}), QVDropOperation::Every);
    EXPECT_TRUE(target.isHighlighted());
    EXPECT_EQ(target.draggingUpdated(true, true, {pdf, folder.path()}), QVDropOperation::None);
    EXPECT_FALSE(target.isHighlighted());
    EXPECT_EQ(target.draggingEntered(true, {pdf, folder.path()}), QVDropOperation::None);
    EXPECT_FALSE(target.isHighlighted());

    EXPECT_EQ(target.draggingEntered(true, {pdf}), QVDropOperation::Every);
    EXPECT_EQ(target.draggingUpdated(false, true, {pdf}), QVDropOperation::None);
    EXPECT_EQ(target.draggingUpdated(true, false, {}), QVDropOperation::Copy);
    target.draggingExited();
    EXPECT_FALSE(target.isHighlighted());
}

TEST(QVDragDropTargetTest, DroppedFilesGoAsURLsBeforePaths)
{
    QVDragDropTarget target;
    // These paths do not exist on disk, so the folder question is answered here.
    target.isFolder = [](const std::string&) { return false; };
    std::vector<std::string> urls;
    std::vector<std::string> paths;
    target.openFiles = [&](const std::vector<std::string>& p) { paths = p; };
    EXPECT_TRUE(target.performDragOperation(true, {"/a b/c.pdf", "/d%.pdf"}));
    EXPECT_EQ(paths, (std::vector<std::string>{"/a b/c.pdf", "/d%.pdf"}));
    paths.clear();

    // openFiles stays set, so the empty paths below show that the URL callback replaces it and is
    // not called in addition.
    target.openFileURLs = [&](const std::vector<std::string>& u) { urls = u; };
    target.draggingEntered(true, {"/x.pdf"});
    EXPECT_TRUE(target.performDragOperation(true, {"/a b/c.pdf", "/d%.pdf", "/\xC3\xA9.pdf"}));
    EXPECT_FALSE(target.isHighlighted());
    // A space becomes %20 and a percent sign %25, while the two UTF-8 bytes C3 A9 are escaped one
    // by one and the slashes stay.
    EXPECT_EQ(urls, (std::vector<std::string>{"file:///a%20b/c.pdf", "file:///d%25.pdf",
                                              "file:///%C3%A9.pdf"}));
    EXPECT_TRUE(paths.empty());
    urls.clear();
    EXPECT_TRUE(target.performDragOperation(false, {}));
    EXPECT_TRUE(urls.empty());
}

TEST(QVImageButtonLookTest, ImageByState)
{
    QVImageButtonImages images;
    images.normal = {"n", 20, 10};
    images.mouseDown = {"d", 20, 10};
    images.disabled = {"x", 20, 10};
    images.mouseIn = {"", 0, 0}; // missing hover image
    images.normalDark = {"nd", 20, 10};
    images.disabledDark = {"xd", 0, 10}; // empty: not usable
    struct Case {
        bool enabled, down, inside, dark;
        const char* image;
    };
    const Case cases[] = {
        {true, false, false, false, "n"},
        {true, false, true, false, "n"}, // missing hover -> normal
        {true, true, true, false, "d"},
        {true, true, false, false, "n"}, // pressed, pointer left
        {true, false, false, true, "nd"},
        {true, true, true, true, "d"}, // no dark pressed image -> the light one
        {false, false, false, false, "x"},
        {false, false, false, true, "x"}, // dark variant empty -> the light one
    };
    for (const Case& c : cases) {
        const QVImageButtonState state{c.enabled, c.down, c.inside, c.dark};
        // A press counts while the pointer is inside, so {true, true, false, false} shows "n". An
        // unusable image gives way to the next candidate, as "xd" with its width of 0 does to "x".
        const QVButtonImage* image = QVImageButtonLook::imageForState(images, state);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->name, c.image) << c.enabled << c.down << c.inside << c.dark;
    }
    // Only a light normal image: dark shows it.
    QVImageButtonImages lightOnly;
    lightOnly.normal = {"n", 20, 10};
    EXPECT_EQ(QVImageButtonLook::imageForState(lightOnly, {true, false, true, true})->name, "n");
    EXPECT_EQ(QVImageButtonLook::imageForState(QVImageButtonImages(), {}), nullptr);
}

TEST(QVImageButtonLookTest, AlphaActionAndTitleSize)
{
    EXPECT_EQ(QVImageButtonLook::alphaForState({true, false, false, false}), 1.0);
    // This is the float 0.6 widened to double; the exact comparison would fail against a plain
    // 0.6.
    EXPECT_EQ(QVImageButtonLook::alphaForState({false, false, false, false}), 0.6000000238418579);
    EXPECT_TRUE(QVImageButtonLook::releaseSendsAction({true, true, true, false}));
    EXPECT_FALSE(QVImageButtonLook::releaseSendsAction({true, true, false, false})); // outside
    EXPECT_FALSE(QVImageButtonLook::releaseSendsAction({false, true, true, false}));
    // The size is no fixed share of the argument: 10 gives 6, but 40 gives 20 and not 24.
    EXPECT_EQ(QVImageButtonLook::titleFontSize(10), 6);
    EXPECT_EQ(QVImageButtonLook::titleFontSize(40), 20);
}

} // namespace
