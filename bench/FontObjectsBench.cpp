// Building the font objects of every page of Debian's R reference manual (package r-doc-pdf),
// as the interpreter does when it pushes each page's resources, beside poppler's pdffonts over
// the same file. pdffonts builds each font object once per file, so the same count is also
// timed with each font object built once. Skipped with a message when the manual is missing.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/document/Page.h"
#include "pdf/document/XPDFDocument.h"
#include "pdf/document/base/Error.h"
#include "pdf/document/base/gmem.h"
#include "pdf/document/config/GlobalParams.h"
#include "pdf/document/objects/Dict.h"
#include "pdf/document/objects/Object.h"
#include "pdf/fonts/objects/GfxFont.h"
#include "pdf/fonts/objects/GfxFontDict.h"
#include "platform/paths/QVPlatformPaths.h"

extern char** environ;

namespace {

std::string refmanPath()
{
    for (const char* p :
         {"/usr/share/R/doc/manual/refman.pdf", "/usr/share/doc/r-doc-pdf/manual/refman.pdf"}) {
        struct stat st;
        if (stat(p, &st) == 0 && S_ISREG(st.st_mode)) {
            return p;
        }
    }
    return "";
}

const char* kNoRefman = "refman.pdf not found: apt-get install r-doc-pdf";

void setUp()
{
    static const bool done = [] {
        setErrorQuiet(true);
        GlobalParams::XPDFSetupGlobalParams(
            (qv_platform_resource_root() + "/Resources.bundle/REVAZOduder.bundle/PDFCMap/cmapfile")
                .c_str());
        return true;
    }();
    (void)done;
}

// Builds the fonts of every page's Font dictionary; with `once`, each font object only the
// first time it is met. Answers the number of fonts built that came out complete.
long buildFonts(XPDFDocument* doc, bool once)
{
    XRef* xref = doc->getXRef();
    std::set<std::pair<int, int>> seen;
    long built = 0;
    for (int n = 1; n <= doc->pageCount(); ++n) {
        Page* page = doc->getPage(n);
        Dict* resources = page ? page->getResourceDict() : nullptr;
        Object fonts;
        if (resources && resources->lookup("Font", &fonts)->isDict()) {
            Dict* dict = fonts.getDict();
            Object fresh;
            if (once) {
                // Only the entries whose font object was not built before.
                fresh.initDict(xref);
                for (int i = 0; i < dict->getLength(); ++i) {
                    Object ref;
                    dict->getValNF(i, &ref);
                    if (!ref.isRef() || seen.insert({ref.getRefNum(), ref.getRefGen()}).second) {
                        fresh.dictAdd(copyString(dict->getKey(i)), &ref);
                    } else {
                        ref.free();
                    }
                }
                dict = fresh.getDict();
            }
            GfxFontDict fontDict(xref, nullptr, dict);
            for (int i = 0; i < fontDict.getNumFonts(); ++i) {
                built += fontDict.getFont(i) != nullptr;
            }
            if (once) {
                fresh.free();
            }
        }
        fonts.free();
        doc->doneWithPage(n);
    }
    return built;
}

void runOurs(benchmark::State& state, bool once)
{
    std::string file = refmanPath();
    if (file.empty()) {
        state.SkipWithError(kNoRefman);
        return;
    }
    setUp();
    QVAutoReleasePoolScope pool;
    QVString* path = new QVString(-1, file.c_str());
    long fonts = 0;
    long perRun = 0;
    for (auto _ : state) {
        XPDFDocument doc(path, nullptr, nullptr, nullptr);
        perRun = buildFonts(&doc, once);
        fonts += perRun;
    }
    path->release();
    state.counters["built"] = static_cast<double>(perRun);
    state.counters["fonts"] =
        benchmark::Counter(static_cast<double>(fonts), benchmark::Counter::kIsRate);
}

void BM_RefmanEveryPageFonts(benchmark::State& state)
{
    runOurs(state, false);
}
BENCHMARK(BM_RefmanEveryPageFonts)->Unit(benchmark::kMillisecond);

void BM_RefmanEachFontOnce(benchmark::State& state)
{
    runOurs(state, true);
}
BENCHMARK(BM_RefmanEachFontOnce)->Unit(benchmark::kMillisecond);

// pdffonts over the whole file, timed by the wall clock.
void BM_RefmanPdffonts(benchmark::State& state)
{
    std::string file = refmanPath();
    if (file.empty()) {
        state.SkipWithError(kNoRefman);
        return;
    }
    std::vector<char*> argv = {const_cast<char*>("pdffonts"), const_cast<char*>(file.c_str()),
                               nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid;
        if (posix_spawnp(&pid, "pdffonts", &actions, nullptr, argv.data(), environ) != 0) {
            state.SkipWithError("pdffonts is not installed");
            break;
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("pdffonts failed");
            break;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
}
BENCHMARK(BM_RefmanPdffonts)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
