#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <locale.h>
#include <string>
#include <vector>

#include "pdf/document/base/GList.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/config/GlobalParams.h"
#include "tests/pdf/document/ErrorCapture.h"
#include "tests/pdf/document/config/ConfigTestSupport.h"

namespace {

std::string take(GString* s)
{
    std::string out = s ? s->getCString() : "(null)";
    delete s;
    return out;
}

std::string fmt(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof(buf), "%g", v);
    return buf;
}

// The state a case looks at, as text, so that one table covers settings of every type.
std::string observe(GlobalParams& p, const std::string& what)
{
    if (what == "paper") {
        int llx, lly, urx, ury;
        p.getPSImageableArea(&llx, &lly, &urx, &ury);
        return std::to_string(p.getPSPaperWidth()) + "x" + std::to_string(p.getPSPaperHeight()) +
               " " + std::to_string(llx) + " " + std::to_string(lly) + " " + std::to_string(urx) +
               " " + std::to_string(ury);
    }
    if (what == "psLevel") {
        return std::to_string(p.getPSLevel());
    }
    if (what == "screenSize") {
        return std::to_string(p.getScreenSize());
    }
    if (what == "screenDotRadius") {
        return std::to_string(p.getScreenDotRadius());
    }
    if (what == "screenGamma") {
        return fmt(p.getScreenGamma());
    }
    if (what == "minLineWidth") {
        return fmt(p.getMinLineWidth());
    }
    if (what == "psRasterResolution") {
        return fmt(p.getPSRasterResolution());
    }
    if (what == "psEmbedType1") {
        return std::to_string(p.getPSEmbedType1());
    }
    if (what == "psEmbedCIDTrueType") {
        return std::to_string(p.getPSEmbedCIDTrueType());
    }
    if (what == "overprintPreview") {
        return std::to_string(p.getOverprintPreview());
    }
    if (what == "textEOL") {
        return std::to_string(p.getTextEOL());
    }
    if (what == "screenType") {
        return std::to_string(p.getScreenType());
    }
    if (what == "textEncoding") {
        return take(p.getTextEncodingName());
    }
    if (what == "initialZoom") {
        return take(p.getInitialZoom());
    }
    if (what == "psFile") {
        return take(p.getPSFile());
    }
    if (what == "launchCommand") {
        return take(p.getLaunchCommand());
    }
    if (what == "urlCommand") {
        return take(p.getURLCommand());
    }
    if (what == "residentHelvetica") {
        GString name("Helvetica");
        GString* ps = p.getPSResidentFont(&name);
        return ps ? ps->getCString() : "(null)";
    }
    if (what == "resident16") {
        GString name("MSMincho");
        PSFontParam16* f = p.getPSResidentFont16(&name, 1);
        return f ? std::string(f->psFontName->getCString()) + "/" + f->encoding->getCString()
                 : "(null)";
    }
    if (what == "residentCC") {
        GString name("Adobe-Japan1");
        PSFontParam16* f = p.getPSResidentFontCC(&name, 0);
        return f ? std::string(f->psFontName->getCString()) + "/" + f->encoding->getCString()
                 : "(null)";
    }
    if (what == "fontFileFoo") {
        GString name("Foo");
        return take(p.findFontFile(&name));
    }
    if (what == "fontFileCC") {
        GString name("Adobe-GB1");
        return take(p.findCCFontFile(&name));
    }
    return "?";
}

struct SettingCase {
    const char* name;
    const char* lines;
    const char* what;
    std::string expected;
    std::string message; // "" for none; {F} is the file
};

void PrintTo(const SettingCase& c, std::ostream* os)
{
    *os << c.name;
}

class SettingLine : public ::testing::TestWithParam<SettingCase> { };

TEST_P(SettingLine, StoresOrRefuses)
{
    const SettingCase& c = GetParam();
    TempFolder dir;
    std::string file = dir.write("cmapfile", std::string(c.lines) + "\n");
    ErrorCapture capture;
    GlobalParams params(file.c_str());
    EXPECT_EQ(observe(params, c.what), c.expected);
    std::vector<std::string> texts;
    for (const CapturedError& e : capture.all()) {
        EXPECT_EQ(e.category, errConfig);
        texts.push_back(e.text);
    }
    std::string message = c.message;
    if (size_t p = message.find("{F}"); p != std::string::npos) {
        message.replace(p, 3, file);
    }
    EXPECT_EQ(texts,
              message.empty() ? std::vector<std::string>{} : std::vector<std::string>{message});
}

