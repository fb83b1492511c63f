// bench_convert --startup: whole vellumcore-cli processes converting to DOCX with one worker,
// beside mutool convert -F docx on the same file in the same run, the two taking turns so that
// both meet the same load. Two inputs: a one-page document (page 1 of libtasn1-doc's manual, cut
// with qpdf, or --file PDF whole), where most of the time is the program's start before the
// first page, and the R introduction manual (r-doc-pdf) whole. Each runs free and pinned to one
// core (the first this program may use, inherited by the processes it starts), where every
// thread of a process shares that core.
//
// Prints per case the median and fastest wall and CPU seconds of R runs (--repeat, default 15),
// the ratios to mutool and the goal checks (one page and the manual within 2x of mutool on free
// cores), with the machine's load before and after.
#include "bench/ConvertBenchStartup.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/BenchProcess.h"

namespace {

const char* const kOnePageSource = "/usr/share/doc/libtasn1-doc/libtasn1.pdf";
const char* const kManual = "/usr/share/R/doc/manual/R-intro.pdf";

// The goal on free cores: the whole process within this factor of mutool's.
constexpr double kGoalRatio = 2.0;

struct Samples {
    std::vector<double> wall;
    std::vector<double> cpu;
    int failed = 0;
};

double median(std::vector<double> v)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double fastest(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::min_element(v.begin(), v.end());
}

std::string loadAverage()
{
    std::string s;
    if (FILE* f = std::fopen("/proc/loadavg", "r")) {
        char buf[128] = {};
        if (std::fgets(buf, sizeof buf, f)) {
            s = buf;
        }
        std::fclose(f);
    }
    while (!s.empty() && s.back() == '\n') {
        s.pop_back();
    }
    return s.empty() ? "?" : s;
}

void record(const std::vector<std::string>& args, Samples& into)
{
    std::string out;
    const BenchProcess p = benchRunProcess(args, out);
    if (!p.ok) {
        ++into.failed;
        return;
    }
    into.wall.push_back(p.wall);
    into.cpu.push_back(p.cpu);
}

void printCase(const char* name, const Samples& ours, const Samples& peer, bool goal)
{
    const double ratio = median(peer.wall) > 0 ? median(ours.wall) / median(peer.wall) : 0;
    printf("%-18s %-9s wall %7.3f s (fastest %7.3f)  cpu %7.3f s (fastest %7.3f)  failed %d\n",
           name, "vc-cli", median(ours.wall), fastest(ours.wall), median(ours.cpu),
           fastest(ours.cpu), ours.failed);
    printf("%-18s %-9s wall %7.3f s (fastest %7.3f)  cpu %7.3f s (fastest %7.3f)  failed %d\n",
           name, "mutool", median(peer.wall), fastest(peer.wall), median(peer.cpu),
           fastest(peer.cpu), peer.failed);
    printf("%-18s median wall x %.2f, fastest x %.2f, median cpu x %.2f", name, ratio,
           fastest(peer.wall) > 0 ? fastest(ours.wall) / fastest(peer.wall) : 0,
           median(peer.cpu) > 0 ? median(ours.cpu) / median(peer.cpu) : 0);
    if (goal) {
        printf("  (goal <= %.1f) %s", kGoalRatio,
               ours.failed == 0 && ratio > 0 && ratio <= kGoalRatio ? "met" : "MISSED");
    }
    printf("\n");
}

} // namespace

int startupMain(const std::string& self, const std::string& onePage, int repeat)
{
    const std::filesystem::path cli =
        std::filesystem::path(self).parent_path().parent_path() / "bin" / "vellumcore-cli";
    if (!std::filesystem::exists(cli)) {
        fprintf(stderr, "%s not found: build vellumcore-cli first\n", cli.c_str());
        return 1;
    }
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vc-bench-startup-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        return 1;
    }
    const std::string work = buf.data();
    std::string one = onePage;
    if (one.empty()) {
        one = work + "/one.pdf";
        std::string out;
        if (!benchRunProcess({"qpdf", kOnePageSource, "--pages", ".", "1", "--", one}, out).ok) {
            fprintf(stderr, "cannot cut page 1 of %s with qpdf\n", kOnePageSource);
            std::filesystem::remove_all(work);
            return 1;
        }
    }
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) {
        std::filesystem::remove_all(work);
        return 1;
    }
    printf("load before: %s\n", loadAverage().c_str());
    struct Input {
        const char* name;
        std::string file;
    };
    for (const Input& input : {Input{"one page", one}, Input{"R-intro", kManual}}) {
        if (!std::filesystem::exists(input.file)) {
            printf("%-18s %s not found\n", input.name, input.file.c_str());
            continue;
        }
        for (const bool pinned : {false, true}) {
            Samples ours;
            Samples peer;
            cpu_set_t one;
            CPU_ZERO(&one);
            for (int c = 0; c < CPU_SETSIZE; ++c) {
                if (CPU_ISSET(c, &allowed)) {
                    CPU_SET(c, &one);
                    break;
                }
            }
            sched_setaffinity(0, sizeof(cpu_set_t), pinned ? &one : &allowed);
            for (int i = 0; i < repeat; ++i) {
                std::vector<std::string> a;
                for (const std::string& s :
                     {cli.string(), std::string("convert"), input.file, std::string("--format"),
                      std::string("docx"), std::string("--workers"), std::string("1"),
                      std::string("--out"), work + "/ours.docx"}) {
                    a.push_back(s);
                }
                record(a, ours);
                std::vector<std::string> b;
                for (const std::string& s :
                     {std::string("mutool"), std::string("convert"), std::string("-F"),
                      std::string("docx"), std::string("-o"), work + "/mutool.docx", input.file}) {
                    b.push_back(s);
                }
                record(b, peer);
            }
            const std::string name = std::string(input.name) + (pinned ? ", 1 core" : "");
            printCase(name.c_str(), ours, peer, !pinned);
        }
    }
    sched_setaffinity(0, sizeof allowed, &allowed);
    printf("load after: %s\n", loadAverage().c_str());
    std::filesystem::remove_all(work);
    return 0;
}
