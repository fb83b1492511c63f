/*
 * Checks how colour spaces are built from PDF objects and from bare names. The fixture opens one
 * PDF and keeps the colour-space dictionary of its first page; each test then turns entries of it
 * into colour-space values and compares model, component count and parameters. Entries that cannot
 * be built must come back as null, and optional parameters that are absent or malformed must fall
 * back to defaults.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/items/QVCPDFUtilities.h"
#include "app/items/QVPDFColorSpaces.h"
#include "pdf/document/Page.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"

namespace {

using M = QVColorModel;

// The spaces of the fixture's page, by resource name.
class ColorSpacesTest : public ::testing::Test {
protected:
    // A failed ASSERT here makes gtest skip the test body, so the tests use spaces_ without
    // checking it. TearDown still runs.
    void SetUp() override
    {
        document_ = QVCPDFUtilities::initPDFDocumentAtPath(
            std::string(VC_FIXTURES_DIR) + "/items/colour-spaces.pdf", std::nullopt);
        ASSERT_NE(document_, nullptr);
        Page* page = document_->page(1);
        ASSERT_NE(page, nullptr);
        page->getResourceDict()->lookup("ColorSpace", &spaces_);
        ASSERT_TRUE(spaces_.isDict());
    }
    void TearDown() override { spaces_.free(); }

    // The PDF object is freed before the result is handed back, so a colour space has to stand on
    // its own and may not point into it.
    std::unique_ptr<QVColorSpace> space(const char* name)
    {
        Object value;
        spaces_.dictLookup(name, &value);
        auto result = QVPDFColorSpaces::ColorSpaceWithPDFObject(&value);
        value.free();
        return result;
    }

    // Has to stay open as long as spaces_ is in use; TearDown frees spaces_ before the members are
    // destroyed.
    std::unique_ptr<QVPDFFileHandle> document_;
    Object spaces_;
};

TEST_F(ColorSpacesTest, ModelsAndComponents)
{
    // Indexed has 1 component whatever its base, as a pixel is one index. Pattern takes the count
    // of its base, 4 for CS10, and 0 when it has none. Where exists is false, model and components
    // are only fillers and are not compared.
    const struct {
        const char* name;
        bool exists;
        M model;
        int components;
    } cases[] = {
        {"CS0", true, M::CalRGB, 3},       {"CS1", true, M::ICCBased, 3},
        {"CS2", true, M::ICCBased, 4},     {"CS3", true, M::ICCBased, 1},
        {"CS4", true, M::DeviceRGB, 3}, // no profile: the alternate by N
        {"CS5", true, M::Indexed, 1},      {"CS6", true, M::Indexed, 1},
        {"CS7", true, M::Indexed, 1},      {"CS8", true, M::CalGray, 1},
        {"CS9", false, M::DeviceGray, 0}, // DeviceN without an array at element 2
        {"CS10", true, M::Pattern, 4},     {"CS11", true, M::Pattern, 0},
        {"CS12", true, M::Lab, 3},         {"CS13", true, M::CalGray, 1},
        {"CS14", true, M::CalRGB, 3},      {"CS15", true, M::DeviceGray, 1},
        {"CS16", true, M::DeviceRGB, 3},   {"CS17", true, M::DeviceCMYK, 4},
        {"CS18", true, M::Pattern, 0},     {"CS19", false, M::DeviceGray, 0},
        {"CS20", false, M::DeviceGray, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = space(c.name);
        // Fatal, so a missing space ends the test at the row named by the trace.
        ASSERT_EQ(s != nullptr, c.exists);
        if (s) {
            EXPECT_EQ(s->model, c.model);
            EXPECT_EQ(s->components, c.components);
        }
    }
}

TEST_F(ColorSpacesTest, ParametersAndDefaults)
{
    auto calRGB = space("CS0");
    EXPECT_DOUBLE_EQ(calRGB->whitePoint[2], 1.09);
    EXPECT_DOUBLE_EQ(calRGB->gamma[1], 2.2);
    EXPECT_DOUBLE_EQ(calRGB->blackPoint[0], 0);
    // The nine matrix numbers lie flat, so index 4 is the middle of the diagonal.
    EXPECT_DOUBLE_EQ(calRGB->matrix[4], 1);
    // A matrix of the wrong length is ignored.
    auto wrongMatrix = space("CS14");
    // Zero off the diagonal is the identity default; the white point of the same entry must still
    // be read.
    EXPECT_DOUBLE_EQ(wrongMatrix->matrix[1], 0);
    EXPECT_DOUBLE_EQ(wrongMatrix->whitePoint[0], 0.9);
    auto calGray = space("CS13");
    EXPECT_DOUBLE_EQ(calGray->gamma[0], 1.8);
    EXPECT_DOUBLE_EQ(calGray->whitePoint[2], 0.8);

    auto iccCMYK = space("CS2");
    // Four components give four pairs of minimum and maximum; the second pair ends at 0.5, which
    // shows that the file's own range is kept.
    EXPECT_EQ(iccCMYK->range, (std::vector<double>{0, 1, 0, 0.5, 0, 1, 0, 1}));
    EXPECT_EQ(std::string(iccCMYK->profile.begin(), iccCMYK->profile.end()), "profile-cmyk");
    EXPECT_EQ(iccCMYK->alternate->model, M::DeviceCMYK);
    EXPECT_EQ(space("CS3")->alternate->model, M::DeviceRGB); // Alternate before N

    auto indexed = space("CS5");
    // High index 1 means two entries, and with an RGB base 2 x 3 = 6 bytes: red, then green.
    EXPECT_EQ(indexed->highIndex, 1);
    EXPECT_EQ(indexed->base->model, M::DeviceRGB);
    EXPECT_EQ(indexed->lookup, (std::vector<uint8_t>{0xFF, 0, 0, 0, 0xFF, 0}));
    auto streamTable = space("CS6");
    EXPECT_EQ(streamTable->base->model, M::ICCBased);
    EXPECT_EQ(streamTable->lookup.size(), 6u);
    auto clamped = space("CS7");
    // The table keeps its 2 bytes although the high index is 255, so its length cannot be worked
    // out from highIndex.
    EXPECT_EQ(clamped->highIndex, 255);
    EXPECT_EQ(clamped->lookup.size(), 2u);

    EXPECT_EQ(space("CS10")->base->model, M::ICCBased);
    EXPECT_EQ(space("CS11")->base, nullptr);
    // These are the limits PDF gives a* and b* when a Lab space names no range.
    EXPECT_EQ(space("CS12")->range, (std::vector<double>{-100, 100, -100, 100}));
    auto lab = space("CS21");
    EXPECT_EQ(lab->range, (std::vector<double>{-50, 50, -60, 60}));
    EXPECT_DOUBLE_EQ(lab->blackPoint[0], 0); // two numbers where three belong: ignored
}

TEST(QVPDFColorSpacesTest, NamesAndNothing)
{
    // Indexed fails as a bare name because it needs a base and a table, which only an array can
    // supply.
    const struct {
        const char* name;
        bool exists;
        M model;
    } cases[] = {{"DeviceGray", true, M::DeviceGray}, {"G", true, M::DeviceGray},
                 {"Cs1", true, M::DeviceGray},        {"DeviceRGB", true, M::DeviceRGB},
                 {"RGB", true, M::DeviceRGB},         {"Cs2", true, M::DeviceRGB},
                 {"DeviceCMYK", true, M::DeviceCMYK}, {"CMYK", true, M::DeviceCMYK},
                 {"Indexed", false, M::DeviceGray},   {"", false, M::DeviceGray}};
    for (const auto& c : cases) {
        auto s = QVPDFColorSpaces::ColorSpaceFromName(c.name);
        ASSERT_EQ(s != nullptr, c.exists) << c.name;
        if (s) {
            EXPECT_EQ(s->model, c.model) << c.name;
        }
    }
    EXPECT_EQ(QVPDFColorSpaces::ColorSpaceFromName(nullptr), nullptr);
    EXPECT_EQ(QVPDFColorSpaces::ColorSpaceWithPDFObject(nullptr), nullptr);
    // Holds a null object despite its name; that is a different case from the null pointer above,
    // and both give no colour space.
    Object number;
    number.initNull();
    EXPECT_EQ(QVPDFColorSpaces::ColorSpaceWithPDFObject(&number), nullptr);
    EXPECT_EQ(QVPDFColorSpaces::FunctionFromPDFStream(nullptr), nullptr);
}

} // namespace
