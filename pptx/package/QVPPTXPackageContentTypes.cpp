// The content types part of a presentation package.
#include <string>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/package/QVPPTXPartPaths.h"

namespace {

const char* const kPresentationML = "application/vnd.openxmlformats-officedocument.presentationml.";

// For "slide" this yields
// "application/vnd.openxmlformats-officedocument.presentationml.slide+xml".
std::string presentationML(const char* kind)
{
    return std::string(kPresentationML) + kind + "+xml";
}

} // namespace

bool QVPPTXPackageParts::WriteContentTypes(QVPDFPackageWriter& package,
                                           const std::vector<int>& slides)
{
    using Type = QVPDFPackageWriter::ContentType;
    // A Default covers parts by extension; an Override names one part and wins over it. Media and
    // the thumbnail need no entry of their own as long as their extension is listed here, so a new
    // image format needs its Default added. The theme's type is spelled out because it lies
    // outside the presentationml family.
    std::vector<Type> entries = {
        {Type::Default, "xml", "application/xml"},
        {Type::Default, "jpeg", "image/jpeg"},
        {Type::Default, "jpg", "image/jpg"},
        {Type::Default, "png", "image/png"},
        {Type::Default, "rels", QVPDFPackageWriter::kRelationshipsContentType},
        {Type::Override, QVPPTXPartPaths::kPresentation, presentationML("presentation.main")},
        {Type::Override, QVPPTXPartPaths::kSlideMaster, presentationML("slideMaster")},
        {Type::Override, QVPPTXPartPaths::kPresProps, presentationML("presProps")},
        {Type::Override, QVPPTXPartPaths::kViewProps, presentationML("viewProps")},
        {Type::Override, QVPPTXPartPaths::kTheme,
         "application/vnd.openxmlformats-officedocument.theme+xml"},
        {Type::Override, QVPPTXPartPaths::kTableStyles, presentationML("tableStyles")},
    };
    // Layout numbers run from 1 to kLayoutCount inclusive, the same range CopyResources copies, so
    // the layouts declared here match the files put in the package.
    for (int i = 1; i <= QVPPTXPartPaths::kLayoutCount; ++i) {
        entries.push_back(
            {Type::Override, QVPPTXPartPaths::Layout(i), presentationML("slideLayout")});
    }
    entries.push_back({Type::Override, QVPDFPackageWriter::kCorePropertiesPart,
                       QVPDFPackageWriter::kCorePropertiesContentType});
    entries.push_back({Type::Override, QVPDFPackageWriter::kAppPropertiesPart,
                       QVPDFPackageWriter::kAppPropertiesContentType});
    // Only the slides passed in get an override; an empty list leaves just the fixed entries and
    // the layouts.
    for (const int slide : slides) {
        entries.push_back({Type::Override, QVPPTXPartPaths::Slide(slide), presentationML("slide")});
    }
    return package.writeContentTypes(entries);
}
