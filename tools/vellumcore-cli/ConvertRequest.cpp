/*
 * Turns the words of a convert command line into a filled ConvertRequest, and prints the help for
 * that command. ParseConvertRequest walks the arguments once, then makes the checks that need
 * several options together, reads a password from a file or stream if asked, and ends in
 * decideOutput. That last step sets two paths: the destination, and the target, which differs from
 * it by a ".zip" suffix when the output is packed. The small helpers before them check numbers,
 * page lists and file name extensions against fixed tables. The list of formats is taken from the
 * engine at run time, both for the help and for the check.
 */
#include "tools/vellumcore-cli/ConvertRequest.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "facade/QVPDF2AllConverterWrapper.h"

namespace {

// More requested pages than any real document has: a typo, not a request.
const long kMaxRequestedPages = 1000000;
// A password longer than this is not a password: the file is the wrong one.
const size_t kMaxPasswordBytes = 4096;

// Help text: where an option's description starts, and the width it wraps at.
const size_t kHelpIndent = 24;
const size_t kHelpWidth = 82;

// Extensions that name an output kind of the engine; any other extension is part of the name.
const char* const kKindExtensions[] = {"xlsx", "csv", "docx", "txt", "html", "pptx",
                                       "png",  "jpg", "jpeg", "bmp", "gif",  "tif",
                                       "tiff", "tga", "jp2",  "zip", "pdf",  nullptr};

// The output-format codes of page images, and the image formats the options name by index.
const char* const kImageCodes[] = {"image", "tga", "jp2", "jpg",  "jpeg", "bmp",
                                   "png",   "gif", "tif", "tiff", nullptr};
// Spellings of one format share an index: "jpg" and "jpeg" both give 0, "tif" and "tiff" both give
// 4. "image" has no row here, so looking it up gives -1.
const struct {
    const char* name;
    int index;
} kImageFormats[] = {{"jpeg", 0}, {"jpg", 0}, {"png", 1}, {"bmp", 2}, {"gif", 3},
                     {"tiff", 4}, {"tif", 4}, {"tga", 5}, {"jp2", 6}};

// The comparison is exact, so "png" matches and "PNG" does not, unlike imageFormatIndex and
// namesAKind, which ignore case. The loop stops at the null pointer that ends the table, so a new
// code has to go before it.
bool isImageCode(const std::string& format)
{
    for (const char* const* code = kImageCodes; *code != nullptr; ++code) {
        if (format == *code) {
            return true;
        }
    }
    return false;
}

// The options' format index of an image format name (any case); -1 for none.
int imageFormatIndex(const std::string& name)
{
    for (const auto& format : kImageFormats) {
        if (strcasecmp(name.c_str(), format.name) == 0) {
            return format.index;
        }
    }
    return -1;
}

// Accepts decimal digits alone: a sign, a blank or an empty text is refused. The value is stored
// before the range check, so after a false result it may hold the number that was out of range,
// and callers must not go on with it.
bool parseNumber(const std::string& text, long low, long high, long& value)
{
    // Nine digits at most keep the number at or below 999999999, which fits even a 32-bit long, so
    // strtol cannot overflow.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    value = strtol(text.c_str(), nullptr, 10);
    return value >= low && value <= high;
}

// "1-3,7" -> 1 2 3 7, in the order written; false for anything else.
bool parsePages(const std::string& text, std::vector<int>& pages)
{
    size_t start = 0;
    // The test is <= so that a trailing comma is noticed: for "1," start becomes 2, the size of
    // the text, and the empty item read there is refused. An empty text fails the same way on the
    // first pass.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // The split is at the first dash, so "1-2-3" leaves "2-3" as the upper end and "-3" leaves
        // an empty lower end; parseNumber refuses both.
        size_t dash = item.find('-');
        long first = 0;
        long last = 0;
        if (dash == std::string::npos) {
            if (!parseNumber(item, 1, INT_MAX, first)) {
                return false;
            }
            last = first;
        } else if (!parseNumber(item.substr(0, dash), 1, INT_MAX, first) ||
                   !parseNumber(item.substr(dash + 1), 1, INT_MAX, last) || last < first) {
            return false;
        }
        // The check comes before the pages are added, so a range such as "1-999999999" is refused
        // without filling memory. The pages already in the list count against the limit: after
        // 999,990 pages, a range of 11 is too many.
        if (last - first + 1 > kMaxRequestedPages - static_cast<long>(pages.size())) {
            return false;
        }
        // Repeats are kept: "2,1-2" gives 2 1 2.
        for (long p = first; p <= last; ++p) {
            pages.push_back(static_cast<int>(p));
        }
        if (comma == std::string::npos) {
            break;
        }
        start = comma + 1;
    }
    return !pages.empty();
}