const SettingCase kSettingCases[] = {
    {"PaperA4", "psPaperSize A4", "paper", "595x842 0 0 595 842", ""},
    {"PaperA3", "psPaperSize A3", "paper", "842x1190 0 0 842 1190", ""},
    {"PaperLegal", "psPaperSize legal", "paper", "612x1008 0 0 612 1008", ""},
    {"PaperMatch", "psPaperSize match", "paper", "-1x-1 0 0 -1 -1", ""},
    {"PaperLowerCaseA4Refused", "psPaperSize a4", "paper", "612x792 0 0 612 792",
     "Bad 'psPaperSize' config file command ({F}:1)"},
    {"PaperTwoNumbers", "psPaperSize 400 500", "paper", "400x500 0 0 400 500", ""},
    {"PaperTextCountsAsZero", "psPaperSize wide 500", "paper", "0x500 0 0 0 500", ""},
    {"PaperThreeArgumentsRefused", "psPaperSize 1 2 3", "paper", "612x792 0 0 612 792",
     "Bad 'psPaperSize' config file command ({F}:1)"},
    {"PaperHugeNumberSaturates", "psPaperSize 99999999999 5", "paper",
     "2147483647x5 0 0 2147483647 5", ""},
    {"ImageableArea", "psImageableArea 10 20 390 480", "paper", "612x792 10 20 390 480", ""},
    {"ImageableAreaThreeRefused", "psImageableArea 10 20 390", "paper", "612x792 0 0 612 792",
     "Bad 'psImageableArea' config file command ({F}:1)"},
    {"LevelThreeSep", "psLevel level3Sep", "psLevel", "5", ""},
    {"LevelOneSep", "psLevel level1sep", "psLevel", "1", ""},
    {"LevelThreeLowerSepRefused", "psLevel level3sep", "psLevel", "2",
     "Bad 'psLevel' config file command ({F}:1)"},
    {"LevelWithoutArgumentRefused", "psLevel", "psLevel", "2",
     "Bad 'psLevel' config file command ({F}:1)"},
    {"ScreenSizeLoneMinusIsZero", "screenSize -", "screenSize", "0", ""},
    {"ScreenSizeNegative", "screenSize -12", "screenSize", "-12", ""},
    {"ScreenSizeExponentRefused", "screenSize 1e3", "screenSize", "-1",
     "Bad 'screenSize' config file command ({F}:1)"},
    {"ScreenSizePointRefused", "screenSize 1.5", "screenSize", "-1",
     "Bad 'screenSize' config file command ({F}:1)"},
    {"ScreenDotRadiusTwoArgumentsRefused", "screenDotRadius 1 2", "screenDotRadius", "-1",
     "Bad 'screenDotRadius' config file command ({F}:1)"},
    {"ScreenGammaSecondPointEndsNumber", "screenGamma 1.2.3", "screenGamma", "1.2", ""},
    {"ScreenGammaTextRefused", "screenGamma high", "screenGamma", "1",
     "Bad 'screenGamma' config file command ({F}:1)"},
    {"MinLineWidthLoneMinus", "minLineWidth -", "minLineWidth", "0", ""},
    {"RasterResolution", "psRasterResolution 150.5", "psRasterResolution", "150.5", ""},
    {"EmbedType1No", "psEmbedType1Fonts no", "psEmbedType1", "0", ""},
    {"EmbedType1MaybeRefused", "psEmbedType1Fonts maybe", "psEmbedType1", "1",
     "Bad 'psEmbedType1' config file command ({F}:1)"},
    {"EmbedCIDTrueTypeRefused", "psEmbedCIDTrueTypeFonts", "psEmbedCIDTrueType", "1",
     "Bad 'psEmbedCIDTrueType' config file command ({F}:1)"},
    {"OverprintPreviewYes", "overprintPreview yes", "overprintPreview", "1", ""},
    {"TextEOLDos", "textEOL dos", "textEOL", "1", ""},
    {"TextEOLMac", "textEOL mac", "textEOL", "2", ""},
    {"TextEOLUpperCaseRefused", "textEOL DOS", "textEOL", "0",
     "Bad 'textEOL' config file command ({F}:1)"},
    {"ScreenTypeStochastic", "screenType stochasticClustered", "screenType", "3", ""},
    {"ScreenTypeUnknownRefused", "screenType random", "screenType", "0",
     "Bad 'screenType' config file command ({F}:1)"},
    {"TextEncoding", "textEncoding UTF-8", "textEncoding", "UTF-8", ""},
    {"TextEncodingTwoRefused", "textEncoding UTF-8 Latin1", "textEncoding", "Latin1",
     "Bad 'textEncoding' config file command ({F}:1)"},
    {"InitialZoom", "initialZoom width", "initialZoom", "width", ""},
    {"InitialZoomMissingRefused", "initialZoom", "initialZoom", "125",
     "Bad 'initialZoom' config file command ({F}:1)"},
    {"PSFile", "psFile out.ps", "psFile", "out.ps", ""},
    {"PSFileMissingRefused", "psFile", "psFile", "(null)",
     "Bad 'psFile' config file command ({F}:1)"},
    {"LaunchCommandStoredQuoted", "launchCommand \"xdg-open %s\"", "launchCommand", "xdg-open %s",
     ""},
    {"UrlCommandTwoRefused", "urlCommand a b", "urlCommand", "(null)",
     "Bad 'urlCommand' config file command ({F}:1)"},
    {"ResidentFont", "psResidentFont Helvetica Helvetica-PS", "residentHelvetica", "Helvetica-PS",
     ""},
    {"ResidentFontMissingRefused", "psResidentFont Helvetica", "residentHelvetica", "(null)",
     "Bad 'psResidentFont' config file command ({F}:1)"},
    {"ResidentFont16", "psResidentFont16 MSMincho V Ryumin-Light 90ms-RKSJ-V", "resident16",
     "Ryumin-Light/90ms-RKSJ-V", ""},
    {"ResidentFont16BadWMode", "psResidentFont16 MSMincho X Ryumin-Light E", "resident16", "(null)",
     "Bad wMode in psResidentFont16 config file command ({F}:1)"},
    {"ResidentFont16ThreeRefused", "psResidentFont16 MSMincho V Ryumin-Light", "resident16",
     "(null)", "Bad 'psResidentFont16' config file command ({F}:1)"},
    {"ResidentFontCC", "psResidentFontCC Adobe-Japan1 H Ryumin-Light 90ms-RKSJ-H", "residentCC",
     "Ryumin-Light/90ms-RKSJ-H", ""},
    {"ResidentFontCCBadWMode", "psResidentFontCC Adobe-Japan1 h Ryumin-Light E", "residentCC",
     "(null)", "Bad wMode in psResidentFontCC config file command ({F}:1)"},
    {"ResidentFontCCFiveRefused", "psResidentFontCC a H b c d", "residentCC", "(null)",
     "Bad 'psResidentFontCC' config file command ({F}:1)"},
    {"FontFileLaterPairWins", "fontFile Foo /a/foo.pfb\nfontFile Foo /b/foo.pfb", "fontFileFoo",
     "/b/foo.pfb", ""},
    {"FontFileMissingRefused", "fontFile Foo", "fontFileFoo", "(null)",
     "Bad 'fontFile' config file command ({F}:1)"},
    {"FontDirMissingRefused", "fontDir", "fontFileFoo", "(null)",
     "Bad 'fontDir' config file command ({F}:1)"},
    {"FontFileCC", "fontFileCC Adobe-GB1 /fonts/gb.ttf", "fontFileCC", "/fonts/gb.ttf", ""},
    {"FontFileCCMissingRefused", "fontFileCC Adobe-GB1", "fontFileCC", "(null)",
     "Bad 'fontFileCC' config file command ({F}:1)"},
};

