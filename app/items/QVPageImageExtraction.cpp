/*
 * Gathers the image files written for one page into a map from image name to file path. The folder
 * is made first, the engine's extractor then fills it and reports each file in a list, and that
 * list becomes the map; an empty map covers both early exits.
 */
#include "app/items/QVPageImageExtraction.h"

#include <vector>

#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVPrivateTempFolder.h"
#include "converter/elements/QVElementImageExtractor.h"

std::map<std::string, std::string> QVPageImageExtraction::extractJPEGFromPDFPage(Page* page,
                                                                                 float withQuality,
                                                                                 int)
{
    std::map<std::string, std::string> result;
    if (page == nullptr) {
        return result;
    }
    const std::string folder =
        QVPrivateTempFolder::shared().subfolder("Extract-" + QVCUtilities::newUUIDString());
    if (folder.empty()) {
        return result;
    }
    std::vector<QVElementExtracted> written;
    QVElementImageExtractor::ExtractPage(page, withQuality, folder, nullptr, &written);
    // emplace keeps the first path when two items carry the same name.
    for (const QVElementExtracted& item : written) {
        result.emplace(item.name, item.path);
    }
    return result;
}

std::map<std::string, std::string> QVPageImageExtraction::extractJPEGFromPDFPage(Page* page,
                                                                                 float withQuality)
{
    return extractJPEGFromPDFPage(page, withQuality, 1);
}
