#pragma once
// The image XObjects of one page written as image files: "<page>-<name>.jpeg" for JPEG data,
// "<page>-<name>.png" for data decoded by its filters, "<page>-<name>.jp2" for JPEG 2000 data and
// "<page>-<name>-Masked.png" for any image with an "SMask" or "Mask" entry. The content matches
// the extension: JPEG at the requested quality, lossless PNG (with the mask as alpha), lossless
// JPEG 2000. Names come from the PDF and are made safe for a file name; names that come out
// alike on one page get distinct files ("3-Im_1.png", "3-Im_1_2.png").
//
// Stateless: every call writes into the folder it is given, which the caller owns; calls for
// different pages (or the same page) may run at once on separate folders.
#include <atomic>
#include <set>
#include <string>
#include <vector>

#include "converter/elements/QVElementImageDecoder.h"

class Page;

struct QVElementExtracted {
    std::string name; // the XObject's name as the PDF gives it
    std::string path; // the file written for it
};

class QVElementImageExtractor {
public:
    QVElementImageExtractor() = delete;

    // Writes the page's image XObjects (resources inherited from the page tree count) into
    // folder, an existing folder, at JPEG quality `quality` (0..1). False when the page has no
    // resources or no XObject dictionary; true otherwise, with what was written in *written
    // (images that could not be decoded or written are left out). Stops between images when
    // cancel is set.
    static bool ExtractPage(Page* page, float quality, const std::string& folder,
                            const std::atomic<bool>* cancel,
                            std::vector<QVElementExtracted>* written);

    // The file name of an XObject on page pageNumber: taken holds the names (without
    // extension) already given on this page and receives the new one.
    static std::string FileName(int pageNumber, const char* xobjectName, QVElementDataFormat format,
                                bool masked, std::set<std::string>& taken);
};
