// pdf-inspect docx-page: the finished word-processing page model of one page, as the
// word-processing page parser leaves it for a DOCX (graphics scanned; pictures are written into
// a private temporary folder, removed before the tool ends).
//   page WIDTH HEIGHT rotate R
//   run INDEX X Y W H SIZE FLAGS "TEXT"         a main-text run (FLAGS: b bold, i italic, - none)
//   box INDEX X Y W H rotate A paragraphs N      a text box
//   box-line X Y W H "TEXT"                      a line of the box above, in order
//   path INDEX X Y W H rotate A "TEXT"           a text path
//   shape INDEX X Y W H "TYPE" layer L           a path run: its line type's name, its layer
//   picture INDEX X Y W H "FILE" layer L         a picture run: its file's name ("" for none)
//   line X Y W H "TEXT"                          a line of the page's sections
// Numbers are points of the page model ("%.2f"; INDEX is the scan index, A and R degrees; the
// box of a shape or picture is where it is drawn). Layer 5 lies behind the text, 6 in front.
// Within a text, '"' and '\' are written with a '\' in front.
#include <cstdio>
#include <string>
#include <utility>

#include "docx/analysis/page/QVDocxPage.h"
#include "docx/analysis/paragraphs/QVDocxParagraph.h"
#include "docx/analysis/paragraphs/QVDocxRunTextLine.h"
#include "docx/analysis/parser/QVDocxPDFPageParser.h"
#include "docx/analysis/runs/QVDocxRunText.h"
#include "docx/analysis/sections/QVDocxPageSection.h"
#include "docx/tables/drawings/QVDocxRunImage.h"
#include "docx/tables/drawings/QVDocxRunPath.h"
#include "docx/writers/pictures/QVDocxTextBoxInfo.h"
#include "docx/writers/pictures/QVDocxTextPathInfo.h"
#include "docx/writers/textboxes/QVDocxRunTextBox.h"
#include "docx/writers/textboxes/QVDocxRunTextPath.h"
#include "foundation/containers/QVArray.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/config/GlobalParams.h"
#include "platform/paths/QVPlatformPaths.h"
#include "tools/pdf-inspect/InspectPageCommands.h"

namespace {

void setUpConfiguration()
{
    if (globalParams) {
        return;
    }
    const std::string cmapFile =
        qv_platform_resource_root() + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile";
    GlobalParams::XPDFSetupGlobalParams(cmapFile.c_str());
}

std::string quoted(QVString* text)
{
    const char* bytes = text != nullptr ? text->UTF8String() : nullptr;
    std::string out = "\"";
    for (const char* p = bytes; p != nullptr && *p != '\0'; ++p) {
        if (*p == '"' || *p == '\\') {
            out += '\\';
        }
        out += *p;
    }
    return out + "\"";
}

void printRect(FILE* out, QVRect r)
{
    std::fprintf(out, "%.2f %.2f %.2f %.2f", r.origin.x, r.origin.y, r.size.width, r.size.height);
}

void printLine(FILE* out, const char* kind, QVDocxRunTextLine* line)
{
    std::string text;
    for (int64_t i = 0; line->runTextArray != nullptr && i < line->runTextArray->count(); ++i) {
        if (auto* run = line->runTextArray->objectAtIndexAs<QVDocxRunText>(i)) {
            const char* bytes = run->Text->UTF8String();
            text += bytes != nullptr ? bytes : "";
        }
    }
    QVString joined(-1, text.c_str());
    std::fprintf(out, "%s ", kind);
    printRect(out, line->lineFrame);
    std::fprintf(out, " %s\n", quoted(&joined).c_str());
}

// The path runs, then the picture runs, each in the page's order.
void printDrawings(FILE* out, QVDocxPage* page)
{
    for (QVDocxRunPath* path : QVArrayObjectsAs<QVDocxRunPath>(page->allRunPathArray)) {
        QVString type(-1, QVDocxPathLineTypeName(path->runLineType));
        std::fprintf(out, "shape %lld ", static_cast<long long>(path->pdfScanIndex));
        printRect(out, path->displayRect());
        std::fprintf(out, " %s layer %d\n", quoted(&type).c_str(), path->pictLayer);
    }
    for (QVDocxRunImage* image : QVArrayObjectsAs<QVDocxRunImage>(page->allRunImageArray)) {
        QVString* file =
            image->imagePath != nullptr ? image->imagePath->lastPathComponent() : nullptr;
        std::fprintf(out, "picture %lld ", static_cast<long long>(image->pdfScanIndex));
        printRect(out, std::as_const(*image).displayRect());
        std::fprintf(out, " %s layer %d\n", quoted(file).c_str(), image->pictLayer);
    }
}

} // namespace

