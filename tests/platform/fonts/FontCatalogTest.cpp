// The font catalogs: weights, the fixed catalog, and this machine's catalog against fc-list.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/fonts/QVFixedFontCatalog.h"
#include "platform/fonts/QVFontCatalog.h"
#include "platform/fonts/QVFontconfigCatalog.h"
#include "platform/fonts/QVFreeTypeAdvances.h"
#include "tests/support/RunProgram.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempFolder.h"

namespace {

// Runs a program (no shell) and answers its standard output; empty when it failed.
std::string RunProgram(const std::vector<std::string>& args)
{
    testsupport::ProgramIo io;
    io.err = "/dev/null";
    const testsupport::RunResult result = testsupport::runProgram(args, io);
    return result.status == 0 ? result.out : std::string();
}

TEST(FontCatalogWeight, MapsWeightClassesOntoTheUnitScale)
{
    const double expected[9] = {-0.8, -0.6, -0.4, 0.0, 0.23, 0.3, 0.4, 0.56, 0.62};
    for (int i = 0; i < 9; ++i) {
        EXPECT_DOUBLE_EQ(QVFontCatalog::WeightFromWeightClass(100.0 * (i + 1)), expected[i]) << i;
    }
    EXPECT_DOUBLE_EQ(QVFontCatalog::WeightFromWeightClass(450.0), 0.115);
    EXPECT_DOUBLE_EQ(QVFontCatalog::WeightFromWeightClass(1.0), -0.8);
    EXPECT_DOUBLE_EQ(QVFontCatalog::WeightFromWeightClass(1000.0), 0.62);
    EXPECT_DOUBLE_EQ(QVFontCatalog::WeightFromWeightClass(std::nan("")), -0.8);
}

TEST(FixedFontCatalog, AnswersFromTheFacesGiven)
{
    QVFixedFontCatalog catalog;
    QVFixedFontCatalog::Face face;
    face.names = {"Sans", "Regular", "Sans", "Sans-Regular", "/a.ttf", 0};
    face.unitsPerEm = 1000;
    face.advances = {{'a', 500}, {'b', 600}};
    catalog.addFace(face);
    face.names = {"Sans", "Bold", "Sans Bold", "Sans-Bold", "/b.ttf", 0};
    face.hasWeight = true;
    face.weight = 0.4;
    catalog.addFace(face);

    ASSERT_EQ(catalog.installedFaces().size(), 2u);
    const std::vector<QVFontFace> faces = catalog.facesOfFamily("SANS");
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(faces[1].path, "/b.ttf");
    EXPECT_TRUE(faces[1].hasWeight);
    EXPECT_TRUE(catalog.facesOfFamily("Serif").empty());
    EXPECT_TRUE(catalog.facesOfFamily(nullptr).empty());
    QVFontFace ui;
    ASSERT_TRUE(catalog.userInterfaceFace(&ui));
    EXPECT_EQ(ui.path, "/a.ttf");

    const uint32_t text[] = {'a', 'b', 'a'};
    int64_t sum = 0;
    int unitsPerEm = 0;
    ASSERT_TRUE(catalog.sumAdvances(faces[0], text, 3, &sum, &unitsPerEm));
    EXPECT_EQ(sum, 1600);
    EXPECT_EQ(unitsPerEm, 1000);
    const uint32_t missing[] = {'a', 'z'};
    EXPECT_FALSE(catalog.sumAdvances(faces[0], missing, 2, &sum, &unitsPerEm));
    QVFontFace unknown;
    unknown.path = "/nowhere.ttf";
    EXPECT_FALSE(catalog.sumAdvances(unknown, text, 3, &sum, &unitsPerEm));
}

TEST(FontconfigCatalogPeer, ListsTheSameFirstFacesAsFcList)
{
    const std::string listing = RunProgram({"/usr/bin/fc-list", "--format", "%{file}\t%{index}\n"});
    ASSERT_FALSE(listing.empty()) << "fc-list did not run";
    std::set<std::string> expected;
    std::istringstream lines(listing);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.rfind('\t');
        if (tab != std::string::npos && line.substr(tab + 1) == "0") {
            expected.insert(line.substr(0, tab));
        }
    }
    std::set<std::string> listed;
    for (const QVFontCatalogFace& face : QVFontCatalog::System()->installedFaces()) {
        EXPECT_EQ(face.faceIndex, 0);
        listed.insert(face.path);
    }
    EXPECT_EQ(listed, expected);
}

