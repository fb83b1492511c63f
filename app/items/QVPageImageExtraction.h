#pragma once
// The image streams of one page written as files for the program: each call gets a fresh
// folder of its own inside the process's private temporary folder, so files of different pages
// and calls never meet, and the engine's element extraction names each file from the page
// number and the XObject's name made safe ("3-Im1.jpeg", "3-Im1-Masked.png"). Masks are
// applied there, so no mask file is left anywhere else.
#include <map>
#include <string>

class Page;

class QVPageImageExtraction {
public:
    QVPageImageExtraction() = delete;

    // Each XObject name of the page (as the PDF gives it) to the file written for it; empty
    // for a null page, a page without images, or when no private folder can be made. Images
    // that cannot be decoded are left out. JPEG output at quality (0..1); the orientation is
    // not written (the writers keep pixels as they are) and is accepted for the callers' sake.
    static std::map<std::string, std::string> extractJPEGFromPDFPage(Page* page, float withQuality,
                                                                     int exifOrientation);
    static std::map<std::string, std::string> extractJPEGFromPDFPage(Page* page, float withQuality);
};
