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

bool ocr(const QVPDFOptions* options)
{
    return options != nullptr && options->ocrEnabled;
}

bool text(const QVPDFOptions* options)
{
    return !ocr(options);
}

TEST(QVPDFPageParserRegistry, TheOptionsChooseAmongTheFamilysParsers)
{
    QVRegisterPDFPageParser("family-a", "text", named("text", text));
    QVRegisterPDFPageParser("family-a", "ocr", named("ocr", ocr));
    QVPDFOptions options;
    EXPECT_EQ(chosen("code-a", "family-a", &options), "text");
    EXPECT_EQ(chosen(nullptr, "family-a", nullptr), "text");
    options.ocrEnabled = true;
    EXPECT_EQ(chosen("code-a", "family-a", &options), "ocr");
    // Nothing for another family or a family nobody registered.
    EXPECT_EQ(chosen("code-a", "family-none", &options), "");
    EXPECT_EQ(chosen(nullptr, nullptr, &options), "");
}

TEST(QVPDFPageParserRegistry, ACodesOwnParserComesBeforeItsFamilysAndFallsBackToThem)
{
    QVRegisterPDFPageParser("family-b", "text", named("family text"));
    QVRegisterPDFPageParser("code-b", "ocr", named("code ocr", ocr));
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