// The catalog loads the configuration FONTCONFIG_FILE names (the user's, as fontconfig would),
// and one that names no cache folder through fontconfig's own start, which supplies one: both
// list exactly the fonts of the configured folder.
TEST(FontconfigCatalog, LoadsTheConfigurationFontconfigFileNames)
{
    const std::string font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    for (const bool withCacheDir : {true, false}) {
        SCOPED_TRACE(withCacheDir ? "cache folder named" : "no cache folder");
        testsupport::TempFolder folder("vc-fontconfig");
        ASSERT_FALSE(folder.path().empty());
        const std::string fonts = folder.path() + "/fonts";
        ASSERT_EQ(mkdir(fonts.c_str(), 0700), 0);
        ASSERT_EQ(symlink(font.c_str(), (fonts + "/Only.ttf").c_str()), 0);
        const std::string config = folder.path() + "/fonts.conf";
        {
            std::ofstream out(config);
            out << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>" << fonts << "</dir>\n";
            if (withCacheDir) {
                out << "<cachedir>" << folder.path() << "/cache</cachedir>\n";
            }
            out << "</fontconfig>\n";
        }
        // fontconfig's fallback cache folder lies under the home folder: kept in the test's.
        testsupport::ScopedEnvironment home("HOME", folder.path().c_str());
        testsupport::ScopedEnvironment cacheHome("XDG_CACHE_HOME",
                                                 (folder.path() + "/xdg").c_str());
        testsupport::ScopedEnvironment file("FONTCONFIG_FILE", config.c_str());
        QVFontconfigCatalog catalog;
        const std::vector<QVFontCatalogFace> faces = catalog.installedFaces();
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].path, fonts + "/Only.ttf");
        EXPECT_EQ(faces[0].family, "DejaVu Sans");
        EXPECT_EQ(faces[0].postScriptName, "DejaVuSans");
        QVFontFace face;
        ASSERT_TRUE(catalog.userInterfaceFace(&face));
        EXPECT_EQ(face.path, fonts + "/Only.ttf");
    }
}

TEST(FontconfigCatalogPeer, ReadsTheEnglishNamesOfAFace)
{
    bool seen = false;
    for (const QVFontCatalogFace& face : QVFontCatalog::System()->installedFaces()) {
        if (face.path.size() < 15 ||
            face.path.compare(face.path.size() - 15, 15, "/DejaVuSans.ttf") != 0) {
            continue;
        }
        seen = true;
        EXPECT_EQ(face.family, "DejaVu Sans");
        EXPECT_EQ(face.style, "Book");
        EXPECT_EQ(face.fullName, "DejaVu Sans");
        EXPECT_EQ(face.postScriptName, "DejaVuSans");
    }
    EXPECT_TRUE(seen);
}

TEST(FontconfigCatalogPeer, FamilyFacesComeUprightAndNormalWidthFirst)
{
    const std::vector<QVFontFace> faces = QVFontCatalog::System()->facesOfFamily("dejavu sans");
    ASSERT_FALSE(faces.empty());
    EXPECT_NE(faces.front().path.find("/DejaVuSans"), std::string::npos);
    EXPECT_EQ(faces.front().path.find("Oblique"), std::string::npos);
    EXPECT_EQ(faces.front().path.find("Condensed"), std::string::npos);
    bool sawRegular = false, sawBold = false;
    for (const QVFontFace& face : faces) {
        ASSERT_TRUE(face.hasWeight);
        if (face.path.find("/DejaVuSans.ttf") != std::string::npos) {
            sawRegular = face.weight == 0.0;
        }
        if (face.path.find("/DejaVuSans-Bold.ttf") != std::string::npos) {
            sawBold = face.weight == 0.4;
        }
    }
    EXPECT_TRUE(sawRegular);
    EXPECT_TRUE(sawBold);
    QVFontFace ui;
    EXPECT_TRUE(QVFontCatalog::System()->userInterfaceFace(&ui));
    EXPECT_TRUE(QVFontCatalog::System()->facesOfFamily("No Such Family Anywhere").empty());
}

