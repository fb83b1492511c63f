#pragma once
// Small PDF files built in memory for tests: the objects as given, a classic cross-reference
// table with their offsets, and a trailer whose root is object 1.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace testsupport {

// Objects by number; numbers left out are free entries of the table.
inline std::string pdfFromNumberedObjects(const std::map<int, std::string>& objects,
                                          const std::string& version = "1.7")
{
    std::string pdf = "%PDF-" + version + "\n";
    const int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
    std::vector<size_t> offsets(static_cast<size_t>(size), 0);
    for (const auto& [number, body] : objects) {
        offsets[static_cast<size_t>(number)] = pdf.size();
        pdf += std::to_string(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    pdf += "xref\n0 " + std::to_string(size) + "\n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line,
                      offset != 0 ? "%010zu 00000 n \n" : "0000000000 65535 f \n", offset);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

// Objects numbered 1, 2, ... in order; object 1 is the catalog.
inline std::string pdfFromObjects(const std::vector<std::string>& objects,
                                  const std::string& version = "1.7")
{
    std::map<int, std::string> numbered;
    for (size_t i = 0; i < objects.size(); ++i) {
        numbered[static_cast<int>(i) + 1] = objects[i];
    }
    return pdfFromNumberedObjects(numbered, version);
}

} // namespace testsupport