// The extension of the last path component ("" when there is none; a leading dot is a name).
std::string extensionOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = path.find_last_of('.');
    // A dot at or before the start of the name belongs to a folder or to a hidden file's name:
    // "a.b/report" and "dir/.profile" have no extension, and neither has "report." with nothing
    // after its dot. "a.tar.gz" gives "gz".
    if (dot == std::string::npos || dot <= nameStart || dot + 1 == path.size()) {
        return std::string();
    }
    return path.substr(dot + 1);
}

// Tells an extension that states a file kind from one that is merely part of a name: "XLSX" is a
// kind, while "v2" in "report.v2" is not, so decideOutput adds to the latter rather than refusing
// it.
bool namesAKind(const std::string& extension)
{
    for (const char* const* kind = kKindExtensions; *kind != nullptr; ++kind) {
        if (strcasecmp(extension.c_str(), *kind) == 0) {
            return true;
        }
    }
    return false;
}

// Removes the extension found by extensionOf together with its dot, and nothing more: "docs/a.pdf"
// gives "docs/a", "docs/.a" stays as it is.
std::string withoutExtension(const std::string& path)
{
    const std::string extension = extensionOf(path);
    return extension.empty() ? path : path.substr(0, path.size() - extension.size() - 1);
}

// The first line of a stream, without its line break; false when nothing could be read.
bool readFirstLine(FILE* in, std::string& line)
{
    line.clear();
    int c;
    bool any = false;
    while ((c = fgetc(in)) != EOF) {
        // Set before the line break is looked at, so a stream that starts with an empty line
        // counts as read and gives an empty line. Only a stream without a single byte ends with
        // false here.
        any = true;
        if (c == '\n') {
            break;
        }
        line.push_back(static_cast<char>(c));
        // Ends the reading as soon as the limit is passed, so a huge file without line breaks is
        // not loaded whole.
        if (line.size() > kMaxPasswordBytes) {
            return false;
        }
    }
    // A line that ended in CR LF still has its CR at this point; left in, it would become part of
    // the password.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return any;
}

// The codes the engine can start a conversion in, as "a, b, c".
std::string formatList()
{
    std::string list;
    for (const std::string& code : QVPDF2AllConverterWrapper::OutputFormats()) {
        // The separator goes before each code except the first, so the text has no comma at its
        // end.
        list += (list.empty() ? "" : ", ") + code;
    }
    return list;
}

// Words after an option's name, wrapped under its description column.
void printDescription(FILE* out, const std::string& text)
{
    // Counting starts at the description column because the caller has already printed the
    // option's name and padded it to that width.
    size_t column = kHelpIndent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        end = end == std::string::npos ? text.size() : end;
        const std::string word = text.substr(start, end - start);
        // A word fits when the column, one blank and its length come to 82 at most: at column 78 a
        // word of 3 letters stays on the line and one of 4 moves to the next. The first test keeps
        // a word that is too long for any line from being preceded by an empty one.
        if (column > kHelpIndent && column + 1 + word.size() > kHelpWidth) {
            fprintf(out, "\n%*s", static_cast<int>(kHelpIndent), "");
            column = kHelpIndent;
        } else if (column > kHelpIndent) {
            fputc(' ', out);
            ++column;
        }
        fputs(word.c_str(), out);
        column += word.size();
        start = end + 1;
    }
    fputc('\n', out);
}

