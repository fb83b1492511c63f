#pragma once
// Small PDFs written in memory for the page-content tests and fuzz targets (no test framework).
#include <cstdio>
#include <string>
#include <vector>

// A PDF whose objects 1 and 2 are the catalog and the page tree, `objects` follow as
// 3, 4, ... (so page resources can name them), then one page and one content stream per entry
// of `pages`. Every page has a 612 x 792 media box, `resources` as its Resources and
// `pageEntries` (such as "/Rotate 90") in its dictionary; the catalog holds `catalogEntries`.
inline std::string buildScanPdf(const std::vector<std::string>& pages,
                                const std::string& resources = "<< >>",
                                const std::vector<std::string>& objects = {},
                                const std::string& pageEntries = "",
                                const std::string& catalogEntries = "")
{
    std::string out = "%PDF-1.7\n";
    std::vector<size_t> offsets;
    auto add = [&](const std::string& body) {
        offsets.push_back(out.size());
        out += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const int firstPage = 3 + static_cast<int>(objects.size());
    add("<< /Type /Catalog /Pages 2 0 R " + catalogEntries + " >>");
    std::string kids;
    for (size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(firstPage + 2 * i) + " 0 R ";
    }
    add("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
    for (const std::string& o : objects) {
        add(o);
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + pageEntries + " /Resources " +
            resources + " /Contents " + std::to_string(firstPage + 2 * i + 1) + " 0 R >>");
        add("<< /Length " + std::to_string(pages[i].size()) + " >>\nstream\n" + pages[i] +
            "\nendstream");
    }
    const size_t xrefAt = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (size_t offset : offsets) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xrefAt) + "\n%%EOF\n";
    return out;
}
