// The scanner's callbacks called as the interpreter's dispatch calls them: text conversion,
// image keys and the image cache, and the visibility tests of fills.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>

#include "foundation/containers/QVDictionary.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/scan/color/GfxImageColorMap.h"
#include "pdf/scan/color/spaces/GfxDeviceGrayColorSpace.h"
#include "pdf/scan/interpreter/Gfx.h"
#include "tests/pdf/scan/scanner/ScanTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A private work folder, removed with everything in it at the end of the test.
class WorkFolder {
public:
    WorkFolder() : path(temp.path()) { folder = new QVString(-1, path.c_str()); }
    ~WorkFolder() { folder->release(); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;

    int fileCount()
    {
        std::error_code ec;
        int n = 0;
        for (auto it = fs::directory_iterator(path + "/tempMedia", ec);
             !ec && it != fs::directory_iterator(); ++it) {
            ++n;
        }
        return n;
    }

    testsupport::TempFolder temp{"vc-scanner"};
    std::string path;
    QVString* folder;
};

// A graphics state over a letter page, owned by the holder.
struct TestState {
    TestState() : box(0, 0, 612, 792), state(72, 72, &box, 0, 0) { }
    PDFRectangle box;
    GfxState state;
};

// A 2 x 2 8-bit gray image in memory with its colour map.
struct GrayImage {
    GrayImage()
    {
        Object dict;
        dict.initNull();
        str = new MemStream(data, 0, sizeof data, &dict);
        Object decode;
        decode.initNull();
        map = new GfxImageColorMap(8, &decode, new GfxDeviceGrayColorSpace());
    }
    ~GrayImage()
    {
        delete map;
        delete str;
    }
    GrayImage(const GrayImage&) = delete;
    GrayImage& operator=(const GrayImage&) = delete;

