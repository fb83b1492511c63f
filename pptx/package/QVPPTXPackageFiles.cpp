// The parts of a presentation package that are files rather than generated XML: the layouts,
// master, theme and thumbnail copied from the resource bundle.
#include <string>
#include <utility>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/package/QVPPTXPartPaths.h"

// Starts with a slash and ends without one, so each use adds "/" before the file name.
const char* const QVPPTXPackageParts::kResourceFolder = "/Resources.bundle/QVPDF2PowerPoint.bundle";

std::string QVPPTXPackageParts::PathForResource(const char* name)
{
    // A null name gives the folder path with a trailing slash, since a std::string must not be
    // built from null.
    return QVPDFPackageWriter::ResourcePath(std::string(kResourceFolder) + "/" +
                                            (name != nullptr ? name : ""));
}

bool QVPPTXPackageParts::CopyResources(QVPDFPackageWriter& package)
{
    // Pairs of bundle file name and part path: for i = 1 the file is slideLayout1.xml and the part
    // is Layout(1).
    std::vector<std::pair<std::string, std::string>> copies;
    for (int i = 1; i <= QVPPTXPartPaths::kLayoutCount; ++i) {
        copies.push_back({"slideLayout" + std::to_string(i) + ".xml", QVPPTXPartPaths::Layout(i)});
    }
    copies.push_back({"slideMaster1.xml", QVPPTXPartPaths::kSlideMaster});
    copies.push_back({"theme1.xml", QVPPTXPartPaths::kTheme});
    copies.push_back({"thumbnail.jpeg", QVPPTXPartPaths::kThumbnail});
    // Stops at the first failed copy. Files copied before it stay in the work folder until
    // packetZipFileIfNeed removes that folder.
    for (const auto& [name, part] : copies) {
        if (!package.copyResource(std::string(kResourceFolder) + "/" + name, part.c_str(),
                                  "The resource " + name +
                                      " is missing from the engine's resources.",
                                  "The resource " + name + " could not be copied")) {
            return false;
        }
    }
    return true;
}
