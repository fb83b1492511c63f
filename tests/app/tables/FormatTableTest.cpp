/*
 * Checks the table of output formats against one written-out list, which is the reference for
 * titles, codes, icons and the image flag. The titles are the keys that tie it together: the same
 * string looks up a code in one map and an icon in another, and decides whether the format is an
 * image. A second test checks the menu's list of titles, which is shorter than the maps and has a
 * fixed order.
 */
#include "app/tables/QVPDFConversionSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(FormatTable, TitlesCodesAndIcons)
{
    const std::map<std::string, std::string> codes =
        QVPDFConversionSettings::FormatTypeDictionary();
    const std::map<std::string, std::string> icons =
        QVPDFConversionSettings::FormatIconDictionary();
    // With 16 distinct titles in the cases below, these sizes also prove that the maps hold no
    // extra entry. A new format needs a new row and new counts.
    ASSERT_EQ(codes.size(), 16u);
    ASSERT_EQ(icons.size(), 16u);
    struct Case {
        const char* title;
        const char* code;
        const char* icon;
        bool image;
    };
    // Code and icon are separate columns because one can't be derived from the other: the code jp2
    // goes with icon_j2k.
    const Case cases[] = {
        {"Microsoft Word(.docx)", "docx", "icon_docx", false},
        {"Microsoft PowerPoint(.pptx)", "pptx", "icon_pptx", false},
        {"Microsoft Excel(.xlsx)", "xlsx", "icon_xlsx", false},
        {"Comma-Separated Values(.csv)", "csv", "icon_csv", false},
        {"UTF-8 Plain Text(.txt)", "txt", "icon_txt", false},
        {"Rich Text File(.rtf)", "rtf", "icon_rtf", false},
        {"Web Source File(.html)", "html", "icon_html", false},
        {"Element Resources(Image, Shape, etc.)", "elements", "icon_elements", false},
        {"Image Files(JPEG, PNG, etc.)", "image", "icon_image", true},
        {"JPEG Image File(.jpeg)", "jpeg", "icon_jpeg", true},
        {"PNG Image File(.png)", "png", "icon_png", true},
        {"BMP Image File(.bmp)", "bmp", "icon_bmp", true},
        {"GIF Image File(.gif)", "gif", "icon_gif", true},
        {"TIFF Image File(.tiff)", "tiff", "icon_tiff", true},
        {"TGA Image File(.tga)", "tga", "icon_tga", true},
        {"JPEG2000 Image File(.jp2)", "jp2", "icon_j2k", true},
    };
    size_t images = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // Stops before at(), which would throw for a missing title.
        ASSERT_EQ(codes.count(c.title), 1u);
        EXPECT_EQ(codes.at(c.title), c.code);
        EXPECT_EQ(icons.at(c.title), c.icon);
        EXPECT_EQ(QVPDFConversionSettings::isOuputFormatImage(c.title), c.image);
        images += QVPDFConversionSettings::isOuputFormatImage(c.title) ? 1 : 0;
    }
    EXPECT_EQ(images, 8u);
    // The default title and default code are separate constants, so they could drift apart.
    EXPECT_EQ(codes.at(QVPDFConversionSettings::kDefaultFormatTitle),
              QVPDFConversionSettings::kDefaultFormatCode);

    // Titles are matched exactly: no code, no icon, no image for anything else.
    for (const char* other : {"", "microsoft excel(.xlsx)", "Microsoft Excel(.xlsx) ", "xlsx",
                              "Image Files", "JPEG Image File"}) {
        EXPECT_EQ(codes.count(other), 0u) << other;
        EXPECT_EQ(icons.count(other), 0u) << other;
        EXPECT_FALSE(QVPDFConversionSettings::isOuputFormatImage(other)) << other;
    }
}

TEST(FormatTable, MenuOffersEveryFormatButRtfInOrder)
{
    const std::vector<std::string> offered = QVPDFConversionSettings::OfferedFormatTitles();
    ASSERT_EQ(offered.size(), 15u);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), "Rich Text File(.rtf)"), 0);
    EXPECT_EQ(offered.front(), "Microsoft Word(.docx)");
    // Rich Text would be sixth in the full table; with it left out, the web format moves up to
    // index 5.
    EXPECT_EQ(offered[5], "Web Source File(.html)");
    EXPECT_EQ(offered.back(), "JPEG2000 Image File(.jp2)");
}

} // namespace