    char data[4] = {0, 85, 127, static_cast<char>(255)};
    MemStream* str;
    GfxImageColorMap* map;
};

// --- Text ---

struct TextCase {
    const char* name;
    std::vector<unsigned> units;
    double dx, dy;
    std::vector<std::string> expected;
};

void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScannerText : public testing::TestWithParam<TextCase> { };

TEST_P(ScannerText, ReportsCleanedUtf8)
{
    const TextCase& c = GetParam();
    TestState s;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    std::vector<unsigned> units = c.units;
    scanner.xpdf_callBack_didScanText(&s.state, units.data(), static_cast<int>(units.size()), c.dx,
                                      c.dy);
    EXPECT_EQ(delegate.lines, c.expected);
}

const TextCase kText[] = {
    {"SixteenAsciiBytes", std::vector<unsigned>(16, 'a'), 1, 0, {"text 'aaaaaaaaaaaaaaaa' 1 0"}},
    // A span's replacement text comes whole, however long.
    {"SeventeenBytesKept",
     std::vector<unsigned>(17, 'a'),
     1,
     0,
     {"text '" + std::string(17, 'a') + "' 1 0"}},
    {"SixCjkKept",
     std::vector<unsigned>(6, 0x4E2D),
     1,
     0,
     {"text '\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD' 1 0"}},
    // Ligature characters are written as their letters.
    {"LigatureFF", {0xFB00}, 1, 0, {"text 'ff' 1 0"}},
    {"LigatureFI", {0xFB01}, 1, 0, {"text 'fi' 1 0"}},
    {"LigatureFL", {0xFB02}, 1, 0, {"text 'fl' 1 0"}},
    {"LigatureFFI", {0xFB03}, 1, 0, {"text 'ffi' 1 0"}},
    {"LigatureFFL", {0xFB04}, 1, 0, {"text 'ffl' 1 0"}},
    {"LigatureLongST", {0xFB05}, 1, 0, {"text 'st' 1 0"}},
    {"LigatureST", {0xFB06}, 1, 0, {"text 'st' 1 0"}},
    {"LigatureNeighboursKept", {0xFB07, 0xFB4F}, 1, 0, {"text '\xEF\xAC\x87\xEF\xAD\x8F' 1 0"}},
    {"LigaturesInsideLongText",
     {'o', 0xFB03, 'c', 'e', ' ', 'a', 0xFB04, 'u', 'e', 'n', 't', ' ', 0xFB01, 'n', 'd', ' ', 'i',
      't'},
     1,
     0,
     {"text 'office affluent find it' 1 0"}},
    // Several right-to-left letters of one glyph come in visual order, as the line's glyphs
    // do, to be read back with them: lam-alef as alef, lam; not with a Latin letter among them.
    {"RightToLeftLettersOfOneGlyphInVisualOrder",
     {0x0644, 0x0627},
     1,
     0,
     {"text '\xD8\xA7\xD9\x84' 1 0"}},
    {"MixedDirectionsKeptInOrder",
     {0x05D0, 'a'},
     1,
     0,
     {"text '\xD7\x90"
      "a' 1 0"}},
    {"ControlCharacterEmpty", {0x0001}, 1, 0, {"text '' 1 0"}},
    {"TabBecomesBlank", {0x0009}, 1, 0, {"text ' ' 1 0"}},
    {"HyphenTripleBecomesOneHyphen", {0x2D, 0xAD, 0x2010}, 1, 0, {"text '\xE2\x80\x90' 1 0"}},
    {"BlankQuadrupleBecomesOneBlank", {0x09, 0x0D, 0x20, 0xA0}, 1, 0, {"text ' ' 1 0"}},
    {"NoAdvanceDropped", {'a'}, 0, 0, {}},
    {"VerticalAdvanceKept", {'a'}, 0, 1, {"text 'a' 0 1"}},
    {"NegativeDxPositiveDyKept", {'a'}, -1, 2, {"text 'a' -1 2"}},
    {"NoUnitsDropped", {}, 1, 0, {}},
    {"BrokenSurrogateDropped", {0xD800, 'a'}, 1, 0, {}},
    {"SurrogatePairCombined", {0xD83D, 0xDE00}, 1, 0, {"text '\xF0\x9F\x98\x80' 1 0"}},
};
INSTANTIATE_TEST_SUITE_P(Text, ScannerText, testing::ValuesIn(kText),
                         [](const testing::TestParamInfo<TextCase>& i) { return i.param.name; });

TEST(ScannerText, TransparentFormLayerDropsText)
{
    TestState s;
    s.state.formOpacity = 0.005f;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    unsigned a = 'a';
    scanner.xpdf_callBack_didScanText(&s.state, &a, 1, 1, 0);
    EXPECT_TRUE(delegate.lines.empty());
}

// --- Image keys ---

struct KeyCase {
    const char* name;
    std::string itemName;
    std::string key;
};

void PrintTo(const KeyCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScannerImageKey : public testing::TestWithParam<KeyCase> { };

TEST_P(ScannerImageKey, IsASafeFileName)
{
    char key[kXPDFItemNameSize];
    XPDFScannerImageKey(GetParam().itemName.c_str(), key);
    EXPECT_EQ(std::string(key), GetParam().key);
}

// Keys follow the one rule for names in file names (QVMakeSafeFileName): letters, digits, '-',
// '_' and '.' stay, every other byte becomes '_', never "." or "..".
const KeyCase kKeys[] = {
    {"PlainName", "Im1", "Im1"},
    {"FormPrefix", "Depth2_F_I", "Depth2_F_I"},
    {"PathSeparatorsBecomeUnderscores", "../../etc/passwd", ".._.._etc_passwd"},
    {"BackslashSeparator", "a\\b", "a_b"},
    {"OddBytesBecomeUnderscores", "a b:c*d", "a_b_c_d"},
    {"DotNeverStays", ".", "_"},
    {"DotDotNeverStays", "..", "__"},
    {"EmptyName", "", "invalid_name"},
    {"OnlyOddBytes", "???", "___"},
    {"Utf8LettersKept", "Bild\xC3\xA4", "Bild\xC3\xA4"},
    {"Utf8SymbolReplaced", "Im\xE2\x86\x92", "Im___"},
    {"BrokenUtf8Replaced", "a\xC3(b\xFF", "a__b_"},
    {"OverlongUtf8Replaced", "a\xC0\xAF", "a__"},
};
INSTANTIATE_TEST_SUITE_P(Keys, ScannerImageKey, testing::ValuesIn(kKeys),
                         [](const testing::TestParamInfo<KeyCase>& i) { return i.param.name; });

TEST(ScannerImageKey, LongNameCutOnCharacterBoundary)
{
    // 1,100 characters, the first a single byte so that two-byte characters straddle the cut.
    std::string name = "x";
    while (name.size() < 1100) {
        name += "\xC3\xA4";
    }
    char key[kXPDFItemNameSize];
    XPDFScannerImageKey(name.c_str(), key);
    const size_t length = std::strlen(key);
    EXPECT_EQ(length, 1023u);
    EXPECT_EQ(std::string(key), name.substr(0, 1023));
}

// --- Images ---

TEST(ScannerImages, SameKeyTwiceWritesOneFileAndReportsTwice)
{
    WorkFolder work;
    TestState s;
    GrayImage image;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, work.folder, nullptr);
    char name[] = "Im1";
    for (int i = 0; i < 2; ++i) {
        scanner.xpdf_callBack_didScanImage(&s.state, nullptr, image.str, 2, 2, image.map, nullptr,
                                           0, name);
    }
    ASSERT_EQ(delegate.lines, (std::vector<std::string>{"image Im1", "image Im1"}));
    EXPECT_EQ(delegate.images[0], delegate.images[1]);
    EXPECT_EQ(work.fileCount(), 1);
    EXPECT_TRUE(fs::exists(delegate.images[0]->imagePath->UTF8String()));
    EXPECT_EQ(scanner.getImageCache()->count(), 1);
}

TEST(ScannerImages, TwoScannersWriteTwoFiles)
{
    WorkFolder work;
    TestState s;
    GrayImage image;
    char name[] = "Im1";
    for (int i = 0; i < 2; ++i) {
        RecordingDelegate delegate;
        XPDFScanner scanner(&delegate, work.folder, nullptr);
        scanner.xpdf_callBack_didScanImage(&s.state, nullptr, image.str, 2, 2, image.map, nullptr,
                                           0, name);
        EXPECT_EQ(delegate.lines.size(), 1u);
    }
    EXPECT_EQ(work.fileCount(), 2);
}

TEST(ScannerImages, SkipGraphicsWritesNothing)
{
    WorkFolder work;
    ScanDocument doc(buildScanPdf({"0 0 10 10 re f"}));
    GrayImage image;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, work.folder, nullptr);
    ASSERT_EQ(scanner.scanPageAtIndex(doc.page(1), 0, true, true), kXPDFScanDone);
    TestState s;
    char name[] = "Im1";
    scanner.xpdf_callBack_didScanImage(&s.state, nullptr, image.str, 2, 2, image.map, nullptr, 0,
                                       name);
    scanner.xpdf_callBack_didScanImageMask(&s.state, nullptr, image.str, 2, 2, image.map, 0, 0,
                                           GfxRGB{0, 0, 0}, name);
    scanner.xpdf_callBack_didScanPathPattern(&s.state, false, true, false, name);
    scanner.xpdf_callBack_didScanShadingFill(&s.state, nullptr, name);
    // The plain path of the page is still reported.
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"path F 0 0 10 10"}));
    EXPECT_EQ(work.fileCount(), 0);
}

