// Text to DOCX of a large plain-text file, for a comparison with LibreOffice on the same file.
//
//   bench_text2docx make FILE MB            writes about MB megabytes of UTF-8 text lines
//                                           (words of varied length, some accented letters)
//   bench_text2docx run FILE OUT.docx COLS  converts FILE through the engine's tool, A4,
//                                           margins 72, 12 points, COLS columns
//
// bench/Text2DocxBench.sh BUILD_DIR [MB...] makes the files and times both programs on each of
// them in one run (/usr/bin/time: wall time, peak memory). By hand:
//   bench/bench_text2docx run /tmp/t.txt /tmp/t.docx 1
//   soffice --headless --convert-to docx --outdir /tmp/lo /tmp/t.txt
// Figures (Release, Text2DocxBench.sh build 20 200, one run, 2026-12-17, a machine shared with
// other builds; one column):
//   20 MB (298,385 lines):    3.6 s, peak 19 MiB;  soffice 89.4 s, peak 725 MiB
//   200 MB (2,982,995 lines): 31.5 s, peak 19 MiB; soffice stopped unfinished after 1,501 s
//                             (SOFFICE_TIMEOUT=1500), peak 4,645 MiB by then, no output
// The text is read, decoded and written paragraph by paragraph, and the page is merged into
// the main part block by block: peak memory does not grow with the file.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "docx/writers/text2docx/QVToolsTextToWord.h"

namespace {

int make(const char* path, long megabytes)
{
    static const char* const kWords[] = {"the",
                                         "quick",
                                         "brown",
                                         "fox",
                                         "jumps",
                                         "over",
                                         "lazy",
                                         "dog",
                                         "caf\xC3\xA9",
                                         "na\xC3\xAFve",
                                         "r\xC3\xA9sum\xC3\xA9",
                                         "page",
                                         "column",
                                         "paragraph",
                                         "document",
                                         "a<b",
                                         "&",
                                         "50%"};
    FILE* file = fopen(path, "wb");
    if (file == nullptr) {
        fprintf(stderr, "cannot write %s\n", path);
        return 1;
    }
    std::mt19937 random(11);
    const long target = megabytes * 1024 * 1024;
    long written = 0;
    std::string line;
    while (written < target) {
        line.clear();
        const int words = 4 + static_cast<int>(random() % 20);
        for (int i = 0; i < words; ++i) {
            line += kWords[random() % (sizeof kWords / sizeof kWords[0])];
            line += i + 1 < words ? " " : "\n";
        }
        if (random() % 10 == 0) {
            line += "\n"; // an empty line now and then
        }
        written += static_cast<long>(fwrite(line.data(), 1, line.size(), file));
    }
    return fclose(file) == 0 ? 0 : 1;
}

int run(const char* input, const char* output, int columns)
{
    char message[QVToolsTextToWord::kMessageSize] = {};
    std::atomic<bool> cancel{false};
    const int result = QVToolsTextToWord::ConvertTextToWord(
        input, output, false, 595, 842, 72, false, nullptr, 12.0f, columns, &cancel, message);
    if (result != 1) {
        fprintf(stderr, "%s\n", message);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "make" && argc == 4) {
        return make(argv[2], std::atol(argv[3]));
    }
    if (command == "run" && argc == 5) {
        return run(argv[2], argv[3], std::atoi(argv[4]));
    }
    fprintf(stderr, "usage: bench_text2docx make FILE MB | run FILE OUT.docx COLUMNS\n");
    return 2;
}
