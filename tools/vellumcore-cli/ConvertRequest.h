#pragma once
// The convert command's line read into a request: every option checked, the password taken from
// where the user put it, and the output path decided by the rules the help text states.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct ConvertRequest {
    std::string input;
    std::string format;
    // The path handed to the engine, and the path the user finds afterwards. They differ only
    // for zipped CSV, where the engine appends ".zip" to the destination.
    std::string destination;
    std::string target;
    bool outGiven = false;
    // --out named a folder: the output in it is named as without --out, and kept likewise.
    bool outIsFolder = false;
    bool overwrite = false;
    std::optional<std::string> password;
    std::vector<int> pages; // empty: every page
    std::string pagesText;
    bool ocr = false;
    std::optional<std::string> language;
    std::optional<long> ocrDpi;
    bool ocrFixOrientation = false;
    std::optional<long> minConfidence;
    long workers = 0; // 0: as the desktop program chooses
    std::optional<bool> allInOneToRows;
    long formatStyle = 0;
    bool zipCsv = false;
    // Page images (png, jpeg, bmp, gif, tiff, tga, jp2, image).
    std::optional<long> dpi;
    std::optional<int> imageFormatIndex; // absent: named by the format code
    std::optional<double> quality;
    bool zipImages = false;
};

enum class ParseOutcome { Ok, Help, Usage };

// Reads argv[2..] of "convert". On a usage error writes one line naming the fault to err; a
// format the engine cannot start a conversion in (with default options) is one.
// passwordInput is where --password-stdin reads (standard input in the program).
ParseOutcome ParseConvertRequest(int argc, const char* const* argv, FILE* err, FILE* passwordInput,
                                 ConvertRequest& request);

// The whole help text, every option with its default and every format the engine writes.
void PrintConvertHelp(FILE* out);
