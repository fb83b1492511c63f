#include "tools/vellumcore-cli/VellumcoreCli.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "converter/base/driver/QVPDFDocument.h"
#include "converter/base/options/QVPDFOptions.h"
#include "converter/base/parsers/QVOCRParserModule.h"
#include "facade/QVPDF2AllConverter.h"
#include "facade/QVPDF2AllConverterWrapper.h"
#include "foundation/files/QVFileManager.h"
#include "foundation/files/QVOutputOverInput.h"
#include "foundation/files/QVReplacingFile.h"
#include "foundation/text/QVCharString.h"
#include "foundation/text/QVString.h"
#include "platform/mainqueue/QVMainQueue.h"
#include "platform/paths/QVPlatformPaths.h"
#include "tools/vellumcore-cli/ConvertRequest.h"
#include "tools/vellumcore-cli/SignalWatcher.h"
#include "tools/vellumcore-cli/TestStallHook.h"

namespace {

const int kUsage = 2;
const int kFailed = 1;
// Words at or below this OCR confidence are dropped unless --min-confidence says otherwise: the
// desktop program's cut.
const float kCliMinConfidence = 10.0f;

// The desktop program's worker count for a number of requested pages.
int desktopWorkers(size_t pages)
{
    return pages < 6 ? 2 : (pages < 100 ? 4 : 5);
}

struct Outcome {
    bool done = false;
    bool ok = false;
    std::string message;
    // The wrapper's written path at the end: empty unless ok.
    std::string written;
};

// Drains the queue until the finished callback has run; an interrupt asks the wrapper to cancel.
void waitForEnd(QVMainQueue* queue, const Outcome& outcome)
{
    while (!queue->runUntil([&] { return outcome.done; }, std::chrono::milliseconds(60000))) {
    }
}

bool existsNoFollow(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

// True when a CSV output folder holds no cell: every file is empty or a byte order mark alone.
bool csvFolderHoldsNothing(const std::string& folder)
{
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) {
        return false;
    }
    bool nothing = true;
    while (struct dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        struct stat st;
        const std::string path = folder + "/" + entry->d_name;
        // A UTF-16 byte order mark and one line break at most.
        if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 6) {
            nothing = false;
            break;
        }
    }
    closedir(dir);
    return nothing;
}

// A FIFO, device or socket as input would block or never end: refused with a line on err.
bool refusesSpecialInput(const std::string& path, FILE* err)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) {
        return false;
    }
    fprintf(err, "%s is not a regular file\n", path.c_str());
    return true;
}

int finish(const Outcome& outcome, const std::string& output, FILE* out, FILE* err)
{
    if (!outcome.message.empty()) {
        fprintf(err, "%s\n", outcome.message.c_str());
    }
    if (SignalWatcher::caught() != 0) {
        // The cancel came too late to stop the last step: say what stands on disk.
        if (outcome.ok && QVFileManagerIsExistItem(output.c_str(), nullptr)) {
            fprintf(err, "Interrupted after the output was complete: %s\n", output.c_str());
        }
        return SignalWatcher::exitStatus();
    }
    if (outcome.ok && QVFileManagerIsExistItem(output.c_str(), nullptr)) {
        fprintf(out, "%s\n", output.c_str());
        return 0;
    }
    if (outcome.ok) {
        fprintf(err, "No output was written: %s\n", output.c_str());
    }
    return kFailed;
}

