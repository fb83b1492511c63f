// pdf-inspect: prints what the PDF reader makes of a file, for checking it against other programs.
//   pdf-inspect info FILE [--password P]
//   pdf-inspect object FILE NUM [GEN] [--password P]
//   pdf-inspect stream FILE NUM [GEN] [--password P]
//   pdf-inspect image FILE NUM [GEN] [--password P]
//   pdf-inspect fonts|scan|text|docx-page FILE PAGE [--password P]
//   pdf-inspect render FILE PAGE [--dpi N] [--aliased] [--password P] -o OUT.png
// Exit status: 0 success, 1 the file, object or stream cannot be read, 2 usage error.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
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
#include "pdf/document/base/gmem.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/document/objects/XRef.h"
#include "pdf/streams/Stream.h"
#include "platform/paths/QVPlatformPaths.h"
#include "tools/pdf-inspect/InspectPageCommands.h"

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
    // render only.
    std::string dpi;
    bool aliased = false;
    std::string out;
};

bool isPageCommand(const std::string& command)
{
    return command == "fonts" || command == "scan" || command == "text" || command == "docx-page";
}

int usage()
{
    std::fputs("usage: pdf-inspect info FILE [--password P]\n"
               "       pdf-inspect object FILE NUM [GEN] [--password P]\n"
               "       pdf-inspect stream FILE NUM [GEN] [--password P]\n"
               "       pdf-inspect image FILE NUM [GEN] [--password P]\n"
               "       pdf-inspect fonts FILE PAGE [--password P]\n"
               "       pdf-inspect scan FILE PAGE [--password P]\n"
               "       pdf-inspect text FILE PAGE [--password P]\n"
               "       pdf-inspect docx-page FILE PAGE [--password P]\n"
               "       pdf-inspect render FILE PAGE [--dpi N] [--aliased] [--password P] "
               "-o OUT.png\n",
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
        } else if (!std::strcmp(argv[i], "--dpi") || !std::strcmp(argv[i], "-o")) {
            std::string& value = argv[i][1] == 'o' ? args->out : args->dpi;
            if (i + 1 >= argc || !value.empty()) {
                return false;
            }
            value = argv[++i];
        } else if (!std::strcmp(argv[i], "--aliased")) {
            args->aliased = true;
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
    if (args->command == "object" || args->command == "stream" || args->command == "image") {
        return args->numbers.size() == 1 || args->numbers.size() == 2;
    }
    if (args->command == "render") {
        return args->numbers.size() == 1 && !args->out.empty();
    }
    if (!args->dpi.empty() || args->aliased || !args->out.empty()) {
        return false;
    }
    if (isPageCommand(args->command)) {
        return args->numbers.size() == 1;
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
    // The filters are built while the object is fetched, and a filter that cannot be built
    // says so then: listen from the fetch on, or that stream would pass as empty data.
    ErrorLog log;
    if (streamData) {
        setErrorCallback(&ErrorLog::record, &log);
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
        setErrorCallback(nullptr, nullptr);
        obj.free();
        std::fprintf(stderr, "pdf-inspect: object %d %d is not a stream\n", num, gen);
        return kExitFailed;
    }
    // Written as it is decoded: a few kilobytes of Flate data can decode to gigabytes. What
    // was decoded before a reported error is out already; the block that met it is not.
    Stream* str = obj.getStream();
    bool writeFailed = false;
    if (log.messages.empty()) {
        str->reset();
        char buf[65536];
        int n;
        while ((n = str->getBlock(buf, sizeof(buf))) > 0 && log.messages.empty()) {
            if (std::fwrite(buf, 1, static_cast<size_t>(n), stdout) != static_cast<size_t>(n)) {
                writeFailed = true;
                break;
            }
        }
        str->close();
    }
    setErrorCallback(nullptr, nullptr);
    obj.free();
    if (!log.messages.empty()) {
        std::fprintf(stderr, "pdf-inspect: stream %d %d cannot be decoded: %s\n", num, gen,
                     log.messages.front().c_str());
        return kExitFailed;
    }
    if (writeFailed || std::fflush(stdout) != 0) {
        return kExitFailed;
    }
    return kExitOk;
}

// Components per pixel of an image colour space, or 0 when it is not known here. Names of
// resources cannot occur in an image XObject's dictionary, so only device names and arrays.
int colorSpaceComponents(Object* cs)
{
    if (cs->isName("DeviceGray") || cs->isName("G") || cs->isName("CalGray") ||
        cs->isName("Separation") || cs->isName("Indexed") || cs->isName("I")) {
        return 1;
    }
    if (cs->isName("DeviceRGB") || cs->isName("RGB") || cs->isName("CalRGB") || cs->isName("Lab")) {
        return 3;
    }
    if (cs->isName("DeviceCMYK") || cs->isName("CMYK")) {
        return 4;
    }
    if (!cs->isArray() || cs->arrayGetLength() < 1) {
        return 0;
    }
    Object kind;
    cs->arrayGet(0, &kind);
    int n = 0;
    if (kind.isName("Indexed") || kind.isName("I") || kind.isName("Separation")) {
        n = 1;
    } else if (kind.isName("CalGray")) {
        n = 1;
    } else if (kind.isName("CalRGB") || kind.isName("Lab")) {
        n = 3;
    } else if (kind.isName("DeviceN") && cs->arrayGetLength() >= 2) {
        Object names;
        cs->arrayGet(1, &names);
        n = names.isArray() ? names.arrayGetLength() : 0;
        names.free();
    } else if (kind.isName("ICCBased") && cs->arrayGetLength() >= 2) {
        Object profile;
        cs->arrayGet(1, &profile);
        if (profile.isStream()) {
            Object nObj;
            profile.streamGetDict()->lookup("N", &nObj);
            n = nObj.isInt() ? nObj.getInt() : 0;
            nObj.free();
        }
        profile.free();
    } else if (cs->arrayGetLength() == 1) {
        Object inner;
        cs->arrayGet(0, &inner);
        n = colorSpaceComponents(&inner);
        inner.free();
    }
    kind.free();
    return n > 0 && n <= 32 ? n : 0;
}

// An integer entry of an image dictionary under its full or abbreviated key, or -1.
int imageInt(Dict* dict, const char* key, const char* abbrev)
{
    Object obj;
    dict->lookup(key, &obj);
    if (obj.isNull()) {
        obj.free();
        dict->lookup(abbrev, &obj);
    }
    int v = obj.isInt() ? obj.getInt() : -1;
    obj.free();
    return v;
}

// Largest image written: the decoded samples are held in memory until decoding has succeeded.
const int64_t kMaxImageBytes = int64_t(1) << 30;

// Writes an image XObject's decoded samples as PBM (1-bit, one component: 1 is black there, so
// the bits are inverted), PGM (one component), PPM (three) or PAM (any other count), with the
// maximum value of BitsPerComponent. Samples of 1, 2 and 4 bits in more than one component are
// written one per byte.
int runImage(XRef* xref, int num, int gen)
{
    if (!objectExists(xref, num, gen)) {
        std::fprintf(stderr, "pdf-inspect: object %d %d does not exist\n", num, gen);
        return kExitFailed;
    }
    Object obj;
    xref->fetch(num, gen, &obj);
    if (!obj.isStream()) {
        obj.free();
        std::fprintf(stderr, "pdf-inspect: object %d %d is not a stream\n", num, gen);
        return kExitFailed;
    }
    Dict* dict = obj.streamGetDict();
    Object mask, cs;
    dict->lookup("ImageMask", &mask);
    if (mask.isNull()) {
        mask.free();
        dict->lookup("IM", &mask);
    }
    bool imageMask = mask.isBool() && mask.getBool();
    mask.free();
    int width = imageInt(dict, "Width", "W");
    int height = imageInt(dict, "Height", "H");
    int bpc = imageMask ? 1 : imageInt(dict, "BitsPerComponent", "BPC");
    int nComps = 1;
    if (!imageMask) {
        dict->lookup("ColorSpace", &cs);
        if (cs.isNull()) {
            cs.free();
            dict->lookup("CS", &cs);
        }
        nComps = colorSpaceComponents(&cs);
        cs.free();
    }
    // A JPEG 2000 image's depth comes from its codestream, whatever BitsPerComponent says, and
    // its colour space may be left to it (ISO 32000-1, 8.9.5.1).
    if (!imageMask && obj.getStream()->getKind() == strJPX) {
        int streamBits = 0;
        StreamColorSpaceMode csMode = streamCSNone;
        obj.getStream()->getImageParams(&streamBits, &csMode);
        if (streamBits > 0) {
            bpc = streamBits;
        }
        if (nComps == 0 && csMode == streamCSDeviceGray) {
            nComps = 1;
        } else if (nComps == 0 && csMode == streamCSDeviceRGB) {
            nComps = 3;
        } else if (nComps == 0 && csMode == streamCSDeviceCMYK) {
            nComps = 4;
        }
    }
    if (width <= 0 || height <= 0 || nComps == 0 ||
        (bpc != 1 && bpc != 2 && bpc != 4 && bpc != 8 && bpc != 16)) {
        obj.free();
        std::fprintf(stderr, "pdf-inspect: object %d %d is not an image this tool can write\n", num,
                     gen);
        return kExitFailed;
    }
    int64_t rowBytes = (static_cast<int64_t>(width) * nComps * bpc + 7) / 8;
    if (rowBytes * height > kMaxImageBytes) {
        obj.free();
        std::fprintf(stderr, "pdf-inspect: image %d %d is too large\n", num, gen);
        return kExitFailed;
    }

    ErrorLog log;
    setErrorCallback(&ErrorLog::record, &log);
    std::string data;
    bool complete = false;
    try {
        data.resize(static_cast<size_t>(rowBytes * height));
        Stream* str = obj.getStream();
        str->reset();
        int64_t got = 0;
        while (got < static_cast<int64_t>(data.size())) {
            int64_t want = static_cast<int64_t>(data.size()) - got;
            int n = str->getBlock(data.data() + got,
                                  want > (1 << 20) ? (1 << 20) : static_cast<int>(want));
            if (n <= 0) {
                break;
            }
            got += n;
        }
        str->close();
        complete = got == static_cast<int64_t>(data.size());
    } catch (GMemException&) {
        log.messages.push_back("out of memory");
    } catch (std::bad_alloc&) {
        log.messages.push_back("out of memory");
    }
    setErrorCallback(nullptr, nullptr);
    obj.free();
    if (!log.messages.empty()) {
        std::fprintf(stderr, "pdf-inspect: image %d %d cannot be decoded: %s\n", num, gen,
                     log.messages.front().c_str());
        return kExitFailed;
    }
    if (!complete) {
        std::fprintf(stderr, "pdf-inspect: image %d %d cannot be decoded: the data ends early\n",
                     num, gen);
        return kExitFailed;
    }

    int maxVal = (1 << bpc) - 1;
    std::string out;
    if (bpc == 1 && nComps == 1) {
        out = "P4\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
        for (char& c : data) {
            c = static_cast<char>(~c);
        }
        out += data;
    } else {
        if (nComps == 1 || nComps == 3) {
            out = std::string(nComps == 1 ? "P5\n" : "P6\n") + std::to_string(width) + " " +
                  std::to_string(height) + "\n" + std::to_string(maxVal) + "\n";
        } else {
            out = "P7\nWIDTH " + std::to_string(width) + "\nHEIGHT " + std::to_string(height) +
                  "\nDEPTH " + std::to_string(nComps) + "\nMAXVAL " + std::to_string(maxVal) +
                  (nComps == 4 ? "\nTUPLTYPE CMYK" : "") + "\nENDHDR\n";
        }
        if (bpc >= 8) {
            // 8- and 16-bit samples are laid out as PNM has them (16-bit big-endian).
            out += data;
        } else {
            int64_t samples = static_cast<int64_t>(width) * nComps;
            for (int row = 0; row < height; ++row) {
                const unsigned char* p =
                    reinterpret_cast<const unsigned char*>(data.data()) + row * rowBytes;
                for (int64_t i = 0; i < samples; ++i) {
                    int64_t bit = i * bpc;
                    int v = (p[bit >> 3] >> (8 - bpc - (bit & 7))) & maxVal;
                    out.push_back(static_cast<char>(v));
                }
            }
        }
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) {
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
    // Resolutions a page is rendered at; 1200 is the highest the page-image options offer.
    const int kMaxDpi = 2400;
    int dpi = 72;
    if (!args.dpi.empty()) {
        dpi = parseNumber(args.dpi);
        if (dpi < 1 || dpi > kMaxDpi) {
            return usage();
        }
    }
    if (!args.numbers.empty()) {
        num = parseNumber(args.numbers[0]);
        gen = args.numbers.size() > 1 ? parseNumber(args.numbers[1]) : 0;
        if (num < 0 || gen < 0) {
            return usage();
        }
    }

    // The reader's configuration and the renderer need the engine's resources: a broken install
    // says so once, before any work.
    const std::string problem = qv_platform_resource_problem();
    if (!problem.empty()) {
        std::fprintf(stderr, "pdf-inspect: %s\n", problem.c_str());
        return kExitFailed;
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
    } else if (isPageCommand(args.command) || args.command == "render") {
        if (num < 1 || num > doc->pageCount()) {
            std::fprintf(stderr, "pdf-inspect: page %d does not exist\n", num);
            status = kExitFailed;
        } else if (args.command == "fonts") {
            status = runFonts(doc, num);
        } else if (args.command == "scan") {
            status = runScan(doc, num);
        } else if (args.command == "render") {
            status = runRender(doc, num, dpi, args.aliased, args.out);
        } else if (args.command == "docx-page") {
            status = runDocxPage(doc, num);
        } else {
            status = runText(doc, num);
        }
    } else if (args.command == "image") {
        status = runImage(doc->getXRef(), num, gen);
    } else {
        status = runObject(doc->getXRef(), num, gen, args.command == "stream");
    }
    delete doc;
    if (std::fflush(stdout) != 0 && status == kExitOk) {
        status = kExitFailed;
    }
    return status;
}
