#pragma once
// One-page PDFs built in memory around form-field widgets, opened with their page's annotations
// and given generated appearances.
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "pdf/document/Annot.h"
#include "pdf/document/Annots.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/MemStream.h"
#include "tests/support/EngineConfiguration.h"

namespace formtest {

// Advances of the test font per 1000 units: every byte 500 but these, so that measured text
// differs from the half-unit estimate used without a font.
inline std::string helveticaWidths()
{
    std::string out = "[";
    for (int c = 32; c <= 126; ++c) {
        int w = 500;
        if (c == ' ') {
            w = 278;
        } else if (c >= '0' && c <= '9') {
            w = 556;
        } else if (c == 'A' || c == 'B') {
            w = 667;
        } else if (c == 'C') {
            w = 722;
        }
        out += std::to_string(w) + (c < 126 ? " " : "]");
    }
    return out;
}

// The objects of a test document, by number. Objects 1 to 6 are the catalog, page tree, page,
// AcroForm and the two fonts /Helv and /ZaDb; the widget is object 10 unless a case says more.
struct FormDocumentSpec {
    std::map<int, std::string> objects;
    FormDocumentSpec()
    {
        objects[1] = "<< /Type /Catalog /Pages 2 0 R /AcroForm 4 0 R >>";
        objects[2] = "<< /Type /Pages /Kids [3 0 R] /Count 1 >>";
        objects[3] = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [10 0 R] >>";
        objects[4] = "<< /Fields [10 0 R] /NeedAppearances true /DR << /Font << /Helv 5 0 R "
                     "/ZaDb 6 0 R >> >> /DA (/Helv 0 Tf 0 g) >>";
        objects[5] = "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 "
                     "/LastChar 126 /Widths " +
                     helveticaWidths() + " /Encoding /WinAnsiEncoding >>";
        objects[6] = "<< /Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /FirstChar 51 "
                     "/LastChar 51 /Widths [846] >>";
    }
};

// The file text of a document with these objects and a correct cross-reference table.
inline std::string buildPdf(const std::map<int, std::string>& objects)
{
    std::string out = "%PDF-1.7\n";
    int size = objects.empty() ? 1 : objects.rbegin()->first + 1;
    std::map<int, size_t> offsets;
    for (const auto& [num, body] : objects) {
        offsets[num] = out.size();
        out += std::to_string(num) + " 0 obj\n" + body + "\nendobj\n";
    }
    size_t xrefPos = out.size();
    out += "xref\n0 " + std::to_string(size) + "\n";
    for (int i = 0; i < size; ++i) {
        char line[24];
        auto it = offsets.find(i);
        if (it == offsets.end()) {
            std::snprintf(line, sizeof(line), "%010d %05d f\r\n", 0, i == 0 ? 65535 : 0);
        } else {
            std::snprintf(line, sizeof(line), "%010zu 00000 n\r\n", it->second);
        }
        out += line;
    }
    out += "trailer\n<< /Size " + std::to_string(size) + " /Root 1 0 R >>\nstartxref\n" +
           std::to_string(xrefPos) + "\n%%EOF\n";
    return out;
}

// An open document with page 1's annotations.
class FormDocument {
public:
    explicit FormDocument(const std::map<int, std::string>& objects) : bytes(buildPdf(objects))
    {
        // Font objects read their standard-font data from the process-wide configuration.
        testsupport::setUpEngineConfiguration();
        Object dict;
        dict.initNull();
        doc.reset(new PDFDoc(
            new MemStream(bytes.data(), 0, static_cast<unsigned int>(bytes.size()), &dict), nullptr,
            nullptr, nullptr));
        if (!doc->isOk()) {
            return;
        }
        Object page, annotsObj;
        doc->getXRef()->fetch(3, 0, &page);
        page.dictLookup("Annots", &annotsObj);
        annots.reset(new Annots(doc.get(), &annotsObj));
        annotsObj.free();
        page.free();
    }

    bool isOk() { return doc->isOk() && annots; }
    Annots* getAnnots() { return annots.get(); }
    PDFDoc* getDoc() { return doc.get(); }

    // The generated content text of annotation i, or "<none>".
    std::string appearanceText(int i)
    {
        if (!annots || i >= annots->getNumAnnots()) {
            return "<no annotation>";
        }
        GString* text = annots->getAnnot(i)->getAppearanceText();
        return text ? std::string(text->getCString(), static_cast<size_t>(text->getLength()))
                    : "<none>";
    }

private:
    std::string bytes;
    std::unique_ptr<PDFDoc> doc;
    std::unique_ptr<Annots> annots;
};

} // namespace formtest
