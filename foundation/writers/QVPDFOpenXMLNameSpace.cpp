#include "foundation/writers/QVPDFOpenXMLNameSpace.h"

// ECMA-376 publishes its namespaces under this host.
#define QV_OOXML_NS "http://schemas.openxmlformats.org/"
// The relationship types are names below these two namespaces, so each is spelled once.
#define QV_OFFICE_RELATIONSHIPS QV_OOXML_NS "officeDocument/2006/relationships"
#define QV_PACKAGE_RELATIONSHIPS QV_OOXML_NS "package/2006/relationships"

namespace {

const char kDrawingMain[] = QV_OOXML_NS "drawingml/2006/main";
const char kPresentationMain[] = QV_OOXML_NS "presentationml/2006/main";
const char kDocumentRelationships[] = QV_OFFICE_RELATIONSHIPS;
const char kWordprocessingMain[] = QV_OOXML_NS "wordprocessingml/2006/main";
const char kVariantTypes[] = QV_OOXML_NS "officeDocument/2006/docPropsVTypes";
const char kCoreProperties[] = QV_OOXML_NS "package/2006/metadata/core-properties";
const char kDublinCoreElements[] = "http://purl.org/dc/elements/1.1/";
const char kDublinCoreTerms[] = "http://purl.org/dc/terms/";
const char kDublinCoreTypes[] = "http://purl.org/dc/dcmitype/";
const char kSchemaInstance[] = "http://www.w3.org/2001/XMLSchema-instance";
const char kPackageRelationships[] = QV_PACKAGE_RELATIONSHIPS;
const char kWorksheetRelationship[] = QV_OFFICE_RELATIONSHIPS "/worksheet";
const char kCorePropertiesRelationship[] = QV_PACKAGE_RELATIONSHIPS "/metadata/core-properties";
const char kSpreadsheetMain[] = QV_OOXML_NS "spreadsheetml/2006/main";

} // namespace

const char* QVPDFOpenXMLNameSpace::nameSpace_a()
{
    return kDrawingMain;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_p()
{
    return kPresentationMain;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_r()
{
    return kDocumentRelationships;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_w()
{
    return kWordprocessingMain;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_vt()
{
    return kVariantTypes;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_cp()
{
    return kCoreProperties;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_dc()
{
    return kDublinCoreElements;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_dcterms()
{
    return kDublinCoreTerms;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_dcmitype()
{
    return kDublinCoreTypes;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_xsi()
{
    return kSchemaInstance;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_Rels()
{
    return kPackageRelationships;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_Rels_WorkSheet()
{
    return kWorksheetRelationship;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_Rels_CoreProperties()
{
    return kCorePropertiesRelationship;
}
const char* QVPDFOpenXMLNameSpace::nameSpace_SpreadSheetml2006Main()
{
    return kSpreadsheetMain;
}

const char* const gl_namespace_xmlns_w = kWordprocessingMain;
const char* const gl_namespace_xmlns_v = "urn:schemas-microsoft-com:vml";
const char* const gl_namespace_xmlns_o = "urn:schemas-microsoft-com:office:office";
const char* const gl_namespace_xmlns_r = kDocumentRelationships;
const char* const gl_namespace_xmlns_w10 = "urn:schemas-microsoft-com:office:word";
const char* const gl_namespace_xmlns_wp = QV_OOXML_NS "drawingml/2006/wordprocessingDrawing";
const char* const gl_namespace_xmlns_a = kDrawingMain;
const char* const gl_namespace_xmlns_pic = QV_OOXML_NS "drawingml/2006/picture";
const char* const gl_namespace_xmlns_wps =
    "http://schemas.microsoft.com/office/word/2010/wordprocessingShape";
const char* const gl_namespace_xmlns_mc = QV_OOXML_NS "markup-compatibility/2006";