int runConvert(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    ConvertRequest request;
    switch (ParseConvertRequest(argc, argv, err, stdin, request)) {
    case ParseOutcome::Help:
        PrintConvertHelp(out);
        return 0;
    case ParseOutcome::Usage:
        return kUsage;
    case ParseOutcome::Ok:
        break;
    }
    if (refusesSpecialInput(request.input, err)) {
        return kFailed;
    }
    if (existsNoFollow(request.target) && (!request.outGiven || request.outIsFolder) &&
        !request.overwrite) {
        fprintf(err, "%s exists: give --overwrite to replace it, or --out another path\n",
                request.target.c_str());
        return kFailed;
    }
    // An archive written under a free name is renamed onto the target below: never onto the input.
    if (const std::string refusal = QVOutputOverInputRefusal(request.target, {request.input});
        !refusal.empty()) {
        fprintf(err, "%s\n", refusal.c_str());
        return kFailed;
    }
    SignalWatcher signals(err);

    std::vector<int> pages = request.pages;
    {
        const char* pw = request.password ? request.password->c_str() : nullptr;
        QVPDFDocument document(request.input.c_str(), pw, pw);
        const int pageCount = document.pageCount();
        if (request.pages.empty()) {
            for (int p = 1; p <= pageCount; ++p) {
                pages.push_back(p);
            }
        } else if (document.isOpenSuccess()) {
            bool any = false;
            for (int p : request.pages) {
                any = any || (p >= 1 && p <= pageCount);
            }
            if (!any) {
                fprintf(err, "--pages %s names no page of %s, which has %d page%s\n",
                        request.pagesText.c_str(), request.input.c_str(), pageCount,
                        pageCount == 1 ? "" : "s");
                return kFailed;
            }
        }
        // A document that did not open goes on: the engine says why.
    }
    if (SignalWatcher::caught() != 0) {
        return SignalWatcher::exitStatus();
    }

    QVPDFOptions options;
    options.threadCount =
        request.workers > 0 ? static_cast<int>(request.workers) : desktopWorkers(pages.size());
    options.ocrEnabled = request.ocr;
    options.excelOptions->formatStyle = static_cast<int>(request.formatStyle);
    options.excelOptions->zipCSV = request.zipCsv ? 1 : 0;
    if (request.allInOneToRows) {
        options.excelOptions->allInOneSheet = true;
        options.excelOptions->allInOneSheetAddToRow = *request.allInOneToRows;
    }
    if (request.language) {
        qv_utf8_copy(options.ocrOptions->language, sizeof options.ocrOptions->language,
                     request.language->c_str());
    }
    if (request.ocrDpi) {
        options.ocrOptions->dpi = static_cast<int>(*request.ocrDpi);
    }
    options.ocrOptions->preprocessing = request.ocrFixOrientation ? 1 : 0;
    // At the record's 50, the bold option lines of a man page (read at 27-40) vanished from
    // the sheet while tesseract's own text kept them.
    options.ocrOptions->minConfidence =
        request.minConfidence ? static_cast<float>(*request.minConfidence) : kCliMinConfidence;

    if (request.dpi) {
        options.imageOptions->dpi = static_cast<int>(*request.dpi);
    }
    if (request.imageFormatIndex) {
        options.imageOptions->formatIndex = *request.imageFormatIndex;
    }
    if (request.quality) {
        options.imageOptions->quality = static_cast<float>(*request.quality);
    }
    options.imageOptions->zipOutput = request.zipImages ? 1 : 0;
    if (request.quality) {
        options.elementOptions->quality = static_cast<float>(*request.quality);
    }
    options.elementOptions->zipOutput = request.zipImages ? 1 : 0;

    InstallTestStallHook(request.format, err);
    Outcome outcome;
    {
        QVPDF2AllConverterWrapper wrapper(queue);
        wrapper.convertPDFAtPath(
            request.input, request.password, pages, request.format, request.destination, &options,
            true, nullptr,
            [err](long merged, long total, bool ok, const std::string& message) {
                // Pages stopped by an interrupt did not fail.
                const bool failed = !ok && SignalWatcher::caught() == 0;
                fprintf(err, "%ld/%ld pages%s\n", merged, total, failed ? " (a page failed)" : "");
                if (!message.empty()) {
                    fprintf(err, "%s\n", message.c_str());
                }
            },
            nullptr,
            [&outcome, &wrapper](bool ok, const std::string& message) {
                outcome.done = true;
                outcome.ok = ok;
                outcome.message = message;
                outcome.written = wrapper.writtenPath();
            });
        signals.target(&wrapper);
        waitForEnd(queue, outcome);
        signals.target(nullptr);
    }
    // A refused OCR request says why when the OCR library is the reason.
    if (!outcome.ok && request.ocr && QVOCRParserModuleFailure() != nullptr) {
        fprintf(err, "OCR is not available: %s\n", QVOCRParserModuleFailure());
    }
    // The engine writes where it says it did: the target, or for a zipped CSV whose target
    // exists (replacing was asked for) the first free numbered name, which then replaces it.
    std::string written = outcome.written.empty() ? request.target : outcome.written;
    if (outcome.ok && written != request.target &&
        QVFileManagerIsExistItem(written.c_str(), nullptr)) {
        if (!QVReplacingFile::Place(written, request.target)) {
            fprintf(err, "The archive was written to %s but could not replace %s: %s\n",
                    written.c_str(), request.target.c_str(), strerror(errno));
            return kFailed;
        }
        written = request.target;
    }
    const int status = finish(outcome, written, out, err);
    if (status == 0 && request.format == "csv" && !request.zipCsv &&
        csvFolderHoldsNothing(written)) {
        fprintf(err, "The output holds no text: no requested page had any.\n");
    }
    return status;
}