TEST(ScannerImages, TransparentFormLayerDropsImage)
{
    WorkFolder work;
    TestState s;
    s.state.formOpacity = 0.005f;
    GrayImage image;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, work.folder, nullptr);
    char name[] = "Im1";
    scanner.xpdf_callBack_didScanImage(&s.state, nullptr, image.str, 2, 2, image.map, nullptr, 0,
                                       name);
    EXPECT_TRUE(delegate.lines.empty());
    EXPECT_EQ(work.fileCount(), 0);
}

TEST(ScannerImages, MaskWithNonMarkingFillDropped)
{
    WorkFolder work;
    TestState s;
    Object cs;
    ScanDocument doc(buildScanPdf({""}, "<< >>",
                                  {"[/Separation /None /DeviceGray << /FunctionType 2 /Domain "
                                   "[0 1] /C0 [1] /C1 [0] /N 1 >>]"}));
    doc.doc->getXRef()->fetch(3, 0, &cs);
    s.state.setFillColorSpace(GfxColorSpace::parse(&cs));
    cs.free();
    ASSERT_TRUE(s.state.fillColorSpace && s.state.fillColorSpace->isNonMarking());
    GrayImage image;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, work.folder, nullptr);
    char name[] = "M";
    scanner.xpdf_callBack_didScanImageMask(&s.state, nullptr, image.str, 2, 2, image.map, 0, 0,
                                           GfxRGB{0, 0, 0}, name);
    EXPECT_TRUE(delegate.lines.empty());
    EXPECT_EQ(work.fileCount(), 0);
}

TEST(ScannerImages, NoWorkFolderDropsImageWithoutWriting)
{
    TestState s;
    GrayImage image;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    EXPECT_EQ(scanner.getTempMediaFolder(), nullptr);
    char name[] = "Im1";
    scanner.xpdf_callBack_didScanImage(&s.state, nullptr, image.str, 2, 2, image.map, nullptr, 0,
                                       name);
    EXPECT_TRUE(delegate.lines.empty());
    EXPECT_EQ(scanner.getImageCache()->count(), 0);
}

