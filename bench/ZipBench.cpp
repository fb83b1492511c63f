// Throughput of the zip writer on a folder of about 20 MB of XML-like package parts, generated
// at start into a private temporary folder and removed at the end. Debian's `zip -r -8 -q` runs
// on the same folder as a second measured step for comparison (skipped when it is missing).
#include <benchmark/benchmark.h>

#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/zip/QVZip.h"

namespace {

// Generates a folder of worksheet parts once, then lets two benchmarks pack that same folder, one
// in process and one through a child process. main calls makeFolder before any benchmark runs,
// because both depend on the folder paths and the byte total it leaves in these globals. Archives
// are written beside the parts folder, not inside it, so an archive never becomes part of its own
// input. Cleanup walks the work folder at the end, also after a generation that failed halfway.
std::string gFolder;  // the parts
std::string gWorkDir; // the private temporary folder holding the parts and the archives
// Grows as parts are written and closed; it ends the generation loop and later serves as the
// uncompressed size behind both throughput figures.
int64_t gTotalBytes = 0;

// Callback for nftw. remove deletes a directory only when it is empty, so the walk must deliver
// contents before their folder. A nonzero result stops the walk.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return ::remove(path);
}

// A worksheet-like part: rows of cells with numbers, shared-string indexes and formulas.
std::string makePart(int part, uint32_t& seed)
{
    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>"
        "<worksheet "
        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int row = 1; row <= 900; row++) {
        s += "<row r=\"" + std::to_string(row) + "\" spans=\"1:8\">";
        for (int col = 0; col < 8; col++) {
            // Unsigned arithmetic wraps at 2^32, and the caller's seed is updated, so each part
            // continues the sequence of the one before. From 12345 the first step gives 87628868,
            // and cell A1 of part 1 gets 87628868 % 5000 = 3868.
            seed = seed * 1664525u + 1013904223u;
            const std::string ref =
                std::string(1, static_cast<char>('A' + col)) + std::to_string(row);
            // Columns A, D and G hold string indexes, B, E and H decimal numbers, C and F
            // formulas.
            if (col % 3 == 0) {
                s += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(seed % 5000) + "</v></c>";
            } else if (col % 3 == 1) {
                s += "<c r=\"" + ref + "\" s=\"2\"><v>" + std::to_string(seed % 1000000) + "." +
                     std::to_string(seed % 97) + "</v></c>";
            } else {
                s += "<c r=\"" + ref + "\"><f>SUM(B" + std::to_string(row) + ":C" +
                     std::to_string(row) + ")</f><v>" + std::to_string(seed % 100000) + "</v></c>";
            }
        }
        s += "</row>";
    }
    return s + "</sheetData><pageMargins left=\"0.7\" right=\"0.7\"/></worksheet><!-- part " +
           std::to_string(part) + " -->";
}

bool makeFolder()
{
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/vczipbench-XXXXXX";
    // mkdtemp replaces the X characters in place, so it needs a writable, null-terminated copy.
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) {
        return false;
    }
    // Set as soon as the folder exists, so that main can remove it even if a later step here
    // fails.
    gWorkDir = buf.data();
    gFolder = gWorkDir + "/parts";
    if (mkdir(gFolder.c_str(), 0700) != 0 || mkdir((gFolder + "/xl").c_str(), 0700) != 0 ||
        mkdir((gFolder + "/xl/worksheets").c_str(), 0700) != 0) {
        return false;
    }
    uint32_t seed = 12345;
    // The size is tested before each part, so the total passes 20,000,000 bytes by less than one
    // part.
    for (int part = 1; gTotalBytes < 20 * 1000 * 1000; part++) {
        const std::string data = makePart(part, seed);
        const std::string path = gFolder + "/xl/worksheets/sheet" + std::to_string(part) + ".xml";
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f) {
            return false;
        }
        const bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        // fclose comes first in the test so the file is closed even after a short write. Its
        // result matters too, since buffered data may fail to reach the disk only then.
        if (std::fclose(f) != 0 || !ok) {
            return false;
        }
        gTotalBytes += static_cast<int64_t>(data.size());
    }
    return true;
}

void BM_QvZipFolder(benchmark::State& state)
{
    const std::string zip = gWorkDir + "/ours.zip";
    for (auto _ : state) {
        if (qv_zip_folder(gFolder.c_str(), zip.c_str()) != 0) {
            state.SkipWithError("qv_zip_folder failed");
            // SkipWithError does not leave a range-for loop by itself.
            break;
        }
    }
    struct stat st;
    if (stat(zip.c_str(), &st) == 0) {
        state.counters["archive_MB"] = static_cast<double>(st.st_size) / 1e6;
    }
    state.counters["input_MB"] = static_cast<double>(gTotalBytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * gTotalBytes);
}
// Wall time is used for both benchmarks because the work of a child process would not show in this
// process's CPU time.
BENCHMARK(BM_QvZipFolder)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

// Debian's zip at level 8 on the same folder, run with an argument vector from inside it.
void BM_DebianZip(benchmark::State& state)
{
    if (access("/usr/bin/zip", X_OK) != 0) {
        state.SkipWithError("/usr/bin/zip is not installed");
        return;
    }
    const std::string zip = gWorkDir + "/debian.zip";
    for (auto _ : state) {
        ::unlink(zip.c_str()); // zip -r would otherwise update the old archive
        const pid_t pid = fork();
        if (pid == 0) {
            // Changing folder in the child lets zip pack "." with relative names and leaves the
            // parent's working directory alone.
            if (chdir(gFolder.c_str()) != 0) {
                _exit(127);
            }
            char* const argv[] = {const_cast<char*>("/usr/bin/zip"),
                                  const_cast<char*>("-r"),
                                  const_cast<char*>("-8"),
                                  const_cast<char*>("-q"),
                                  const_cast<char*>(zip.c_str()),
                                  const_cast<char*>("."),
                                  nullptr};
            execv(argv[0], argv);
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the parent, and 127 reaches the parent as a failure.
            _exit(127);
        }
        int status = 0;
        // The order matters: waitpid with -1 would wait for any child, so a failed fork is caught
        // first, and status is examined only after waitpid has filled it.
        if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0) {
            state.SkipWithError("zip failed");
            break;
        }
    }
    struct stat st;
    if (stat(zip.c_str(), &st) == 0) {
        state.counters["archive_MB"] = static_cast<double>(st.st_size) / 1e6;
    }
    state.counters["input_MB"] = static_cast<double>(gTotalBytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * gTotalBytes);
}
BENCHMARK(BM_DebianZip)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const bool ready = makeFolder();
    int status = 0;
    if (!ready) {
        std::fprintf(stderr, "could not generate the benchmark folder\n");
        status = 1;
    } else {
        benchmark::RunSpecifiedBenchmarks();
    }
    if (!gWorkDir.empty()) {
        // FTW_DEPTH visits contents before their directory, as removeEntry needs, and FTW_PHYS
        // keeps the walk from following symbolic links.
        nftw(gWorkDir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    benchmark::Shutdown();
    return status;
}