// images2pdf OUT.pdf [options] IMAGE...: one option per argument of the wrapper's operation.
struct ImagesRequest {
    std::string output;
    std::vector<std::string> images;
    bool paperSizeAuto = true;
    double pageWidth = 8.5, pageHeight = 11, margins = 0;
    bool landscape = false;
    long scale = 0;
    bool cropWidth = false, cropHeight = false;
    std::optional<std::string> title, author, keywords, subject, creator;
};

bool parseInches(const char* text, double low, double& value)
{
    char* end = nullptr;
    const double v = strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= low) || v > 200) {
        return false;
    }
    value = v;
    return true;
}

// False (after a line on err) for a usage error.
bool parseImagesRequest(int argc, const char* const* argv, FILE* err, ImagesRequest& r)
{
    static const char* const kScales[] = {"fit",          "fit-width",     "fit-height", "reduce",
                                          "reduce-width", "reduce-height", "none"};
    r.output = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--landscape") {
            r.landscape = true;
        } else if (arg == "--crop-width") {
            r.cropWidth = true;
        } else if (arg == "--crop-height") {
            r.cropHeight = true;
        } else if (arg == "--page" && hasValue) {
            // WIDTHxHEIGHT in inches; the automatic size (the largest image) is then off.
            const std::string size = argv[++i];
            const size_t x = size.find('x');
            if (x == std::string::npos ||
                !parseInches(size.substr(0, x).c_str(), 0.1, r.pageWidth) ||
                !parseInches(size.substr(x + 1).c_str(), 0.1, r.pageHeight)) {
                fprintf(err, "Invalid page size (WIDTHxHEIGHT in inches): %s\n", argv[i]);
                return false;
            }
            r.paperSizeAuto = false;
        } else if (arg == "--margins" && hasValue) {
            if (!parseInches(argv[++i], 0, r.margins)) {
                fprintf(err, "Invalid margins (inches): %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--scale" && hasValue) {
            const std::string name = argv[++i];
            r.scale = -1;
            for (long k = 0; k < 7; ++k) {
                r.scale = name == kScales[k] ? k : r.scale;
            }
            if (r.scale < 0) {
                fprintf(err,
                        "Invalid scale (fit, fit-width, fit-height, reduce, reduce-width, "
                        "reduce-height or none): %s\n",
                        argv[i]);
                return false;
            }
        } else if (arg == "--title" && hasValue) {
            r.title = argv[++i];
        } else if (arg == "--author" && hasValue) {
            r.author = argv[++i];
        } else if (arg == "--keywords" && hasValue) {
            r.keywords = argv[++i];
        } else if (arg == "--subject" && hasValue) {
            r.subject = argv[++i];
        } else if (arg == "--creator" && hasValue) {
            r.creator = argv[++i];
        } else if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            fprintf(err, "Unknown or incomplete option: %s\n", arg.c_str());
            return false;
        } else {
            r.images.push_back(arg);
        }
    }
    if (r.images.empty()) {
        fprintf(err, "No image given\n");
        return false;
    }
    return true;
}

int runImages(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    ImagesRequest request;
    if (argc < 4 || !parseImagesRequest(argc, argv, err, request)) {
        PrintConvertHelp(err);
        return kUsage;
    }
    for (const std::string& image : request.images) {
        if (refusesSpecialInput(image, err)) {
            return kFailed;
        }
    }
    // The tool runs on this thread: a signal ends the process after the grace period, removing
    // the unfinished files, and the earlier output stays.
    SignalWatcher signals(err);
    Outcome outcome;
    QVPDF2AllConverterWrapper wrapper(queue);
    signals.target(&wrapper);
    wrapper.convertImagesToPDF(
        request.images, request.output, request.paperSizeAuto, request.pageWidth,
        request.pageHeight, request.margins, request.landscape, request.scale, request.cropWidth,
        request.cropHeight, request.title, request.author, request.keywords, request.subject,
        request.creator, true, [&outcome](bool ok, const std::string& message) {
            outcome.done = true;
            outcome.ok = ok;
            outcome.message = message;
        });
    waitForEnd(queue, outcome);
    signals.target(nullptr);
    return finish(outcome, request.output, out, err);
}

// text2docx IN.txt --out OUT.docx [options]: defaults A4 (595 x 842 points), margins 72,
// 12 points, one column, the document's own font, the character set guessed from the file.
struct TextRequest {
    std::string input, output;
    double pageWidth = 595, pageHeight = 842, margins = 72;
    bool landscape = false;
    std::optional<std::string> font;
    std::optional<std::string> encoding;
    float size = 12;
    long columns = 1;
};

