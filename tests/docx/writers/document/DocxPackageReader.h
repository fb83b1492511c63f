#pragma once
// Reading back what a word-processing conversion wrote: the parts of a package, the entries of
// a folder, and the date-free form of the core properties.
#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/FolderNames.h"
#include "tests/support/ZipEntries.h"

namespace docxtest {

using testsupport::namesIn;
using testsupport::zipPart;

// The archive's entry names, sorted.
inline std::vector<std::string> zipNames(const std::string& zipPath)
{
    std::vector<std::string> names = testsupport::zipNames(zipPath);
    std::sort(names.begin(), names.end());
    return names;
}

// Dates of the core properties replaced by "DATE", after checking their form.
inline std::string withoutDates(const std::string& xml)
{
    static const std::regex date("\\d{4}-\\d{2}-\\d{2}T\\d{2}:\\d{2}:\\d{2}Z");
    return std::regex_replace(xml, date, "DATE");
}

} // namespace docxtest
