// Picture runs as WordprocessingML: the exact VML shape and DrawingML picture of faint, flipped,
// turned, anchored and page-placed pictures, the word versions without a picture form, and the
// DrawingML stacking order of pictures behind and in front of the text.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/writers/utilities/QVDocxUtilities.h"
#include "tests/docx/analysis/support/DocxModelBuilder.h"
#include "tests/docx/tables/drawings/RunImageBuilder.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

using namespace docxtest;

namespace {

const char* const kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
const char* const kPic = "http://schemas.openxmlformats.org/drawingml/2006/picture";

// Writes the default run property through the library's own writer, so a change in its XML moves
// the expected text along with the actual one. Only the part after it is pinned letter by letter.
std::string runProperties()
{
    return xmlOf([](QVXMLFileWriter* w) {
        QVDocxUtilities::WriteRProperty(QVDocxUtilities::defaultRProperty(), w);
    });
}

struct PictureCase {
    const char* name;
    // Selects the form that writeWithXMLWriterVersion produces: 2006 gives VML, 2007 gives
    // DrawingML, and 2008 and 2010 leave a run with nothing but its properties.
    int version;
    // Applied to a fresh picture() just before writing, so a case states only what differs from
    // that picture.
    std::function<void(QVDocxRunImage*)> edit;
    // What follows the run properties inside w:r.
    std::string drawing;
};

// A picture at (10, 20), 30 x 40, fifth in scan order (N = 5), number 3 behind the text.
QVDocxRunImage* picture(bool withFile)
{
    QVDocxRunImage* image =
        imagetest::newImage(10, 20, 30, 40, 4, withFile ? "/media/tmp/IMG_photo_1.png" : "");
    // Number 3 behind the text is expected as z-index -251654144 in VML, which is -251658240 +
    // 4096, and as relativeHeight 3072 in DrawingML. In front of the text the values are 251662336
    // and 503319552. In both layers the DrawingML value is the VML one plus 251657216.
    image->pictZIndex = 3;
    image->pictLayer = QVDocxRunPict::kLayerBehindText;
    auto* rId = newString("rId_ab12");
    image->setImageRelationshipId(rId);
    rId->release();
    // The angle brackets are there to test escaping: both forms must write the title as
    // Im&lt;1&gt; inside an attribute.
    auto* title = newString("Im<1>");
    image->setRunImageTitle(title);
    title->release();
    return image;
}

// Faint, mirrored both ways, turned a quarter, anchored to a paragraph whose top is at 15.3.
void faintTurnedAnchored(QVDocxRunImage* image, QVDocxParagraph* paragraph)
{
    // In DrawingML 0.5 becomes amt 50000. In VML it becomes opacity 32896f, and the image data
    // also gets a gain and a black level, which the case with alpha 0.8 must not have.
    image->pictInfo->alpha = 0.5f;
    image->pictInfo->flipX = true;
    image->pictInfo->flipY = true;
    // VML takes the degrees as they are, while DrawingML counts in 60000ths of a degree: 90 x
    // 60000 = 5400000.
    image->pictInfo->rotation = 90;
    image->anchorParagraph = paragraph;
    // The picture's top is at 20, so it lies 20 - 15.3 = 4.7 points below the paragraph's top.
    // DrawingML keeps the fraction, 4.7 x 12700 = 59690, but VML is expected to write a whole 5pt.
    image->anchorParagraphTop = 15.3f;
}

// Opaque but for 0.8, mirrored upside down, in front of the text, placed on the page.
void lightFrontOnPage(QVDocxRunImage* image)
{
    // Both expected VML opacities are the alpha times 65792: 0.5 gives 32896, and 0.8 gives
    // 52633.6, written as 52634f.
    image->pictInfo->alpha = 0.8f;
    image->pictInfo->flipY = true;
    image->pictLayer = QVDocxRunPict::kLayerInFrontOfText;
}

const std::string kDrawingNamespaces =
    std::string(" xmlns:a=\"") + kA + "\" xmlns:pic=\"" + kPic + "\"";

// The DrawingML picture of picture() with what the cases change: the anchor's stacking, the
// vertical placement, the alpha and the transform's attributes.
std::string drawingML(const std::string& stacking, const std::string& vertical,
                      const std::string& amount, const std::string& xfrm)
{
    // Lengths are in EMU, 12700 to the point: x 10 gives 127000, width 30 gives 381000 and height
    // 40 gives 508000. The argument for the vertical placement is an open fragment that ends
    // inside wp:posOffset, because the closing tags follow here. The one for the transform needs
    // its own leading space.
    return "<w:drawing" + kDrawingNamespaces +
           "><wp:anchor distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\" simplePos=\"0\" " +
           stacking +
           " locked=\"0\" layoutInCell=\"1\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>"
           "<wp:positionH relativeFrom=\"page\"><wp:posOffset>127000</wp:posOffset>"
           "</wp:positionH><wp:positionV " +
           vertical +
           "</wp:posOffset></wp:positionV><wp:extent cx=\"381000\" cy=\"508000\"/>"
           "<wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/>"
           "<wp:docPr id=\"5\" name=\"Im&lt;1&gt;\"/><wp:cNvGraphicFramePr>"
           "<a:graphicFrameLocks noChangeAspect=\"1\"/></wp:cNvGraphicFramePr>"
           "<a:graphic><a:graphicData uri=\"" +
           kPic +
           "\"><pic:pic><pic:nvPicPr><pic:cNvPr id=\"5\" name=\"Image 5\"/><pic:cNvPicPr/>"
           "</pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rId_ab12\" cstate=\"print\">"
           "<a:alphaModFix amt=\"" +
           amount +
           "\"/></a:blip><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm" +
           xfrm +
           "><a:off x=\"0\" y=\"0\"/><a:ext cx=\"381000\" cy=\"508000\"/></a:xfrm>"
           "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
           "</a:graphicData></a:graphic></wp:anchor></w:drawing>";
}

// The lambdas of the anchored cases capture the bare paragraph pointer, so the paragraph must stay
// alive for as long as the returned cases are used.
std::vector<PictureCase> pictureCases(QVDocxParagraph* paragraph)
{
    return {
        {"VML faint, flipped both ways, turned, anchored", 2006,
         [paragraph](QVDocxRunImage* i) { faintTurnedAnchored(i, paragraph); },
         "<w:pict><v:shape type=\"#_x0000_t75\""
         " alt=\"Image, Index(5), Rect(10, 20, 30, 40), File(IMG_photo_1.png)\""
         " filled=\"false\" stroked=\"false\" style=\"position:absolute;width:30.00pt;"
         "height:40.00pt;rotation:90;flip:x y;z-index:-251654144;"
         "mso-position-horizontal-relative:page;margin-left:10.00pt;"
         "mso-position-vertical-relative:paragraph;margin-top:5pt;\">"
         "<v:imagedata r:id=\"rId_ab12\" o:title=\"Im&lt;1&gt;\" gain=\"34078f\""
         " blacklevel=\"11796f\"/><v:fill opacity=\"32896f\"/></v:shape></w:pict>"},
        {"VML light, flipped upside down, in front, on the page", 2006, lightFrontOnPage,
         "<w:pict><v:shape type=\"#_x0000_t75\""
         " alt=\"Image, Index(5), Rect(10, 20, 30, 40), File(IMG_photo_1.png)\""
         " filled=\"false\" stroked=\"false\" style=\"position:absolute;width:30.00pt;"
         "height:40.00pt;flip:y;z-index:251662336;"
         "mso-position-horizontal-relative:page;margin-left:10.00pt;"
         "mso-position-vertical-relative:page;margin-top:20.00pt;\">"
         "<v:imagedata r:id=\"rId_ab12\" o:title=\"Im&lt;1&gt;\"/>"
         "<v:fill opacity=\"52634f\"/></v:shape></w:pict>"},
        {"VML opaque, mirrored, without a file", 2006,
         [](QVDocxRunImage* i) {
             // The alpha stays as the builder set it, and the expected shape has no v:fill element
             // at all rather than one with full opacity.
             i->pictInfo->flipX = true;
             // Without a path the whole alt attribute goes away, whereas a null title still leaves
             // an empty o:title.
             i->setImagePath(nullptr);
             i->setRunImageTitle(nullptr);
         },
         "<w:pict><v:shape type=\"#_x0000_t75\" filled=\"false\" stroked=\"false\""
         " style=\"position:absolute;width:30.00pt;height:40.00pt;flip:x;z-index:-251654144;"
         "mso-position-horizontal-relative:page;margin-left:10.00pt;"
         "mso-position-vertical-relative:page;margin-top:20.00pt;\">"
         "<v:imagedata r:id=\"rId_ab12\" o:title=\"\"/></v:shape></w:pict>"},
        {"DrawingML faint, flipped both ways, turned, anchored", 2007,
         [paragraph](QVDocxRunImage* i) { faintTurnedAnchored(i, paragraph); },
         drawingML("relativeHeight=\"3072\" behindDoc=\"1\"",
                   "relativeFrom=\"paragraph\"><wp:posOffset>59690", "50000",
                   " rot=\"5400000\" flipH=\"1\" flipV=\"1\"")},
        {"DrawingML light, flipped upside down, in front, on the page", 2007, lightFrontOnPage,
         drawingML("relativeHeight=\"503319552\" behindDoc=\"0\"",
                   "relativeFrom=\"page\"><wp:posOffset>254000", "80000", " flipV=\"1\"")},
        // The drawing forms of paths (2008 to 2010) have no picture form.
        {"Word version 2008: properties alone", 2008, [](QVDocxRunImage*) {}, ""},
        {"Word version 2010: properties alone", 2010, [](QVDocxRunImage*) {}, ""},
    };
}

} // namespace

