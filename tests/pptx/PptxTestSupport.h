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