// Built on a thread of its own while others ask: every asker waits for the one catalog, which
// answers as a catalog built on first use. In a fresh process (the death-test child), where
// nothing built the catalog before; a second start and finish, and a finish alone, do nothing.
TEST(FontconfigCatalog, BuiltBesideItsUsersAnswersAsOneBuiltOnFirstUse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto answersAlike = [] {
        QVFontCatalog::FinishBuildingSystem();
        QVFontCatalog::StartBuildingSystem();
        std::vector<QVFontCatalog*> seen(4, nullptr);
        std::vector<size_t> faces(4, 0);
        std::vector<std::thread> askers;
        for (size_t i = 0; i < seen.size(); ++i) {
            askers.emplace_back([&, i] {
                seen[i] = QVFontCatalog::System();
                faces[i] = seen[i]->facesOfFamily("dejavu sans").size();
            });
        }
        QVFontCatalog::StartBuildingSystem();
        for (std::thread& asker : askers) {
            asker.join();
        }
        QVFontCatalog::FinishBuildingSystem();
        QVFontCatalog::FinishBuildingSystem();
        QVFontconfigCatalog alone;
        const size_t expected = alone.facesOfFamily("dejavu sans").size();
        bool alike = expected > 0;
        for (size_t i = 0; i < seen.size(); ++i) {
            alike = alike && seen[i] == QVFontCatalog::System() && faces[i] == expected;
        }
        return alike;
    };
    const auto buildWhileAsked = [&] { std::exit(answersAlike() ? 0 : 1); };
    EXPECT_EXIT(buildWhileAsked(), testing::ExitedWithCode(0), "");
}

TEST(FreeTypeAdvances, BadFilesAndMissingGlyphsMeasureNothing)
{
    const uint32_t text[] = {'A'};
    int64_t sum = -1;
    int unitsPerEm = -1;
    EXPECT_FALSE(
        QVFreeTypeAdvances::SumAdvances("/nonexistent/font.ttf", 0, text, 1, &sum, &unitsPerEm));
    EXPECT_FALSE(QVFreeTypeAdvances::SumAdvances(VC_FIXTURES_DIR "/fontbook/font_advances.py", 0,
                                                 text, 1, &sum, &unitsPerEm));
    EXPECT_FALSE(QVFreeTypeAdvances::SumAdvances(nullptr, 0, text, 1, &sum, &unitsPerEm));
    const char* dejavu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    EXPECT_FALSE(QVFreeTypeAdvances::SumAdvances(dejavu, -1, text, 1, &sum, &unitsPerEm));
    EXPECT_FALSE(QVFreeTypeAdvances::SumAdvances(dejavu, 7, text, 1, &sum, &unitsPerEm));
    const uint32_t cjk[] = {'A', 0x4E2D};
    EXPECT_FALSE(QVFreeTypeAdvances::SumAdvances(dejavu, 0, cjk, 2, &sum, &unitsPerEm));
    ASSERT_TRUE(QVFreeTypeAdvances::SumAdvances(dejavu, 0, nullptr, 0, &sum, &unitsPerEm));
    EXPECT_EQ(sum, 0);
    EXPECT_EQ(unitsPerEm, 2048);
}

TEST(FreeTypeAdvances, ThreadsMeasuringMoreFacesThanStayOpenAgree)
{
    std::vector<std::string> files;
    for (const QVFontCatalogFace& face : QVFontCatalog::System()->installedFaces()) {
        const std::string& p = face.path;
        if (p.size() > 4 &&
            (p.compare(p.size() - 4, 4, ".ttf") == 0 || p.compare(p.size() - 4, 4, ".otf") == 0)) {
            files.push_back(p);
        }
    }
    if (files.size() > 20) {
        files.resize(20);
    }
    // More faces than the 16 kept open.
    ASSERT_GT(files.size(), 16u);
    const uint32_t text[] = {'H', 'e', 'l', 'l', 'o'};
    std::vector<int64_t> expected(files.size(), -1);
    for (size_t i = 0; i < files.size(); ++i) {
        QVFreeTypeAdvances::SumAdvances(files[i].c_str(), 0, text, 5, &expected[i], nullptr);
    }

    std::vector<std::thread> threads;
    std::vector<int> mismatches(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each thread starts elsewhere, so faces are opened, shared and closed at once.
            for (size_t k = 0; k < files.size(); ++k) {
                const size_t i = (k + static_cast<size_t>(t) * 5) % files.size();
                int64_t sum = -1;
                QVFreeTypeAdvances::SumAdvances(files[i].c_str(), 0, text, 5, &sum, nullptr);
                if (sum != expected[i]) {
                    ++mismatches[t];
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < 4; ++t) {
        EXPECT_EQ(mismatches[t], 0) << "thread " << t;
    }
}

} // namespace
