// Helpers of the presentation tests: the exact XML of a writer in every locale (shared with
// the word-processing writer tests), and small run and paragraph builders.
#pragma once

#include <string>

#include "pptx/text/QVPPTXParagraph.h"
#include "pptx/text/QVPPTXRunText.h"
#include "tests/docx/writers/utilities/DocxXmlCapture.h"

namespace pptxtest {

using docxtest::captureXml;
using docxtest::kLocales;
using docxtest::ProcessLocale;

// A new run (owned by the caller) of text with the default property changed by edit.
template <typename Edit> QVPPTXRunText* makeRun(const char* text, Edit edit)
{
    auto* run = new QVPPTXRunText();
    run->setText(text);
    edit(run->rProperty);
    return run;
}

inline QVPPTXRunText* makeRun(const char* text)
{
    return makeRun(text, [](QVPPTX_RunPr&) {});
}

// The a:rPr a default run writes, its size given in hundredths.
inline std::string defaultRunXml(const std::string& text, const std::string& size = "1200")
{
    return "<a:r><a:rPr sz=\"" + size +
           "\" dirty=\"0\" b=\"0\" i=\"0\" smtClean=\"0\"><a:latin typeface=\"Arial\" "
           "pitchFamily=\"18\"/><a:cs typeface=\"Arial\" pitchFamily=\"18\"/></a:rPr><a:t>" +
           text + "</a:t></a:r>";
}

} // namespace pptxtest

#include <vector>

#include "tests/support/PdfBuilder.h"

namespace pptxtest {

// A font that names no blank, as TeX's fonts do: codes 44 (",") to 122 ("z"), every one half an
// em wide but the comma (0.278) and "i" (0.08, narrower than any word space).
inline std::string blanklessFont()
{
    std::string widths;
    for (int code = 44; code <= 122; ++code) {
        widths += code == 44 ? "278 " : code == 'i' ? "80 " : "500 ";
    }
    return "<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 /FirstChar 44 /LastChar 122 /Widths [" +
           widths + "] >>";
}

// One page of a generated PDF: its boxes, rotation and content stream (Helvetica is /F1,
// Helvetica-Bold /F2, Times-Italic /F3, a font without a blank /F4, Symbol /F5).
struct PageSpec {
    std::string content;
    std::string mediaBox = "0 0 612 792";
    std::string cropBox;
    int rotate = 0;
    // More entries of the page's resource dictionary, e.g. "/ExtGState << ... >>".
    std::string resources;
};

// A PDF of the pages in order.
inline std::string textPdf(const std::vector<PageSpec>& pages)
{
    std::vector<std::string> objects;
    std::string kids;
    const int firstPage = 8;
    for (size_t i = 0; i < pages.size(); ++i) {
        kids += std::to_string(firstPage + 2 * static_cast<int>(i)) + " 0 R ";
    }
    objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
    objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " +
                      std::to_string(pages.size()) + " >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >>");
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Italic >>");
    objects.push_back(blanklessFont());
    objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Symbol >>");
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageSpec& page = pages[i];
        std::string dictionary =
            "<< /Type /Page /Parent 2 0 R /MediaBox [" + page.mediaBox +
            "] /Resources << /Font << /F1 3 0 R /F2 4 0 R /F3 5 0 R /F4 6 0 R /F5 7 0 R >> " +
            page.resources +
            " >> "
            "/Contents " +
            std::to_string(firstPage + 2 * static_cast<int>(i) + 1) + " 0 R";
        if (!page.cropBox.empty()) {
            dictionary += " /CropBox [" + page.cropBox + "]";
        }
        if (page.rotate != 0) {
            dictionary += " /Rotate " + std::to_string(page.rotate);
        }
        objects.push_back(dictionary + " >>");
        objects.push_back("<< /Length " + std::to_string(page.content.size()) + " >>\nstream\n" +
                          page.content + "\nendstream");
    }
    return testsupport::pdfFromObjects(objects);
}

// One line of Helvetica text at (x, y) in size points.
inline std::string textAt(double x, double y, const std::string& text, double size = 12,
                          const char* font = "/F1")
{
    char line[256];
    std::snprintf(line, sizeof line, "BT %s %g Tf %g %g Td (%s) Tj ET\n", font, size, x, y,
                  text.c_str());
    return line;
}

} // namespace pptxtest
