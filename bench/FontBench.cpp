// The installed-font services on this machine's fonts, each beside its peer in the same run:
// building the installed list (a fresh fontconfig configuration each time, as a new process
// would) beside running fc-list for the same listing, and measuring a text per call beside a
// bare FreeType advance loop on a face kept open. Name checks show what the match cache buys.
#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "foundation/core/QVAutoReleasePoolManager.h"
#include "foundation/text/QVString.h"
#include "pdf/fonts/fontbook/QVPDFFontUtilities.h"
#include "platform/fonts/QVFontconfigCatalog.h"

namespace {

const char* const kSample = "The quick brown fox jumps over the lazy dog 0123456789";

void BM_BuildInstalledList(benchmark::State& state)
{
    int count = 0;
    for (auto _ : state) {
        QVFontconfigCatalog catalog;
        QVPDFFontUtilities::SystemFont_SetCatalog(&catalog);
        benchmark::DoNotOptimize(_QVPDFSystemFont_GetSystemFonts(&count));
        QVPDFFontUtilities::SystemFont_SetCatalog(nullptr);
    }
    state.counters["fonts"] = count;
}
BENCHMARK(BM_BuildInstalledList)->Unit(benchmark::kMillisecond);

// fc-list printing the same fields, read to its end.
void BM_FcList(benchmark::State& state)
{
    size_t lines = 0;
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("pipe");
            return;
        }
        const pid_t pid = fork();
        if (pid == 0) {
            dup2(fds[1], STDOUT_FILENO);
            close(fds[0]);
            close(fds[1]);
            execl("/usr/bin/fc-list", "fc-list", "--format",
                  "%{family}\t%{style}\t%{fullname}\t%{postscriptname}\t%{file}\t%{index}\n",
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        char buffer[65536];
        ssize_t n;
        lines = 0;
        while ((n = read(fds[0], buffer, sizeof buffer)) > 0) {
            for (ssize_t i = 0; i < n; ++i) {
                lines += buffer[i] == '\n';
            }
        }
        close(fds[0]);
        int status = 0;
        waitpid(pid, &status, 0);
    }
    state.counters["fonts"] = static_cast<double>(lines);
}
BENCHMARK(BM_FcList)->Unit(benchmark::kMillisecond);

void BM_WidthPerCall(benchmark::State& state)
{
    QVAutoReleasePoolScope pool;
    QVString* font = new QVString(-1, "DejaVu Sans");
    QVString* text = new QVString(-1, kSample);
    float width = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            width = QVPDFFontUtilities::SystemFont_GetFontWidthForString(font, 12.0f, false, text));
    }
    if (width <= 0) {
        state.SkipWithError("DejaVu Sans did not measure");
    }
    font->release(true);
    text->release(true);
}
BENCHMARK(BM_WidthPerCall);

// The floor: the same advances read from a face opened once, no lookup, no lock.
void BM_BareFreeTypeAdvances(benchmark::State& state)
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Face(library, "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0, &face) != 0) {
        state.SkipWithError("DejaVuSans.ttf did not open");
        return;
    }
    const std::string sample = kSample;
    for (auto _ : state) {
        FT_Fixed sum = 0;
        for (unsigned char c : sample) {
            FT_Fixed advance = 0;
            FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
            sum += advance;
        }
        benchmark::DoNotOptimize(12.0f * sum / face->units_per_EM);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}
BENCHMARK(BM_BareFreeTypeAdvances);

void BM_IsFontNameExist(benchmark::State& state)
{
    QVAutoReleasePoolScope pool;
    // Two names alternate: both stay in the match cache.
    QVString* names[2] = {new QVString(-1, "DejaVuSans-Bold"),
                          new QVString(-1, "NoSuchFont-Italic")};
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QVPDFFontUtilities::SystemFont_IsFontNameExist(names[i++ & 1], false));
    }
    names[0]->release(true);
    names[1]->release(true);
}
BENCHMARK(BM_IsFontNameExist);

// A name not seen before: the five passes over the whole installed list.
void BM_IsFontNameExistUncached(benchmark::State& state)
{
    QVAutoReleasePoolScope pool;
    std::vector<QVString*> names;
    for (int i = 0; i < 64; ++i) {
        names.push_back(new QVString("Unlisted%d-BoldItalic", i));
    }
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            QVPDFFontUtilities::SystemFont_IsFontNameExist(names[i++ % names.size()], false));
    }
    for (QVString* name : names) {
        name->release(true);
    }
}
BENCHMARK(BM_IsFontNameExistUncached);

void BM_FindReplaceNameByFont(benchmark::State& state)
{
    QVAutoReleasePoolScope pool;
    QVString* name = new QVString(-1, "ABCDEF+FZHTK--GBK1-0");
    for (auto _ : state) {
        bool bold = false, italic = false, fixed = false, serif = false, caps = false, used = false;
        QVString* answer = QVPDFFontUtilities::FontBookReplace_FindReplaceNameByFont(
            name, name, &bold, &italic, &fixed, &serif, &caps, name, nullptr, &used);
        if (answer) {
            answer->release(true);
        }
    }
    name->release(true);
}
BENCHMARK(BM_FindReplaceNameByFont);

} // namespace

BENCHMARK_MAIN();
