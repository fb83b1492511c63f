// The parts of a presentation package that are files rather than generated XML: the layouts,
// master, theme and thumbnail copied from the resource bundle, and the media files moved into
// ppt/media.
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "pptx/package/QVPPTXPackageParts.h"
#include "pptx/package/QVPPTXPartPaths.h"

namespace {

std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

bool copyResource(QVPDFPackageWriter& package, const std::string& name, const std::string& part)
{
    const std::string source = QVPPTXPackageParts::PathForResource(name.c_str());
    bool isFolder = false;
    if (source.empty() || !QVFileManagerIsExistItem(source.c_str(), &isFolder) || isFolder) {
        package.fail("The resource " + name + " is missing from the engine's resources.");
        return false;
    }
    const std::string target = textOf(package.workFolder()) + part;
    QVFileManagerCreateDirectoryIfNeed(target.substr(0, target.rfind('/')).c_str());
    if (!QVFileManagerCopyItem(source.c_str(), target.c_str())) {
        package.failWrite("The resource " + name + " could not be copied");
        return false;
    }
    return true;
}

} // namespace

const char* const QVPPTXPackageParts::kResourceFolder = "/Resources.bundle/QVPDF2PowerPoint.bundle";

std::string QVPPTXPackageParts::PathForResource(const char* name)
{
    QVString* sub = new QVString(static_cast<long>(std::char_traits<char>::length(kResourceFolder)),
                                 kResourceFolder);
    QVString* folder = QVSystemResourceForPath(sub, 0);
    sub->release();
    bool isFolder = false;
    const bool found = QVFileManagerIsExistItemS(folder, &isFolder) && isFolder;
    std::string path = found ? textOf(folder) : std::string();
    QVReleaseAndClear(folder);
    if (path.empty()) {
        return path;
    }
    return path + "/" + (name != nullptr ? name : "");
}

bool QVPPTXPackageParts::CopyResources(QVPDFPackageWriter& package)
{
    std::vector<std::pair<std::string, std::string>> copies;
    for (int i = 1; i <= QVPPTXPartPaths::kLayoutCount; ++i) {
        copies.push_back({"slideLayout" + std::to_string(i) + ".xml", QVPPTXPartPaths::Layout(i)});
    }
    copies.push_back({"slideMaster1.xml", QVPPTXPartPaths::kSlideMaster});
    copies.push_back({"theme1.xml", QVPPTXPartPaths::kTheme});
    copies.push_back({"thumbnail.jpeg", QVPPTXPartPaths::kThumbnail});
    for (const auto& [name, part] : copies) {
        if (!copyResource(package, name, part)) {
            return false;
        }
    }
    return true;
}

bool QVPPTXPackageParts::MoveMedia(QVPDFPackageWriter& package, const std::vector<Media>& media)
{
    if (media.empty()) {
        return true;
    }
    const std::string folder = textOf(package.workFolder()) + QVPPTXPartPaths::kMediaFolder;
    QVFileManagerCreateDirectoryIfNeed(folder.c_str());
    std::set<std::string> moved;
    for (const Media& entry : media) {
        if (!moved.insert(entry.name).second) {
            continue;
        }
        if (!QVFileManagerMoveItem(entry.path.c_str(), (folder + "/" + entry.name).c_str())) {
            package.failWrite("The picture " + entry.path + " could not be moved");
            return false;
        }
    }
    return true;
}
