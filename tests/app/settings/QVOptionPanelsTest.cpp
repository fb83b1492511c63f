/*
 * Tests the option panels without Qt: a recording view stands in for the widgets, and the tests
 * set its selected indexes and press its buttons. Loading or filling a panel moves values from the
 * settings or a file item to the view, and Done moves them from the view to the settings store.
 * Most checks therefore turn an index into a value or back. Where a test is about files added
 * later or the saved language text, it resets the store before reading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/defaults/QVDefaultsKeys.h"
#include "app/settings/QVElementSettings.h"
#include "app/settings/QVExcelSettings.h"
#include "app/settings/QVHTMLSettings.h"
#include "app/settings/QVImageSettings.h"
#include "app/settings/QVWordSettings.h"
#include "converter/base/options/QVPDFOptions.h"
#include "tests/app/settings/SettingsTestSupport.h"

namespace {

using settingstest::RecordingPanelView;
using settingstest::SettingsFixture;
using settingstest::storedValue;

// Counts the requests to close the sheet, so a test can tell one call from none or several.
class DoneCounter : public QVPDFConversionSettingsDelegate {
public:
    void QVPDFConversionSettingsButtonDoneAction(QVPDFConversionSettings&) override { ++done; }
    int done = 0;
};

// A panel bound to a recording view, as the sheet binds it.
template <typename Panel> struct BoundPanel {
    // Panel and view refer to each other after this, so a BoundPanel has to stay where it was
    // built: the view of a copy would still aim at the first panel. Loading happens here, so
    // settings a test wants loaded must be stored before it declares one.
    BoundPanel()
    {
        view.target = &panel;
        panel.loadView(&view);
    }
    Panel panel;
    RecordingPanelView view;
};

class PanelTest : public ::testing::Test {
protected:
    PanelTest() : fixture_("settings-panels") { }
    SettingsFixture fixture_;
};

// Filling shows the item's values on the segments that stand for them.
TEST_F(PanelTest, ImagePanelShowsTheSegmentsOfTheItemsValues)
{
    // A DPI outside the choices goes to the nearer end: 20 selects segment 0 and 5000 selects
    // segment 9. Quality differs at the low end: 1.5 selects the segment 4, but 0.05 selects 3,
    // the same as 0.92, and not 0, which stands for 0.3.
    const struct {
        int dpi;
        float quality;
        int dpiSegment;
        int qualitySegment;
    } cases[] = {{300, 0.85f, 7, 2}, {20, 1.5f, 0, 4}, {5000, 0.05f, 9, 3}, {150, 0.92f, 5, 3}};
    std::unique_ptr<QVSourceFileItem> item = fixture_.newItem();
    BoundPanel<QVImageSettings> image;
    // One panel is filled again for each case, so every fill has to replace the selection left by
    // the one before.
    for (const auto& c : cases) {
        item->convertOpts()->imageOptions->dpi = c.dpi;
        item->convertOpts()->imageOptions->quality = c.quality;
        image.panel.fillWithValues(item.get());
        EXPECT_EQ(image.view.at(QVImageSettings::kImageDPI).selected, c.dpiSegment) << c.dpi;
        EXPECT_EQ(image.view.at(QVImageSettings::kImageQuality).selected, c.qualitySegment)
            << c.quality;
    }
    EXPECT_EQ(image.view.at(QVImageSettings::kOutputFormat).items[6].title,
              "JPEG2000 Image File(.jp2)");
}

// Done stores each panel's values under its keys with their types, and only then asks the
// delegate to close the sheet.
TEST_F(PanelTest, DoneStoresEachValueUnderItsKeyWithItsType)
{
    // One panel's case: how to make it, the index to select on each control, and the value
    // expected under each key. The index is not always the stored value: DPI index 7 is stored as
    // 300, and index 1 gives true for kEachPageSheet but false for kAllInOneSheetAddToRow.
    struct Row {
        std::function<std::unique_ptr<QVPDFConversionSettings>()> make;
        std::vector<std::pair<std::string_view, int>> choices;
        std::vector<std::pair<const char*, QVSettingsValue>> stored;
    };
    const Row rows[] = {
        {[] { return std::make_unique<QVExcelSettings>(); },
         {{QVExcelSettings::kDataStruct, 2},
          {QVExcelSettings::kThousandSeparator, 4},
          {QVExcelSettings::kOverlapText, 1},
          {QVExcelSettings::kEachPageSheet, 1},
          {QVExcelSettings::kAllInOneSheetAddToRow, 1}},
         {{kQVKeyExcelFormatStyle, int32_t(2)},
          {kQVKeyExcelThousandSeparator, int32_t(4)},
          {kQVKeyExcelOverlapText, int32_t(1)},
          {kQVKeyExcelIsEachPageSheet, true},
          {kQVKeyExcelAllInOneSheetAddToRow, false}}},
        {[] { return std::make_unique<QVWordSettings>(); },
         {{QVWordSettings::kTrimBlankSpace, 0},
          {QVWordSettings::kMergeParagraph, 1},
          {QVWordSettings::kEnableShapeToImage, 1},
          {QVWordSettings::kEnableMergeIntersectImages, 0}},
         {{kQVKeyWordTrimBlankSpace, false},
          {kQVKeyWordMergeParagraphs, true},
          {kQVKeyWordShapeToImage, true},
          {kQVKeyWordMergeIntersectImages, false}}},
        {[] { return std::make_unique<QVHTMLSettings>(); },
         {{QVHTMLSettings::kLayoutMode, 1},
          {QVHTMLSettings::kNavigationBar, 0},
          {QVHTMLSettings::kMergeResource, 2},
          {QVHTMLSettings::kTextFlowParagraph, 1}},
         {{kQVKeyHTMLLayoutMode, int32_t(1)},
          {kQVKeyHTMLNavigationBar, int32_t(0)},
          {kQVKeyHTMLMergeResource, int32_t(2)},
          {kQVKeyHTMLTextflowParagraph, int32_t(1)}}},
        {[] { return std::make_unique<QVImageSettings>(); },
         {{QVImageSettings::kOutputFormat, 4},
          {QVImageSettings::kImageDPI, 7},
          {QVImageSettings::kImageQuality, 0}},
         {{kQVKeyImageFormat, int32_t(4)},
          {kQVKeyImageDPI, int32_t(300)},
          {kQVKeyImageQuality, 0.3f}}},
        // The elements panel has no key of its own: its quality feeds the page images'.
        {[] { return std::make_unique<QVElementSettings>(); },
         {{QVElementSettings::kImageQuality, 1}},
         {{kQVKeyImageQuality, 0.6f}}},
    };
    // The rows share one store, and the last two both write kQVKeyImageQuality, first 0.3 and then
    // 0.6. Each row is therefore checked before the next one runs.
    for (const Row& row : rows) {
        std::unique_ptr<QVPDFConversionSettings> panel = row.make();
        RecordingPanelView view;
        view.target = panel.get();
        panel->loadView(&view);
        DoneCounter delegate;
        panel->setDelegate(&delegate);
        for (const auto& [control, index] : row.choices) {
            // Only the view is changed here and the panel is not told, so Done has to read the
            // controls itself.
            view.at(control).selected = index;
        }
        view.press(QVPDFConversionSettings::kDoneButton);
        for (const auto& [key, value] : row.stored) {
            EXPECT_EQ(storedValue(key), value) << panel->interfaceName() << " " << key;
        }
        EXPECT_EQ(delegate.done, 1) << panel->interfaceName();
    }
}

// Done in the elements panel reaches the page-image quality of files added later, and nothing
// of their elements options.
TEST_F(PanelTest, ElementsDoneFeedsOnlyTheImageQualityOfNewFiles)
{
    BoundPanel<QVElementSettings> element;
    // Index 0 stands for 0.3. After Done a new item has that as its page-image quality, while its
    // elements quality stays at 1.0.
    element.view.at(QVElementSettings::kImageQuality).selected = 0;
    element.panel.buttonDoneAction();
    QVSettingsStore::resetStandard();
    std::unique_ptr<QVSourceFileItem> item = fixture_.newItem();
    EXPECT_EQ(item->convertOpts()->imageOptions->quality, 0.3f);
    EXPECT_EQ(item->convertOpts()->elementOptions->quality, 1.0f);
}

// Without a delegate Done still stores; nothing closes the sheet.
TEST_F(PanelTest, PanelWithoutDelegateStoresOnDone)
{
    BoundPanel<QVImageSettings> image;
    image.view.at(QVImageSettings::kImageDPI).selected = 9;
    // No delegate was set, so Done must cope with a null one. Index 9 is stored as 1200.
    image.view.press(QVPDFConversionSettings::kDoneButton);
    EXPECT_EQ(storedValue(kQVKeyImageDPI), QVSettingsValue(int32_t(1200)));
}

TEST_F(PanelTest, LanguageItemsAreTitledTaggedAndMarked)
{
    // The optional list has "None" with tag -1 in front of the same languages, so each language
    // sits one place lower there than in the primary list, and the list has 23 items instead of
    // 22.
    const std::vector<QVMenuItemInfo> primary = QVOCRTesseractSettings::LanguageMenuItems();
    ASSERT_EQ(primary.size(), 22u);
    EXPECT_EQ(primary[1], (QVMenuItemInfo{"French (Français)", 1, "globe"}));
    EXPECT_EQ(primary[21].tag, 21);
    const std::vector<QVMenuItemInfo> optional =
        QVOCRTesseractSettings::OptionalLanguageMenuItems();
    ASSERT_EQ(optional.size(), 23u);
    EXPECT_EQ(optional[0], (QVMenuItemInfo{"None", -1, "globe"}));
    EXPECT_EQ(optional[1].title, "English (English)");

    const struct {
        bool optionalPopup;
        std::optional<std::string> code;
        int index;
    } cases[] = {
        {false, std::string("kor"), 13}, {false, std::string("xx"), 0}, {false, std::nullopt, 0},
        {true, std::string("kor"), 14},  {true, std::string("xx"), 1},  {true, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QVOCRTesseractSettings::UpdatePopUpButton(c.optionalPopup ? optional : primary,
                                                            c.code, 0),
                  c.index)
            << c.code.value_or("none") << (c.optionalPopup ? " optional" : "");
    }
    // "None" has no code. Index 3 of the optional list is German, which is 2 in the primary list,
    // and 22 is one past the end of the primary list and gives no code instead of reading beyond
    // it.
    EXPECT_EQ(QVOCRTesseractSettings::GetLanguageCodeFromPopUp(optional, 0), std::nullopt);
    EXPECT_EQ(QVOCRTesseractSettings::GetLanguageCodeFromPopUp(optional, 3), "deu");
    EXPECT_EQ(QVOCRTesseractSettings::GetLanguageCodeFromPopUp(primary, 22), std::nullopt);
}

// Loading selects the saved codes (an unknown primary code gives way to the interface
// language, absent ones select "None") and the saved preprocessing flag.
TEST_F(PanelTest, OCRPanelLoadsTheSavedLanguages)
{
    QVSettingsStore& store = QVSettingsStore::standard();
    // The secondary key is left unset on purpose. The unknown primary code becomes English at 0,
    // the absent secondary one "None" at 0, and Korean 14, which together read "eng+kor".
    store.setValue(kQVKeyOCRLanguagePrimary, std::string("klingon"));
    store.setValue(kQVKeyOCRLanguageThird, std::string("kor"));
    store.setValue(kQVKeyOCRPreprocessing, true);
    BoundPanel<QVOCRTesseractSettings> ocr;
    EXPECT_TRUE(ocr.panel.isViewLoadedOnce());
    EXPECT_EQ(ocr.view.at(QVOCRTesseractSettings::kLanguagePrimary).selected, 0);
    EXPECT_EQ(ocr.view.at(QVOCRTesseractSettings::kLanguageSecondary).selected, 0);
    EXPECT_EQ(ocr.view.at(QVOCRTesseractSettings::kLanguageThird).selected, 14);
    EXPECT_EQ(ocr.view.at(QVOCRTesseractSettings::kScanningPreprocessing).selected, 1);
    EXPECT_EQ(ocr.panel.selectedValue_Language(), "eng+kor");

    // The two indexes differ by one because of the "None" item, yet name the same language. The
    // repeated code is dropped and the third popup keeps Korean from loading, so the text is
    // "jpn+kor".
    ocr.view.at(QVOCRTesseractSettings::kLanguagePrimary).selected = 12;   // Japanese
    ocr.view.at(QVOCRTesseractSettings::kLanguageSecondary).selected = 13; // Japanese again
    EXPECT_EQ(ocr.panel.selectedValue_Language(), "jpn+kor");
}

// A "None" popup removes its key, so the saved language text holds only the others.
TEST_F(PanelTest, OCRDoneWithNoneRemovesThatLanguage)
{
    // Saved first so that there is a key to remove; without it the check for an absent value would
    // pass even if Done left the key alone.
    QVSettingsStore::standard().setValue(kQVKeyOCRLanguageSecondary, std::string("fra"));
    BoundPanel<QVOCRTesseractSettings> ocr;
    ocr.view.at(QVOCRTesseractSettings::kLanguagePrimary).selected = 2;   // German
    ocr.view.at(QVOCRTesseractSettings::kLanguageSecondary).selected = 0; // None
    ocr.view.at(QVOCRTesseractSettings::kLanguageThird).selected = 10;    // Russian
    ocr.view.at(QVOCRTesseractSettings::kImageDPI).selected = 6;
    ocr.view.at(QVOCRTesseractSettings::kScanningPreprocessing).selected = 0;
    ocr.panel.buttonDoneAction();

    EXPECT_EQ(storedValue(kQVKeyOCRLanguageSecondary), std::nullopt);
    EXPECT_EQ(storedValue(kQVKeyOCRImageDPI), QVSettingsValue(int32_t(600)));
    EXPECT_EQ(storedValue(kQVKeyOCRPreprocessing), QVSettingsValue(false));
    // The language text is put together again from the saved keys: German and Russian remain,
    // joined in popup order.
    QVSettingsStore::resetStandard();
    EXPECT_EQ(QVOCRTesseractSettings::ReadSavedLanguage(QVSettingsStore::standard(), "en"),
              "deu+rus");
}

// The panel shows the saved OCR resolution each time it opens.
TEST_F(PanelTest, OCRPanelOpensOnTheSavedResolution)
{
    // The OCR panel has its own scale: 1200 selects segment 6, the one that Done stores as 600,
    // and 150 selects 5. 40 goes to the first segment.
    const struct {
        int32_t saved;
        int segment;
    } cases[] = {{40, 0}, {1200, 6}, {150, 5}, {96, 2}};
    BoundPanel<QVOCRTesseractSettings> ocr;
    for (const auto& c : cases) {
        QVSettingsStore::standard().setValue(kQVKeyOCRImageDPI, c.saved);
        // Filling works without a file item, because the resolution comes from the store. The
        // panel was loaded before any of these values was saved, so each fill has to read the
        // store again.
        ocr.panel.fillWithValues(nullptr);
        EXPECT_EQ(ocr.view.at(QVOCRTesseractSettings::kImageDPI).selected, c.segment) << c.saved;
    }
}

} // namespace