INSTANTIATE_TEST_SUITE_P(Keys, SettingLine, ::testing::ValuesIn(kSettingCases),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(GlobalParamsSettings, DefaultsOfTheStoredSettings)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "").c_str());
    EXPECT_EQ(observe(p, "paper"), "612x792 0 0 612 792");
    EXPECT_EQ(p.getPSLevel(), psLevel2);
    EXPECT_TRUE(p.getPSCrop());
    EXPECT_FALSE(p.getPSExpandSmaller());
    EXPECT_TRUE(p.getPSShrinkLarger());
    EXPECT_TRUE(p.getPSCenter());
    EXPECT_FALSE(p.getPSDuplex());
    // The fonts' font location relies on these answering true by default.
    EXPECT_TRUE(p.getPSEmbedType1());
    EXPECT_TRUE(p.getPSEmbedTrueType());
    EXPECT_TRUE(p.getPSEmbedCIDPostScript());
    EXPECT_TRUE(p.getPSEmbedCIDTrueType());
    EXPECT_FALSE(p.getPSFontPassthrough());
    EXPECT_EQ(p.getPSRasterResolution(), 300.0);
    EXPECT_EQ(take(p.getTextEncodingName()), "Latin1");
    EXPECT_EQ(p.getTextEOL(), 0);
    EXPECT_TRUE(p.getTextPageBreaks());
    EXPECT_EQ(take(p.getInitialZoom()), "125");
    EXPECT_TRUE(p.getEnableFreeType());
    EXPECT_TRUE(p.getAntialias());
    EXPECT_FALSE(p.getAntialiasPrinting());
    EXPECT_TRUE(p.getStrokeAdjust());
    EXPECT_EQ(p.getScreenType(), screenUnset);
    EXPECT_EQ(p.getScreenSize(), -1);
    EXPECT_EQ(p.getScreenGamma(), 1.0);
    EXPECT_EQ(p.getScreenWhiteThreshold(), 1.0);
    EXPECT_EQ(p.getPSFile(), nullptr);
    EXPECT_EQ(p.getLaunchCommand(), nullptr);
    EXPECT_EQ(p.getMovieCommand(), nullptr);
    GList* names = p.getPSResidentFonts();
    EXPECT_EQ(names->getLength(), 0);
    delete names;
    std::string base = take(p.getBaseDir());
    EXPECT_EQ(base.substr(base.size() - 6), "/.xpdf");
}