// Runs each case under each locale, since a decimal comma in a width such as 30.00pt would spoil
// the style. The comparison takes in the whole run, so an extra, lost or reordered attribute fails
// too.
TEST(QVDocxRunImageWriterTest, PicturesAreExactInEveryVersionAndLocale)
{
    QVDocxParagraph* paragraph = newTextParagraph("anchor");
    // Taken before a locale is switched, so run properties that changed with the locale would show
    // up as a difference.
    const std::string rPr = runProperties();
    for (const char* locale : kLocales) {
        ProcessLocale scope(locale);
        ASSERT_TRUE(scope.ok()) << locale;
        for (const PictureCase& c : pictureCases(paragraph)) {
            // A new picture for each case, because the edits change it in place and would
            // otherwise add up.
            QVDocxRunImage* image = picture(true);
            c.edit(image);
            EXPECT_EQ(
                xmlOf([&](QVXMLFileWriter* w) { image->writeWithXMLWriterVersion(w, c.version); }),
                "<w:r>" + rPr + c.drawing + "</w:r>")
                << c.name << " in " << locale;
            image->release();
        }
    }
    paragraph->release();
}

TEST(QVDocxRunImageWriterTest, TheDocumentWritesVML)
{
    QVDocxRunImage* image = picture(true);
    const std::string written = xmlOf([&](QVXMLFileWriter* w) { image->writeWithXMLWriter(w); });
    EXPECT_EQ(written,
              xmlOf([&](QVXMLFileWriter* w) { image->writeWithXMLWriterVersion(w, 2006); }));
    // Without this check the comparison above would also hold if both calls wrote the same wrong
    // thing, such as a run without a picture.
    EXPECT_NE(written.find("<w:pict><v:shape type=\"#_x0000_t75\""), std::string::npos);
    image->release();
}

