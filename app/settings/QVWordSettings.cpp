/*
 * Carries four on/off options between check boxes, a file's Word options and the settings store.
 * One table ties each box to its option field, its key and its title, and every method loops over
 * it, so a new row is picked up by all of them. Filling goes from the options to the boxes;
 * writing and storing go from the boxes outwards.
 */
#include "app/settings/QVWordSettings.h"

#include "app/defaults/QVDefaultsKeys.h"
#include "app/items/QVSourceFileItem.h"
#include "app/utilities/QVLocalized.h"
#include "converter/base/options/QVPDFOptions.h"
#include "platform/settings/QVSettingsStore.h"

namespace {

// Each box with its field and its key, in the panel's order.
struct WordBox {
    std::string_view control;
    // A pointer to member: word.*field reads the option and wordOptions->*field writes it, so no
    // method needs a branch for each box.
    bool QVPDF2WordOptions::*field;
    const char* key;
    const char* title;
};

constexpr WordBox kBoxes[] = {
    {QVWordSettings::kTrimBlankSpace, &QVPDF2WordOptions::isTrimmingBlankSpaceCharacters,
     kQVKeyWordTrimBlankSpace, "Trim blank space characters"},
    {QVWordSettings::kMergeParagraph, &QVPDF2WordOptions::isMergeParagraphs,
     kQVKeyWordMergeParagraphs, "Merge lines into paragraphs"},
    {QVWordSettings::kEnableShapeToImage, &QVPDF2WordOptions::enableShapeToImage,
     kQVKeyWordShapeToImage, "Convert complex shapes to pictures"},
    {QVWordSettings::kEnableMergeIntersectImages, &QVPDF2WordOptions::enableMergeIntersectImages,
     kQVKeyWordMergeIntersectImages, "Merge overlapping pictures"},
};

} // namespace

void QVWordSettings::viewDidLoad()
{
    for (const WordBox& box : kBoxes) {
        view()->setText(box.control, qv_sharedLocalized(box.title));
    }
}

void QVWordSettings::fillWithValues(QVSourceFileItem* item)
{
    QVPDFConversionSettings::fillWithValues(item);
    // Without an item or its options there is nothing to show, and the boxes keep their state.
    if (item == nullptr || item->convertOpts() == nullptr) {
        return;
    }
    const QVPDF2WordOptions& word = *item->convertOpts()->wordOptions;
    for (const WordBox& box : kBoxes) {
        select(box.control, word.*box.field ? 1 : 0);
    }
}

void QVWordSettings::writeValuesToOptions(QVPDFOptions& options) const
{
    for (const WordBox& box : kBoxes) {
        options.wordOptions->*box.field = selected(box.control) != 0;
    }
}

void QVWordSettings::storeValues(QVSettingsStore& store) const
{
    for (const WordBox& box : kBoxes) {
        store.setValue(box.key, selected(box.control) == 1);
    }
}
