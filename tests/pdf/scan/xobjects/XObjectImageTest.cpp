// Image XObjects and inline images: which report an image dictionary reaches, with what, and
// which dictionaries fail with "Bad image parameters".
#include <gtest/gtest.h>

#include <ostream>

#include "pdf/document/objects/Dict.h"
#include "tests/pdf/scan/xobjects/XObjectTestSupport.h"

using xobjtest::join;
using xobjtest::XObjectHarness;

namespace {

struct ImageCase {
    const char* name;
    const char* dict;     // the image XObject's dictionary (/Subtype /Image is added)
    const char* extra;    // a second stream "/M" under XObject (the mask), or empty
    const char* expected; // reports, " | " between them
    const char* message;  // the one message expected, or empty for none
};

void PrintTo(const ImageCase& c, std::ostream* os)
{
    *os << c.name;
}

const ImageCase kImageCases[] = {
    {"GrayImage", "/Width 2 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray", "",
     "image 2x3 Im1 bits 8 comps 1", ""},
    {"AbbreviatedKeys", "/W 2 /H 3 /BPC 4 /CS /DeviceRGB", "", "image 2x3 Im1 bits 4 comps 3", ""},
    {"SixteenBits", "/Width 1 /Height 1 /BitsPerComponent 16 /ColorSpace /DeviceCMYK", "",
     "image 1x1 Im1 bits 16 comps 4", ""},
    {"NamedColorSpace", "/Width 1 /Height 1 /BitsPerComponent 8 /ColorSpace /CS0", "",
     "image 1x1 Im1 bits 8 comps 3", ""},
    {"WidthZero", "/Width 0 /Height 3 /BitsPerComponent 8 /ColorSpace /DeviceGray", "", "",
     "Bad image parameters"},
    {"HeightNotInteger", "/Width 2 /Height 3.5 /BitsPerComponent 8 /ColorSpace /DeviceGray", "", "",
     "Bad image parameters"},
    {"ThreeBits", "/Width 2 /Height 2 /BitsPerComponent 3 /ColorSpace /DeviceGray", "", "",
     "Bad image parameters"},
    {"ThirtyTwoBits", "/Width 2 /Height 2 /BitsPerComponent 32 /ColorSpace /DeviceGray", "", "",
     "Bad image parameters"},
    {"NegativeBits", "/Width 2 /Height 2 /BitsPerComponent -8 /ColorSpace /DeviceGray", "", "",
     "Bad image parameters"},
    {"ColourImageWithoutBits", "/Width 2 /Height 2 /ColorSpace /DeviceGray", "", "",
     "Bad image parameters"},
    {"NoColorSpace", "/Width 2 /Height 2 /BitsPerComponent 8", "", "", "Bad image parameters"},
    {"UnknownColorSpace", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /Nowhere", "", "",
     "Bad color space 'Nowhere' | Bad image parameters"},
    {"ImageMaskNotBoolean", "/Width 2 /Height 2 /ImageMask 1", "", "", "Bad image parameters"},
    {"MaskWithoutBits", "/Width 8 /Height 2 /ImageMask true", "", "mask Im1 invert 0 fill 0,0,0",
     ""},
    {"MaskDecodeInverts", "/Width 8 /Height 2 /ImageMask true /Decode [1 0]", "",
     "mask Im1 invert 1 fill 0,0,0", ""},
    {"MaskDecodeNotArray", "/Width 8 /Height 2 /ImageMask true /Decode 5", "", "",
     "Bad image parameters"},
    {"MaskOfTwoBits", "/Width 8 /Height 2 /ImageMask true /BitsPerComponent 2", "", "",
     "Bad image parameters"},
    {"ColourKey",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB "
     "/Mask [0 10 5 5 200 255]",
     "", "image 2x2 Im1 bits 8 comps 3 key 0-10,5-5,200-255", ""},
    {"ColourKeyMaximumBelowMinimum",
     "/Width 2 /Height 2 /BitsPerComponent 8 "
     "/ColorSpace /DeviceGray /Mask [0 10 5 3]",
     "", "image 2x2 Im1 bits 8 comps 1", ""},
    {"ColourKeyOutOfRange",
     "/Width 2 /Height 2 /BitsPerComponent 4 /ColorSpace /DeviceGray "
     "/Mask [0 16]",
     "", "image 2x2 Im1 bits 4 comps 1", ""},
    {"ColourKeyTooShort",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray "
     "/Mask [3]",
     "", "image 2x2 Im1 bits 8 comps 1", ""},
    {"SoftMask", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask /M",
     "/Width 4 /Height 5 /BitsPerComponent 8 /ColorSpace /DeviceGray", "softmasked Im1 mask 4x5",
     ""},
    {"SoftMaskWithMatte", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask /M",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0.5 /x 1]",
     "softmasked Im1 mask 2x2 matte 0.5,0,1", "Invalid Matte entry in soft mask"},
    {"SoftMaskMatteWrongLength",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask /M",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray /Matte [0.5]",
     "softmasked Im1 mask 2x2", "Invalid Matte entry in soft mask"},
    {"SoftMaskInRGB", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask /M",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "", "Bad image parameters"},
    {"SoftMaskOfThreeBits",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask /M",
     "/Width 2 /Height 2 /BitsPerComponent 3 /ColorSpace /DeviceGray", "", "Bad image parameters"},
    {"SoftMaskWithoutWidth",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask /M",
     "/Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "", "Bad image parameters"},
    {"SoftMaskWidthZero", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /SMask /M",
     "/Width 0 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray", "", "Bad image parameters"},
    {"ExplicitMask", "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask /M",
     "/Width 8 /Height 4 /BitsPerComponent 1 /ImageMask true /Decode [1 0]",
     "masked Im1 mask 8x4 invert 1", ""},
    {"ExplicitMaskNotImageMask",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask /M",
     "/Width 8 /Height 4 /BitsPerComponent 1", "", "Bad image parameters"},
    {"ExplicitMaskOfFourBitsWithoutSpace",
     "/Width 2 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Mask /M",
     "/Width 8 /Height 4 /BitsPerComponent 4 /ImageMask true", "", "Bad image parameters"},
};

class XObjectImageTable : public ::testing::TestWithParam<ImageCase> { };

TEST_P(XObjectImageTable, ReportsOrRejectsTheImage)
{
    const ImageCase& c = GetParam();
    XObjectHarness h("<< /XObject << >> /ColorSpace << /CS0 /DeviceRGB >> >>");
    if (*c.extra) {
        h.addStream({"XObject"}, "M", std::string("<< ") + c.extra + " >>", "mask data");
    }
    std::string dict = std::string("<< /Subtype /Image ") + c.dict + " >>";
    // The mask is named by the resource name M; the image dictionary refers to it by value.
    if (*c.extra) {
        Object xobjects;
        h.resources.dictLookup("XObject", &xobjects);
        Object mask;
        xobjects.dictLookup("M", &mask);
        h.addStream({"XObject"}, "Im1", "<< >>", "image data");
        Object image;
        xobjects.dictLookup("Im1", &image);
        Object parsed;
        scantest::parseObj(dict, &parsed);
        for (int i = 0; i < parsed.dictGetLength(); ++i) {
            Object val;
            parsed.dictGetVal(i, &val);
            if (val.isName("M")) {
                val.free();
                mask.copy(&val);
            }
            image.streamGetDict()->add(copyString(parsed.dictGetKey(i)), &val);
        }
        parsed.free();
        image.free();
        mask.free();
        xobjects.free();
    } else {
        h.addStream({"XObject"}, "Im1", dict, "image data");
    }
    std::vector<std::string> lines = h.runContent("/Im1 Do");
    EXPECT_EQ(join(lines), c.expected);
    std::vector<std::string> messages = h.messages();
    EXPECT_EQ(join(messages), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectImageTable, ::testing::ValuesIn(kImageCases),
                         [](const ::testing::TestParamInfo<ImageCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XObjectImage, MaskTakesTheFillColour)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1", "<< /Subtype /Image /Width 8 /Height 1 /ImageMask true >>",
                "x");
    EXPECT_EQ(join(h.runContent("1 0 0 rg /Im1 Do")), "mask Im1 invert 0 fill 255,0,0");
}

TEST(XObjectImage, DrawnTwiceIsReportedTwiceUnderOneName)
{
    XObjectHarness h;
    h.addStream({"XObject"}, "Im1",
                "<< /Subtype /Image /Width 1 /Height 1 /BPC 8 /CS /DeviceGray >>", "x");
    EXPECT_EQ(join(h.runContent("/Im1 Do 2 0 0 2 0 0 cm /Im1 Do")),
              "image 1x1 Im1 bits 8 comps 1 | image 1x1 Im1 bits 8 comps 1");
}

struct XObjectCase {
    const char* name;
    const char* dict;
    const char* message;
};

void PrintTo(const XObjectCase& c, std::ostream* os)
{
    *os << c.name;
}

const XObjectCase kXObjectCases[] = {
    {"PostScript", "<< /Subtype /PS /Level1 5 >>", ""},
    {"UnknownSubtype", "<< /Subtype /Sound >>", "Unknown XObject subtype 'Sound'"},
    {"SubtypeMissing", "<< >>", "XObject subtype is missing or wrong type"},
    {"SubtypeNotName", "<< /Subtype (Image) >>", "XObject subtype is missing or wrong type"},
};

class XObjectKindTable : public ::testing::TestWithParam<XObjectCase> { };

TEST_P(XObjectKindTable, ReportsNothingButTheMessage)
{
    const XObjectCase& c = GetParam();
    XObjectHarness h;
    h.addStream({"XObject"}, "X", c.dict, "");
    EXPECT_EQ(join(h.runContent("/X Do")), "");
    EXPECT_EQ(join(h.messages()), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, XObjectKindTable, ::testing::ValuesIn(kXObjectCases),
                         [](const ::testing::TestParamInfo<XObjectCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(XObjectKind, NotAStreamOrUnknownIsReported)
{
    XObjectHarness h("<< /XObject << /N 5 >> >>");
    EXPECT_EQ(join(h.runContent("/N Do /Missing Do")), "");
    EXPECT_EQ(join(h.messages()), "XObject 'N' is wrong type | XObject 'Missing' is unknown");
}

TEST(XObjectKind, LongResourceNameIsCutTo127Characters)
{
    const std::string longName(300, 'a');
    XObjectHarness h;
    h.addStream({"XObject"}, longName,
                "<< /Subtype /Image /Width 1 /Height 1 /BPC 8 /CS /DeviceGray >>", "x");
    std::vector<std::string> lines = h.runContent("/" + longName + " Do");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "image 1x1 " + std::string(127, 'a') + " bits 8 comps 1");
}

// Inline images: the dictionary up to ID, the data up to EI, and the content after them.
struct InlineCase {
    const char* name;
    const char* content;
    const char* expected;
    const char* message;
};

void PrintTo(const InlineCase& c, std::ostream* os)
{
    *os << c.name;
}

const InlineCase kInlineCases[] = {
    {"Gray", "BI /W 2 /H 1 /BPC 8 /CS /G ID \x01\x02 EI 0 0 m 1 1 l S",
     "image 2x1 Inline bits 8 comps 1 inline | path S clip 1: M 0 0 L 1 1", ""},
    {"TwoImages", "BI /W 1 /H 1 /BPC 8 /CS /RGB ID abc EI BI /W 2 /H 1 /BPC 8 /CS /G ID xy EI",
     "image 1x1 Inline bits 8 comps 3 inline | image 2x1 Inline bits 8 comps 1 inline", ""},
    {"MaskWithFilter", "BI /W 8 /H 2 /IM true /F /AHx ID 00ff> EI 0 0 m 1 1 l S",
     "mask Inline invert 0 inline fill 0,0,0 | path S clip 1: M 0 0 L 1 1", ""},
    {"NumberForKey", "BI /W 1 7 /H 1 /BPC 8 /CS /G ID a EI 0 0 m 1 1 l S",
     "image 1x1 Inline bits 8 comps 1 inline | path S clip 1: M 0 0 L 1 1",
     "Inline image dictionary key must be a name object"},
    {"BadParametersSkipData", "BI /W 0 /H 1 /BPC 8 /CS /G ID zzzz EI 0 0 m 1 1 l S",
     "path S clip 1: M 0 0 L 1 1", "Bad image parameters"},
    {"EndOfContent", "BI /W 1 /H 1 /BPC", "", "End of file in inline image"},
    {"StrayOperators", "ID EI", "", "Got 'ID' operator | Got 'EI' operator"},
};

class InlineImageTable : public ::testing::TestWithParam<InlineCase> { };

TEST_P(InlineImageTable, ReportsTheImageAndGoesOnAfterIt)
{
    const InlineCase& c = GetParam();
    XObjectHarness h;
    EXPECT_EQ(join(h.runContent(c.content)), c.expected);
    EXPECT_EQ(join(h.messages()), c.message);
}

INSTANTIATE_TEST_SUITE_P(Cases, InlineImageTable, ::testing::ValuesIn(kInlineCases),
                         [](const ::testing::TestParamInfo<InlineCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
