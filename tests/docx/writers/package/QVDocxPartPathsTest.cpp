// The word-processing package's table of part paths: the targets that relationships carry
// come back to the same parts, and a path outside the main part's folder gives no target.
#include <gtest/gtest.h>

#include <string>

#include "docx/writers/package/QVDocxPartPaths.h"

TEST(QVDocxPartPathsTest, DocumentTargetsLeadBackToTheirParts)
{
    struct Case {
        std::string path;
        std::string target;
    } cases[] = {
        {QVDocxPartPaths::DocumentPartNamed("styles"), "styles.xml"},
        {QVDocxPartPaths::DocumentPartNamed("fontTable"), "fontTable.xml"},
        {QVDocxPartPaths::DocumentPartNamed("theme"), "theme/theme1.xml"},
        {QVDocxPartPaths::DocumentPartNamed("settings"), "settings.xml"},
        {QVDocxPartPaths::DocumentPartNamed("webSettings"), "webSettings.xml"},
        {QVDocxPartPaths::kStylesWithEffects, "stylesWithEffects.xml"},
        {QVDocxPartPaths::Media("IMG_1.png"), "media/IMG_1.png"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(QVDocxPartPaths::DocumentTarget(c.path), c.target) << c.path;
        EXPECT_EQ(QVDocxPartPaths::PathOfDocumentTarget(c.target), c.path) << c.target;
    }
    EXPECT_EQ(QVDocxPartPaths::PackageTarget(QVDocxPartPaths::kDocument), "word/document.xml");
}

TEST(QVDocxPartPathsTest, NoTargetOrPartForWhatIsNotThere)
{
    // Only the folder itself counts, not a name that starts like it.
    for (const char* path : {"/wordy/styles.xml", "/docProps/app.xml", "/word", ""}) {
        EXPECT_EQ(QVDocxPartPaths::DocumentTarget(path), "") << path;
    }
    EXPECT_EQ(QVDocxPartPaths::DocumentPartNamed("image"), "");
    EXPECT_EQ(QVDocxPartPaths::PackageTarget(""), "");
}
