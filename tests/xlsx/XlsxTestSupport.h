// Helpers shared by the spreadsheet tests.
#pragma once

#include <fstream>
#include <sstream>
#include <string>

namespace xlsxtest {

// The whole content of a file, or an empty string when it cannot be read.
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace xlsxtest
