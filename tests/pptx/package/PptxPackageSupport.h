// A presentation document driven by hand, as the exporter drives it: slides written in any
// order, page sizes raised, media collected, then the package finished.
#pragma once

#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pptx/package/QVPPTXDocument.h"
#include "pptx/slides/QVPPTXPage.h"
#include "tests/support/FolderNames.h"
#include "tests/support/TempFolder.h"

namespace pptxtest {

inline QVString* stringOf(const std::string& text)
{
    return new QVString(static_cast<long>(text.size()), text.c_str());
}

// A new document of pageCount slides for destination (owned by the caller; dispose()).
inline QVPPTXDocument* newDocument(const std::string& destination, int pageCount)
{
    QVString* format = stringOf("pptx");
    QVString* dest = stringOf(destination);
    auto* document = new QVPPTXDocument(format, dest, pageCount);
    format->release();
    dest->release();
    return document;
}

// Writes an empty slide numbered number (fill may add shapes or media first); the result of
// writeParsedPage.
inline bool writeSlide(QVPPTXDocument* document, int number,
                       const std::function<void(QVPPTXPage*)>& fill = nullptr)
{
    auto* slide = new QVPPTXPage(number);
    if (fill) {
        fill(slide);
    }
    const bool ok = document->writeParsedPage(slide);
    slide->release();
    return ok;
}

// Whether anything is at path (a dangling link included).
inline bool exists(const std::string& path)
{
    struct stat st = {};
    return lstat(path.c_str(), &st) == 0;
}

using testsupport::namesIn;

} // namespace pptxtest
