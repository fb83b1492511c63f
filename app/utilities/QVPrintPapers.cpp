/*
 * Answers two independent questions for printing: which paper in a list fits, and which MIME type
 * an extension has. Neither keeps state beyond a constant table.
 */
#include "app/utilities/QVPrintPapers.h"

#include <cmath>
#include <map>

namespace {

// Paper sizes of printer descriptions are rounded to whole points by some drivers.
constexpr double kPaperTolerance = 2.0;

bool near(double a, double b)
{
    // The limit itself is outside: 595.5 matches 597, but 595 does not.
    return std::fabs(a - b) < kPaperTolerance;
}

} // namespace

// The first fit wins even if a later paper is closer, so the order of the list matters. Note that
// height comes before width in the parameters.
std::optional<size_t> FindMatchPaper(const std::vector<QVPaper>& papers, const std::string&,
                                     const QVPaperMargins& margins, double height, double width,
                                     bool skipMargin)
{
    for (size_t i = 0; i < papers.size(); ++i) {
        const QVPaper& paper = papers[i];
        if (!near(paper.width, width) || !near(paper.height, height)) {
            continue;
        }
        if (skipMargin ||
            (near(paper.margins.top, margins.top) && near(paper.margins.left, margins.left) &&
             near(paper.margins.bottom, margins.bottom) &&
             near(paper.margins.right, margins.right))) {
            return i;
        }
    }
    return std::nullopt;
}

std::optional<std::string> MimeTypeForExtension(const std::string& extension)
{
    // Built once, on the first call, and only read afterwards. Keys are matched exactly, so "PDF"
    // finds nothing.
    static const std::map<std::string, std::string> types = {
        {"txt", "text/plain"},      {"rtf", "text/rtf"},
        {"html", "text/html"},      {"urf", "image/urf"},
        {"png", "image/png"},       {"jpg", "image/jpeg"},
        {"jpeg", "image/jpeg"},     {"gif", "image/gif"},
        {"tiff", "image/tiff"},     {"ps", "application/postscript"},
        {"pdf", "application/pdf"},
    };
    const auto found = types.find(extension);
    if (found == types.end()) {
        return std::nullopt;
    }
    return found->second;
}