TEST(GlobalParamsSettings, NumbersReadTheSameUnderADecimalCommaLocale)
{
    locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    ASSERT_NE(comma, static_cast<locale_t>(0)) << "scripts/install-deps makes de_DE.UTF-8";
    locale_t previous = uselocale(comma);
    // The global locale too: a conversion that reads it instead of the thread's would differ.
    std::string oldGlobal = std::setlocale(LC_NUMERIC, nullptr);
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    TempFolder dir;
    GlobalParams p(
        dir.write("cmapfile", "screenGamma 1.2.3\npsRasterResolution 72.5\nscreenSize -7\n")
            .c_str());
    std::setlocale(LC_NUMERIC, oldGlobal.c_str());
    uselocale(previous);
    freelocale(comma);
    EXPECT_DOUBLE_EQ(p.getScreenGamma(), 1.2);
    EXPECT_DOUBLE_EQ(p.getPSRasterResolution(), 72.5);
    EXPECT_EQ(p.getScreenSize(), -7);
}

TEST(GlobalParamsSettings, SettersWithNamesAcceptOnlyTheirWords)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "").c_str());
    EXPECT_FALSE(p.setTextEOL("DOS"));
    EXPECT_EQ(p.getTextEOL(), 0);
    EXPECT_TRUE(p.setTextEOL("mac"));
    EXPECT_EQ(p.getTextEOL(), 2);

    EXPECT_FALSE(p.setPSPaperSize("a4"));
    EXPECT_EQ(observe(p, "paper"), "612x792 0 0 612 792");
    EXPECT_TRUE(p.setPSPaperSize("A4"));
    EXPECT_EQ(observe(p, "paper"), "595x842 0 0 595 842");

    EXPECT_FALSE(p.setAntialias("maybe"));
    EXPECT_TRUE(p.getAntialias());
    EXPECT_TRUE(p.setAntialias("no"));
    EXPECT_FALSE(p.getAntialias());
    EXPECT_FALSE(p.setEnableT1lib("No"));
    EXPECT_TRUE(p.getEnableT1lib());
    EXPECT_TRUE(p.setVectorAntialias("no"));
    EXPECT_FALSE(p.getVectorAntialias());
    EXPECT_TRUE(p.setEnableFreeType("no"));
    EXPECT_FALSE(p.getEnableFreeType());
}