// Writes one picture for each entry, listed from the lowest to the highest, and reads back its
// relativeHeight. The large number 200000 checks that a high picture behind the text still stays
// below the next layers.
TEST(QVDocxRunImageWriterTest, DrawingMLStackingIsNonNegativeAndKeepsTheOrderOfZ)
{
    struct Stacked {
        int32_t layer;
        int64_t number;
    };
    // In the order of their z: behind the text, on another layer, in front of the text.
    const Stacked stack[] = {
        {QVDocxRunPict::kLayerBehindText, 0},      {QVDocxRunPict::kLayerBehindText, 7},
        {QVDocxRunPict::kLayerBehindText, 200000}, {0, 5},
        {QVDocxRunPict::kLayerInFrontOfText, 0},   {QVDocxRunPict::kLayerInFrontOfText, 9}};
    std::vector<long long> heights;
    for (const Stacked& s : stack) {
        // No file path is needed, because only the stacking attribute is read from the result.
        QVDocxRunImage* image = picture(false);
        image->pictLayer = s.layer;
        image->pictZIndex = s.number;
        const std::string xml =
            xmlOf([&](QVXMLFileWriter* w) { image->writeWithXMLWriterVersion(w, 2007); });
        const size_t at = xml.find("relativeHeight=\"");
        ASSERT_NE(at, std::string::npos);
        // The searched text relativeHeight=" is 16 characters long, so the number starts there,
        // and stoll stops at the closing quote.
        heights.push_back(std::stoll(xml.substr(at + 16)));
        image->release();
    }
    for (size_t i = 0; i < heights.size(); ++i) {
        EXPECT_GE(heights[i], 0) << i;
        if (i > 0) {
            // The heights must differ strictly, since two equal ones would no longer say which
            // picture lies on top.
            EXPECT_GT(heights[i], heights[i - 1]) << i;
        }
    }
    // The lowest number behind the text lands exactly on 0, so the shift that keeps the heights
    // from going negative has no slack below it.
    EXPECT_EQ(heights.front(), 0);
}