void printDocxPage(FILE* out, QVDocxPage* page, int rotation)
{
    std::fprintf(out, "page %.2f %.2f rotate %d\n", page->sectProperty.pageWidth,
                 page->sectProperty.pageHeight, rotation);
    for (int64_t i = 0; i < page->allRunTextArray->count(); ++i) {
        auto* run = page->allRunTextArray->objectAtIndexAs<QVDocxRunText>(i);
        if (run == nullptr) {
            continue;
        }
        std::fprintf(out, "run %lld ", static_cast<long long>(run->pdfScanIndex));
        printRect(out, run->ctmInfo.frame);
        const std::string flags =
            std::string(run->rProperty.bold ? "b" : "") + (run->rProperty.italic ? "i" : "");
        std::fprintf(out, " %.2f %s %s\n", run->rProperty.fontSize,
                     flags.empty() ? "-" : flags.c_str(), quoted(run->Text).c_str());
    }
    for (int64_t i = 0; i < page->allRunTextBoxArray->count(); ++i) {
        auto* box = page->allRunTextBoxArray->objectAtIndexAs<QVDocxRunTextBox>(i);
        if (box == nullptr) {
            continue;
        }
        QVArray* paragraphs = box->paragraphs;
        std::fprintf(out, "box %lld ", static_cast<long long>(box->pdfScanIndex));
        printRect(out, box->displayRect());
        std::fprintf(out, " rotate %g paragraphs %lld\n",
                     box->pictInfo != nullptr ? box->pictInfo->rotation : 0.0f,
                     static_cast<long long>(paragraphs != nullptr ? paragraphs->count() : 0));
        for (int64_t p = 0; paragraphs != nullptr && p < paragraphs->count(); ++p) {
            auto* paragraph = paragraphs->objectAtIndexAs<QVDocxParagraph>(p);
            for (int64_t l = 0; paragraph != nullptr && l < paragraph->runTextLineArray->count();
                 ++l) {
                if (auto* line =
                        paragraph->runTextLineArray->objectAtIndexAs<QVDocxRunTextLine>(l)) {
                    printLine(out, "box-line", line);
                }
            }
        }
    }
    for (int64_t i = 0; i < page->allRunTextPathArray->count(); ++i) {
        auto* path = page->allRunTextPathArray->objectAtIndexAs<QVDocxRunTextPath>(i);
        if (path == nullptr) {
            continue;
        }
        std::fprintf(out, "path %lld ", static_cast<long long>(path->pdfScanIndex));
        printRect(out, path->displayRect());
        std::fprintf(out, " rotate %g %s\n",
                     path->pictInfo != nullptr ? path->pictInfo->rotation : 0.0f,
                     quoted(path->text).c_str());
    }
    printDrawings(out, page);
    for (int64_t s = 0; s < page->pageSectionArray->count(); ++s) {
        auto* section = page->pageSectionArray->objectAtIndexAs<QVDocxPageSection>(s);
        QVArray* columns = section != nullptr ? section->columnGroupArray : nullptr;
        for (int64_t c = 0; columns != nullptr && c < columns->count(); ++c) {
            auto* lines = columns->objectAtIndexAs<QVArray>(c);
            for (int64_t l = 0; lines != nullptr && l < lines->count(); ++l) {
                if (auto* line = lines->objectAtIndexAs<QVDocxRunTextLine>(l)) {
                    printLine(out, "line", line);
                }
            }
        }
    }
}

int runDocxPage(XPDFDocument* doc, int pageNum)
{
    setUpConfiguration();
    // The page's pictures are written, as for a document, into a private folder that goes
    // with the run.
    QVString* work = QVFileManagerCreateTempDirectory();
    QVDocxPDFPageParser parser(nullptr, nullptr);
    parser.workFolderWithoutDocument = work;
    const bool parsed = parser.convertPDFPage(doc->getPage(pageNum), pageNum, pageNum < 2,
                                              pageNum >= doc->pageCount(), false) &&
                        parser.docxPage() != nullptr;
    if (parsed) {
        printDocxPage(stdout, parser.docxPage(), parser.rotation);
    }
    // Autoreleased: only the folder itself is removed here.
    if (work != nullptr) {
        QVFileManagerDeleteItemS(work);
    }
    if (!parsed) {
        std::fprintf(stderr, "pdf-inspect: page %d could not be parsed\n", pageNum);
        return 1;
    }
    return 0;
}
