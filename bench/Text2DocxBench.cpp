// Text to DOCX of a large plain-text file, for a comparison with LibreOffice on the same file.
//
//   bench_text2docx make FILE MB            writes about MB megabytes of UTF-8 text lines
//                                           (words of varied length, some accented letters)
//   bench_text2docx run FILE OUT.docx COLS  converts FILE through the engine's tool, A4,
//                                           margins 72, 12 points, COLS columns
//
// The comparison times both on the same file in the same session, pair by pair:
//   bench/bench_text2docx run /tmp/t.txt /tmp/t.docx 1
//   soffice --headless --convert-to docx --outdir /tmp/lo /tmp/t.txt
// Figures (Release, 20 MB generated file, median of 2 pairs, 2026-12):
//   1 column:   36.1 s wall, 31.0 s cpu, peak 2,178 MiB; soffice 90.7 s wall, 724 MiB
//   10 columns: 21.0 s wall, 20.7 s cpu, peak 2,178 MiB; soffice 68.8 s wall, 724 MiB
// The whole text stays in the page model until the page is written (one page holds it all),
// and every paragraph carries its property records by value (about 4 KiB a line), so peak
// memory grows with the number of lines.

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
    long reserved = 0;
    const int result = QVToolsTextToWord::ConvertTextToWord(
        input, output, false, 595, 842, 72, false, nullptr, 12.0f, columns, &reserved, message);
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