// A path that ends in a slash gives an empty name, which namesAFolder takes as the sign of a
// folder.
std::string fileNameOf(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "dir/", ".", "x/.." and an existing folder all name a folder to write into, except an existing
// folder that is itself the output (an earlier CSV folder).
bool namesAFolder(const std::string& path, bool existingIsTheOutput)
{
    const std::string name = fileNameOf(path);
    if (name.empty() || name == "." || name == "..") {
        return true;
    }
    // A path that stat cannot find is not a folder, so a new name without a trailing slash is
    // taken as a file to create. stat follows symbolic links, so a link to a folder counts as a
    // folder.
    struct stat st;
    return !existingIsTheOutput && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Decides where the output goes; false (with a message) when --out names another kind.
bool decideOutput(ConvertRequest& r, const std::string& out, FILE* err)
{
    // The one-file kinds whose --out extension must name them.
    const bool oneFile = r.format == "xlsx" || r.format == "csv" || r.format == "pptx" ||
                         r.format == "docx" || r.format == "txt";
    // Page images and elements are both a folder of images.
    const bool images = isImageCode(r.format) || r.format == "element" || r.format == "elements";
    // Each packing switch acts on its own kinds only: --zip-csv changes nothing for docx, and
    // --zip changes nothing for csv.
    const bool zipped = (r.format == "csv" && r.zipCsv) || (images && r.zipImages);
    // Has to come first: namesAFolder takes an empty path for a folder, and the code for folders
    // then reads the last character of the path.
    if (r.outGiven && out.empty()) {
        fprintf(err, "--out is empty: give the output file, or a folder to write it into\n");
        return false;
    }
    // Unpacked CSV output is itself a folder, so with --out a.csv an existing folder a.csv is the
    // output and not a place to put one in. When packed, the output is a file, and the same folder
    // would receive it.
    const bool csvFolderNamed =
        r.format == "csv" && !zipped && strcasecmp(extensionOf(out).c_str(), "csv") == 0;
    if (oneFile && r.outGiven && namesAFolder(out, csvFolderNamed)) {
        // Into that folder, under the name the output has without --out.
        r.outIsFolder = true;
        // For IN docs/a.pdf and --out new/, csv gives the destination new/a.csv, and with
        // --zip-csv the target new/a.csv.zip.
        const std::string folder = out.back() == '/' ? out : out + "/";
        r.destination = folder + withoutExtension(fileNameOf(r.input)) + "." + r.format;
        r.target = zipped ? r.destination + ".zip" : r.destination;
        return true;
    }
    if (!r.outGiven) {
        // The extension is the format code itself, for folders of images too: docs/a.pdf with
        // --format png gives the folder docs/a.png.
        r.destination = withoutExtension(r.input) + "." + r.format;
        r.target = zipped ? r.destination + ".zip" : r.destination;
        return true;
    }
    if (images) {
        // A folder of page images; with --zip the engine appends ".zip" to it.
        const bool namesArchive =
            out.size() > 4 && strcasecmp(extensionOf(out).c_str(), "zip") == 0;
        // With --zip, "pages.zip" and "pages" both give the destination "pages" and the target
        // "pages.zip"; leaving the suffix on would lead to "pages.zip.zip". Without --zip the path
        // is used as it was written.
        r.destination = zipped && namesArchive ? out.substr(0, out.size() - 4) : out;
        r.target = zipped ? r.destination + ".zip" : r.destination;
        return true;
    }
    if (!oneFile) {
        // Other kinds are the engine's to accept or refuse.
        r.destination = r.target = out;
        return true;
    }
    const std::string extension = extensionOf(out);
    const bool known = !extension.empty() && namesAKind(extension);
    // Must come before the check for another kind, since "zip" is in the table of kinds and
    // differs from "csv", so the archive's own name would be refused.
    if (zipped && known && strcasecmp(extension.c_str(), "zip") == 0) {
        // The archive itself was named: the engine appends ".zip" to what it is given.
        r.target = out;
        // Drops the four characters of ".zip": "a.csv.zip" gives the destination "a.csv", and
        // "a.zip" gives "a".
        r.destination = out.substr(0, out.size() - 4);
        return true;
    }
    if (known && strcasecmp(extension.c_str(), r.format.c_str()) != 0) {
        fprintf(err, "--out %s names a .%s file, but --format is %s%s\n", out.c_str(),
                extension.c_str(), r.format.c_str(),
                zipped ? " (with --zip-csv: .csv or .zip)" : "");
        return false;
    }
    // A known extension has passed the check above, so it already names the format, in whatever
    // case it was typed: "A.DOCX" is kept. For docx, "report" becomes "report.docx" and
    // "report.v2" becomes "report.v2.docx".
    r.destination = known ? out : out + "." + r.format;
    r.target = zipped ? r.destination + ".zip" : r.destination;
    return true;
}

} // namespace

// Printed in three parts because the format list is known only at run time. The ranges given in
// the text repeat those tested in ParseConvertRequest, so a change to one needs the same change in
// the other.
void PrintConvertHelp(FILE* out)
{
    // The last line of this text must end exactly 24 characters wide, the value of kHelpIndent, or
    // the wrapped lines of the format description will not line up with its first.
    fprintf(out,
            "usage: vellumcore-cli convert IN.pdf --format F [options]\n"
            "       vellumcore-cli images2pdf OUT.pdf [--page WxH] [--margins IN] [--landscape]\n"
            "                 [--scale fit|fit-width|fit-height|reduce|reduce-width|\n"
            "                 reduce-height|none] [--crop-width] [--crop-height] [--title T]\n"
            "                 [--author A] [--keywords K] [--subject S] [--creator C] IMAGE...\n"
            "       vellumcore-cli text2docx IN.txt --out OUT.docx [--columns N] [--font NAME]\n"
            "                 [--size PT] [--page W,H] [--margins PT] [--landscape]\n"
            "                 [--encoding NAME]\n"
            "       vellumcore-cli --help | --version\n"
            "\n"
            "convert options (default in brackets):\n"
            "  --format F            ");
    // The engine's own list: a format it does not write yet is not offered.
    printDescription(out,
                     "the output kind, one of " + formatList() + "; it alone decides the kind");
    // This text is a format string without arguments, so a percent sign added to it has to be
    // doubled.
    fprintf(out,
            "  --out PATH            where to write [IN's name with the format's extension,\n"
            "                        beside the PDF]; an extension naming another kind is\n"
            "                        refused, a missing one is added; a folder (., dir/)\n"
            "                        takes the output under IN's name\n"
            "  --overwrite           replace an existing output at the default name [off];\n"
            "                        without it an existing file is never replaced unless\n"
            "                        --out names it\n"
            "  --pages LIST          pages to convert, e.g. 1-3,7 [every page]\n"
            "  --password P          the PDF's password (visible to ps; prefer the next two)\n"
            "  --password-file FILE  the password is the first line of FILE [none]\n"
            "  --password-stdin      the password is the first line of standard input [off]\n"
            "  --workers N           page workers, 1 to 16 [2 below 6 pages, 4 below 100,\n"
            "                        else 5]\n"
            "  --all-in-one HOW      every page in one sheet: rows (below each other) or\n"
            "                        columns (beside each other) [off: a sheet per page]\n"
            "  --format-style N      0, 1 or 2 [0]\n"
            "  --dpi N               page images: resolution, 1 to 2400 dots per inch [300]\n"
            "  --image-format NAME   page images: JPEG, PNG, BMP, GIF, TIFF, TGA or JP2 [the\n"
            "                        one --format names; JPEG for --format image]\n"
            "  --quality Q           page images and elements: JPEG quality above 0, at most\n"
            "                        1 [1]\n"
            "  --zip                 page images and elements: pack the folder into one .zip\n"
            "                        archive [off]\n"
            "  --zip-csv             with csv: pack the CSV files into IN.csv.zip [off: a\n"
            "                        folder IN.csv of UTF-16 tab-separated files, one a page]\n"
            "  --ocr                 recognise scanned pages [off]; not with docx, txt or\n"
            "                        pptx yet\n"
            "  --lang L              OCR language, e.g. eng or chi_sim+eng [eng]\n"
            "  --ocr-dpi N           OCR resolution, 70 to 2400 [300]\n"
            "  --ocr-fix-orientation turn scanned pages upright by quarter turns before OCR\n"
            "                        [off]; a skewed page is straightened in any case\n"
            "  --min-confidence C    drop recognised words of confidence C or less,\n"
            "                        0 to 100 [10]\n"
            "\n"
            "Progress goes to standard error, the written path to standard output. Exit\n"
            "status: 0 when the output was written, 1 when the conversion failed, 2 for a\n"
            "wrong command line, 130 or 143 when interrupted.\n");
}

// Returns Ok only when the whole request is usable; Usage comes with a message on err, and the
// request may then be partly filled. Arguments are handled from left to right, so an error before
// --help is reported instead of the help, while --help needs neither a PDF nor a format.
ParseOutcome ParseConvertRequest(int argc, const char* const* argv, FILE* err, FILE* passwordInput,
                                 ConvertRequest& r)
{
    // Kept aside until the end, because the output path cannot be judged before --format, the
    // packing switches and the PDF are known, and these may follow --out on the command line.
    std::string out;
    int passwordSources = 0;
    bool passwordFromStdin = false;
    std::string passwordFile;
    // Starts at 2 because argv[0] is the program and argv[1] the command word.
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        // Options listed here are checked once for a following argument, and their branches below
        // rely on that when they read argv[++i]. A new option with a value must be added here as
        // well, or it could read past the last argument.
        static const char* const kTakesValue[] = {
            "--format",         "--pages",   "--password",     "--password-file", "--out",
            "--lang",           "--workers", "--all-in-one",   "--format-style",  "--ocr-dpi",
            "--min-confidence", "--dpi",     "--image-format", "--quality",       nullptr};
        bool takesValue = false;
        for (const char* const* name = kTakesValue; *name != nullptr; ++name) {
            takesValue = takesValue || arg == *name;
        }
        // Only the presence of a value is tested, not its look: in "--out --zip" the second word
        // is taken as the path and does not switch packing on.
        if (takesValue && i + 1 >= argc) {
            fprintf(err, "%s needs a value\n", arg.c_str());
            return ParseOutcome::Usage;
        }
        if (arg == "--help" || arg == "-h") {
            return ParseOutcome::Help;
        } else if (arg == "--format") {
            r.format = argv[++i];
        } else if (arg == "--pages") {
            r.pagesText = argv[++i];
            if (!parsePages(r.pagesText, r.pages)) {
                fprintf(err, "Invalid page list: %s\n", r.pagesText.c_str());
                return ParseOutcome::Usage;
            }
        } else if (arg == "--password") {
            r.password = argv[++i];
            ++passwordSources;
        } else if (arg == "--password-file") {
            passwordFile = argv[++i];
            ++passwordSources;
        } else if (arg == "--password-stdin") {
            passwordFromStdin = true;
            ++passwordSources;
        } else if (arg == "--out") {
            out = argv[++i];
            r.outGiven = true;
        } else if (arg == "--overwrite") {
            r.overwrite = true;
        } else if (arg == "--lang") {
            r.language = argv[++i];
        } else if (arg == "--ocr") {
            r.ocr = true;
        } else if (arg == "--ocr-dpi") {
            long dpi = 0;
            if (!parseNumber(argv[++i], 70, 2400, dpi)) {
                // The index was moved on by the call above, so argv[i] is now the value and not
                // the option's name.
                fprintf(err, "Invalid OCR resolution (70 to 2400): %s\n", argv[i]);
                return ParseOutcome::Usage;
            }
            r.ocrDpi = dpi;
        } else if (arg == "--ocr-fix-orientation") {
            r.ocrFixOrientation = true;
        } else if (arg == "--min-confidence") {
            long confidence = 0;
            if (!parseNumber(argv[++i], 0, 100, confidence)) {
                fprintf(err, "Invalid minimum confidence (0 to 100): %s\n", argv[i]);
                return ParseOutcome::Usage;
            }
            r.minConfidence = confidence;
        } else if (arg == "--workers") {
            if (!parseNumber(argv[++i], 1, 16, r.workers)) {
                fprintf(err, "Invalid worker count (1 to 16): %s\n", argv[i]);
                return ParseOutcome::Usage;
            }
        } else if (arg == "--all-in-one") {
            const std::string how = argv[++i];
            if (how != "rows" && how != "columns") {
                fprintf(err, "Invalid --all-in-one (rows or columns): %s\n", how.c_str());
                return ParseOutcome::Usage;
            }
            // "rows" stores true and "columns" stores false; other words were refused above.
            r.allInOneToRows = how == "rows";
        } else if (arg == "--format-style") {
            if (!parseNumber(argv[++i], 0, 2, r.formatStyle)) {
                fprintf(err, "Invalid format style (0 to 2): %s\n", argv[i]);
                return ParseOutcome::Usage;
            }
        } else if (arg == "--zip-csv") {
            r.zipCsv = true;
        } else if (arg == "--dpi") {
            long dpi = 0;
            if (!parseNumber(argv[++i], 1, 2400, dpi)) {
                fprintf(err, "Invalid resolution (1 to 2400): %s\n", argv[i]);
                return ParseOutcome::Usage;
            }
            r.dpi = dpi;
        } else if (arg == "--image-format") {
            const int index = imageFormatIndex(argv[++i]);
            if (index < 0) {
                fprintf(err, "Invalid image format (JPEG, PNG, BMP, GIF, TIFF, TGA or JP2): %s\n",
                        argv[i]);
                return ParseOutcome::Usage;
            }
            r.imageFormatIndex = index;
        } else if (arg == "--quality") {
            char* end = nullptr;
            const double quality = strtod(argv[++i], &end);
            // The first test catches text with no number at its start, the second a rest such as
            // the "%" in "1%". Written as !(quality > 0.0), the third also refuses "nan", which
            // strtod accepts: a comparison with NaN is false, so quality <= 0.0 would let it
            // through.
            if (end == argv[i] || *end != '\0' || !(quality > 0.0) || quality > 1.0) {
                fprintf(err, "Invalid quality (above 0, at most 1): %s\n", argv[i]);
                return ParseOutcome::Usage;
            }
            r.quality = quality;
        } else if (arg == "--zip") {
            r.zipImages = true;
        } else if (!arg.empty() && arg[0] == '-') {
            // Comes after the known options, so whatever still starts with a dash is refused
            // instead of being taken for the PDF's name. A PDF whose name begins with a dash can
            // be given as ./-name.pdf.
            fprintf(err, "Unknown option: %s (see vellumcore-cli --help)\n", arg.c_str());
            return ParseOutcome::Usage;
        } else if (r.input.empty()) {
            r.input = arg;
        } else {
            fprintf(err, "Unexpected argument: %s (one PDF per run)\n", arg.c_str());
            return ParseOutcome::Usage;
        }
    }
    if (r.input.empty()) {
        fprintf(err, "No PDF file given (see vellumcore-cli --help)\n");
        return ParseOutcome::Usage;
    }
    if (r.format.empty()) {
        fprintf(err, "--format is required (%s)\n", formatList().c_str());
        return ParseOutcome::Usage;
    }
    // Refused here rather than by the engine at start, whose refusal gives no reason.
    const std::vector<std::string> formats = QVPDF2AllConverterWrapper::OutputFormats();
    // The code must match in case too, so "DOCX" is refused where the engine lists "docx". Later
    // comparisons with r.format rely on this exact spelling.
    if (std::find(formats.begin(), formats.end(), r.format) == formats.end()) {
        fprintf(err, "--format %s: the engine does not write this format (it writes %s)\n",
                r.format.c_str(), formatList().c_str());
        return ParseOutcome::Usage;
    }
    // The count goes up with each use, so giving --password twice is refused as well. The test
    // comes before any reading, so a wrong command line takes nothing from standard input.
    if (passwordSources > 1) {
        fprintf(err, "Give the password one way only: --password, --password-file or "
                     "--password-stdin\n");
        return ParseOutcome::Usage;
    }
    if (!passwordFile.empty()) {
        FILE* file = fopen(passwordFile.c_str(), "r");
        if (file == nullptr) {
            fprintf(err, "Cannot read the password file %s: %s\n", passwordFile.c_str(),
                    strerror(errno));
            return ParseOutcome::Usage;
        }
        std::string line;
        const bool read = readFirstLine(file, line);
        fclose(file);
        if (!read) {
            fprintf(err, "The password file %s holds no password\n", passwordFile.c_str());
            return ParseOutcome::Usage;
        }
        r.password = line;
    }
    if (passwordFromStdin) {
        std::string line;
        // An empty first line is accepted and gives an empty password; the stream is read no
        // further than that line's break.
        if (passwordInput == nullptr || !readFirstLine(passwordInput, line)) {
            fprintf(err, "No password on standard input\n");
            return ParseOutcome::Usage;
        }
        r.password = line;
    }
    // --format png without --image-format gives index 1, and an index that is already set is kept.
    // "image" is left out because it names no single format: its lookup would store -1.
    if (!r.imageFormatIndex && isImageCode(r.format) && r.format != "image") {
        r.imageFormatIndex = imageFormatIndex(r.format);
    }
    // Comes last because it uses the input, the format and the packing switches in their final
    // state.
    return decideOutput(r, out, err) ? ParseOutcome::Ok : ParseOutcome::Usage;
}
