// The parts of a DOCX package that are files rather than generated XML: the authored
// templates copied from the resource bundle and the picture files moved into word/media.
#include <set>
#include <string>

#include "converter/base/package/QVPDFPackageWriter.h"
#include "docx/writers/package/QVDocxPackageParts.h"
#include "docx/writers/package/QVDocxPartPaths.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"

namespace {

// The bytes of a string; empty for null or an empty string without a buffer.
std::string textOf(const QVString* string)
{
    const char* chars = QVString::CharsOf(string);
    return chars != nullptr ? chars : "";
}

} // namespace

const char* const QVDocxPackageParts::kTemplatesFolder = "/Resources.bundle/QVPDF2Word.bundle/XML";

std::string QVDocxPackageParts::PathForTemplate(const char* templateName)
{
    QVString* sub = new QVString(
        static_cast<long>(std::char_traits<char>::length(kTemplatesFolder)), kTemplatesFolder);
    QVString* folder = QVSystemResourceForPath(sub, 0);
    sub->release();
    bool isFolder = false;
    const bool found = QVFileManagerIsExistItemS(folder, &isFolder) && isFolder;
    std::string path = found ? textOf(folder) : std::string();
    folder->release();
    if (path.empty()) {
        return path;
    }
    return path + "/" + (templateName != nullptr ? templateName : "");
}

bool QVDocxPackageParts::CopyTemplate(QVPDFPackageWriter& package, const char* templateName,
                                      const char* relative)
{
    const std::string source = PathForTemplate(templateName);
    bool isFolder = false;
    if (source.empty() || !QVFileManagerIsExistItem(source.c_str(), &isFolder) || isFolder) {
        package.fail(std::string("The template ") + templateName +
                     " is missing from the engine's resources.");
        return false;
    }
    const std::string target = textOf(package.workFolder()) + relative;
    const size_t slash = target.rfind('/');
    QVFileManagerCreateDirectoryIfNeed(target.substr(0, slash).c_str());
    if (!QVFileManagerCopyItem(source.c_str(), target.c_str())) {
        package.failWrite(std::string("The template ") + templateName + " could not be copied");
        return false;
    }
    return true;
}

bool QVDocxPackageParts::MoveMedia(QVPDFPackageWriter& package,
                                   const std::vector<std::string>& files,
                                   const std::vector<std::string>& targets)
{
    const std::string folder = textOf(package.workFolder());
    QVFileManagerCreateDirectoryIfNeed((folder + QVDocxPartPaths::kMediaFolder).c_str());
    std::set<std::string> moved;
    for (size_t i = 0; i < files.size() && i < targets.size(); ++i) {
        if (files[i].empty() || !moved.insert(targets[i]).second) {
            continue;
        }
        const std::string target = folder + QVDocxPartPaths::PathOfDocumentTarget(targets[i]);
        if (!QVFileManagerMoveItem(files[i].c_str(), target.c_str())) {
            package.failWrite("The picture " + files[i] + " could not be moved");
            return false;
        }
    }
    return true;
}