TEST(GlobalParamsSettings, PaperDimensionSettersResetTheirSideOfTheImageableArea)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "psImageableArea 10 20 390 480\n").c_str());
    p.setPSPaperWidth(500);
    EXPECT_EQ(observe(p, "paper"), "500x792 0 20 500 480");
    p.setPSPaperHeight(600);
    EXPECT_EQ(observe(p, "paper"), "500x600 0 0 500 600");
    p.setPSImageableArea(1, 2, 3, 4);
    EXPECT_EQ(observe(p, "paper"), "500x600 1 2 3 4");
}

TEST(GlobalParamsSettings, StringsGoOutAsCopies)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "").c_str());
    p.setPSFile("a.ps");
    GString* first = p.getPSFile();
    first->append("-changed");
    EXPECT_EQ(take(p.getPSFile()), "a.ps");
    delete first;
    p.setPSFile(nullptr);
    EXPECT_EQ(p.getPSFile(), nullptr);
    p.setTextEncoding("UTF-8");
    EXPECT_EQ(take(p.getTextEncodingName()), "UTF-8");
    p.setInitialZoom("page");
    EXPECT_EQ(take(p.getInitialZoom()), "page");
    p.setBaseDir("/opt/base");
    EXPECT_EQ(take(p.getBaseDir()), "/opt/base");
}

TEST(GlobalParamsSettings, ResidentFontListsAndFirstMatch)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "psResidentFont A PA\n"
                                         "psResidentFont B PB\n"
                                         "psResidentFont16 F H First E1\n"
                                         "psResidentFont16 F H Second E2\n"
                                         "psResidentFont16 F V Vertical E3\n")
                       .c_str());
    GList* names = p.getPSResidentFonts();
    std::vector<std::string> got;
    for (int i = 0; i < names->getLength(); ++i) {
        got.push_back(take(static_cast<GString*>(names->get(i))));
    }
    delete names;
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"PA", "PB"}));
    GString f("F");
    EXPECT_STREQ(p.getPSResidentFont16(&f, 0)->psFontName->getCString(), "First");
    EXPECT_STREQ(p.getPSResidentFont16(&f, 1)->psFontName->getCString(), "Vertical");
    GString g("G");
    EXPECT_EQ(p.getPSResidentFont16(&g, 0), nullptr);
    EXPECT_EQ(p.getPSResidentFontCC(&f, 0), nullptr);
}

TEST(GlobalParamsSettings, SecurityHandlerRegistryIsEmpty)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "").c_str());
    p.addSecurityHandler(nullptr);
    EXPECT_EQ(p.getSecurityHandler("Adobe.PubSec"), nullptr);
}

TEST(GlobalParamsSettings, LinesFromMemoryAreNumberedLikeAFile)
{
    TempFolder dir;
    GlobalParams p(dir.write("cmapfile", "").c_str());
    GString name("mem.cfg");
    ErrorCapture capture;
    const char text[] = "psLevel level3\r\n\rscreenSize x\npsFile";
    p.parseText(text, static_cast<int>(sizeof(text) - 1), &name);
    EXPECT_EQ(p.getPSLevel(), psLevel3);
    ASSERT_EQ(capture.count(), 2u);
    EXPECT_EQ(capture.all()[0].text, "Bad 'screenSize' config file command (mem.cfg:3)");
    EXPECT_EQ(capture.all()[1].text, "Bad 'psFile' config file command (mem.cfg:4)");
}

} // namespace
