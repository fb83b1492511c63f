#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/writers/QVPDFOpenXMLNameSpace.h"

namespace {

struct NamespaceCase {
    const char* name;
    const char* (*get)();
    const char* uri;
    bool dublinCore;
};

void PrintTo(const NamespaceCase& c, std::ostream* os)
{
    *os << c.name;
}

const NamespaceCase kCases[] = {
    {"a", QVPDFOpenXMLNameSpace::nameSpace_a,
     "http://schemas.openxmlformats.org/drawingml/2006/main", false},
    {"p", QVPDFOpenXMLNameSpace::nameSpace_p,
     "http://schemas.openxmlformats.org/presentationml/2006/main", false},
    {"r", QVPDFOpenXMLNameSpace::nameSpace_r,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships", false},
    {"w", QVPDFOpenXMLNameSpace::nameSpace_w,
     "http://schemas.openxmlformats.org/wordprocessingml/2006/main", false},
    {"vt", QVPDFOpenXMLNameSpace::nameSpace_vt,
     "http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes", false},
    {"cp", QVPDFOpenXMLNameSpace::nameSpace_cp,
     "http://schemas.openxmlformats.org/package/2006/metadata/core-properties", false},
    {"dc", QVPDFOpenXMLNameSpace::nameSpace_dc, "http://purl.org/dc/elements/1.1/", true},
    {"dcterms", QVPDFOpenXMLNameSpace::nameSpace_dcterms, "http://purl.org/dc/terms/", true},
    {"dcmitype", QVPDFOpenXMLNameSpace::nameSpace_dcmitype, "http://purl.org/dc/dcmitype/", true},
    {"xsi", QVPDFOpenXMLNameSpace::nameSpace_xsi, "http://www.w3.org/2001/XMLSchema-instance",
     false},
    {"Rels", QVPDFOpenXMLNameSpace::nameSpace_Rels,
     "http://schemas.openxmlformats.org/package/2006/relationships", false},
    {"Rels_WorkSheet", QVPDFOpenXMLNameSpace::nameSpace_Rels_WorkSheet,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet", false},
    {"Rels_CoreProperties", QVPDFOpenXMLNameSpace::nameSpace_Rels_CoreProperties,
     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
     false},
    {"SpreadSheetml2006Main", QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main,
     "http://schemas.openxmlformats.org/spreadsheetml/2006/main", false},
};

class NamespaceFunctionTest : public ::testing::TestWithParam<NamespaceCase> { };

} // namespace

TEST_P(NamespaceFunctionTest, AnswersThePublishedUriFromStaticStorage)
{
    const NamespaceCase& c = GetParam();
    const char* first = c.get();
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first, c.uri);
    EXPECT_EQ(c.get(), first); // the same text every call
    const size_t n = std::strlen(first);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(first[n - 1] == '/', c.dublinCore) << "trailing '/' only on the Dublin Core URIs";
}

INSTANTIATE_TEST_SUITE_P(AllFunctions, NamespaceFunctionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<NamespaceCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(QVPDFOpenXMLNameSpaceTest, WordDrawingStringsAreThePublishedUris)
{
    struct {
        const char* value;
        const char* uri;
    } const cases[] = {
        {gl_namespace_xmlns_w, "http://schemas.openxmlformats.org/wordprocessingml/2006/main"},
        {gl_namespace_xmlns_v, "urn:schemas-microsoft-com:vml"},
        {gl_namespace_xmlns_o, "urn:schemas-microsoft-com:office:office"},
        {gl_namespace_xmlns_r,
         "http://schemas.openxmlformats.org/officeDocument/2006/relationships"},
        {gl_namespace_xmlns_w10, "urn:schemas-microsoft-com:office:word"},
        {gl_namespace_xmlns_wp,
         "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing"},
        {gl_namespace_xmlns_a, "http://schemas.openxmlformats.org/drawingml/2006/main"},
        {gl_namespace_xmlns_pic, "http://schemas.openxmlformats.org/drawingml/2006/picture"},
        {gl_namespace_xmlns_wps,
         "http://schemas.microsoft.com/office/word/2010/wordprocessingShape"},
        {gl_namespace_xmlns_mc, "http://schemas.openxmlformats.org/markup-compatibility/2006"},
    };
    for (const auto& c : cases) {
        ASSERT_NE(c.value, nullptr);
        EXPECT_STREQ(c.value, c.uri);
    }
    // The word writers and the class name the same namespaces.
    EXPECT_STREQ(gl_namespace_xmlns_w, QVPDFOpenXMLNameSpace::nameSpace_w());
    EXPECT_STREQ(gl_namespace_xmlns_r, QVPDFOpenXMLNameSpace::nameSpace_r());
    EXPECT_STREQ(gl_namespace_xmlns_a, QVPDFOpenXMLNameSpace::nameSpace_a());
}
