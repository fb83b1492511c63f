#pragma once
// The images one page draws, written as image files: the page's content runs through the page
// scanner (forms, inline images and annotation appearances included), and every image it draws
// becomes one file, as often as it is drawn. An image listed in the resources but never drawn
// gives no file.
//
// Files: "<page>-<name>.jpeg" for JPEG data, "<page>-<name>.png" for data decoded by its filters,
// "<page>-<name>.jp2" for JPEG 2000 data and "<page>-<name>-Masked.png" for any image with an
// "SMask" or "Mask" entry. The name is the interpreter's item name: the XObject's name on the
// page ("Im1"), with the form around it inside a form ("Depth1_Fm0_Im1"), "Inline" for an inline
// image. Names are made safe for a file name; names that come out alike on one page get distinct
// files ("3-Im_1.png", "3-Im_1_2.png"). A JPEG that a reader shows as stored (see
// QVElementImageDecoder::KeepsJPEGBytes) is written as its own bytes; other content is decoded
// and matches the extension: JPEG at the requested quality, lossless PNG (with the mask as
// alpha), lossless JPEG 2000 (8 bits a sample).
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
    std::string name; // the image's item name, as the scanner reports it
    std::string path; // the file written for it
};

class QVElementImageExtractor {
public:
    QVElementImageExtractor() = delete;

    // Writes the images the page draws into folder, an existing folder, at JPEG quality
    // `quality` (0..1) for decoded JPEG data. What was written goes to *written; the item names
    // of drawn images that could not be decoded or written go to *leftOut (may be null), one per
    // drawing. False when the page could not be scanned to its end (a missing page, or the scan
    // was cut short by a failure; what was written before stands). Stops between images when
    // cancel (may be null) is set.
    static bool ExtractPage(Page* page, float quality, const std::string& folder,
                            std::atomic<bool>* cancel, std::vector<QVElementExtracted>* written,
                            std::vector<std::string>* leftOut = nullptr);

    // The file name of an image on page pageNumber: taken holds the names (without extension)
    // already given on this page and receives the new one.
    static std::string FileName(int pageNumber, const char* xobjectName, QVElementDataFormat format,
                                bool masked, std::set<std::string>& taken);

    // Whether name is one FileName gives (an earlier run's file, when a folder is replaced).
    static bool IsFileName(const std::string& name);
};
