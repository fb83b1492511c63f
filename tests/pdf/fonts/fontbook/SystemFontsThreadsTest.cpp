// Many page workers resolving font names at once get the answers one thread gets alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "tests/pdf/fonts/fontbook/FontBookTestSupport.h"

using fontbook_test::FixedCatalogTest;

namespace {

class ConcurrentResolution : public FixedCatalogTest {
protected:
    void AddFaces(QVFixedFontCatalog* catalog) override
    {
        fontbook_test::AddWesternFaces(catalog);
        catalog->addFace(fontbook_test::MakeFace("SimHei", "Regular", "SimHei", "SimHei"));
    }
};

// Every answer the services give for a set of names, as text.
std::vector<std::string> ResolveAll(const std::vector<std::string>& names)
{
    QVAutoReleasePoolScope pool;
    std::vector<std::string> answers;
    const auto text = [](QVString* s) {
        return s ? std::string(QVString::CharsOf(s) ? QVString::CharsOf(s) : "")
                 : std::string("(null)");
    };
    for (const std::string& n : names) {
        QVString* name = _QVStringFromChar(n.c_str());
        answers.push_back(
            text(QVPDFFontUtilities::SystemFont_FindFullNameForFontName(name, false)));
        answers.push_back(QVPDFFontUtilities::SystemFont_IsFontNameExist(name, true) ? "yes"
                                                                                     : "no");
        QVString* standard = QVPDFFontUtilities::FontBook_FindStandardNameByFontName(name);
        answers.push_back(text(standard));
        if (standard) {
            standard->release(true);
        }
        bool bold = false, italic = false, fixedWidth = false, serif = false, allCap = false,
             used = false;
        QVString* replacement = QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
            name, name, &bold, &italic, &fixedWidth, &serif, &allCap, name, nullptr, &used);
        answers.push_back(text(replacement) + (bold ? " b" : "") + (italic ? " i" : "") +
                          (fixedWidth ? " f" : "") + (serif ? " s" : "") + (used ? " rule" : ""));
        if (replacement) {
            replacement->release(true);
        }
        QVString* localized =
            QVPDFFontUtilities::GetLocalizedFontNameDict_ChineseSimplified(name, true);
        answers.push_back(text(localized) + " " + std::to_string(localized->length()));
        char width[32];
        std::snprintf(width, sizeof width, "%.6f",
                      QVPDFFontUtilities::SystemFont_GetFontWidthForString(
                          name, 12.0f, n.size() % 2, _QVStringFromChar("AB")));
        answers.push_back(width);
    }
    return answers;
}

TEST_F(ConcurrentResolution, SixteenThreadsGetOneThreadsAnswers)
{
    std::vector<std::string> names = {"Arial",
                                      "ArialBold",
                                      "Arial-BoldMT",
                                      "ABCDEF+Arial-BoldMT",
                                      "TimesNewRomanPS-ItalicMT",
                                      "Courier New",
                                      "SimSun",
                                      "SimHei",
                                      "MS-Mincho",
                                      "Helvetica-Oblique",
                                      "CMR10",
                                      "Futura-Bold",
                                      "Symbol",
                                      "Consolas",
                                      "-Bold",
                                      "Georgia"};
    // More names than the match cache holds, so that it wraps around while threads use it.
    for (int i = 0; i < 40; ++i) {
        names.push_back("Unlisted" + std::to_string(i) + (i % 3 ? "-Bold" : " Mono"));
    }

    const std::vector<std::string> expected = ResolveAll(names);
    // Forget everything, so that the threads race to build the list and dictionaries too.
    QVPDFFontUtilities::SystemFont_SetCatalog(&catalog_);

    constexpr int kThreads = 16;
    std::vector<std::vector<std::string>> results(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread starts at another name so that they ask different things at once.
            std::vector<std::string> rotated(names.begin() + t, names.end());
            rotated.insert(rotated.end(), names.begin(), names.begin() + t);
            std::vector<std::string> got = ResolveAll(rotated);
            // Back into the common order: six answers per name.
            const size_t n = names.size();
            std::vector<std::string> ordered(got.size());
            for (size_t i = 0; i < n; ++i) {
                for (size_t k = 0; k < 6; ++k) {
                    ordered[((i + t) % n) * 6 + k] = got[i * 6 + k];
                }
            }
            results[t] = std::move(ordered);
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < kThreads; ++t) {
        EXPECT_EQ(results[t], expected) << "thread " << t;
    }
}

} // namespace
