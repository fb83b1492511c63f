// pdf-inspect: prints what the PDF reader makes of a file, for checking it against other programs.
//   pdf-inspect info FILE [--password P]
//   pdf-inspect object FILE NUM [GEN] [--password P]
//   pdf-inspect stream FILE NUM [GEN] [--password P]
// Exit status: 0 success, 1 the file, object or stream cannot be read, 2 usage error.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/PDFDoc.h"
#include "pdf/document/PDFRectangle.h"
#include "pdf/document/Page.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/GString.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/Stream.h"

namespace {

const int kExitOk = 0;
const int kExitFailed = 1;
const int kExitUsage = 2;

struct Args {
    std::string command;
    std::string file;
    std::vector<std::string> numbers;
    bool havePassword = false;
    std::string password;
};

int usage()
{
    std::fputs("usage: pdf-inspect info FILE [--password P]\n"
               "       pdf-inspect object FILE NUM [GEN] [--password P]\n"
               "       pdf-inspect stream FILE NUM [GEN] [--password P]\n",
               stderr);
    return kExitUsage;
}

bool parseArgs(int argc, char** argv, Args* args)
{
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--password")) {
            if (i + 1 >= argc || args->havePassword) {
                return false;
            }
            args->havePassword = true;
            args->password = argv[++i];
        } else {
            positional.push_back(argv[i]);
        }
    }
    if (positional.size() < 2) {
        return false;
    }
    args->command = positional[0];
    args->file = positional[1];
    args->numbers.assign(positional.begin() + 2, positional.end());
    if (args->command == "info") {
        return args->numbers.empty();
    }
    if (args->command == "object" || args->command == "stream") {
        return args->numbers.size() == 1 || args->numbers.size() == 2;
    }
    return false;
}

// A non-negative decimal int, or -1.
int parseNumber(const std::string& s)
{
    if (s.empty() || s.size() > 10) {
        return -1;
    }
    long v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') {
            return -1;
        }
        v = v * 10 + (c - '0');
    }
    return v > INT_MAX ? -1 : static_cast<int>(v);
}

// Whether the table has an object under this number and generation.
bool objectExists(XRef* xref, int num, int gen)
{
    if (num < 0 || num >= xref->getSize()) {
        return false;
    }
    XRefEntry* e = xref->getEntry(num);
    switch (e->type) {
    case xrefEntryUncompressed:
        return e->gen == gen;
    case xrefEntryCompressed:
        return gen == 0;
    default:
        return false;
    }
}

// Collects the reader's messages while a stream is decoded, so that a failed decode is reported.
struct ErrorLog {
    std::vector<std::string> messages;
    static void record(void* data, ErrorCategory category, int, char* msg)
    {
        if (category != errSyntaxWarning) {
            static_cast<ErrorLog*>(data)->messages.push_back(msg);
        }
    }
};

int runInfo(XPDFDocument* handle)
{
    PDFDoc* doc = handle->getDoc();
    GString* token = doc->getPDFVersionToken();
    std::printf("version: %s\n", token ? token->getCString() : "");
    std::printf("encrypted: %s\n", doc->isEncrypted() ? "yes" : "no");
    int pages = handle->pageCount();
    std::printf("pages: %d\n", pages);
    for (int n = 1; n <= pages; ++n) {
        Page* page = handle->getPage(n);
        if (!page) {
            continue;
        }
        PDFRectangle* media = page->getMediaBox();
        PDFRectangle* crop = page->getCropBox();
        int rotate = page->getRotate() % 360;
        if (rotate < 0) {
            rotate += 360;
        }
        std::printf("page %d: media %g %g %g %g crop %g %g %g %g rotate %d\n", n, media->x1,
                    media->y1, media->x2, media->y2, crop->x1, crop->y1, crop->x2, crop->y2,
                    rotate);
        handle->doneWithPage(n);
    }
    return kExitOk;
}

int runObject(XRef* xref, int num, int gen, bool streamData)
{
    if (!objectExists(xref, num, gen)) {
        std::fprintf(stderr, "pdf-inspect: object %d %d does not exist\n", num, gen);
        return kExitFailed;
    }
    Object obj;
    xref->fetch(num, gen, &obj);
    if (!streamData) {
        if (obj.isStream()) {
            Object dict;
            dict.initDict(obj.streamGetDict());
            dict.print(stdout);
            dict.free();
            std::fputs("\nstream\n", stdout);
        } else {
            obj.print(stdout);
            std::fputc('\n', stdout);
        }
        obj.free();
        return kExitOk;
    }
    if (!obj.isStream()) {
        obj.free();
        std::fprintf(stderr, "pdf-inspect: object %d %d is not a stream\n", num, gen);
        return kExitFailed;
    }
    ErrorLog log;
    setErrorCallback(&ErrorLog::record, &log);
    std::string data;
    Stream* str = obj.getStream();
    str->reset();
    char buf[4096];
    int n;
    while ((n = str->getBlock(buf, sizeof(buf))) > 0) {
        data.append(buf, static_cast<size_t>(n));
    }
    str->close();
    setErrorCallback(nullptr, nullptr);
    obj.free();
    if (!log.messages.empty()) {
        std::fprintf(stderr, "pdf-inspect: stream %d %d cannot be decoded: %s\n", num, gen,
                     log.messages.front().c_str());
        return kExitFailed;
    }
    if (std::fwrite(data.data(), 1, data.size(), stdout) != data.size()) {
        return kExitFailed;
    }
    return kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    Args args;
    if (!parseArgs(argc, argv, &args)) {
        return usage();
    }
    int num = 0, gen = 0;
    if (!args.numbers.empty()) {
        num = parseNumber(args.numbers[0]);
        gen = args.numbers.size() > 1 ? parseNumber(args.numbers[1]) : 0;
        if (num < 0 || gen < 0) {
            return usage();
        }
    }

    QVAutoReleasePoolScope pool;
    // The reader's own messages would clutter the plain output; failures get one line below.
    setErrorQuiet(true);
    QVString* path = new QVString(-1, args.file.c_str());
    QVString* password = args.havePassword ? new QVString(-1, args.password.c_str()) : nullptr;
    XPDFDocument* doc = new XPDFDocument(path, nullptr, password, password);
    path->release();
    if (password) {
        password->release();
    }

    int status;
    if (!doc->isOpenSuccess()) {
        std::fprintf(stderr, "pdf-inspect: cannot open '%s'\n", args.file.c_str());
        status = kExitFailed;
    } else if (args.command == "info") {
        status = runInfo(doc);
    } else {
        status = runObject(doc->getXRef(), num, gen, args.command == "stream");
    }
    delete doc;
    if (std::fflush(stdout) != 0 && status == kExitOk) {
        status = kExitFailed;
    }
    return status;
}