// The dispatch names an image inside a form after the form; a name of 1,100 characters is cut
// to 1,023 and the image is still written and reported.
struct DispatchNameCase {
    const char* name;
    int formDepth;
    std::string formName;
    std::string resource;
    std::string itemName; // the expected item name (at most 255 bytes)
};

void PrintTo(const DispatchNameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScannerDispatchName : public testing::TestWithParam<DispatchNameCase> { };

TEST_P(ScannerDispatchName, NamesTheItemAndWritesTheFile)
{
    const DispatchNameCase& c = GetParam();
    WorkFolder work;
    ScanDocument doc(buildScanPdf({""}));
    Page* page = doc.page(1);
    ASSERT_NE(page, nullptr);
    GrayImage image;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, work.folder, nullptr);
    PDFRectangle box(0, 0, 612, 792);
    Gfx gfx(doc.doc, 1, nullptr, 72, 72, &box, nullptr, 0, XPDFScanner_Callback_isCancelled,
            &scanner);
    page->setScanner(&scanner);
    TestState s;
    s.state.formDepth = c.formDepth;
    std::snprintf(s.state.formName, sizeof s.state.formName, "%s", c.formName.c_str());
    gfx.sendCallback_didScanImage(&s.state, nullptr, image.str, 2, 2, image.map, nullptr, 0,
                                  c.resource.c_str());
    page->setScanner(nullptr);
    ASSERT_EQ(delegate.images.size(), 1u);
    EXPECT_EQ(std::string(delegate.images[0]->name), c.itemName);
    EXPECT_TRUE(fs::exists(delegate.images[0]->imagePath->UTF8String()));
    EXPECT_EQ(work.fileCount(), 1);
}

const DispatchNameCase kDispatchNames[] = {
    {"OutsideForms", 0, "", "I", "I"},
    {"InsideFormAtDepth2", 2, "F", "I", "Depth2_F_I"},
    {"LongNameCut", 0, "", std::string(1100, 'n'), std::string(255, 'n')},
    {"LongNameInsideForm", 1, "F", std::string(1100, 'n'), "Depth1_F_" + std::string(246, 'n')},
};
INSTANTIATE_TEST_SUITE_P(Names, ScannerDispatchName, testing::ValuesIn(kDispatchNames),
                         [](const testing::TestParamInfo<DispatchNameCase>& i) {
                             return i.param.name;
                         });

// --- Fills ---

TEST(ScannerFills, TransparentFillDropsPatternAndShading)
{
    WorkFolder work;
    TestState s;
    s.state.moveTo(0, 0);
    s.state.lineTo(10, 0);
    s.state.lineTo(10, 10);
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, work.folder, nullptr);
    char name[] = "P";
    scanner.xpdf_callBack_didScanPathPattern(&s.state, false, true, false, name);
    scanner.xpdf_callBack_didScanShadingFill(&s.state, nullptr, name);
    ASSERT_EQ(delegate.lines, (std::vector<std::string>{"pattern F 0 0 10 10", "shading"}));
    s.state.fillOpacity = 0.005;
    scanner.xpdf_callBack_didScanPathPattern(&s.state, false, true, false, name);
    scanner.xpdf_callBack_didScanShadingFill(&s.state, nullptr, name);
    EXPECT_EQ(delegate.lines.size(), 2u);
}

TEST(ScannerFills, ShadingFillWithoutPathStillReported)
{
    TestState s;
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    char name[] = "Sh";
    scanner.xpdf_callBack_didScanShadingFill(&s.state, nullptr, name);
    scanner.xpdf_callBack_didScanPathPattern(&s.state, false, true, false, name);
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"shading"}));
}

TEST(ScannerFills, NanOpacityNeverDrops)
{
    TestState s;
    s.state.moveTo(0, 0);
    s.state.lineTo(10, 10);
    s.state.fillOpacity = std::nan("");
    s.state.formOpacity = std::nanf("");
    RecordingDelegate delegate;
    XPDFScanner scanner(&delegate, nullptr, nullptr);
    scanner.xpdf_callBack_didScanPath(&s.state, false, true, false);
    EXPECT_EQ(delegate.lines, (std::vector<std::string>{"path F 0 0 10 10"}));
}

} // namespace
