// The relationships parts of a presentation package: the root's, the presentation's, the
// layouts' and the master's, and a slide's.
#include <string>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "foundation/writers/QVPDFOpenXMLNameSpace.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/package/QVPPTXPartPaths.h"
#include "pptx/slides/QVPPTXPage.h"

namespace {

using Relationship = QVPDFPackageWriter::Relationship;

std::string officeType(const char* name)
{
    return QVPDFPackageWriter::OfficeRelationshipType(name);
}

} // namespace

// Root targets are relative to the package root, so PackageTarget drops the leading slash:
// "/ppt/presentation.xml" becomes "ppt/presentation.xml". The thumbnail's type is spelled out
// because it belongs to the package namespace, not the office document one that officeType serves.
bool QVPPTXPackageParts::WriteRootRelationships(QVPDFPackageWriter& package)
{
    return package.writeRootRelationships(
        {QVPDFPackageWriter::OfficeDocumentRelationship(
             QVPPTXPartPaths::PackageTarget(QVPPTXPartPaths::kPresentation)),
         {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail",
          QVPPTXPartPaths::PackageTarget(QVPPTXPartPaths::kThumbnail)},
         QVPDFPackageWriter::CorePropertiesRelationship(),
         QVPDFPackageWriter::AppPropertiesRelationship()});
}

bool QVPPTXPackageParts::WritePresentationRelationships(QVPDFPackageWriter& package,
                                                        const std::vector<int>& slides)
{
    using QVPPTXPartPaths::PresentationTarget;
    // These entries carry no id, and the presentation part refers to them by position. The five
    // here match kRelationshipsBeforeSlides, which makes the first slide rId6; adding or removing
    // an entry means changing that constant as well.
    std::vector<Relationship> list = {
        {officeType("slideMaster"), PresentationTarget(QVPPTXPartPaths::kSlideMaster)},
        {officeType("presProps"), PresentationTarget(QVPPTXPartPaths::kPresProps)},
        {officeType("viewProps"), PresentationTarget(QVPPTXPartPaths::kViewProps)},
        {officeType("theme"), PresentationTarget(QVPPTXPartPaths::kTheme)},
        {officeType("tableStyles"), PresentationTarget(QVPPTXPartPaths::kTableStyles)},
    };
    for (const int slide : slides) {
        // Targets are relative to the ppt folder: slide 4 becomes "slides/slide4.xml".
        list.push_back({officeType("slide"), PresentationTarget(QVPPTXPartPaths::Slide(slide))});
    }
    return package.writeRelationships(QVPPTXPartPaths::kPresentationRelationships, list);
}

// Links both ways: each layout gets a part pointing at the master, while the same loop gathers the
// master's list of layouts, written last.
bool QVPPTXPackageParts::WriteLayoutAndMasterRelationships(QVPDFPackageWriter& package)
{
    // Layouts lie in a folder beside the master's, so the target climbs one level:
    // "../slideMasters/slideMaster1.xml".
    const std::string master = QVPPTXPartPaths::SiblingFolderTarget(QVPPTXPartPaths::kSlideMaster);
    std::vector<Relationship> masterList;
    for (int i = 1; i <= QVPPTXPartPaths::kLayoutCount; ++i) {
        if (!package.writeRelationships(QVPPTXPartPaths::LayoutRelationships(i).c_str(),
                                        {{officeType("slideMaster"), master}})) {
            // The first failure ends the work, leaving the remaining layouts and the master's
            // relationships unwritten.
            return false;
        }
        masterList.push_back({officeType("slideLayout"),
                              QVPPTXPartPaths::SiblingFolderTarget(QVPPTXPartPaths::Layout(i))});
    }
    // The theme follows the layouts, so it takes the twelfth place after layouts 1 to 11.
    masterList.push_back(
        {officeType("theme"), QVPPTXPartPaths::SiblingFolderTarget(QVPPTXPartPaths::kTheme)});
    return package.writeRelationships(QVPPTXPartPaths::kSlideMasterRelationships, masterList);
}

// imageIds and imageTargets are parallel: entry i of one belongs to entry i of the other. Ids are
// passed explicitly here, because the slide's pictures already refer to their images by them.
bool QVPPTXPackageParts::WriteSlideRelationships(QVPDFPackageWriter& package, int slide,
                                                 const std::vector<std::string>& imageIds,
                                                 const std::vector<std::string>& imageTargets)
{
    // Every slide uses layout 1, under the fixed id that QVPPTXPage defines.
    std::vector<Relationship> list = {
        {officeType("slideLayout"),
         QVPPTXPartPaths::SiblingFolderTarget(QVPPTXPartPaths::Layout(1)),
         QVPPTXPage::kLayoutRelationshipId}};
    // Stops at the shorter list, so an id without a target, or a target without an id, gives no
    // relationship: three ids and two targets write two images.
    for (size_t i = 0; i < imageIds.size() && i < imageTargets.size(); ++i) {
        list.push_back({officeType("image"), imageTargets[i], imageIds[i]});
    }
    return package.writeRelationships(QVPPTXPartPaths::SlideRelationships(slide).c_str(), list);
}