bool parsePoints(const char* text, double low, double high, double& value)
{
    char* end = nullptr;
    const double v = strtod(text, &end);
    if (end == text || *end != '\0' || !(v >= low) || v > high) {
        return false;
    }
    value = v;
    return true;
}

// False (after a line on err) for a usage error.
bool parseTextRequest(int argc, const char* const* argv, FILE* err, TextRequest& r)
{
    r.input = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        double value = 0;
        if (arg == "--landscape") {
            r.landscape = true;
        } else if (arg == "--out" && hasValue) {
            r.output = argv[++i];
        } else if (arg == "--font" && hasValue) {
            r.font = argv[++i];
        } else if (arg == "--encoding" && hasValue) {
            r.encoding = argv[++i];
            if (!QVPDF2AllConverterWrapper::IsTextEncodingKnown(*r.encoding)) {
                fprintf(err,
                        "Unknown text encoding: %s (a character set iconv knows, such as "
                        "UTF-8, UTF-16LE, ISO-8859-2, WINDOWS-1250, CP932)\n",
                        argv[i]);
                return false;
            }
        } else if (arg == "--size" && hasValue) {
            if (!parsePoints(argv[++i], 1, 1638, value)) {
                fprintf(err, "Invalid font size (points): %s\n", argv[i]);
                return false;
            }
            r.size = static_cast<float>(value);
        } else if (arg == "--columns" && hasValue) {
            if (!parsePoints(argv[++i], 1, 10, value) || value != static_cast<long>(value)) {
                fprintf(err, "Invalid column count (1 to 10): %s\n", argv[i]);
                return false;
            }
            r.columns = static_cast<long>(value);
        } else if (arg == "--margins" && hasValue) {
            if (!parsePoints(argv[++i], 0, 1000, r.margins)) {
                fprintf(err, "Invalid margins (points): %s\n", argv[i]);
                return false;
            }
        } else if (arg == "--page" && hasValue) {
            const std::string size = argv[++i];
            const size_t comma = size.find(',');
            if (comma == std::string::npos ||
                !parsePoints(size.substr(0, comma).c_str(), 1, 14400, r.pageWidth) ||
                !parsePoints(size.substr(comma + 1).c_str(), 1, 14400, r.pageHeight)) {
                fprintf(err, "Invalid page size (WIDTH,HEIGHT in points): %s\n", argv[i]);
                return false;
            }
        } else {
            fprintf(err, "Unknown or incomplete option: %s\n", arg.c_str());
            return false;
        }
    }
    if (r.output.empty()) {
        fprintf(err, "No output given (--out OUT.docx)\n");
        return false;
    }
    return true;
}

int runText(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    TextRequest request;
    if (argc < 5 || !parseTextRequest(argc, argv, err, request)) {
        PrintConvertHelp(err);
        return kUsage;
    }
    if (refusesSpecialInput(request.input, err)) {
        return kFailed;
    }
    SignalWatcher signals(err);
    Outcome outcome;
    QVPDF2AllConverterWrapper wrapper(queue);
    signals.target(&wrapper);
    wrapper.convertTextToWordAtPath(
        request.input, request.output, false, request.pageWidth, request.pageHeight,
        request.margins, request.landscape, request.font, request.size, request.columns, false,
        [&outcome](bool ok, const std::string& message) {
            outcome.done = true;
            outcome.ok = ok;
            outcome.message = message;
        },
        request.encoding);
    waitForEnd(queue, outcome);
    signals.target(nullptr);
    return finish(outcome, request.output, out, err);
}

} // namespace

int VellumcoreCliRun(int argc, const char* const* argv, FILE* out, FILE* err, QVMainQueue* queue)
{
    if (argc < 2) {
        PrintConvertHelp(err);
        return kUsage;
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        PrintConvertHelp(out);
        return 0;
    }
    if (command == "--version") {
        fprintf(out, "vellumcore-cli %s (Vellumcore built %s)\n", Vellumcore_Version,
                Vellumcore_ReleaseDate);
        return 0;
    }
    const bool known = command == "convert" || command == "images2pdf" || command == "text2docx";
    if (!known) {
        fprintf(err, "Unknown command: %s (convert, images2pdf or text2docx; see --help)\n",
                command.c_str());
        return kUsage;
    }
    // Every command needs the engine's resources: a broken install says so once, before any work.
    const std::string problem = qv_platform_resource_problem();
    if (!problem.empty()) {
        fprintf(err, "%s\n", problem.c_str());
        return kFailed;
    }
    if (command == "convert") {
        return runConvert(argc, argv, out, err, queue);
    }
    if (command == "images2pdf") {
        return runImages(argc, argv, out, err, queue);
    }
    return runText(argc, argv, out, err, queue);
}
