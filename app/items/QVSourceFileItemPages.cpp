// The page list and the default output folder of a file item.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "app/items/QVSourceFileItem.h"
#include "app/utilities/QVCUtilities.h"
#include "app/utilities/QVLocalized.h"
#include "platform/paths/QVPlatformPaths.h"

namespace {

// Page numbers are read saturating here: any value past it already lies beyond every page
// count a document can have, so a 30-digit number costs nothing and cannot overflow.
constexpr int64_t kPageNumberCeiling = int64_t(1) << 40;

// Leading blanks skipped, then the digits up to the first other character; 0 without any.
int64_t leadingInteger(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) {
        ++i;
    }
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // A number at or past the ceiling stops growing, so the largest product stays below 2^40 *
        // 10 + 10 and fits in 64 bits; the remaining digits are still consumed. "12a" gives 12.
        if (value < kPageNumberCeiling) {
            value = value * 10 + (text[i] - '0');
        }
    }
    return value < kPageNumberCeiling ? value : kPageNumberCeiling;
}

// Empty parts are kept and there is at least one part: "1,,3" gives "1", "" and "3", and an empty
// text gives one empty part.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

void appendAll(std::vector<int64_t>& pages, int64_t pageCount)
{
    for (int64_t v = 1; v <= pageCount; ++v) {
        pages.push_back(v);
    }
}

// A relative HOME is ignored and the user database is asked instead. getpwuid answers static
// storage that a later call may overwrite, so the text is returned as a string of its own.
std::string homeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* entry = getpwuid(getuid())) {
        if (entry->pw_dir != nullptr && entry->pw_dir[0] == '/') {
            return entry->pw_dir;
        }
    }
    return std::string();
}

} // namespace

// With 8 pages, "1,3-5,9-7" gives 1, 3, 4, 5, 8, 7: a falling range counts down, and its start 9
// is clamped to 8. Each part is handled on its own, so a bad one drops out without spoiling the
// others.
std::vector<int64_t> QVSourceFileItem::PageIndexesForRange(const std::string& text,
                                                           int64_t pageCount)
{
    std::vector<int64_t> pages;
    if (pageCount <= 0) {
        return pages;
    }
    for (const std::string& part : split(text, ',')) {
        if (part.find('-') == std::string::npos) {
            // A part without leading digits reads as 0 and fails the range test.
            const int64_t v = leadingInteger(part);
            if (v >= 1 && v <= pageCount) {
                pages.push_back(v);
            }
            continue;
        }
        const std::vector<std::string> ends = split(part, '-');
        if (ends.size() != 2) {
            continue;
        }
        const int64_t a = leadingInteger(ends[0]);
        const int64_t b = leadingInteger(ends[1]);
        // Only the pages inside 1..pageCount are visited: the rest would add nothing.
        if (b > a) {
            for (int64_t v = std::max<int64_t>(a, 1); v <= std::min(b, pageCount); ++v) {
                pages.push_back(v);
            }
        } else {
            for (int64_t v = std::min(a, pageCount); v >= std::max<int64_t>(b, 1); --v) {
                pages.push_back(v);
            }
        }
    }
    return pages;
}

// A document that cannot be opened has a count of 0 and gives an empty list in each case, and so
// does a range type other than 0 or 1.
std::vector<int64_t> QVSourceFileItem::outputPDFPageIndexs()
{
    std::vector<int64_t> pages;
    const int64_t pageCount = sourcePages();
    if (pageRangeType_ == 0) {
        appendAll(pages, pageCount);
    } else if (pageRangeType_ == 1) {
        if (customPageRange_.empty()) {
            if (pageCount > 0) {
                pages.push_back(1);
            }
        } else if (customPageRange_ == qv_sharedLocalized("All Pages")) {
            // This is the label initDefaults puts in; without the test it would be parsed as a
            // page range.
            appendAll(pages, pageCount);
        } else {
            pages = PageIndexesForRange(customPageRange_, pageCount);
        }
    }
    return pages;
}

std::string QVSourceFileItem::DownloadsFolder()
{
    const std::string home = homeFolder();
    std::string folder = qv_platform_user_folder("DOWNLOAD");
    if (folder.empty()) {
        // Home matters only when the platform names no folder; with neither, the answer is empty
        // and nothing is created.
        if (home.empty()) {
            return std::string();
        }
        folder = home + "/Downloads";
    }
    QVCUtilities::createFolderIfNeed(folder);
    return folder;
}
