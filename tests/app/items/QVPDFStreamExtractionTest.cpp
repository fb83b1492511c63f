/*
 * Checks the writing of PDF image streams to picture files. One test writes each fixture image and
 * has a script compare it with what pdfimages makes of the same document; others check colour
 * spaces found by name, the place where mask files are put, and small PDFs built in memory with
 * broken image dictionaries. A stream is reached through its page's resources and handed over with
 * the page's colour-space dictionary, so the document and the looked-up objects must stay alive
 * until the extraction returns.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <string>
#include <vector>

#include "app/images/QVImagePreview.h"
#include "app/items/QVCPDFUtilities.h"
#include "app/items/QVPDFStreamExtraction.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "pdf/document/Page.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/streams/Stream.h"
#include "tests/support/PdfBuilder.h"
#include "tests/support/ReadFile.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

const std::string kStreams = std::string(VC_FIXTURES_DIR) + "/items/image-streams.pdf";

// The image XObject /Im of a page and the page's colour-space resources, held while in scope.
class PageImage {
public:
    // Each step that finds nothing leaves the remaining objects as they were made, so stream() and
    // colorSpaces() answer null instead of failing. Callers assert on stream() before they go on.
    PageImage(QVPDFFileHandle* document, int pageNumber)
    {
        Page* page = document ? document->page(pageNumber) : nullptr;
        Dict* resources = page ? page->getResourceDict() : nullptr;
        if (resources == nullptr) {
            return;
        }
        resources->lookup("XObject", &xobjects_);
        if (xobjects_.isDict()) {
            xobjects_.getDict()->lookup("Im", &image_);
        }
        resources->lookup("ColorSpace", &spaces_);
    }
    ~PageImage()
    {
        image_.free();
        xobjects_.free();
        spaces_.free();
    }
    // The pointer is borrowed from image_ and is good only while this object lives; the same holds
    // for colorSpaces().
    Stream* stream() { return image_.isStream() ? image_.getStream() : nullptr; }
    Dict* colorSpaces() { return spaces_.isDict() ? spaces_.getDict() : nullptr; }

private:
    Object xobjects_, image_, spaces_;
};

struct StreamCase {
    int page;
    const char* kind;
    const char* extension; // of the file written
    const char* image;     // pdfimages' file of the picture
    // Null here, or in key, leaves the matching option off the script's command line.
    const char* mask;      // and of its mask, when it writes one
    const char* key;       // a colour-key mask's colour
    int tolerance;
};

// Every data format and mask kind, written by the program and by pdfimages from the same stream,
// shows the same picture: lossless where the output is (PNG, JPEG 2000), within the loss of the
// JPEG writer for JPEG data.
TEST(QVPDFStreamExtractionTest, EachKindMatchesPdfimages)
{
    // pdfimages runs once for the whole document and numbers its files in order, giving a mask a
    // number of its own. Pages 6 and 7 therefore take two numbers each, and page 8 gets pi-009. A
    // page added before the end of the fixture shifts the names of those that follow.
    testsupport::TempFolder folder("stream-extract");
    const testsupport::RunResult listed =
        testsupport::runProgram({"pdfimages", "-png", kStreams, folder / "pi"});
    ASSERT_EQ(listed.status, 0) << listed.err;
    auto document = QVCPDFUtilities::initPDFDocumentAtPath(kStreams, std::nullopt);
    ASSERT_NE(document, nullptr);
    // Only the JPEG row allows a difference, since its output is encoded with loss; the others
    // must match exactly.
    const StreamCase cases[] = {
        {1, "raw RGB", "png", "pi-000.png", nullptr, nullptr, 0},
        {2, "raw 1-bit gray", "png", "pi-001.png", nullptr, nullptr, 0},
        {3, "indexed", "png", "pi-002.png", nullptr, nullptr, 0},
        {4, "JPEG", "jpeg", "pi-003.png", nullptr, nullptr, 12},
        {5, "JPEG 2000", "jp2", "pi-004.png", nullptr, nullptr, 0},
        {6, "soft mask", "png", "pi-005.png", "pi-006.png", nullptr, 0},
        {7, "stencil mask stream", "png", "pi-007.png", "pi-008.png", nullptr, 0},
        {8, "colour-key mask", "png", "pi-009.png", nullptr, "255,0,255", 0},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.kind);
        PageImage image(document.get(), c.page);
        ASSERT_NE(image.stream(), nullptr);
        const std::string out = folder / ("ours-" + std::to_string(c.page) + "." + c.extension);
        ASSERT_TRUE(QVPDFStreamExtraction::extractPDFStream(image.stream(), image.colorSpaces(),
                                                            out, 1.0f, 1));
        // The file is of the kind its name says.
        const std::string head = testsupport::readFile(out).substr(0, 8);
        const std::string expectedHead = std::string(c.extension) == "png"    ? "\x89PNG"
                                         : std::string(c.extension) == "jpeg" ? "\xFF\xD8"
                                                                              : "\0\0\0\x0CjP";
        EXPECT_EQ(head.compare(0, expectedHead.size(), expectedHead), 0);
        // The script tells its verdict by its exit status, where 0 means a match, and its output
        // is printed when the check fails.
        std::vector<std::string> args = {"/usr/bin/python3",
                                         std::string(VC_FIXTURES_DIR) +
                                             "/items/compare_extracted.py",
                                         out,
                                         folder / c.image,
                                         "--tolerance",
                                         std::to_string(c.tolerance)};
        if (c.mask) {
            args.insert(args.end(), {"--mask", folder / c.mask});
        }
        if (c.key) {
            args.insert(args.end(), {"--key", c.key});
        }
        const testsupport::RunResult compared = testsupport::runProgram(args);
        EXPECT_EQ(compared.status, 0) << compared.out << compared.err;
    }
}

// A colour space named by the stream is the one the page's resources give that name.
TEST(QVPDFStreamExtractionTest, NamedColourSpaceComesFromTheResources)
{
    testsupport::TempFolder folder("stream-extract");
    auto document = QVCPDFUtilities::initPDFDocumentAtPath(kStreams, std::nullopt);
    ASSERT_NE(document, nullptr);
    // Page 9 is not in the table above: its image gives its colour space by name, so the
    // dictionary passed along is what makes it readable.
    PageImage image(document.get(), 9);
    ASSERT_NE(image.stream(), nullptr);
    const std::string out = folder / "named.png";
    ASSERT_TRUE(
        QVPDFStreamExtraction::extractPDFStream(image.stream(), image.colorSpaces(), out, 1.0f, 1));
    const QVRGBAPicture picture = QVImagePreview::initImageAtPath(out);
    ASSERT_EQ(picture.width, 8);
    // Red, green, blue and white, with red in the highest byte and alpha in the lowest. The
    // pattern runs diagonally: pixel (3, 2) takes entry (3 + 2) % 4 = 1, which is green.
    const uint32_t palette[] = {0xFF0000FF, 0x00FF00FF, 0x0000FFFF, 0xFFFFFFFF};
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            EXPECT_EQ(picture.pixel(x, y), palette[(x + y) % 4]) << x << "," << y;
        }
    }
}

// A mask goes into a folder of its own inside the process's private folder, never beside other
// masks under a shared name.
TEST(QVPDFStreamExtractionTest, MasksStayInThePrivateFolder)
{
    testsupport::TempFolder tmp("stream-extract-tmp");
    // Set before the private folder is asked for, so that the folder is made inside this test's
    // own one.
    testsupport::ScopedEnvironment tmpdir("TMPDIR", tmp.path());
    auto document = QVCPDFUtilities::initPDFDocumentAtPath(kStreams, std::nullopt);
    ASSERT_NE(document, nullptr);
    Page* page = document->page(6);
    ASSERT_NE(page, nullptr);
    Object xobjects, image, mask;
    page->getResourceDict()->lookup("XObject", &xobjects);
    xobjects.getDict()->lookup("Im", &image);
    image.getStream()->getDict()->lookup("SMask", &mask);
    ASSERT_TRUE(mask.isStream());
    // The same mask is written twice on purpose, to show that the two files do not overwrite each
    // other.
    const std::string first = QVPDFStreamExtraction::extractPDFMaskStream(mask.getStream());
    const std::string second = QVPDFStreamExtraction::extractPDFMaskStream(mask.getStream());
    // Freed only now, because the stream pointers passed above are borrowed from these objects.
    mask.free();
    image.free();
    xobjects.free();
    const std::string privateFolder = QVPrivateTempFolder::shared().path();
    for (const std::string& path : {first, second}) {
        SCOPED_TRACE(path);
        // The slash is part of the comparison; without it a neighbour such as /tmp/ab would pass
        // as lying inside /tmp/a.
        EXPECT_EQ(path.compare(0, privateFolder.size() + 1, privateFolder + "/"), 0);
        // Both files bear this same name, so the inequality checked below can only come from their
        // folders.
        EXPECT_EQ(path.substr(path.rfind('/')), "/SMask.png");
        struct stat st;
        EXPECT_EQ(stat(path.c_str(), &st), 0);
    }
    EXPECT_NE(first, second);
    // The private folder is shared by the process, so it is removed here, while the test's folder
    // around it still exists.
    EXPECT_TRUE(QVPrivateTempFolder::shared().removeMadeFolder());
}

// Streams that are no usable image answer NO and write nothing, whatever they claim; a soft
// mask that names itself is read once. Data that give at least one row make a picture.
TEST(QVPDFStreamExtractionTest, HostileStreams)
{
    testsupport::TempFolder folder("stream-extract");
    struct Hostile {
        std::string image;
        bool written;
    };
    // The second row claims 99999 x 99999 x 3 bytes, about 30 GB, which must be refused and not
    // allocated. A depth of 7 bits is none that PDF allows. The last row needs 2 x 3 = 6 bytes a
    // row, so the 7 bytes of data fill the first of its two rows, and a picture is written.
    const std::vector<Hostile> images = {
        {"/Width 4 /Height 4 /BitsPerComponent 8", false}, // no colour space
        {"/Width 99999 /Height 99999 /BitsPerComponent 8 /ColorSpace /DeviceRGB", false},
        {"/Width -3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB", false},
        {"/Width 4 /Height 4 /BitsPerComponent 7 /ColorSpace /DeviceRGB", false},
        {"/Width 4 /Height 4 /BitsPerComponent 8 /ColorSpace /CS9", false}, // not in resources
        {"/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode", false},
        {"/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask 5 0 R", true},
    };
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(images[i].image);
        const std::string data = "garbage";
        // Objects are numbered by their position, starting at 1: the image is object 4 and the
        // mask object 5. The mask names itself as its own mask, and only the last row refers to
        // it.
        const std::string pdf = testsupport::pdfFromObjects({
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] /Resources << /XObject << /Im 4 "
            "0 R >> /ColorSpace << /CS0 /DeviceGray >> >> >>",
            "<< /Type /XObject /Subtype /Image " + images[i].image + " /Length " +
                std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream",
            "<< /Type /XObject /Subtype /Image /Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace "
            "/DeviceGray /SMask 5 0 R /Length 0 >>\nstream\n\nendstream",
        });
        const std::string path = folder / ("hostile-" + std::to_string(i) + ".pdf");
        ASSERT_TRUE(testsupport::writeFile(path, pdf));
        auto document = QVCPDFUtilities::initPDFDocumentAtPath(path, std::nullopt);
        ASSERT_NE(document, nullptr);
        PageImage image(document.get(), 1);
        ASSERT_NE(image.stream(), nullptr);
        const std::string out = folder / ("out-" + std::to_string(i) + ".png");
        EXPECT_EQ(QVPDFStreamExtraction::extractPDFStream(image.stream(), image.colorSpaces(), out,
                                                          1.0f, 1),
                  images[i].written);
        struct stat st;
        // The answer and the disk must agree: a refused stream may not leave a file behind, not
        // even an empty one.
        EXPECT_EQ(stat(out.c_str(), &st) == 0, images[i].written);
    }
    EXPECT_FALSE(QVPDFStreamExtraction::extractPDFStream(nullptr, folder / "x.png", 1.0f));
    // The mask call returns a path, so it reports failure by an empty string.
    EXPECT_EQ(QVPDFStreamExtraction::extractPDFMaskStream(nullptr), "");
}

} // namespace
