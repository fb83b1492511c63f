#include <gtest/gtest.h>

#include <string>

#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVPDFPageParserRegistry.h"

namespace {

// The name of the factory that made the last parser.
std::string gMadeBy;

// The name of the parser a lookup chose ("" for none); every test uses keys of its own, since
// the table belongs to the process.
std::string chosen(const char* code, const char* family, const QVPDFOptions* options)
{
    const QVPDFPageParserFactory factory = QVFindPDFPageParser(code, family, options);
    gMadeBy.clear();
    if (factory.make) {
        factory.make(nullptr, nullptr, options);
    }
    return gMadeBy;
}

QVPDFPageParserFactory named(const char* name, bool (*serves)(const QVPDFOptions*) = nullptr)
{
    QVPDFPageParserFactory factory;
    if (serves != nullptr) {
        factory.serves = serves;
    }
    factory.make = [name](QVPDFExportDocument*, std::atomic<bool>*,
                          const QVPDFOptions*) -> QVPDFPageParserBase* {
        gMadeBy = name;
        return nullptr;
    };
    return factory;
}

TEST(QVPDFPageParserRegistry, TheOptionsChooseAmongTheFamilysParsersInEitherOrder)
{
    // The OCR parser may come after the text parser (the OCR library registers it when first
    // asked) or before it.
    struct Case {
        const char* family;
        bool textFirst;
    };
    for (const Case& c : {Case{"family-a", true}, Case{"family-a2", false}}) {
        if (c.textFirst) {
            QVRegisterPDFPageParser(c.family, "text", named("text", QVPDFRequestWantsText));
        }
        QVRegisterPDFPageParser(c.family, "ocr", named("ocr", QVPDFRequestWantsOCR));
        if (!c.textFirst) {
            QVRegisterPDFPageParser(c.family, "text", named("text", QVPDFRequestWantsText));
        }
        QVPDFOptions options;
        EXPECT_EQ(chosen("code-a", c.family, &options), "text") << c.family;
        EXPECT_EQ(chosen(nullptr, c.family, nullptr), "text") << c.family;
        options.ocrEnabled = true;
        EXPECT_EQ(chosen("code-a", c.family, &options), "ocr") << c.family;
        // Nothing for another family or a family nobody registered.
        EXPECT_EQ(chosen("code-a", "family-none", &options), "") << c.family;
        EXPECT_EQ(chosen(nullptr, nullptr, &options), "") << c.family;
    }
}

TEST(QVPDFPageParserRegistry, ACodesOwnParserComesBeforeItsFamilysAndFallsBackToThem)
{
    QVRegisterPDFPageParser("family-b", "text", named("family text"));
    QVRegisterPDFPageParser("code-b", "ocr", named("code ocr", QVPDFRequestWantsOCR));
    QVPDFOptions options;
    // The code's parser does not serve a text request: the family's does.
    EXPECT_EQ(chosen("code-b", "family-b", &options), "family text");
    options.ocrEnabled = true;
    EXPECT_EQ(chosen("code-b", "family-b", &options), "code ocr");
    // Another code of the family is not touched by it.
    EXPECT_EQ(chosen("code-b2", "family-b", &options), "family text");
}

TEST(QVPDFPageParserRegistry, TheFirstRegisteredThatServesIsChosenAndAReplacementKeepsItsPlace)
{
    QVRegisterPDFPageParser("family-c", "first", named("first"));
    QVRegisterPDFPageParser("family-c", "second", named("second"));
    EXPECT_EQ(chosen(nullptr, "family-c", nullptr), "first");
    QVRegisterPDFPageParser("family-c", "first", named("first again"));
    EXPECT_EQ(chosen(nullptr, "family-c", nullptr), "first again");
    // A factory without make removes the parser; the next one serves.
    QVRegisterPDFPageParser("family-c", "first", {});
    EXPECT_EQ(chosen(nullptr, "family-c", nullptr), "second");
    QVRegisterPDFPageParser("family-c", "second", {});
    EXPECT_EQ(chosen(nullptr, "family-c", nullptr), "");
}

TEST(QVPDFPageParserRegistry, RegisteringIfAbsentKeepsWhatIsThere)
{
    EXPECT_TRUE(QVRegisterPDFPageParserIfAbsent("family-d", "text", named("own")));
    EXPECT_FALSE(QVRegisterPDFPageParserIfAbsent("family-d", "text", named("other")));
    EXPECT_EQ(chosen(nullptr, "family-d", nullptr), "own");
    EXPECT_FALSE(QVRegisterPDFPageParserIfAbsent("family-d", "none", {}));
    // Without a key or a name nothing is registered.
    EXPECT_FALSE(QVRegisterPDFPageParserIfAbsent("", "text", named("keyless")));
    EXPECT_FALSE(QVRegisterPDFPageParserIfAbsent("family-d", nullptr, named("nameless")));
    QVRegisterPDFPageParser(nullptr, "text", named("keyless"));
    EXPECT_EQ(chosen("", "", nullptr), "");
}

} // namespace
