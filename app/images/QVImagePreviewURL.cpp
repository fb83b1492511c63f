// The file-URL form of the file preview.
#include "app/defaults/QVSandBoxUtilities.h"
#include "app/images/QVImagePreview.h"

QVRGBAPicture QVImagePreview::imageWithPreviewOfFileAtFileURL(const std::string& url, double width,
                                                              double height, bool asIcon,
                                                              const std::string& resourceFolder)
{
    const std::string path = QVSandBoxUtilities::pathOfURL(url);
    if (path.empty()) {
        return {};
    }
    return imageWithPreviewOfFileAtPath(path, width, height, asIcon, resourceFolder);
}
